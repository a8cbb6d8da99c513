/*
 * Starts the program through RunMotrix3, handing it the diagnosis and search openers and a
 * stored-recording opener. That opener keeps every default step but one: it sizes the viewer to
 * its screen's geometry before running it modally.
 */
#include "diagnosis/DiagnosisOpener.h"
#include "recorder/viewer/OpenStoredRecording.h"
#include "recorder/viewer/TfrmGraficosVLM.h"
#include "search/SearchOpener.h"
#include "shell/Motrix3Start.h"

#include <QScreen>

int main(int argc, char** argv) {
    const auto openStoredRecording = [](QWidget* parent) {
        StoredRecordingSteps steps = DefaultStoredRecordingSteps();
        // Only the modal display step is replaced; the other steps come unchanged from
        // DefaultStoredRecordingSteps.
        steps.showModal = [](TfrmGraficosVLM& viewer) {
            // Full screen like the main window, also where no window manager maximises it.
            if (const QScreen* screen = viewer.screen())
                viewer.setGeometry(screen->geometry());
            viewer.exec();
        };
        OpenStoredRecording(parent, steps);
    };
    return RunMotrix3(argc, argv, openStoredRecording, &OpenDiagnosis, &OpenBuscaAutomatica);
}
