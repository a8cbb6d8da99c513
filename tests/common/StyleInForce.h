#pragma once

// One visual style in force for one scope, optionally with an extra rule after its sheet; the
// style before it, without a sheet, comes back at the end.

#include "ui/VisualStyles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>

#include <string>
#include <vector>

namespace testsupport {

class StyleInForce {
public:
    explicit StyleInForce(const char* style, const char* extraRule = nullptr)
        : FBefore(ActiveStyleName()) {
        EXPECT_TRUE(SetActiveStyle(QString::fromLatin1(style))) << style;
        if (extraRule != nullptr)
            qApp->setStyleSheet(qApp->styleSheet() + QLatin1Char('\n') +
                                QString::fromLatin1(extraRule));
    }
    ~StyleInForce() {
        SetActiveStyle(FBefore);
        qApp->setStyleSheet(QString());
    }
    StyleInForce(const StyleInForce&) = delete;
    StyleInForce& operator=(const StyleInForce&) = delete;

private:
    QString FBefore;
};

// Every registered style, as test parameters: a style added later is held to the same rules.
inline std::vector<std::string> StyleParams() {
    std::vector<std::string> out;
    for (const QString& name : StyleNames())
        out.push_back(name.toStdString());
    return out;
}

} // namespace testsupport
