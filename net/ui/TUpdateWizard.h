#pragma once

// The update wizard: starts the run at once when shown, shows each file's progress, and closes
// by itself when the run ends. Cancel stops the run and replaces nothing.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class UpdateRun;

class TUpdateWizard : public QDialog {
    Q_OBJECT
public:
    // language: 1 Portuguese, 2 Spanish, 3 English, chosen at start-up.
    TUpdateWizard(UpdateRun& run, int language, QWidget* parent = nullptr);

    // Runs the update modally; the run's state tells how it ended.
    void Execute();

    QPushButton* btnCancel = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* Progress = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void ShowProgress();

    UpdateRun& FRun;
    const int FLanguage;
};
