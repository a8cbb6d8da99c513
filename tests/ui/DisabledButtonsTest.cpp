// Buttons under every style: one that a screen can switch off must look switched off (the same
// button drawn enabled and disabled shows two different faces), and one that carries the
// program's own caption shows it whole in every language.

#include "data/TextTable.h"
#include "shell/MenuTiles.h"
#include "shell/TfrmAdaptador.h"
#include "shell/TfrmLocalizacao.h"
#include "shell/entry/TfrmAdaptador2.h"
#include "shell/entry/TfrmEntradaDados.h"
#include "ui/BackBar.h"
#include "ui/ShellPictures.h"
#include "ui/VisualStyles.h"

#include "../common/LongNames.h"
#include "../common/StyleInForce.h"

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
                         ::testing::Combine(::testing::ValuesIn(testsupport::StyleParams()),
                                            ::testing::ValuesIn(kKinds)),
                         [](const auto& param) {
                             return std::get<0>(param.param) + "_" + std::get<1>(param.param).name;
                         });

// The program's own captions, as the screens build them in the active language.
struct CaptionedKind {
    const char* name;
    // Builds the screen part inside `host` and returns the captioned widget.
    std::function<QWidget*(QWidget* host, int language)> make;
};

const CaptionedKind kCaptioned[] = {
    {"AdapterProgram",
     [](QWidget* host, int) -> QWidget* {
         auto* tile = new TfrmAdaptador(host);
         tile->Setup({}, QStringLiteral("Cabo OBD 16 pinos"), {});
         return tile->btnDiag;
     }},
    {"AdapterDiagnosis",
     [](QWidget* host, int) -> QWidget* {
         auto* tile = new TfrmAdaptador(host);
         tile->Setup({}, QStringLiteral("Cabo OBD 16 pinos"), {});
         return tile->btnExecutar;
     }},
    {"ConnectorButton",
     [](QWidget* host, int) -> QWidget* { return (new TfrmLocalizacao(host))->btnDiag; }},
    {"RecentDiagnosis",
     [](QWidget* host, int) -> QWidget* {
         return (new TfrmAdaptador2({}, 0, QPixmap(8, 8), host))->btnDiag;
     }},
    {"BackCaption",
     [](QWidget* host, int language) -> QWidget* {
         // The full screens' tables hold the same three texts.
         const char* const texts[] = {"Voltar ao menu", "Volver al menú", "Back to menu"};
         const BackBar bar = MakeBackBar(host, 27, {});
         bar.Panel1->setFixedWidth(host->width());
         bar.Label5->setText(QString::fromUtf8(texts[language - 1]));
         return bar.Label5;
     }},
    {"EntryCancel",
     [](QWidget* host, int) -> QWidget* { return (new TfrmEntradaDados(host))->btnCancel; }},
    {"EntryOk", [](QWidget* host, int) -> QWidget* { return (new TfrmEntradaDados(host))->btnOk; }},
};

// One run per style: each captioned part in each language.
class CaptionedButtons : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { Lang = new TLang; }
    void TearDown() override {
        delete Lang;
        Lang = nullptr;
        qApp->setStyleSheet(QString());
    }
};

// The caption's width and the style's padding and border fit the button's width.
TEST_P(CaptionedButtons, ShowTheirCaptionWhole) {
    ASSERT_TRUE(SetActiveStyle(QString::fromStdString(GetParam())));
    for (const int language : {idPortugues, idEspanhol, idIngles}) {
        Lang->siLangDispatcher.SetActiveLanguage(language);
        for (const CaptionedKind& kind : kCaptioned) {
            const std::string where = std::string(kind.name) + " " + std::to_string(language);
            auto host = std::make_unique<QWidget>();
            host->resize(testsupport::kSmallestScreen);
            QWidget* widget = kind.make(host.get(), language);
            host->show();
            widget->window()->show(); // the data-entry dialog is a window of its own
            QApplication::processEvents();
            ASSERT_TRUE(widget->isVisible()) << where;
            EXPECT_FALSE(widget->property("text").toString().isEmpty()) << where;
            testsupport::ExpectFitsItsRoom({widget}, where.c_str());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, CaptionedButtons, ::testing::ValuesIn(testsupport::StyleParams()),
                         [](const auto& param) { return param.param; });

} // namespace
