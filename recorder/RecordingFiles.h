#pragma once

// A stored recording on disk: NAME.VLM (data) with NAME.CFG (configuration) beside it.

#include "recorder/RecordingConfig.h"
#include "recorder/RecordingReader.h"

#include <QString>

#include <optional>

class TFrame;

// Open-dialog filter for recordings, matching either case of the extension.
QString RecordingFileFilter();

// The configuration beside a recording: the recording's path with ".CFG" (or ".cfg") in place of
// its ".vlm" extension (either case). Empty when the path does not end in ".vlm" or neither file
// exists.
QString FindConfigBeside(const QString& vlmPath);

struct LoadedRecording {
    RecordingConfig config;
    RecordingData data;
};

// Reads the configuration beside the recording; nothing, with the reason, when it is missing,
// unreadable or shorter than its 51 bytes.
std::optional<RecordingConfig> LoadRecordingConfig(const QString& vlmPath, QString* reason);

// Reads the pair with the given codec; nothing, with the reason, when either file cannot be read
// or the configuration is short. The points go to sink when one is given (see ReadRecording).
std::optional<LoadedRecording> LoadRecording(const QString& vlmPath, TFrame& codec, QString* reason,
                                             SeriesSink* sink = nullptr);
