/*
 * Lets the user pick a recording in the recordings folder and opens it in a new viewer shown
 * modally. The file dialog and the modal display come through replaceable steps, so a caller can
 * run the whole flow without either.
 */
#include "recorder/viewer/OpenStoredRecording.h"

#include "data/DataRoot.h"
#include "recorder/RecordingFiles.h"
#include "recorder/viewer/TfrmGraficosVLM.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include <memory>

StoredRecordingSteps DefaultStoredRecordingSteps() {
    StoredRecordingSteps steps;
    steps.chooseFile = [](QWidget* parent, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
    };
    steps.showModal = [](TfrmGraficosVLM& viewer) { viewer.exec(); };
    return steps;
}

void OpenStoredRecording(QWidget* parent) {
    OpenStoredRecording(parent, DefaultStoredRecordingSteps());
}

void OpenStoredRecording(QWidget* parent, const StoredRecordingSteps& steps) {
    const QString path = steps.chooseFile(parent, VlmFolder(), RecordingFileFilter());
    if (path.isEmpty())
        return;

    // Whatever is missing beside it, the viewer shows the recording and says what is missing.
    auto viewer = std::make_unique<TfrmGraficosVLM>(parent);
    // The viewer loads only after it is shown, so the path must be set before showModal.
    viewer->VLMFile = path;
    viewer->lblSistema->setText(QFileInfo(path).fileName() + QStringLiteral("  "));
    // The unique_ptr deletes the viewer as soon as showModal returns.
    steps.showModal(*viewer);
}
