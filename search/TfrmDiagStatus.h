#pragma once

// The search's progress window: the system being searched, seven progress lines (the current
// one marked with an arrow and bold, finished ones with a tick), Cancel and an activity
// indicator. A tool window on top of the search screen, never modal.

#include <QColor>
#include <QDialog>
#include <QVector>

class QLabel;
class QProgressBar;
class QPushButton;
class TextTable;

class TfrmDiagStatus : public QDialog {
    Q_OBJECT
public:
    // texts: the search's table, with the lines "Passo0" to "Passo6" and the caption "Caption".
    explicit TfrmDiagStatus(const TextTable& texts, QWidget* parent = nullptr);

    // Clears the cancel request and puts the progress on line 0.
    void sStart();
    // Advances the progress one line; past the last line it stays there.
    void sStepIp();
    void btnCancelaClick();
    void Retranslate();

    // The line's picture: -1 none, 0 the arrow, 1 the tick.
    int LinePicture(int line) const;
    bool LineBold(int line) const;
    QColor IndicatorColour() const { return FIndicator; }

    QLabel* Sistemalbl = nullptr;
    QPushButton* btnCancela = nullptr;
    QProgressBar* AI = nullptr;
    int ProgressLabelIndex = 0;
    // The cancel request: 0 none, 1 requested.
    int Tag = 0;

Q_SIGNALS:
    void CancelRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void SetLine(int line, int picture, bool bold);

    const TextTable& FTexts;
    QVector<QLabel*> FImages;
    QVector<QLabel*> FLines;
    QVector<int> FPictures;
    QColor FIndicator = Qt::black;
};
