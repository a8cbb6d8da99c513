#pragma once

// Small building blocks shared by the page frames.

#include <QString>

class QLabel;
class QWidget;
class QFont;

// "Segoe UI Light" (or its substitute) at a pixel size.
QFont LightFont(int pixelSize);
// A page title label: centred, plain text, styled as a page head.
QLabel* MakePageTitle(QWidget* parent, int pixelSize);
// Touch scrolling (drag with a finger) for a scrollable area's viewport.
void EnableTouchScrolling(QWidget* viewport);
