/*
 * Builds the program's modal message dialog and its non-modal message window from the same parts.
 * Each sets a fixed font, measures the text with it and passes the measurements to the layout
 * functions together with the screen's usable height. It then places the icon, the label (inside a
 * touch-scrollable area when the layout says the text scrolls) and the dialog's buttons at the
 * rectangles returned, and centres the window. A pressed button ends the dialog with 100 plus its
 * number, which Answer turns back into the 1-based number. The two free functions hand their
 * arguments to the installed presenter instead of building widgets themselves.
 */
#include "data/MessageDlg.h"

#include "data/MessageLayout.h"
#include "data/ResourceHelpers.h"
#include "data/ui_text/ElidedButtonCaption.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScroller>

#include <algorithm>
#include <climits>

namespace {

// CustomizeWindowHint makes the window manager show only the hints listed, here the title bar, on
// a tool window kept above the others.
constexpr Qt::WindowFlags kWindowFlags =
    Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
// Room left on the screen for the window manager's title bar and borders.
constexpr int kFrameAllowance = 40;

// The same font is set on the window and measured in MeasureWith(font()), so the computed sizes
// match the drawn text.
QFont DialogFont() {
    QFont font(QStringLiteral("DejaVu Sans"), 14);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The lambdas capture the metrics by value, so the returned measure stays usable after this
// function returns. wrappedHeight wraps at the given width under an unbounded height and returns
// the height the text then needs.
TextMeasure MeasureWith(const QFont& font) {
    const QFontMetrics fm(font);
    TextMeasure m;
    m.lineWidth = [fm](const QString& text) { return fm.horizontalAdvance(text); };
    m.lineHeight = fm.height();
    m.wrappedHeight = [fm](const QString& text, int width) {
        return fm.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, text).height();
    };
    return m;
}

// Icon and text label of both windows; the icon's size is that of its picture.
void Populate(QWidget* window, const QString& caption, int dlgType, const MessageLayout& l,
              const QPixmap& icon) {
    // A fixed size keeps the user from resizing the window away from the computed layout.
    window->setWindowTitle(caption);
    window->setFixedSize(l.width, l.clientHeight);
    // An unknown dialog type gives a null pixmap, so no picture label is made and the layout's
    // icon rectangle is empty.
    if (!icon.isNull()) {
        auto* image = new QLabel(window);
        image->setPixmap(icon);
        image->setGeometry(l.icon);
    }
    auto* label = new QLabel(l.text, window);
    label->setObjectName(QStringLiteral("Msg"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    // With widgetResizable and no horizontal bar, the label takes the area's width and wraps, so
    // only vertical scrolling remains; the gesture lets a finger drag the text.
    if (l.scrolls) {
        auto* area = new QScrollArea(window);
        area->setObjectName(QStringLiteral("MsgScroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidgetResizable(true);
        area->setWidget(label);
        area->setGeometry(l.label);
        QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
    } else {
        label->setGeometry(l.label);
    }
    Q_UNUSED(dlgType);
}

// Without a primary screen a 1366 by 768 area is assumed.
QRect AvailableArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
}

// The most the window's own height may be, its frame still inside the available area.
int AvailableHeight() {
    return AvailableArea().height() - kFrameAllowance;
}

// The window with its frame in the middle of the available area.
void CentreOnScreen(QWidget* window) {
    // Example: an area 768 high at top 0 with a window 500 high gives (768 - 40 - 500) / 2 = 114.
    // A window taller than the area gets 0, which keeps its title bar at the top.
    const QRect area = AvailableArea();
    window->move(area.left() + (area.width() - window->width()) / 2,
                 area.top() +
                     std::max(0, (area.height() - kFrameAllowance - window->height()) / 2));
}

QPixmap IconFor(int dlgType) {
    const QString name = DialogIconName(dlgType);
    return name.isEmpty() ? QPixmap() : PngResource(name);
}

} // namespace

// mtWarning2 shares the warning icon; any other unlisted type gets an empty name and so no icon.
QString DialogIconName(int dlgType) {
    switch (dlgType) {
    case mtWarning:
    case mtWarning2:
        return QStringLiteral("mtWarning");
    case mtError:
        return QStringLiteral("mtError");
    case mtInformation:
        return QStringLiteral("mtInformation");
    case mtConfirmation:
        return QStringLiteral("mtConfirmation");
    case mtRefresh:
        return QStringLiteral("mtRefresh");
    default:
        return {};
    }
}

// The font must be set before MeasureWith(font()) runs. The layout gets one rectangle per entry of
// request.Buttons, so l.buttons and Buttons line up by index.
TMessageDlg::TMessageDlg(const MessageRequest& request, QWidget* parent)
    : QDialog(parent, kWindowFlags), FCancelBtn(request.CancelBtn) {
    setFont(DialogFont());
    const QPixmap icon = IconFor(request.DlgType);
    const MessageLayout l =
        LayoutMessageDlg(request.Msg, icon.size(), static_cast<int>(request.Buttons.size()),
                         MeasureWith(font()), AvailableHeight());
    Populate(this, request.Caption, request.DlgType, l, icon);
    // A single button answers Enter and Escape when the caller names no default or cancel one.
    const int count = static_cast<int>(l.buttons.size());
    // A number outside 1 to count counts as unnamed. Example: one button with DefaultBtn 0 gives
    // 1; three buttons with 5 give 0, so no button is the default.
    const auto chosen = [count](int number) {
        return number >= 1 && number <= count ? number : (count == 1 ? 1 : 0);
    };
    const int defaultBtn = chosen(request.DefaultBtn);
    FCancelBtn = chosen(FCancelBtn);
    for (int number = 1; number <= count; ++number) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("Button%1").arg(number));
        button->setGeometry(l.buttons[static_cast<std::size_t>(number - 1)]);
        // Scanner questions take their captions from the catalogue.
        SetElidedButtonCaption(button, request.Buttons[number - 1]);
        // Turning auto-default off keeps focus from moving the default, so Enter presses only the
        // button set below.
        button->setAutoDefault(false);
        // The offset of 100 keeps button results apart from QDialog's Rejected (0) and Accepted
        // (1). Example: button 2 ends the dialog with 102, which Answer returns as 2.
        connect(button, &QPushButton::clicked, this, [this, number] { done(100 + number); });
        if (number == defaultBtn) {
            button->setDefault(true);
            button->setFocus();
        }
    }
    CentreOnScreen(this);
}

int TMessageDlg::Answer() const {
    const int r = result();
    // Any result of 100 or less, including a plain reject, counts as closed without a button.
    return r > 100 ? r - 100 : 0;
}

void TMessageDlg::keyPressEvent(QKeyEvent* event) {
    // Escape is always consumed here, so with no cancel button it does nothing instead of
    // QDialog's default reject.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (FCancelBtn > 0)
            done(100 + FCancelBtn);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The window has no buttons; it stays up until the caller closes it.
TMessageForm::TMessageForm(const QString& caption, const QString& msg, int dlgType, QWidget* parent)
    : QWidget(parent, kWindowFlags) {
    // The styles give it the dialogs' background, behind text in their colour.
    setAttribute(Qt::WA_StyledBackground);
    setFont(DialogFont());
    const QPixmap icon = IconFor(dlgType);
    Populate(this, caption, dlgType,
             LayoutMessageForm(msg, icon.size(), MeasureWith(font()), AvailableHeight()), icon);
    CentreOnScreen(this);
}

int MessageDlgEx(const QString& Caption, const QString& Msg, int DlgType,
                 const QStringList& Buttons, int DefaultBtn, int CancelBtn, int Width) {
    // The arguments fill a MessageRequest in field order, Width included. Whether they become a
    // TMessageDlg or a scripted answer depends on the installed presenter.
    return Presenter().ShowMessage({Caption, Msg, DlgType, Buttons, DefaultBtn, CancelBtn, Width});
}

QWidget* ShowMessageForm(const QString& Caption, const QString& Msg, int DlgType) {
    return Presenter().ShowMessageWindow(Caption, Msg, DlgType);
}
