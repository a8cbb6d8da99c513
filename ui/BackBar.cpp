/*
 * Builds the back bar in a fixed 50-pixel panel: a back button, a caption and a middle-elided
 * title in one row. A stretch between caption and title pushes the title to the right edge. The
 * button's click and a left release on the caption both call onBack, the caption through an event
 * filter owned by the label. The returned struct only points at the widgets, which the panel owns,
 * and the panel belongs to parent.
 */
#include "ui/BackBar.h"

#include "ui/MiddleElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace {

// Turns a left click on a label into the bar's back action; a disabled label does nothing.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> onClick)
        : QObject(parent), FOnClick(std::move(onClick)) {}

    // Left releases are swallowed even when the label is disabled or the callback is empty, so the
    // label never gets them. Every other event goes on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && widget->isEnabled() && FOnClick)
                FOnClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FOnClick;
};

QFont LightFont(int pixelSize) {
    QFont f(QStringLiteral("Segoe UI Light"));
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Light);
    return f;
}

} // namespace

BackBar MakeBackBar(QWidget* parent, int fontPixels, const std::function<void()>& onBack) {
    BackBar bar;
    bar.Panel1 = new QWidget(parent);
    bar.Panel1->setObjectName(QStringLiteral("Panel1"));
    bar.Panel1->setFixedHeight(50);
    auto* row = new QHBoxLayout(bar.Panel1);
    row->setContentsMargins(18, 0, 19, 0);
    row->setSpacing(8);
    bar.btnBack = new QToolButton(bar.Panel1);
    bar.btnBack->setObjectName(QStringLiteral("btnBack"));
    bar.btnBack->setFixedSize(44, 44);
    bar.btnBack->setIconSize(QSize(36, 36));
    bar.btnBack->setAutoRaise(true);
    bar.btnBack->setCursor(Qt::PointingHandCursor);
    bar.btnBack->setFocusPolicy(Qt::NoFocus);
    bar.Label5 = new QLabel(bar.Panel1);
    bar.Label5->setObjectName(QStringLiteral("Label5"));
    bar.Label5->setFont(LightFont(fontPixels));
    bar.Label5->setCursor(Qt::PointingHandCursor);
    // The filter is parented to the label, so it is deleted with it, and it keeps its own copy of
    // onBack.
    bar.Label5->installEventFilter(new ClickFilter(bar.Label5, onBack));
    // Catalogue titles can be far wider than the bar: elided, never widening the screen.
    bar.lblSistema = new MiddleElidedLabel(bar.Panel1);
    bar.lblSistema->setObjectName(QStringLiteral("lblSistema"));
    bar.lblSistema->setTextFormat(Qt::PlainText);
    bar.lblSistema->setFont(LightFont(fontPixels));
    bar.lblSistema->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(bar.btnBack);
    row->addWidget(bar.Label5);
    // The stretch takes the spare width, keeping the button and caption at the left.
    row->addStretch(1);
    row->addWidget(bar.lblSistema);
    // The lambda captures onBack by value, because the reference parameter does not outlive this
    // call. Panel1 as context ends the connection when the panel is destroyed.
    QObject::connect(bar.btnBack, &QToolButton::clicked, bar.Panel1, [onBack] {
        if (onBack)
            onBack();
    });
    return bar;
}
