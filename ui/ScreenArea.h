#pragma once

// Where a window may be: the screen's available area, and a place inside it.

#include <QRect>

#include <optional>

class QWidget;

// The given area, else the available area of the screen the window's owner (or the window itself)
// is on.
QRect AvailableAreaFor(const QWidget& window, const std::optional<QRect>& given = std::nullopt);

// Centres the window on its owner (on the area when it has none), then moves it inside the area.
void PlaceInArea(QWidget& window, const QRect& area);
