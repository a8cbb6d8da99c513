#pragma once

// Whether widgets that show outside text fit the room their screen gives them. A label that asks
// for more width than it has is cut mid-glyph; a wrapping label taller than its room loses its
// last lines; a chart whose title asks for more than the chart's width cuts the title and lays
// its plot out past its own edge.

#include <gtest/gtest.h>

#include <QWidget>

#include <initializer_list>

namespace testsupport {

inline void ExpectFitsItsRoom(std::initializer_list<const QWidget*> widgets, const char* where) {
    for (const QWidget* w : widgets) {
        ASSERT_NE(w, nullptr) << where;
        const std::string name = w->objectName().toStdString();
        EXPECT_LE(w->minimumSizeHint().width(), w->width()) << where << ": " << name;
        if (w->hasHeightForWidth()) {
            EXPECT_LE(w->heightForWidth(w->width()), w->height()) << where << ": " << name;
        }
    }
}

} // namespace testsupport
