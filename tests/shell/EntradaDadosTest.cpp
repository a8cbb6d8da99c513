// The data-entry dialog: what the field keeps for each character class, how a prompt ends, and
// how the presenter reaches it.

#include "data/ScriptedDialogPresenter.h"
#include "data/TextTable.h"
#include "shell/entry/DataEntryPresenter.h"
#include "shell/entry/TfrmEntradaDados.h"
#include "ui/WrappedElidedLabel.h"

#include "../common/LongNames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

// Typed sends key events to edtDados, Pasted goes through the system clipboard and
// QLineEdit::paste, and Keys clicks the dialog's own on-screen keys; the cases below expect the
// same class filter and length cut whichever path is taken.
enum class Via { Typed, Pasted, Keys };

// Per the cases, tipo 2 keeps unaccented letters and digits, 99 keeps digits, and 16 or any other
// value (0 included) keeps hex digits; tamanho is both the cut-off for entry and the length OK
// requires.
struct EntryCase {
    const char* name;
    int tipo;
    int tamanho;
    Via via;
    const char* input; // for Keys: the key captions, one character each ('<' is BKS)
    // The field's whole text after entry, already upper-cased.
    const char* expected;
};

// Lets gtest print a parameter by its name in test output instead of dumping the struct's bytes.
void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

// The presenter is declared before the form, so it is built first and destroyed last; every
// message the form shows ends up in presenter.messages, which the tests inspect.
class EntradaDadosTest : public ::testing::Test {
protected:
    // The fields are set before show() because showing applies them: the label takes Msg, and Res,
    // Dados and the field are reset, as ShowingEmptiesTheFieldAndDadosAndSetsCancelled checks.
    void Prompt(int tipo, int tamanho, const QString& msg = QStringLiteral("Placa")) {
        form.TipoEntradaDados = tipo;
        form.TamanhoDados = tamanho;
        form.Msg = msg;
        form.show();
    }
    void TearDown() override { form.hide(); }

    // Returns null when no key has that caption; Enter turns that into a failed assertion naming
    // the character.
    QPushButton* Key(const QString& caption) {
        for (QPushButton* key : form.SpeedButtons)
            if (key->text() == caption)
                return key;
        return nullptr;
    }

    void Enter(Via via, const QString& input) {
        switch (via) {
        case Via::Typed:
            QTest::keyClicks(form.edtDados, input);
            break;
        case Via::Pasted:
            // The paste uses the real system clipboard, so it replaces whatever the clipboard held
            // before.
            QGuiApplication::clipboard()->setText(input);
            form.edtDados->paste();
            break;
        case Via::Keys:
            for (QChar c : input) {
                // Every key caption is a single character except BKS, so '<' in the input stands
                // for BKS.
                QPushButton* key = Key(c == QLatin1Char('<') ? QStringLiteral("BKS") : QString(c));
                // An ASSERT in a void helper only returns from Enter; the calling test still runs
                // its EXPECT_EQ and reports the shorter text.
                ASSERT_NE(key, nullptr) << qPrintable(QString(c));
                key->click();
            }
            break;
        }
    }

    ScriptedDialogPresenter presenter;
    TfrmEntradaDados form;
};

class EntradaDadosInput : public EntradaDadosTest,
                          public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntradaDadosInput, FieldKeepsTheClassUpperCasedUpToTheLength) {
    const EntryCase& c = GetParam();
    Prompt(c.tipo, c.tamanho);
    Enter(c.via, QString::fromUtf8(c.input));
    EXPECT_EQ(form.edtDados->text(), QString::fromUtf8(c.expected));
}

// For plate_pasted_filtered_before_cut, "abc-12345" is filtered to ABC12345 (8 characters) and
// then cut to 7, giving ABC1234; cutting before filtering would have kept the hyphen's slot and
// given ABC123. In hex_keys_only_a_to_f, Q and M are not hex, so QACF9M leaves ACF9.
INSTANTIATE_TEST_SUITE_P(
    Classes, EntradaDadosInput,
    ::testing::Values(
        EntryCase{"plate_typed_lower_case", 2, 7, Via::Typed, "abc1234", "ABC1234"},
        EntryCase{"plate_typed_hyphen_and_blank_dropped", 2, 7, Via::Typed, "ab-c 12", "ABC12"},
        EntryCase{"plate_typed_beyond_length", 2, 7, Via::Typed, "abc12345", "ABC1234"},
        EntryCase{"plate_pasted_accented_letters_dropped", 2, 7, Via::Pasted, "ção1", "O1"},
        EntryCase{"year_typed_letters_dropped", 99, 4, Via::Typed, "2a0b2c4", "2024"},
        EntryCase{"year_typed_beyond_length", 99, 4, Via::Typed, "199999", "1999"},
        EntryCase{"hex_typed_g_dropped_f_upper", 16, 4, Via::Typed, "gf1z", "F1"},
        EntryCase{"hex_any_other_class_value", 0, 8, Via::Typed, "abcdefgh", "ABCDEF"},
        EntryCase{"plate_pasted_filtered_before_cut", 2, 7, Via::Pasted, "abc-12345", "ABC1234"},
        EntryCase{"year_pasted_with_blank", 99, 4, Via::Pasted, "19 99", "1999"},
        EntryCase{"hex_pasted_nothing_allowed", 16, 2, Via::Pasted, "xyz", ""},
        EntryCase{"plate_keys", 2, 7, Via::Keys, "AB1", "AB1"},
        EntryCase{"year_keys_letters_ignored", 99, 4, Via::Keys, "Q7W2", "72"},
        EntryCase{"hex_keys_only_a_to_f", 16, 6, Via::Keys, "QACF9M", "ACF9"},
        EntryCase{"keys_beyond_length", 99, 2, Via::Keys, "123", "12"},
        EntryCase{"bks_deletes_last", 2, 7, Via::Keys, "AB<C", "AC"}),
    [](const auto& p) { return std::string(p.param.name); });

// "abcd" becomes ABCD with the caret moved to 2; the pasted "xy-z123" filters to XYZ123, but only
// 7-4=3 characters fit, so XYZ is inserted to give ABXYZCD, and the caret ends after the insertion
// at 2+3=5.
TEST_F(EntradaDadosTest, PasteInTheMiddleKeepsWhatFitsOfThePastedText) {
    Prompt(2, 7);
    QTest::keyClicks(form.edtDados, "abcd");
    form.edtDados->setCursorPosition(2);
    QGuiApplication::clipboard()->setText(QStringLiteral("xy-z123"));
    form.edtDados->paste();
    EXPECT_EQ(form.edtDados->text(), QStringLiteral("ABXYZCD"));
    EXPECT_EQ(form.edtDados->cursorPosition(), 5);
}

// With ABC and the caret at 2, BKS removes B rather than the last character, leaving AC with the
// caret at 1.
TEST_F(EntradaDadosTest, BksDeletesTheCharacterBeforeTheCaret) {
    Prompt(2, 7);
    QTest::keyClicks(form.edtDados, "abc");
    form.edtDados->setCursorPosition(2);
    Key(QStringLiteral("BKS"))->click();
    EXPECT_EQ(form.edtDados->text(), QStringLiteral("AC"));
    EXPECT_EQ(form.edtDados->cursorPosition(), 1);
}

// 36 keys (10 digits, then 26 letters in keyboard order) plus BKS make 37. Each lettered key's Tag
// is the character code of its caption, BKS carries 8, and NoFocus means clicking a key never
// takes keyboard focus away from the field.
TEST_F(EntradaDadosTest, KeyboardHasTheThirtySevenKeysWithTheirCodes) {
    ASSERT_EQ(form.SpeedButtons.size(), 37);
    const QString captions = QStringLiteral("1234567890QWERTYUIOPASDFGHJKLZXCVBNM");
    int letter = 0;
    for (QPushButton* key : form.SpeedButtons) {
        const int tag = key->property("Tag").toInt();
        if (key->text() == QLatin1String("BKS")) {
            EXPECT_EQ(tag, 8);
            continue;
        }
        EXPECT_EQ(key->text(), QString(captions.at(letter++)));
        EXPECT_EQ(tag, key->text().at(0).unicode());
        EXPECT_EQ(key->focusPolicy(), Qt::NoFocus);
    }
}

// Res, Dados and the field are dirtied first, so the test proves that showing resets them rather
// than merely finding them empty.
TEST_F(EntradaDadosTest, ShowingEmptiesTheFieldAndDadosAndSetsCancelled) {
    form.Res = TfrmEntradaDados::mrOk;
    form.Dados = QStringLiteral("ABC1234");
    form.edtDados->setText(QStringLiteral("OLD"));
    Prompt(99, 4, QStringLiteral("Ano do veículo"));
    EXPECT_EQ(form.Res, TfrmEntradaDados::mrCancel);
    EXPECT_TRUE(form.Dados.isEmpty());
    EXPECT_TRUE(form.edtDados->text().isEmpty());
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Ano do veículo"));
}

// The text has exactly tamanho characters, so OK accepts it: the dialog hides, Dados takes the
// text, and no message is shown.
TEST_F(EntradaDadosTest, OkWithTheExactLengthConfirms) {
    Prompt(99, 4);
    QTest::keyClicks(form.edtDados, "2015");
    form.btnOk->click();
    EXPECT_EQ(form.Res, TfrmEntradaDados::mrOk);
    EXPECT_EQ(form.Dados, QStringLiteral("2015"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(EntradaDadosTest, EnterKeyActsAsOk) {
    Prompt(2, 7);
    QTest::keyClicks(form.edtDados, "abc1234");
    QTest::keyClick(form.edtDados, Qt::Key_Return);
    EXPECT_EQ(form.Res, TfrmEntradaDados::mrOk);
    EXPECT_EQ(form.Dados, QStringLiteral("ABC1234"));
}

// ABC123 is 6 of the required 7 characters, so OK shows exactly one warning with these fields; the
// dialog stays open, Res remains cancelled, Dados stays empty and the typed text is kept.
TEST_F(EntradaDadosTest, OkShortOfTheLengthShowsTheMessageAndStaysOpen) {
    Prompt(2, 7);
    QTest::keyClicks(form.edtDados, "abc123");
    form.btnOk->click();
    ASSERT_EQ(presenter.messages.size(), 1U);
    const MessageRequest& m = presenter.messages.front();
    EXPECT_EQ(m.Caption, QStringLiteral("Atenção"));
    EXPECT_EQ(m.Msg, QStringLiteral("São necessários 7 digitos!"));
    EXPECT_EQ(m.DlgType, 1);
    EXPECT_EQ(m.Buttons, QStringList{QStringLiteral("&Ok")});
    EXPECT_EQ(m.DefaultBtn, 0);
    EXPECT_EQ(m.CancelBtn, 0);
    EXPECT_EQ(m.Width, 450);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Res, TfrmEntradaDados::mrCancel);
    EXPECT_TRUE(form.Dados.isEmpty());
    EXPECT_EQ(form.edtDados->text(), QStringLiteral("ABC123"));
}

// Both rounds reuse one form; Prompt re-shows it after the previous round hid it. Dados stays
// empty even though "2015" meets the length of 4.
TEST_F(EntradaDadosTest, CancelAndEscapeGiveCancelledWithoutDados) {
    for (const bool escape : {false, true}) {
        Prompt(99, 4);
        QTest::keyClicks(form.edtDados, "2015");
        if (escape)
            QTest::keyClick(form.edtDados, Qt::Key_Escape);
        else
            form.btnCancel->click();
        EXPECT_EQ(form.Res, TfrmEntradaDados::mrCancel) << escape;
        EXPECT_TRUE(form.Dados.isEmpty()) << escape;
        EXPECT_FALSE(form.isVisible()) << escape;
    }
}

// Adjustment prompts come from the catalogue: the dialog grows downwards for their lines within
// the available area, and past that the prompt scrolls; the keyboard never moves under them.
struct PromptCase {
    // scrolls says whether the prompt area's vertical scrollbar should have any range for this
    // prompt.
    const char* name;
    QString prompt;
    bool scrolls;
};

void PrintTo(const PromptCase& c, std::ostream* os) {
    *os << c.name;
}

const QString kThreeLines = QStringLiteral(
    "Acelere o motor até 3000 rpm, mantenha a rotação estável por dez segundos e digite o código "
    "de oito dígitos gravado na etiqueta do injetor");

// Ten short lines joined by newlines, so the line count comes from explicit breaks rather than
// wrapping; its case expects the prompt to scroll.
QString TenLines() {
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << QStringLiteral("Passo %1 do ajuste").arg(i);
    return lines.join(QLatin1Char('\n'));
}

class EntradaDadosPrompt : public EntradaDadosTest,
                           public ::testing::WithParamInterface<PromptCase> {};

// AvailableArea is set before Prompt so the dialog sizes itself against the smallest screen; the
// width is taken before showing because the dialog may only grow downwards, and processEvents lets
// the layout settle before any geometry is read.
TEST_P(EntradaDadosPrompt, KeysAndButtonsStayWholeInsideTheAvailableArea) {
    const PromptCase& c = GetParam();
    const QRect area(QPoint(0, 0), testsupport::kSmallestScreen);
    const int keyboardWidth = form.width();
    form.AvailableArea = area;
    Prompt(2, 7, c.prompt);
    QApplication::processEvents();

    EXPECT_EQ(form.width(), keyboardWidth);
    EXPECT_TRUE(area.contains(form.frameGeometry()));
    QList<QWidget*> controls(form.SpeedButtons.begin(), form.SpeedButtons.end());
    controls << form.btnCancel << form.btnOk << form.edtDados;
    for (const QWidget* control : controls)
        testsupport::ExpectInsideSmallestScreen(&form, {control}, c.name);
    // Maps each control's origin into the form, so controls with different parents are compared in
    // one coordinate system.
    const auto inForm = [this](const QWidget* w) {
        return QRect(w->mapTo(&form, QPoint(0, 0)), w->size());
    };
    // Each pair is checked once (j > i): the 37 keys plus three other controls make 40 controls,
    // or 40*39/2 = 780 pairs.
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(inForm(controls[i]).intersects(inForm(controls[j])))
                << controls[i]->objectName().toStdString() << " "
                << controls[j]->objectName().toStdString();

    // Every line of the prompt is laid out at the label's width, none cut or elided; the area
    // shows them all or scrolls to them.
    testsupport::ExpectFitsItsRoom({form.Label1}, c.name);
    const WrappedElidedLabel* label = form.Label1;
    const WrappedElidedLabel::Shown shown = label->ShownText();
    EXPECT_FALSE(shown.elided);
    for (const QString& line : shown.lines)
        EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width())
            << line.toStdString();
    const QScrollBar* scroll = form.PromptArea->verticalScrollBar();
    // A maximum above zero means the label is taller than the viewport.
    EXPECT_EQ(scroll->maximum() > 0, c.scrolls);
    // Without scrolling, the whole label must fit inside the viewport's height.
    if (!c.scrolls) {
        EXPECT_LE(label->height(), form.PromptArea->viewport()->height());
    }
}

// In eighty_letter_word, a single 80-character word sits between copies of the three-line text;
// its lines must still fit the label's width without elision, and the prompt must scroll.
INSTANTIATE_TEST_SUITE_P(
    Lengths, EntradaDadosPrompt,
    ::testing::Values(PromptCase{"one_line", QStringLiteral("Placa do veículo"), false},
                      PromptCase{"three_lines", kThreeLines, false},
                      PromptCase{"ten_lines", TenLines(), true},
                      PromptCase{"eighty_letter_word",
                                 kThreeLines + QLatin1Char(' ') + QString(80, QLatin1Char('W')) +
                                     QLatin1Char(' ') + kThreeLines + QLatin1Char(' ') +
                                     kThreeLines,
                                 true}),
    [](const auto& p) { return std::string(p.param.name); });

struct LengthMessageCase {
    int language;
    int tamanho;
    const char* caption;
    const char* text;
    const char* cancel;
};

// Each round sets the language before Prompt so that showing picks up its texts. OK on an empty
// field always falls short of tamanho and triggers the warning; Cancel closes the dialog before
// the next round, and the message list is cleared first so each round sees only its own message.
TEST_F(EntradaDadosTest, LengthMessageAndCaptionsInEachLanguage) {
    const LengthMessageCase cases[] = {
        {1, 7, "Atenção", "São necessários 7 digitos!", "&Cancela"},
        {2, 4, "¡Atención", "Ellos están obligados 4 digitos!", "&Cancela"},
        {3, 4, "Attention", "Must have 4 digits!", "&Cancel"},
    };
    for (const LengthMessageCase& c : cases) {
        presenter.messages.clear();
        form.Texts().SetLanguage(c.language);
        Prompt(99, c.tamanho);
        form.btnOk->click();
        ASSERT_EQ(presenter.messages.size(), 1U) << c.language;
        EXPECT_EQ(presenter.messages.front().Caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(presenter.messages.front().Msg, QString::fromUtf8(c.text));
        EXPECT_EQ(presenter.messages.front().Buttons, QStringList{QStringLiteral("&Ok")});
        EXPECT_EQ(form.btnCancel->text(), QString::fromUtf8(c.cancel));
        form.btnCancel->click();
    }
}

// The widget presenter shows the one dialog of the run; a cancel after a confirmed prompt
// reports cancelled with no data.
TEST(EntradaDadosPresenter, WidgetPresenterRunsTheDialogModally) {
    // A second install returns the same dialog, so one dialog serves the whole run.
    TfrmEntradaDados* dialog = InstallDataEntryDialog(nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(InstallDataEntryDialog(nullptr), dialog);

    // The zero-delay timer fires only once EnterData's modal loop is running, so the typing and
    // the click reach the dialog that EnterData is waiting on.
    QTimer::singleShot(0, dialog, [dialog] {
        QTest::keyClicks(dialog->edtDados, "abc1234");
        dialog->btnOk->click();
    });
    // The request holds the message, a length of 7 and class 2; Res 1 means confirmed here and 2
    // means cancelled below.
    const DataEntryResult confirmed = WidgetPresenter().EnterData({QStringLiteral("Placa"), 7, 2});
    EXPECT_EQ(confirmed.Res, 1);
    EXPECT_EQ(confirmed.Dados, QStringLiteral("ABC1234"));
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("Placa"));

    QTimer::singleShot(0, dialog, [dialog] {
        QTest::keyClicks(dialog->edtDados, "2015");
        dialog->btnCancel->click();
    });
    const DataEntryResult cancelled = WidgetPresenter().EnterData({QStringLiteral("Ano"), 4, 99});
    EXPECT_EQ(cancelled.Res, 2);
    EXPECT_TRUE(cancelled.Dados.isEmpty());
    // Once the installed dialog is deleted, frmEntradaDados reports null rather than still
    // pointing at it.
    delete dialog;
    EXPECT_TRUE(frmEntradaDados.isNull());
}

} // namespace
