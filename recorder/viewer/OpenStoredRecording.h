#pragma once

// Opening a stored recording from the main window: the open dialog on the recordings folder and
// a fresh viewer shown modally.

#include <QString>

#include <functional>

class QWidget;
class TfrmGraficosVLM;

struct StoredRecordingSteps {
    // Asks for a recording in folder with filter; an empty text when the user cancels.
    std::function<QString(QWidget* parent, const QString& folder, const QString& filter)>
        chooseFile;
    // Shows the viewer modally and returns when it is closed.
    std::function<void(TfrmGraficosVLM& viewer)> showModal;
};

// The real steps: a file dialog and the viewer's exec().
StoredRecordingSteps DefaultStoredRecordingSteps();

// The main window's "open a stored recording". A recording whose configuration (".CFG" or
// ".cfg" beside it) is missing, unreadable or short is shown too (see TfrmGraficosVLM).
void OpenStoredRecording(QWidget* parent);
void OpenStoredRecording(QWidget* parent, const StoredRecordingSteps& steps);
