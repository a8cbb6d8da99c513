/*
 * Wires the recorder's download and programming runs to the real progress dialog, the recordings
 * folder and the catalogue database. RecorderRunning combines the three busy states that claim the
 * port.
 */
#include "recorder/io/RecorderActions.h"

#include "data/DataRoot.h"
#include "data/TDM.h"
#include "recorder/io/LineSettle.h"
#include "recorder/io/RecorderProgress.h"

DownloadResult RunRecordingDownload(TSerial& serial, TFrame& frame, QWidget* parent) {
    DialogTransferProgress progress(parent);
    RecordingDownload download(serial, frame, progress, VlmFolder());
    return download.LeVLM();
}

ProgrammingOutcome RunRecorderProgramming(TSerial& serial, TFrame& frame,
                                          const ProgrammingSelection& selection, QWidget* parent,
                                          std::function<void()> download) {
    // Without DM the run gets a default QSqlDatabase, so the catalogue queries cannot run.
    RecorderProgramming programming(serial, frame, DM != nullptr ? DM->Database() : QSqlDatabase());
    if (download)
        programming.OfferDownload = std::move(download);
    else
        programming.OfferDownload = [&serial, &frame, parent] {
            RunRecordingDownload(serial, frame, parent);
        };
    return programming.diagClick(selection);
}

bool RecorderRunning() {
    return RecordingDownload::Running() || RecorderProgramming::Running() || LineSettling();
}
