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

// The configuration a recording's path calls for: the path with ".CFG" (".cfg" beside a ".vlm")
// in place of its extension.
QString ConfigPathFor(const QString& vlmPath);

struct LoadedRecording {
    enum class ConfigFile {
        Read,
        Missing,  // no configuration beside the recording
        Unusable, // unreadable or shorter than its 51 bytes
    };
    ConfigFile configFile = ConfigFile::Read;
    // The configuration read, or the one looked for (ConfigPathFor) when it is missing.
    QString configPath;
    // Without a usable configuration file: ConfigFromFrames.
    RecordingConfig config;
    RecordingData data;
};

// Reads the configuration beside the recording; nothing, with the reason, when it is missing,
// unreadable or shorter than its 51 bytes.
std::optional<RecordingConfig> LoadRecordingConfig(const QString& vlmPath, QString* reason);

// Reads the recording with the given codec, and its configuration when that can be used. Nothing,
// with the reason, only when the recording itself cannot be read. The points go to sink when one
// is given (see ReadRecording).
std::optional<LoadedRecording> LoadRecording(const QString& vlmPath, TFrame& codec, QString* reason,
                                             SeriesSink* sink = nullptr);
