/*
 * Builds the modal dialog for entering a code of fixed length: a wrapped prompt in a scroll area,
 * a line edit checked by a DataEntryValidator, a four-row on-screen keyboard, and Cancel and OK
 * buttons. The caller sets TipoEntradaDados, TamanhoDados and Msg before showing the dialog. A
 * show requested by the program loads these into the validator and the prompt, clears the edit,
 * grows the dialog to fit the prompt and places it in the available area. OK accepts only text of
 * exactly TamanhoDados characters and fills Dados; every other close leaves Res at mrCancel.
 */
#include "shell/entry/TfrmEntradaDados.h"

#include "data/MessageDlg.h"
#include "data/TDiagFLX.h"
#include "data/TextTable.h"
#include "shell/entry/DataEntryValidator.h"
#include "shell/entry/ShellEntryResources.h"
#include "ui/ScreenArea.h"
#include "ui/WrappedElidedLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One row of the keyboard; rows are laid out top to bottom in kKeyRows order, and their keys are
// numbered SpeedButton1 onward across all rows.
struct KeyRow {
    int offset; // stagger of the row, in pixels at the key size below
    const char* keys;
    bool backspace; // the row ends with the BKS key
};

// A key sends the code of its caption (digits and capitals); BKS sends 8 and deletes the
// character before the caret.
const KeyRow kKeyRows[] = {
    {0, "1234567890", true},
    {31, "QWERTYUIOP", false},
    {72, "ASDFGHJKL", false},
    {134, "ZXCVBNM", false},
};

// kBackspace is compared against each key's Tag in SpeedButton1Click, so no caption key may carry
// that code; kPromptMinHeight is the prompt height the constructor measures the dialog with.
constexpr int kKeySize = 64;
constexpr int kKeyGap = 8;
constexpr int kBackspace = 8;
constexpr int kPromptMinHeight = 64;

QFont LightFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Light);
    return font;
}

// Applied to the dialog, so it reaches every child; the rules select widgets by object name and by
// the "key" property of keyboard buttons, so renaming either loses its look.
const char* const kStyle = R"(
TfrmEntradaDados { background: #ffffff; border: 1px solid #5b2a86; }
QLabel#Label1 { color: #202020; }
QScrollArea#PromptArea, QScrollArea#PromptArea > QWidget > QWidget { background: transparent;
                                                                     border: none; }
QFrame#Line { background: #5b2a86; border: none; }
QLineEdit#edtDados { border: 1px solid #9e9e9e; border-radius: 4px; padding: 2px 8px;
                     background: #ffffff; color: #000000; }
QPushButton[key="true"] { background: #eeeeee; color: #202020; border: 1px solid #bdbdbd;
                          border-radius: 6px; }
QPushButton[key="true"]:pressed { background: #5b2a86; color: #ffffff; }
QPushButton#btnOk, QPushButton#btnCancel { border-radius: 6px; padding: 0 16px; }
QPushButton#btnOk { background: #5b2a86; color: #ffffff; border: 1px solid #4a2070; }
QPushButton#btnOk:pressed { background: #4a2070; }
QPushButton#btnCancel { background: #f5f5f5; color: #202020; border: 1px solid #9e9e9e; }
QPushButton#btnCancel:pressed { background: #dddddd; }
)";

} // namespace

// Each piece is trimmed and empty pieces are dropped, so one blank joins the rest: " Must have " +
// 7 + "digits!" gives "Must have 7 digits!", and an empty IDS_2 gives "Must have 7".
QString DataEntryLengthMessage(const TextTable& texts, int tamanhoDados) {
    // The texts are joined with single blanks: some translations lack the blanks around the
    // number ("Must have" + "7" + "digits!").
    QStringList parts{texts.GetTextOrDefault(QStringLiteral("IDS_1")).trimmed(),
                      QString::number(tamanhoDados),
                      texts.GetTextOrDefault(QStringLiteral("IDS_2")).trimmed()};
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

// The dialog's width and the height of everything except the prompt are fixed here, with the
// prompt at kPromptMinHeight; FitPrompt later changes only the prompt's share of the height.
TfrmEntradaDados::TfrmEntradaDados(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    InitShellEntryResources();
    setObjectName(QStringLiteral("frmEntradaDados"));
    setModal(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kStyle));

    // Retranslate runs again on each LanguageChanged, so the button captions follow the language
    // set in FormShow.
    FTexts = new TextTable(Lang != nullptr ? &Lang->siLangDispatcher : nullptr, this);
    FTexts->LoadFromResource(TextTablePath(QStringLiteral("TfrmEntradaDados")));
    connect(FTexts, &TextTable::LanguageChanged, this, &TfrmEntradaDados::Retranslate);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(1, 1, 1, 1);
    root->setSpacing(0);

    auto* head = new QWidget(this);
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(24, 12, 24, 0);
    headLayout->setSpacing(10);
    PromptArea = new QScrollArea(head);
    PromptArea->setObjectName(QStringLiteral("PromptArea"));
    PromptArea->setFrameShape(QFrame::NoFrame);
    PromptArea->setWidgetResizable(true);
    PromptArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PromptArea->setFocusPolicy(Qt::NoFocus);
    PromptArea->setFixedHeight(kPromptMinHeight);
    // Lets a finger drag scroll a prompt taller than the room the area leaves.
    QScroller::grabGesture(PromptArea->viewport(), QScroller::TouchGesture);
    Label1 = new WrappedElidedLabel(PromptArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setFont(LightFont(24));
    PromptArea->setWidget(Label1);
    auto* line = new QFrame(head);
    line->setObjectName(QStringLiteral("Line"));
    line->setFixedHeight(5);
    headLayout->addWidget(PromptArea);
    headLayout->addWidget(line);
    root->addWidget(head);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(24, 20, 24, 24);
    panelLayout->setSpacing(20);

    FValidator = new DataEntryValidator(this);
    edtDados = new QLineEdit(panel);
    edtDados->setObjectName(QStringLiteral("edtDados"));
    edtDados->setAlignment(Qt::AlignCenter);
    edtDados->setFont(LightFont(32));
    edtDados->setFixedHeight(56);
    // The validator's type and length are set on every show in FormShow.
    edtDados->setValidator(FValidator);
    panelLayout->addWidget(edtDados);

    panelLayout->addWidget(BuildKeyboard(), 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    btnCancel = new QPushButton(panel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOk = new QPushButton(panel);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // The buttons take no focus, so the caret stays in edtDados while they are pressed.
    for (QPushButton* button : {btnCancel, btnOk}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(LightFont(24));
        button->setFixedSize(200, 68);
    }
    btnCancel->setAutoDefault(false);
    // Enter in the edit presses OK; Cancel is kept from becoming the default when it is pressed.
    btnOk->setDefault(true);
    buttons->addStretch(2);
    buttons->addWidget(btnCancel);
    buttons->addStretch(3);
    buttons->addWidget(btnOk);
    buttons->addStretch(2);
    panelLayout->addLayout(buttons);
    root->addWidget(panel);

    connect(btnOk, &QPushButton::clicked, this, &TfrmEntradaDados::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEntradaDados::btnCancelClick);

    Retranslate();
    adjustSize();
    setFixedSize(sizeHint());
    // Everything but the prompt: FitPrompt adds the prompt's height to this to size the dialog.
    FHeightBesidePrompt = height() - kPromptMinHeight;
}

// Each key's Tag is the code of its caption character, or kBackspace for BKS. The row offset
// staggers the rows and the trailing stretch left-aligns them. The 10 + 1 + 10 + 9 + 7 keys are
// named SpeedButton1 to SpeedButton37, and BKS is SpeedButton11.
QWidget* TfrmEntradaDados::BuildKeyboard() {
    auto* keyboard = new QWidget(this);
    auto* rows = new QVBoxLayout(keyboard);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kKeyGap);
    QFont keyFont(QStringLiteral("DejaVu Sans"));
    keyFont.setPixelSize(24);
    QFont wordFont = keyFont;
    wordFont.setPixelSize(16);
    for (const KeyRow& row : kKeyRows) {
        auto* keys = new QHBoxLayout;
        keys->setSpacing(kKeyGap);
        keys->addSpacing(row.offset);
        QList<std::pair<QString, int>> captions;
        for (const char* c = row.keys; *c != '\0'; ++c)
            captions.append({QString(QLatin1Char(*c)), *c});
        if (row.backspace)
            captions.append({QStringLiteral("BKS"), kBackspace});
        for (const auto& [caption, code] : captions) {
            auto* key = new QPushButton(caption, keyboard);
            key->setObjectName(QStringLiteral("SpeedButton%1").arg(SpeedButtons.size() + 1));
            key->setProperty("Tag", code);
            key->setProperty("key", true);
            key->setFocusPolicy(Qt::NoFocus);
            key->setAutoDefault(false);
            key->setFixedSize(kKeySize, kKeySize);
            key->setFont(code == kBackspace ? wordFont : keyFont);
            // Only BKS repeats while held, so holding it deletes character after character.
            key->setAutoRepeat(code == kBackspace);
            connect(key, &QPushButton::clicked, this, &TfrmEntradaDados::SpeedButton1Click);
            keys->addWidget(key);
            SpeedButtons.append(key);
        }
        keys->addStretch(1);
        rows->addLayout(keys);
    }
    return keyboard;
}

// Only the button captions come from the text table; the prompt is the caller's Msg.
void TfrmEntradaDados::Retranslate() {
    btnCancel->setText(FTexts->GetTextOrDefault(QStringLiteral("btnCancel.Caption")));
    btnOk->setText(FTexts->GetTextOrDefault(QStringLiteral("btnOk.Caption")));
}

// Spontaneous shows, such as the window system exposing the window again, are skipped, because
// FormShow would clear the typed text.
void TfrmEntradaDados::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        FormShow();
        FitPrompt();
        PlaceInArea(*this, AvailableAreaFor(*this, AvailableArea));
    }
    QDialog::showEvent(event);
}

// The keyboard sets the width; the prompt takes the height of its lines, as far as the area
// allows, and scrolls past that.
void TfrmEntradaDados::FitPrompt() {
    // The wrapped text height at the area's width. For example, with an area 768 high and
    // FHeightBesidePrompt 500, room is 268: a 96 px prompt gets 96, and a 400 px prompt gets 268
    // and scrolls.
    const int lines = Label1->heightForWidth(PromptArea->width());
    const int room = std::max(kPromptMinHeight, AvailableAreaFor(*this, AvailableArea).height() -
                                                    FHeightBesidePrompt);
    PromptArea->setFixedHeight(std::clamp(lines, kPromptMinHeight, room));
    setFixedSize(width(), FHeightBesidePrompt + PromptArea->height());
    // A re-shown dialog starts at the prompt's first line, not where the last one was scrolled.
    PromptArea->verticalScrollBar()->setValue(0);
}

// Runs before FitPrompt, which measures the Msg that is set here.
void TfrmEntradaDados::FormShow() {
    if (DiagFLX != nullptr)
        FTexts->SetLanguage(DiagFLX->Idioma());
    FValidator->SetTipo(TipoEntradaDados);
    FValidator->SetTamanho(TamanhoDados);
    Label1->setText(Msg);
    Dados.clear();
    edtDados->clear();
    // A close by any other way than the two buttons must not report an earlier confirmation.
    Res = mrCancel;
    edtDados->setFocus();
}

// Focus returns to the edit so the caret stays visible where the next key lands; key A has Tag 65
// and inserts "A".
void TfrmEntradaDados::SpeedButton1Click() {
    const auto* key = qobject_cast<QPushButton*>(sender());
    if (key == nullptr)
        return;
    edtDados->setFocus();
    const int code = key->property("Tag").toInt();
    if (code == kBackspace)
        edtDados->backspace();
    else
        edtDados->insert(QString(QChar(code)));
}

// The length must match exactly, so a TamanhoDados of 0 accepts only empty text. Otherwise an
// error box titled IDS_0 with the length message and an IDS_3 button appears, and the dialog stays
// open with its text.
void TfrmEntradaDados::btnOkClick() {
    edtDados->setFocus();
    const QString text = edtDados->text();
    if (text.size() == TamanhoDados) {
        Dados = text;
        Res = mrOk;
        accept();
        return;
    }
    MessageDlgEx(FTexts->GetTextOrDefault(QStringLiteral("IDS_0")),
                 DataEntryLengthMessage(*FTexts, TamanhoDados), mtError,
                 {FTexts->GetTextOrDefault(QStringLiteral("IDS_3"))}, 0, 0, 450);
}

void TfrmEntradaDados::btnCancelClick() {
    Res = mrCancel;
    QDialog::reject();
}

// Escape and other rejects take the Cancel path, so Res is mrCancel; btnCancelClick calls
// QDialog::reject, not this override, so the call does not loop.
void TfrmEntradaDados::reject() {
    btnCancelClick();
}
