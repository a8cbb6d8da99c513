#pragma once

// The top bar every full screen carries: logo, title, version and the close image.

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

class TfrmTop : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTop(QWidget* parent = nullptr);

    // Fills it the way every screen does: logo, "VLM", "Ver. " and the program's version, and
    // the close picture of the active style.
    void Preenche();
    // Loads the close picture of the active style.
    void CarregaBotoes();

    QWidget* TitlePanel = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* Title = nullptr;
    QLabel* lblVersion = nullptr;
    QToolButton* btnClose = nullptr;

    // When set, the close image runs the screen's own handler; otherwise it ends the program.
    void SetCloseHandler(std::function<void()> handler);

private:
    std::function<void()> FCloseHandler;
};
