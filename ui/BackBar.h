#pragma once

// The bar under the top bar of every full screen: the back picture and its caption at the left,
// both leaving the screen, and the system's title at the right.

#include <functional>

class QLabel;
class QToolButton;
class QWidget;

struct BackBar {
    QWidget* Panel1 = nullptr;
    QToolButton* btnBack = nullptr;
    QLabel* Label5 = nullptr; // the caption; a left click on it is a click on btnBack
    QLabel* lblSistema = nullptr;
};

// fontPixels: the size of the caption's and the title's light font.
BackBar MakeBackBar(QWidget* parent, int fontPixels, const std::function<void()>& onBack);
