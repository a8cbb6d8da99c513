// Every button that a screen can switch off must look switched off under every style: the same
// button drawn enabled and disabled shows two different faces.

#include "shell/MenuTiles.h"
#include "ui/BackBar.h"
#include "ui/ShellPictures.h"
#include "ui/VisualStyles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct ButtonKind {
    const char* name;
    // Builds the button inside `host` and returns it.
    std::function<QWidget*(QWidget* host)> make;
};

QWidget* NamedButton(QWidget* host, const char* name) {
    auto* b = new QPushButton(QStringLiteral("Solicitar falhas"), host);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(10, 10, 260, 57);
    // A focus frame would tell the two apart on its own.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The full screens' back bar, its arrow picture loaded as the screens load it.
BackBar MadeBackBar(QWidget* host) {
    const BackBar bar = MakeBackBar(host, 27, {});
    bar.Panel1->setGeometry(0, 0, 320, 50);
    LoadThemedButton(bar.btnBack, QStringLiteral("btnBack"));
    bar.Label5->setText(QStringLiteral("Voltar ao menu"));
    return bar;
}

const ButtonKind kKinds[] = {
    // The diagnosis screen's function buttons and the actuator screen's command buttons.
    {"PlainButton", [](QWidget* host) { return NamedButton(host, "btnFalhas"); }},
    {"SystemPageButton", [](QWidget* host) { return NamedButton(host, "btnDiag"); }},
    {"PictureTile",
     [](QWidget* host) -> QWidget* {
         auto* tile = new TMenuItemS1(host);
         tile->Setup(0, 0, QStringLiteral("Fiat"), QString(), 0);
         return tile->Btn;
     }},
    {"CaptionTile",
     [](QWidget* host) -> QWidget* {
         auto* tile = new TMenuItemS2(host);
         tile->Setup(0, 0, QStringLiteral("Palio 1.0 2001-2005"), 0);
         return tile->btn;
     }},
    {"BackArrow", [](QWidget* host) -> QWidget* { return MadeBackBar(host).btnBack; }},
    {"BackCaption", [](QWidget* host) -> QWidget* { return MadeBackBar(host).Label5; }},
};

void PrintTo(const ButtonKind& kind, std::ostream* os) {
    *os << kind.name;
}

// Every registered style, so that a style added later is held to the same rule.
std::vector<std::string> Styles() {
    std::vector<std::string> out;
    for (const QString& name : StyleNames())
        out.push_back(name.toStdString());
    return out;
}

// The button's face: its outline may change a shade without the button looking any different.
QImage Face(QWidget* button) {
    QApplication::processEvents();
    return button->grab().toImage().copy(button->rect().adjusted(3, 3, -3, -3));
}

class DisabledButtons : public ::testing::TestWithParam<std::tuple<std::string, ButtonKind>> {
protected:
    void TearDown() override { qApp->setStyleSheet(QString()); }
};

TEST_P(DisabledButtons, LookDifferentFromEnabledOnes) {
    const auto& [style, kind] = GetParam();
    ASSERT_TRUE(SetActiveStyle(QString::fromStdString(style)));
    auto host = std::make_unique<QWidget>();
    host->resize(320, 140);
    QWidget* button = kind.make(host.get());
    // Away from the pointer: a hovered button differs from a disabled one by itself.
    host->move(40, 40);
    QCursor::setPos(700, 500);
    host->show();
    const QImage enabled = Face(button);
    button->setEnabled(false);
    const QImage disabled = Face(button);
    EXPECT_NE(enabled, disabled);
}

INSTANTIATE_TEST_SUITE_P(Styles, DisabledButtons,
                         ::testing::Combine(::testing::ValuesIn(Styles()),
                                            ::testing::ValuesIn(kKinds)),
                         [](const auto& param) {
                             return std::get<0>(param.param) + "_" + std::get<1>(param.param).name;
                         });

} // namespace
