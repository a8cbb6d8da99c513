// How the diagnosis screen and the search's progress window look under each visual style: the
// colours their lists and step lists take from the style, the fixed description columns, the
// adapter label for a blank programming string, and long names and scanner texts kept inside
// the smallest screen.

#include "DiagnosisTestSupport.h"

#include "../common/StyleInForce.h"

#include "search/TfrmDiagStatus.h"
#include "ui/VisualStyles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTimer>

namespace diagtest {
namespace {

using testsupport::ExpectInsideSmallestScreen;
using testsupport::StyleInForce;

// The colours each style sheet gives its lists and dialogs.
struct StyleColours {
    const char* style;
    QColor listBackground;
    QColor dialogBackground; // the middle of the sheet's dialog gradient
    QColor listText;
};

const StyleColours kStyleColours[] = {
    {"Windows", QColor(0xffffff), QColor(0xf3f3f3), QColor(0x1b1b1b)},
    {"Glossy", QColor(0x0c213d), QColor(0x0a1c35), QColor(0xffffff)},
    {"Sky", QColor(0xffffff), QColor(0xe6f2fb), QColor(0x0b2a4a)},
};

// Each style's sheet as it stands, and with a rule that gives labels in dialogs and disabled
// labels a text colour of their own: the step lists keep the lists' text colour either way.
const char* const kLabelRule = "QDialog QLabel, QLabel:disabled { color: #ff0000; }";

// The colour the label draws its text with in its present state.
QColor DrawnTextColour(QLabel* label) {
    label->ensurePolished();
    return label->palette().color(label->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                  label->foregroundRole());
}

TEST_F(DiagnosisFixture, ListsAndStepsTakeTheStylesColours) {
    timeouts.InitDelayMs = 600000; // the lists only: the start never runs
    for (const StyleColours& c : kStyleColours) {
        for (const char* extra : {static_cast<const char*>(nullptr), kLabelRule}) {
            SCOPED_TRACE(std::string(c.style) + (extra != nullptr ? " + label rule" : ""));
            StyleInForce style(c.style, extra);
            Open();
            screen->resize(1366, 768);
            QApplication::processEvents();

            // Parameter rows drawn by the lists' handlers: the list's background, and the
            // list's text colour for plain rows.
            for (QTreeWidget* list : {screen->LVParamVG, screen->LVParamSVG}) {
                SCOPED_TRACE(list->objectName().toStdString());
                ASSERT_GT(list->topLevelItemCount(), 1);
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    EXPECT_EQ(list->topLevelItem(i)->background(1).color(), c.listBackground)
                        << "row " << i;
                EXPECT_EQ(list->topLevelItem(1)->foreground(1).color(), c.listText);
            }

            // The actuator list sits on the dialogs' background.
            ASSERT_FALSE(screen->AtuadorPanel->isHidden());
            const QImage actuators = screen->LVAtuadores->viewport()->grab().toImage();
            ASSERT_GT(actuators.height(), 100);
            EXPECT_EQ(actuators.pixelColor(actuators.width() - 4, actuators.height() - 4),
                      c.dialogBackground);

            // The step list is read while the panels are still disabled.
            ASSERT_FALSE(screen->ProgressTexts[0]->isEnabled());
            for (QLabel* line : screen->ProgressTexts)
                EXPECT_EQ(DrawnTextColour(line), c.listText) << line->text().toStdString();

            TextTable searchTexts;
            ASSERT_TRUE(searchTexts.LoadFromData("Passo0\tCarregando sistema\t\t\n"));
            TfrmDiagStatus status(searchTexts);
            status.show();
            for (QLabel* line :
                 status.findChildren<QLabel*>(QRegularExpression(QStringLiteral("^ProgressLine"))))
                EXPECT_EQ(DrawnTextColour(line), c.listText)
                    << "progress window, " << line->objectName().toStdString();
            status.close();
            screen.reset();
        }
    }
}

// The plain-parameter list's and the adjustment list's descriptions keep their widths, however
// long the texts and however wide the list.
TEST_F(DiagnosisFixture, DescriptionColumnsOfFixedWidth) {
    timeouts.InitDelayMs = 600000;
    Open();
    screen->resize(1366, 768);
    QApplication::processEvents();
    struct Column {
        QTreeWidget* list;
        int width;
    };
    for (const Column& c : {Column{screen->LVParamSVG, 544}, Column{screen->LVAjustes, 500}}) {
        SCOPED_TRACE(c.list->objectName().toStdString());
        ASSERT_GT(c.list->topLevelItemCount(), 0);
        c.list->topLevelItem(0)->setText(1, QString(200, QLatin1Char('W')));
        c.list->resize(c.list->width() + 300, c.list->height());
        QApplication::processEvents();
        EXPECT_EQ(c.list->columnWidth(1), c.width);
        EXPECT_EQ(c.list->header()->sectionResizeMode(1), QHeaderView::Fixed);
        // Right after the code column, which is hidden or narrow.
        EXPECT_EQ(c.list->header()->sectionViewportPosition(1),
                  c.list->isColumnHidden(0) ? 0 : c.list->columnWidth(0));
    }
}

// In every language and style: the code column of the fault, adjustment and actuator lists holds
// its header whole (the header's text fits the room the style leaves for a section label at the
// column's width), and each button shows its caption whole.
TEST_F(DiagnosisFixture, CodeHeadersAndButtonCaptionsShowWhole) {
    timeouts.InitDelayMs = 600000;
    for (const StyleColours& c : kStyleColours) {
        for (const int language : {idPortugues, idEspanhol, idIngles}) {
            SCOPED_TRACE(std::string(c.style) + ", language " + std::to_string(language));
            StyleInForce style(c.style, nullptr);
            settings->setIdioma(language);
            Open();
            QApplication::processEvents();
            ASSERT_FALSE(screen->AtuadorPanel->isHidden());
            for (QTreeWidget* list : {screen->LVFalhas, screen->LVAjustes, screen->LVAtuadores}) {
                const QHeaderView* header = list->header();
                QStyleOptionHeader option;
                option.initFrom(header);
                option.section = 0;
                option.text = list->headerItem()->text(0);
                option.rect = QRect(0, 0, list->columnWidth(0), header->height());
                const QRect label =
                    header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
                EXPECT_LE(header->fontMetrics().horizontalAdvance(option.text), label.width())
                    << list->objectName().toStdString() << ": " << option.text.toStdString()
                    << " in a column of " << list->columnWidth(0);
            }
            int captions = 0;
            for (const QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
                if (button->text().isEmpty() || button->isHidden())
                    continue;
                ++captions;
                EXPECT_LE(button->sizeHint().width(), button->width())
                    << button->objectName().toStdString() << ": " << button->text().toStdString();
            }
            // Faults read, cleared and printed, the live data, an adjustment, an actuator test.
            EXPECT_EQ(captions, 6);
            screen.reset();
        }
    }
}

// Long catalogue names, a long title and scanner texts as long as a frame carries (with runs no
// line breaks at a space) leave the screen no wider than the smallest screen: each panel asks for
// no more than its fixed width, and the strip scrolls to every panel's controls.
TEST_F(DiagnosisFixture, LongNamesAndScannerTextsStayInsideTheSmallestScreen) {
    ASSERT_NO_FATAL_FAILURE(UseLongNameCatalogue());
    QStringList names;
    for (const char* start : {"Chevrolet", "Onix", "1.0 Flex", "Injeção"})
        names << testsupport::LongName(QString::fromUtf8(start));
    inputs.titulo = names.join(QStringLiteral(" / "));
    sim::Scenario s;
    s.programmeVersion = "FLX 3.02 " + std::string(100, '7');
    s.ecuInfo = "ME7.5.10_Flex_Gasolina_Etanol_GNV_Turbo_Intercooler_2012_2019\nVW 06A906032 "
                "Sequencial Multiponto com Corpo de Borboleta Motorizado";
    for (const std::uint8_t code : {0x00, 0x81, 0x50}) {
        sim::SimFault f;
        f.kind = 0;
        f.c1 = 4;
        f.c2 = code;
        s.faults.push_back(f);
    }
    StartScanner(s);
    ASSERT_TRUE(OpenActive()) << Said();
    screen->btnFalhasClick();
    ASSERT_TRUE(SpinUntil([&] {
        return !screen->tmrFaults->isActive() && screen->btnImprimeFalhas->isEnabled();
    })) << Said();
    screen->resize(testsupport::kSmallestScreen);
    QApplication::processEvents();

    ExpectInsideSmallestScreen(screen.get(),
                               {screen->btnBack, screen->lblSistema, screen->btnImprimeFalhas},
                               "strip at its start");
    EXPECT_EQ(screen->lblSistema->text(), inputs.titulo);
    const std::initializer_list<const QWidget*> panels{screen->InfoPanel, screen->FalhasPanel,
                                                       screen->ParametrosPanel,
                                                       screen->AjustesPanel, screen->AtuadorPanel};
    for (const QWidget* panel : panels)
        ASSERT_TRUE(panel->isVisible()) << panel->objectName().toStdString();
    testsupport::ExpectFitsItsRoom(panels, "panels");

    for (QWidget* control : std::initializer_list<QWidget*>{screen->LVParamSVG, screen->btnContinuo,
                                                            screen->btnAjustes}) {
        screen->ScrollBox->ensureWidgetVisible(control, 0, 0);
        QApplication::processEvents();
        ExpectInsideSmallestScreen(screen.get(), {control},
                                   control->objectName().toUtf8().constData());
    }
    QScrollBar* bar = screen->ScrollBox->horizontalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_GE(bar->maximum() + screen->ScrollBox->viewport()->width(),
              screen->AtuadorPanel->geometry().right() + 1);
    ExpectInsideSmallestScreen(screen.get(), {screen->btnAtuadores}, "strip at its end");
}

struct BlankProgramming {
    const char* name;
    std::uint8_t deviceType;
    const char* progMultiplex;
};

class BlankProgrammingString : public DiagnosisFixture,
                               public ::testing::WithParamInterface<BlankProgramming> {};

// A blank string is "not applicable", no error; nothing is sent for it.
TEST_P(BlankProgrammingString, ShowsNotApplicableAndSendsNothing) {
    sim::Scenario s;
    s.identity.deviceType = GetParam().deviceType;
    StartScanner(s);
    inputs.progMultiplex = QString::fromLatin1(GetParam().progMultiplex);
    ASSERT_TRUE(OpenActive()) << Said();
    EXPECT_EQ(screen->lblMultiplex->text(), QStringLiteral("N/A"));
    EXPECT_EQ(CountRequests(0x60), 0);
    EXPECT_EQ(CountRequests(0x61), 0);
}

const BlankProgramming kBlankProgramming[] = {
    {"EmptyOlderScanner", 3, ""},
    {"BlanksOlderScanner", 3, "   "},
    {"EmptyNewerScanner", 4, ""},
    {"BlanksNewerScanner", 4, "   "},
};

INSTANTIATE_TEST_SUITE_P(Diagnosis, BlankProgrammingString, ::testing::ValuesIn(kBlankProgramming),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace diagtest
