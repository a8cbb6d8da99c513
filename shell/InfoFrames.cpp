/*
 * Builds the information page's list panels: a titled list with a coloured line under its title,
 * and the fault panel whose head holds a title, a code field and a search button above the same
 * kind of list. Both fill their list through SetRows, which replaces every row, and FalhasListRows
 * lays out the fault list's rows. The fault panel takes its captions from the TinfoFalhasFrame
 * text table and sets them again each time that table reports a language change.
 */
#include "shell/InfoFrames.h"

#include "data/TextTable.h"
#include "shell/PageWidgets.h"
#include "shell/ScreenTexts.h"
#include "ui/ShellPictures.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

const QString kFalhasTable = QStringLiteral("TinfoFalhasFrame");

QListWidget* MakeList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setWordWrap(false);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(19);
    list->setFont(font);
    EnableTouchScrolling(list->viewport());
    return list;
}

// A 4-pixel strip painted by a style sheet with the colour's name, such as #dc1e1e for QColor(220,
// 30, 30).
QFrame* MakeLine(QWidget* parent, const QColor& colour) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(4);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colour.name()));
    return line;
}

// The fault codes are stored in capitals; the field shows what is typed in capitals too.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Every input is accepted after being upper-cased in place, so no keystroke is refused; "1a2b"
    // shows as "1A2B".
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

void StartPanel(QFrame* frame, int width) {
    StartPagePanel(frame);
    frame->setFixedWidth(width);
}

} // namespace

QStringList FalhasListRows(const QString& totalCaption, int total, const QStringList& titulos) {
    // With caption "Total:" and 12 the rows are "", "Total: 12", "" and then the titles; an empty
    // caption gives "12", since trimmed drops the leading space.
    QStringList rows{
        QString(), (totalCaption + QLatin1Char(' ') + QString::number(total)).trimmed(), QString()};
    rows += titulos;
    return rows;
}

TinfoFrame::TinfoFrame(const QString& titulo, const QColor& lineColour, QWidget* parent)
    : QFrame(parent) {
    StartPanel(this, kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    lbl = MakePageTitle(this, 24);
    lbl->setText(titulo);
    lbl->setFixedHeight(124);
    lv = MakeList(this);
    layout->addWidget(lbl);
    layout->addWidget(MakeLine(this, lineColour));
    layout->addWidget(lv, 1);
}

void TinfoFrame::SetRows(const QStringList& rows) {
    // Clearing first makes a second call replace the rows rather than add to them.
    lv->clear();
    lv->addItems(rows);
}

TinfoFalhasFrame::TinfoFalhasFrame(QWidget* parent) : QFrame(parent) {
    StartPanel(this, kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("PageTitle"));
    // A plain QWidget paints a style-sheet background only with this attribute, here chosen by the
    // PageTitle object name.
    head->setAttribute(Qt::WA_StyledBackground);
    head->setFixedHeight(124);
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(10, 6, 10, 6);
    Label2 = new QLabel(head);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(LightFont(24));
    auto* row = new QHBoxLayout;
    Label1 = new QLabel(head);
    Label1->setFont(LightFont(19));
    edtCodHexa = new QLineEdit(head);
    edtCodHexa->setFixedSize(185, 40);
    edtCodHexa->setFont(LightFont(19));
    // The validator is parented to the field and is deleted with it.
    edtCodHexa->setValidator(new UpperCaseValidator(edtCodHexa));
    btnSearch = new QToolButton(head);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setFixedSize(53, 50);
    btnSearch->setCursor(Qt::PointingHandCursor);
    const QPixmap searchPicture = ShellPng(QStringLiteral("btnSearch"));
    btnSearch->setIcon(QIcon(searchPicture));
    btnSearch->setIconSize(searchPicture.size());
    row->addStretch(1);
    row->addWidget(Label1);
    row->addWidget(edtCodHexa);
    row->addWidget(btnSearch);
    row->addStretch(1);
    headLayout->addWidget(Label2);
    headLayout->addLayout(row);

    lv = MakeList(this);
    layout->addWidget(head);
    layout->addWidget(MakeLine(this, QColor(220, 30, 30)));
    layout->addWidget(lv, 1);

    connect(btnSearch, &QToolButton::clicked, this, [this] {
        // The button ignores a blank or all-space code, but Enter in the field emits Pesquisa
        // whatever the text, blank included.
        if (!edtCodHexa->text().trimmed().isEmpty())
            Q_EMIT Pesquisa();
    });
    connect(edtCodHexa, &QLineEdit::returnPressed, this, &TinfoFalhasFrame::Pesquisa);
    // Run once here so the captions are shown before any language change arrives.
    Traduz();
    connect(&ScreenTable(kFalhasTable), &TextTable::LanguageChanged, this,
            &TinfoFalhasFrame::Traduz);
}

void TinfoFalhasFrame::SetRows(const QStringList& rows) {
    lv->clear();
    lv->addItems(rows);
}

void TinfoFalhasFrame::Traduz() {
    Label2->setText(ScreenText(kFalhasTable, QStringLiteral("Label2.Caption")));
    Label1->setText(ScreenText(kFalhasTable, QStringLiteral("Label1.Caption")));
}
