/*
 * Picks the area a window may occupy and moves a window inside it.
 */
#include "ui/ScreenArea.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect AvailableAreaFor(const QWidget& window, const std::optional<QRect>& given) {
    if (given)
        return *given;
    // A child window uses the screen of its parent's top-level window.
    const QWidget* owner =
        window.parentWidget() != nullptr ? window.parentWidget()->window() : &window;
    const QScreen* screen = owner->screen();
    // Without a screen, the area falls back to the window's own size at the origin.
    return screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), window.size());
}

void PlaceInArea(QWidget& window, const QRect& area) {
    QRect placed(QPoint(0, 0), window.size());
    placed.moveCenter(window.parentWidget() != nullptr
                          ? window.parentWidget()->window()->geometry().center()
                          : area.center());
    // Right and bottom are clamped first, then left and top, so a window larger than the area ends
    // at the area's top-left. For example, in an 800-wide area, a 1000-wide window is moved to
    // left -200, then to 0.
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    window.move(placed.topLeft());
}
