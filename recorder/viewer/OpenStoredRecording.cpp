#include "recorder/viewer/OpenStoredRecording.h"

#include "data/DataRoot.h"
#include "data/MessageDlg.h"
#include "recorder/RecordingFiles.h"
#include "recorder/viewer/TfrmGraficosVLM.h"
#include "recorder/viewer/ViewerTexts.h"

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

    const QString config = FindConfigBeside(path);
    QString reason;
    if (config.isEmpty() || !LoadRecordingConfig(path, &reason)) {
        const QString text = config.isEmpty() ? ViewerText("CFG_MISSING").arg(path)
                                              : ViewerText("CFG_BAD").arg(config);
        MessageDlgEx(ViewerText("IDS_0"), text, mtError, {ViewerText("OK")}, 1, 1);
        return;
    }

    auto viewer = std::make_unique<TfrmGraficosVLM>(parent);
    viewer->VLMFile = path;
    viewer->lblSistema->setText(QFileInfo(path).fileName() + QStringLiteral("  "));
    steps.showModal(*viewer);
}
