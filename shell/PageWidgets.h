#pragma once

// Small building blocks shared by the page frames.

#include <QString>

class QFrame;
class QLabel;
class QSize;
class QVBoxLayout;
class QWidget;
class QFont;

// "Segoe UI Light" (or its substitute) at a pixel size.
QFont LightFont(int pixelSize);
// A page title label: centred, plain text, styled as a page head.
QLabel* MakePageTitle(QWidget* parent, int pixelSize);
// Touch scrolling (drag with a finger) for a scrollable area's viewport.
void EnableTouchScrolling(QWidget* viewport);
// Marks a frame as a page panel (the style sheets draw it as one).
void StartPagePanel(QFrame* frame);
// A fixed-size page panel with a title row over a centred picture: the layout of the connector
// and adapter tiles. Returns the panel's layout for the rows that follow the picture.
QVBoxLayout* StartPictureTile(QFrame* frame, QSize size, QLabel*& title, QLabel*& picture);
