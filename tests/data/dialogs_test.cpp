/*
 * Tests the layout of the message dialog and the message window, the widgets built from those
 * layouts, the routing of calls through the presenter, and the picture and version helpers.
 * LayoutMessageDlg and LayoutMessageForm are given a fake measure with fixed character sizes and a
 * fixed screen room, so every expected pixel value can be worked out by hand. The widget tests
 * show real TMessageDlg and TMessageForm windows and drive them with QTest mouse clicks and key
 * presses. While a ScriptedDialogPresenter exists, MessageDlgEx, ShowMessageForm and
 * Presenter().EnterData are answered from its script, and each request is recorded in it.
 */
#include "data/MessageDlg.h"
#include "data/MessageLayout.h"
#include "data/ResourceHelpers.h"
#include "data/ScriptedDialogPresenter.h"
#include "data/ui_text/PlainToolTip.h"

#include "motrix3_version.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Every character is 10 pixels wide and a line 20 high; wrapping fills whole lines of width.
TextMeasure FakeMeasure() {
    TextMeasure m;
    // A line's width is its character count times 10.
    m.lineWidth = [](const QString& text) { return static_cast<int>(text.size()) * 10; };
    m.lineHeight = 20;
    // Each piece between newlines takes at least one line, even when empty, and the line count is
    // rounded up. For example, 100 characters at width 600 give 60 per line, so 2 lines and 40
    // pixels. perLine is never below 1, so a width under 10 cannot cause a division by zero.
    m.wrappedHeight = [](const QString& text, int width) {
        const int perLine = std::max(1, width / 10);
        int lines = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            lines += std::max(1, static_cast<int>((line.size() + perLine - 1) / perLine));
        return lines * 20;
    };
    return m;
}

// The height a window may take on a 1366x768 screen, its frame allowed for.
constexpr int kRoom = 728;

// Builds a request with the captions "&Sim" and "&Não" cut to the first `buttons` of them, so
// `buttons` must be 0, 1 or 2. The other fields are passed through, with a fixed 450 as the last
// one.
MessageRequest Request(int defaultBtn, int cancelBtn, int type = mtInformation, int buttons = 2) {
    const QStringList captions{QStringLiteral("&Sim"), QStringLiteral("&Não")};
    return {QStringLiteral("Atenção"),
            QStringLiteral("Texto"),
            type,
            captions.first(buttons),
            defaultBtn,
            cancelBtn,
            450};
}

} // namespace

// Each case gives the text length, the number of buttons and the icon, and the expected width,
// client height, label rectangle and button lefts. lineBreaks and scrolls default to false, so
// only the cases that need them set them.
TEST(MessageLayoutTest, SizesAndButtonPlaces) {
    struct Case {
        const char* name;
        int chars, buttons;
        QSize icon;
        int width, clientHeight;
        QRect label;
        std::vector<int> buttonLefts;
        bool lineBreaks = false;
        bool scrolls = false;
    };
    const QSize icon(32, 32);
    const Case cases[] = {
        {"one button", 10, 1, icon, 300, 132, QRect(52, 10, 238, 32), {75}},
        {"two buttons widen twice", 10, 2, icon, 400, 132, QRect(52, 10, 268, 32), {45, 205}},
        {"three buttons", 10, 3, icon, 550, 132, QRect(52, 10, 428, 32), {40, 200, 360}},
        {"no icon", 10, 1, QSize(), 300, 120, QRect(20, 10, 270, 20), {75}},
        {"no buttons", 10, 0, icon, 300, 132, QRect(52, 10, 238, 32), {}},
        // 100 characters: 1200 wide, a 600-pixel label of two lines by the rule.
        {"long text wraps at 600", 100, 1, icon, 750, 140, QRect(52, 10, 600, 40), {300}},
        // 75 characters: the rule gives (950 div 600) = one line, the text needs two.
        {"wrapped height never cuts a line", 75, 1, icon, 750, 140, QRect(52, 10, 600, 40), {300}},
        // 500 characters: 5000 wide; the rule gives eight lines, the text needs nine.
        {"very long text", 500, 2, icon, 750, 280, QRect(52, 10, 600, 180), {220, 380}},
        // Three short lines: one line by the rule, three by measure.
        {"line breaks", 14, 1, icon, 340, 160, QRect(52, 10, 278, 60), {95}, true},
        // 3000 characters need 50 lines, 1000 pixels: the label takes what the screen leaves
        // above the buttons, and the text scrolls inside it.
        {"taller than the screen",
         3000,
         2,
         icon,
         750,
         kRoom,
         QRect(52, 10, 600, kRoom - 100),
         {220, 380},
         false,
         true},
    };
    for (const Case& c : cases) {
        QString text(c.chars, QLatin1Char('x'));
        // Two characters become newlines, which makes the 14 characters three lines of four; by
        // the fake measure that is 60 pixels.
        if (c.lineBreaks)
            text[4] = text[9] = QLatin1Char('\n');
        const MessageLayout l = LayoutMessageDlg(text, c.icon, c.buttons, FakeMeasure(), kRoom);
        EXPECT_EQ(l.width, c.width) << c.name;
        EXPECT_EQ(l.clientHeight, c.clientHeight) << c.name;
        EXPECT_EQ(l.label, c.label) << c.name;
        EXPECT_EQ(l.scrolls, c.scrolls) << c.name;
        ASSERT_EQ(l.buttons.size(), c.buttonLefts.size()) << c.name;
        for (std::size_t i = 0; i < l.buttons.size(); ++i) {
            EXPECT_EQ(l.buttons[i].left(), c.buttonLefts[i]) << c.name << " button " << i;
            // Every button lies 60 above the client's bottom, is 150 by 50, lies wholly inside the
            // client area and lies below the label.
            EXPECT_EQ(l.buttons[i].top(), c.clientHeight - 60) << c.name;
            EXPECT_EQ(l.buttons[i].size(), QSize(150, 50)) << c.name;
            EXPECT_TRUE(QRect(0, 0, l.width, l.clientHeight).contains(l.buttons[i]))
                << c.name << " button " << i;
            EXPECT_GE(l.buttons[i].top(), l.label.bottom()) << c.name << " button " << i;
        }
    }
}

// Both layouts cut the text at 4002 characters, so the 998 characters that follow are dropped.
TEST(MessageLayoutTest, TextIsCutTo4002Characters) {
    const QString text = QString(4002, QLatin1Char('a')) + QString(998, QLatin1Char('b'));
    EXPECT_EQ(LayoutMessageDlg(text, QSize(32, 32), 1, FakeMeasure(), kRoom).text,
              QString(4002, QLatin1Char('a')));
    EXPECT_EQ(LayoutMessageForm(text, QSize(32, 32), FakeMeasure(), kRoom).text.size(), 4002);
}

TEST(MessageLayoutTest, MessageWindowKeepsItsHeightAndWrapsLongTexts) {
    // The message window has no buttons, and its icon here is 32 by 48.
    const struct {
        const char* name;
        int chars;
        int width, clientHeight;
        QRect label;
        bool scrolls = false;
    } cases[] = {
        {"short text", 10, 300, 128, QRect(52, 10, 238, 48)},
        // 400 characters: 4200 wide as one line; at 750 the 688-pixel label needs six lines.
        {"long text wraps at the dialog's width", 400, 750, 140, QRect(52, 10, 688, 120)},
        // 3000 characters need 45 lines, 900 pixels: the window stops at the screen's room and
        // the text scrolls.
        {"taller than the screen", 3000, 750, kRoom, QRect(52, 10, 688, kRoom - 20), true},
    };
    for (const auto& c : cases) {
        // The same fake measure and room as the dialog's layout test, so the numbers in the cases
        // can be worked out the same way.
        const MessageLayout l = LayoutMessageForm(QString(c.chars, QLatin1Char('x')), QSize(32, 48),
                                                  FakeMeasure(), kRoom);
        EXPECT_EQ(l.width, c.width) << c.name;
        EXPECT_EQ(l.clientHeight, c.clientHeight) << c.name;
        EXPECT_EQ(l.label, c.label) << c.name;
        EXPECT_EQ(l.scrolls, c.scrolls) << c.name;
        EXPECT_TRUE(l.buttons.empty()) << c.name;
    }
}

// Each case builds a dialog, acts on it, and then checks whether the dialog is still shown and
// what Answer() gives. An answer of 0 means no button was taken. A `buttons` of 1 leaves only
// "&Sim".
TEST(MessageDlgTest, ButtonsKeysAndClosingGiveTheirResults) {
    struct Case {
        const char* name;
        int defaultBtn, cancelBtn;
        std::function<void(TMessageDlg&)> act;
        bool stillOpen;
        int answer;
        int buttons = 2;
    };
    // Gives, for one key, an action that presses that key on the dialog.
    const auto key = [](Qt::Key k) { return [k](TMessageDlg& d) { QTest::keyClick(&d, k); }; };
    const Case cases[] = {
        {"second button", 0, 0,
         [](TMessageDlg& d) {
             QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Button2")),
                               Qt::LeftButton);
         },
         false, 2},
        {"escape with cancel button 2", 0, 2,
         [](TMessageDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false, 2},
        {"escape without cancel button", 1, 0,
         [](TMessageDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, true, 0},
        {"enter presses the default button", 1, 0,
         [](TMessageDlg& d) { QTest::keyClick(&d, Qt::Key_Return); }, false, 1},
        {"closed otherwise", 1, 2, [](TMessageDlg& d) { d.close(); }, false, 0},
        {"enter without a default among two", 0, 0, key(Qt::Key_Return), true, 0},
        // A single button, none named ("São necessários 7 digitos!"): Enter and Escape take it.
        {"enter with a single button", 0, 0, key(Qt::Key_Return), false, 1, 1},
        {"keypad enter with a single button", 0, 0, key(Qt::Key_Enter), false, 1, 1},
        {"escape with a single button", 0, 0, key(Qt::Key_Escape), false, 1, 1},
        {"named buttons out of range", 3, 3, key(Qt::Key_Escape), false, 1, 1},
    };
    // A fresh dialog for each case. The test waits until the window is exposed, so the clicks and
    // keys are sent to a window that is shown.
    for (const Case& c : cases) {
        TMessageDlg dialog(Request(c.defaultBtn, c.cancelBtn, mtInformation, c.buttons));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << c.name;
        c.act(dialog);
        EXPECT_EQ(dialog.isVisible(), c.stillOpen) << c.name;
        EXPECT_EQ(dialog.Answer(), c.answer) << c.name;
    }
}

// Types 6 and -1 show no icon, and their label starts at 20 instead of 52.
TEST(MessageDlgTest, IconPerTypeAndNoneForUnknownTypes) {
    struct Case {
        int type;
        bool icon;
    };
    for (const Case c : {Case{mtWarning, true}, Case{mtError, true}, Case{mtInformation, true},
                         Case{mtConfirmation, true}, Case{mtRefresh, true}, Case{mtWarning2, true},
                         Case{6, false}, Case{-1, false}}) {
        TMessageDlg dialog(Request(1, 0, c.type));
        bool hasIcon = false;
        // Any label that holds a pixmap counts as the icon.
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            hasIcon = hasIcon || !label->pixmap().isNull();
        EXPECT_EQ(hasIcon, c.icon) << c.type;
        const QLabel* text = dialog.findChild<QLabel*>(QStringLiteral("Msg"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->geometry().left(), c.icon ? 52 : 20) << c.type;
    }
}

// One scripted button answer: the first call gets 2, and the second, with the script used up, gets
// 0.
TEST(MessageDlgTest, CallsGoThroughThePresenter) {
    ScriptedDialogPresenter presenter;
    presenter.buttons = {2};
    EXPECT_EQ(MessageDlgEx(QStringLiteral("Atenção"), QStringLiteral("Apagar?"), mtConfirmation,
                           {QStringLiteral("&Sim"), QStringLiteral("&Não")}, 1, 2, 450),
              2);
    EXPECT_EQ(MessageDlgEx(QStringLiteral("Atenção"), QStringLiteral("Outra"), mtWarning,
                           {QStringLiteral("&OK")}, 1, 1),
              0); // nothing scripted: closed without a button
    ASSERT_EQ(presenter.messages.size(), 2u);
    EXPECT_EQ(presenter.messages[0].Msg, QStringLiteral("Apagar?"));
    EXPECT_EQ(presenter.messages[0].CancelBtn, 2);

    // The returned window is owned and deleted here. The presenter records its message.
    std::unique_ptr<QWidget> window(
        ShowMessageForm(QStringLiteral("Atenção"), QStringLiteral("Aguarde..."), mtInformation));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(presenter.windows.size(), 1u);
    EXPECT_EQ(presenter.windows[0].msg, QStringLiteral("Aguarde..."));

    presenter.dataEntries = {{1, QStringLiteral("2015")}};
    // The scripted entry is answered with result 1 and its data. With the script used up, the next
    // EnterData gives result 2, and the recorded request keeps the data length it asked for.
    const DataEntryResult entry = Presenter().EnterData({QStringLiteral("Ano?"), 4, 99});
    EXPECT_EQ(entry.Res, 1);
    EXPECT_EQ(entry.Dados, QStringLiteral("2015"));
    EXPECT_EQ(Presenter().EnterData({}).Res, 2);
    EXPECT_EQ(presenter.dataRequests.at(0).TamanhoDados, 4);
}

// WidgetPresenter is called directly, so a real window is shown. Its height of 128 is the
// short-text client height from the message window's layout test.
TEST(MessageDlgTest, RealMessageWindowShowsTheText) {
    std::unique_ptr<QWidget> window(WidgetPresenter().ShowMessageWindow(
        QStringLiteral("Atenção"), QStringLiteral("Aguarde..."), mtInformation));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->height(), 128);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Atenção"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Msg"))->text(),
              QStringLiteral("Aguarde..."));
}

// A catalogue message taller than the screen: the dialog and the message window stay inside the
// screen's available area, the dialog's buttons whole inside it, and the whole text scrolls.
TEST(MessageDlgTest, MessageTallerThanTheScreenScrollsInsideIt) {
    QString msg;
    // The sentence is repeated and then cut so that the message is exactly 3000 characters long.
    while (msg.size() < 3000)
        msg += QStringLiteral("Verifique o chicote do sensor de rotação e o conector. ");
    msg.truncate(3000);
    // The screen's available geometry leaves out the area that panels take, so the windows are
    // checked against the room that is really left.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TMessageDlg dialog({QStringLiteral("Atenção"),
                        msg,
                        mtConfirmation,
                        {QStringLiteral("&Sim"), QStringLiteral("&Não")},
                        1,
                        2,
                        450});
    TMessageForm window(QStringLiteral("Atenção"), msg, mtInformation);
    // The dialog and the message window go through the same checks. SCOPED_TRACE names the class
    // in any failure.
    for (QWidget* shown : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&window)}) {
        SCOPED_TRACE(shown->metaObject()->className());
        shown->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        EXPECT_TRUE(area.contains(shown->frameGeometry()))
            << shown->width() << "x" << shown->height() << " at " << shown->y();
        const auto* scroll = shown->findChild<QScrollArea*>(QStringLiteral("MsgScroll"));
        ASSERT_NE(scroll, nullptr);
        EXPECT_TRUE(shown->rect().contains(scroll->geometry()));
        const auto* text = qobject_cast<const QLabel*>(scroll->widget());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), msg);
        // Every line lies in the label, and the scroll bar reaches the label's end.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        const QScrollBar* bar = scroll->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        // The scroll range is the label's height less the viewport's, so scrolling reaches the
        // last line of the text.
        EXPECT_EQ(bar->maximum(), text->height() - scroll->viewport()->height());
    }
    const auto buttons = dialog.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    for (const QPushButton* button : buttons)
        EXPECT_TRUE(dialog.rect().contains(button->geometry())) << button->y();
}

// Captions from the catalogue can be long: each button keeps its caption's start, inside the
// button, and gives the whole caption as its tooltip; a short one shows whole.
TEST(MessageDlgTest, LongButtonCaptionsKeepTheirStartInsideTheButton) {
    // Both long captions begin with a short word; the third, "&OK", is short.
    const QString tail =
        QStringLiteral(" Injeção Eletrônica Bosch Motronic ME7.5.20/Flex/Gasolina");
    const QStringList captions{QStringLiteral("Sim") + tail, QStringLiteral("Não") + tail,
                               QStringLiteral("&OK")};
    TMessageDlg d(
        {QStringLiteral("Atenção"), QStringLiteral("Texto"), mtConfirmation, captions, 1, 2, 450});
    for (int number = 1; number <= 3; ++number) {
        const auto* button = d.findChild<QPushButton*>(QStringLiteral("Button%1").arg(number));
        ASSERT_NE(button, nullptr);
        const QString caption = captions[number - 1];
        if (number == 3) {
            EXPECT_EQ(button->text(), caption);
            EXPECT_TRUE(button->toolTip().isEmpty());
            continue;
        }
        // A long caption keeps its first three characters and ends in an ellipsis. Its text fits
        // within the button's width, and the whole caption, passed through PlainToolTip, becomes
        // its tooltip.
        EXPECT_TRUE(button->text().startsWith(caption.left(3))) << button->text().toStdString();
        EXPECT_TRUE(button->text().endsWith(QChar(0x2026))) << button->text().toStdString();
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width());
        EXPECT_EQ(button->toolTip(), PlainToolTip(caption));
    }
}

// A picture that is not found makes LoadPngResource return false and leaves the label with no
// pixmap.
TEST(ResourceHelpersTest, PicturesNamesAndVersion) {
    QLabel image;
    EXPECT_TRUE(LoadPngResource(&image, QStringLiteral("mtWarning")));
    EXPECT_EQ(image.pixmap().size(), QSize(32, 32));
    EXPECT_FALSE(LoadPngResource(&image, QStringLiteral("noSuchPicture")));
    EXPECT_TRUE(image.pixmap().isNull());

    // The two names take different suffixes: "btnBack" gets W or B, and "Chart_24_" gets w or b,
    // depending on the flag.
    EXPECT_EQ(ThemedPngName(QStringLiteral("btnBack"), true), QStringLiteral("btnBackW"));
    EXPECT_EQ(ThemedPngName(QStringLiteral("btnBack"), false), QStringLiteral("btnBackB"));
    EXPECT_EQ(ThemedPngName(QStringLiteral("Chart_24_"), true), QStringLiteral("Chart_24_w"));
    EXPECT_EQ(ThemedPngName(QStringLiteral("Chart_24_"), false), QStringLiteral("Chart_24_b"));

    EXPECT_EQ(GetVersionInfoValue(QStringLiteral("FileVersion")),
              QStringLiteral(MOTRIX3_VERSION_STRING));
    // An unknown key gives a null QString.
    EXPECT_EQ(GetVersionInfoValue(QStringLiteral("NoSuchKey")), QString());
}
