/*
 * Opens the system page and the information page straight from chosen ids and checks what they
 * hold. The checks cover the eight-tick parameter limit, the connector picture or its notice, and
 * the fault list with its total and cap. They also cover the hex-code fault search, arrow-key
 * scrolling from focused children, and the layout that keeps the first adapter tile on screen.
 * Last come captions fitting under every style and language.
 */
#include "MainWindowFixture.h"

#include "data/ScriptedDialogPresenter.h"
#include "data/TextTable.h"
#include "shell/InfoFrames.h"
#include "shell/NavigationRules.h"
#include "shell/TfrmAdaptador.h"
#include "shell/TfrmLocalizacao.h"
#include "shell/TparametroFrame.h"

#include "../common/LongNames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <string>

namespace {

class Pages : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        CopyCatalogue();
        Open();
    }
    // Sets the ids and builds the system page directly, skipping the tile screens. id_grupomodelo
    // is left as it was.
    void OpenSystemPage(int modelo, int sistema) {
        window->id_montadora = 1;
        window->id_modelo = modelo;
        window->id_sistema = sistema;
        window->CarregaSistemaInfo();
        Pump();
    }
    // The information page is reached through the connector tile's button.
    void OpenInfoPage(int modelo, int sistema) {
        OpenSystemPage(modelo, sistema);
        Children<TfrmLocalizacao>().at(0)->btnDiag->click();
        Pump();
    }
    // Clicks the centre of the row's rectangle in viewport coordinates, as a mouse click on the
    // row would land.
    static void ClickRow(TParametroListView* lv, int row) {
        const QRect rect = lv->visualItemRect(lv->topLevelItem(row));
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

TEST_F(Pages, NinthParameterCanBeNeitherTickedNorSelected) {
    OpenSystemPage(101, 101);
    TParametroListView* lv = window->ParametroFrame()->lv;
    ASSERT_GE(lv->topLevelItemCount(), 10);
    // Ticks the first eight rows by clicking them, which is the count the list accepts.
    for (int row = 0; row < 8; ++row)
        ClickRow(lv, row);
    EXPECT_EQ(lv->ParamCount(), 8);

    // While eight are ticked, the ninth row neither ticks nor becomes selected, and the count
    // stays at 8.
    ClickRow(lv, 8);
    EXPECT_FALSE(lv->IsChecked(8));
    EXPECT_FALSE(lv->topLevelItem(8)->isSelected());
    EXPECT_EQ(lv->ParamCount(), 8);

    ClickRow(lv, 0); // unticks one of the eight
    EXPECT_EQ(lv->ParamCount(), 7);
    // Once one is unticked the ninth is accepted, and its code comes last in CheckedCodes.
    ClickRow(lv, 8);
    EXPECT_TRUE(lv->IsChecked(8));
    EXPECT_EQ(lv->CheckedCodes().size(), 8);
    EXPECT_EQ(lv->CheckedCodes().last(), lv->topLevelItem(8)->text(0).toInt());
}

TEST_F(Pages, ConnectorCodesPickTheirPictureOrTheNotice) {
    struct Case {
        int modelo, sistema;
        bool depende;
    } cases[] = {{101, 101, false}, {102, 102, true}, {102, 107, false}};
    for (const Case& c : cases) {
        OpenSystemPage(c.modelo, c.sistema);
        TfrmLocalizacao* local = Children<TfrmLocalizacao>().at(0);
        // isVisibleTo is measured against the connector tile, so the check does not need the
        // window to be on screen.
        EXPECT_EQ(local->lblDepende->isVisibleTo(local), c.depende) << c.sistema;
        EXPECT_EQ(local->img->isVisibleTo(local), !c.depende) << c.sistema;
    }
}

TEST_F(Pages, InformationPageListsFaultsWithTotalAndCap) {
    OpenInfoPage(101, 101);
    EXPECT_EQ(window->MState, msSistemaInfo);
    const auto falhas = Children<TinfoFalhasFrame>();
    ASSERT_EQ(falhas.size(), 1);
    QListWidget* lv = falhas[0]->lv;
    // Groups 10 and 900 hold 198 faults: the total counts all, the list shows 101 titles.
    ASSERT_EQ(lv->count(), 3 + 101);
    EXPECT_EQ(lv->item(1)->text(), QStringLiteral("Total de Falhas: 198"));
    EXPECT_TRUE(lv->item(0)->text().isEmpty());
    EXPECT_TRUE(lv->item(2)->text().isEmpty());

    QStringList titles;
    for (const TinfoFrame* frame : Children<TinfoFrame>())
        titles << frame->lbl->text();
    EXPECT_EQ(titles, QStringList({QStringLiteral("Parametros"), QStringLiteral("Ajustes"),
                                   QStringLiteral("Atuadores")}));
    // The STC row the system page leaves out is listed here.
    EXPECT_EQ(Children<TinfoFrame>()[0]->lv->count(), 8 + 4);

    // Back from the information page rebuilds the system page with no parameter ticked.
    window->btnBack->click();
    Pump();
    ASSERT_NE(window->ParametroFrame(), nullptr);
    EXPECT_EQ(window->ParametroFrame()->ParamCount(), 0);
}

// A system without adjustments or actuators gets only the fault list and the parameters frame.
TEST_F(Pages, SystemWithoutAdjustmentsOrActuatorsShowsTwoLists) {
    OpenInfoPage(101, 104);
    EXPECT_EQ(Children<TinfoFalhasFrame>().size(), 1);
    EXPECT_EQ(Children<TinfoFrame>().size(), 1);
}

TEST_F(Pages, FaultSearchByTypedHexCode) {
    OpenInfoPage(101, 101);
    TinfoFalhasFrame* frame = Children<TinfoFalhasFrame>().at(0);
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"0110", "P0110 - Sensor de pressão do coletor - circuito aberto"}, // lower group first
        {"01A2", "P01A2 - Sinal 'alto' do sensor MAP"},
        {"U0100", "U0100 - Comunicação perdida com a central"},
        // Typed in small letters, searched (and shown) in capitals.
        {"011a", "P011A - Sensor de posição da borboleta - curto à massa"},
        {"u0100", "U0100 - Comunicação perdida com a central"},
        {"FFFF", "Falha não encontrada !"},
        {" 0110", "Falha não encontrada !"},
        {"0110 ", "Falha não encontrada !"},
        {"01'10", "Falha não encontrada !"},
        {"' or '1'='1", "Falha não encontrada !"},
        {"", "Falha não encontrada !"}, // Enter searches even an empty field
    };
    for (const Case& c : cases) {
        // A fresh presenter for each case, so each search must show exactly one message.
        ScriptedDialogPresenter presenter;
        QTest::keyClicks(frame->edtCodHexa, QString::fromUtf8(c.typed));
        QTest::keyClick(frame->edtCodHexa, Qt::Key_Return);
        Pump();
        ASSERT_EQ(presenter.messages.size(), 1u) << c.typed;
        EXPECT_EQ(presenter.messages[0].Msg, QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(presenter.messages[0].Caption, QStringLiteral("Atenção"));
        EXPECT_EQ(presenter.messages[0].DlgType, 2);
        // The field is emptied after every search, so the next case types into an empty field.
        EXPECT_TRUE(frame->edtCodHexa->text().isEmpty()) << c.typed;
    }
}

// Whether the parameter list or the hex-code field has the focus, the right and left arrows move
// the tile area by one 100 px step.
TEST_F(Pages, ArrowKeysScrollTheTileAreaWhicheverChildHasTheFocus) {
    const struct {
        const char* name;
        std::function<QWidget*()> open;
    } cases[] = {
        {"parameter list",
         [this]() -> QWidget* {
             OpenSystemPage(101, 101);
             return window->ParametroFrame()->lv;
         }},
        {"hex-code field",
         [this]() -> QWidget* {
             OpenInfoPage(101, 101);
             return Children<TinfoFalhasFrame>().at(0)->edtCodHexa;
         }},
    };
    // At 1366 by 768 both pages are wider than the view, so the bar has room to move.
    window->resize(1366, 768);
    Pump();
    QScrollBar* bar = window->ScrollBox->horizontalScrollBar();
    for (const auto& c : cases) {
        QWidget* focused = c.open();
        ASSERT_GT(bar->maximum(), 100) << c.name;
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Right);
        EXPECT_EQ(bar->value(), 100) << c.name;
        QTest::keyClick(focused, Qt::Key_Left);
        EXPECT_EQ(bar->value(), 0) << c.name;
    }
}

TEST_F(Pages, FirstAdapterTileWithItsButtonsFitsTheScreen) {
    const struct {
        QSize screen;
        // Wide screens get the full list width and narrow ones the minimum. Between them the list
        // shrinks so the first adapter tile fits.
        int listWidth; // 0: whatever leaves room for the first adapter tile
    } cases[] = {
        {{1920, 1080}, TparametroFrame::kWidth},
        {{1366, 768}, 0},
        {{1024, 768}, TparametroFrame::kMinWidth}, // no narrower than that
    };
    for (const auto& c : cases) {
        window->resize(c.screen);
        Pump();
        OpenSystemPage(101, 101);
        const int listWidth = window->ParametroFrame()->width();
        if (c.listWidth != 0) {
            EXPECT_EQ(listWidth, c.listWidth) << c.screen.width();
            continue;
        }
        // At 1366 the width falls strictly between the minimum and the full width.
        EXPECT_GT(listWidth, TparametroFrame::kMinWidth);
        EXPECT_LT(listWidth, TparametroFrame::kWidth);
        // Order and numbering stay: parameters, connector, adapter tiles 0, 1, 2.
        const auto adapters = Children<TfrmAdaptador>();
        QList<int> tags;
        for (const TfrmAdaptador* tile : adapters)
            tags << tile->Selecao().Tag;
        ASSERT_EQ(tags, QList<int>({0, 1, 2}));
        EXPECT_EQ(window->TileArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).at(2),
                  adapters[0]);
        QWidget* viewport = window->ScrollBox->viewport();
        for (QPushButton* button : {adapters[0]->btnDiag, adapters[0]->btnExecutar}) {
            ASSERT_TRUE(button->isVisible());
            // Each button's rectangle, mapped into the viewport, must lie wholly inside it and be
            // no narrower than its size hint.
            const QRect shown(button->mapTo(viewport, QPoint(0, 0)), button->size());
            EXPECT_TRUE(viewport->rect().contains(shown)) << button->text().toStdString();
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        }
    }
}

// The system page with the side panel open on the smallest screen: each caption of the program's
// own shows whole under every style and in every language.
TEST_F(Pages, CaptionsShowWholeUnderEveryStyleAndLanguage) {
    // The smallest screen with the side panel opened from the menu button.
    window->resize(testsupport::kSmallestScreen);
    window->btnMenu->click();
    for (const QString& style : StyleNames()) {
        ASSERT_TRUE(SetActiveStyle(style));
        for (const int language : {idPortugues, idEspanhol, idIngles}) {
            Lang->siLangDispatcher.SetActiveLanguage(language);
            OpenSystemPage(101, 101);
            const std::string where = style.toStdString() + " " + std::to_string(language);
            int captions = 0;
            for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                if (!button->isVisible() || button->text().isEmpty())
                    continue;
                testsupport::ExpectFitsItsRoom({button}, where.c_str());
                ++captions;
            }
            // The sound check box, the connector's button and two on each of three adapters.
            EXPECT_EQ(captions, 8) << where;
        }
    }
    // Clears the application-wide style sheet so the following tests do not run under the last
    // style.
    qApp->setStyleSheet(QString());
}

// The search button ignores a field of blanks and shows nothing, unlike Enter, which searches even
// an empty field. A real code then shows one message.
TEST_F(Pages, SearchImageIgnoresABlankField) {
    OpenInfoPage(101, 101);
    TinfoFalhasFrame* frame = Children<TinfoFalhasFrame>().at(0);
    ScriptedDialogPresenter presenter;
    frame->edtCodHexa->setText(QStringLiteral("   "));
    frame->btnSearch->click();
    Pump();
    EXPECT_TRUE(presenter.messages.empty());
    frame->edtCodHexa->setText(QStringLiteral("0110"));
    frame->btnSearch->click();
    Pump();
    EXPECT_EQ(presenter.messages.size(), 1u);
}

} // namespace
