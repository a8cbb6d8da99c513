#pragma once

// The recorder's two actions as the main window runs them, with the real progress window, the
// recordings folder of the data root and the catalogue of the run.

#include "recorder/io/RecorderProgramming.h"
#include "recorder/io/RecordingDownload.h"

#include <functional>

class QWidget;

// The download after an identification (the caller keeps its tile area disabled meanwhile).
DownloadResult RunRecordingDownload(TSerial& serial, TFrame& frame, QWidget* parent);

// "Programar VLM": programs the recorder; a pending recording is downloaded on request, by
// download when given, else by RunRecordingDownload.
ProgrammingOutcome RunRecorderProgramming(TSerial& serial, TFrame& frame,
                                          const ProgrammingSelection& selection, QWidget* parent,
                                          std::function<void()> download = {});

// True while the recorder talks to the scanner (a programming run or a download) or waits for the
// line to settle after a transfer: nothing else may use the port meanwhile.
bool RecorderRunning();
