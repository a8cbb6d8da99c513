/*
 * Fits a caption into a button's content width, eliding its end, and puts the full caption without
 * '&' in a plain tooltip only when it was cut.
 */
#include "data/ui_text/ElidedButtonCaption.h"

#include "data/ui_text/PlainToolTip.h"

#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>

void SetElidedButtonCaption(QPushButton* button, const QString& caption) {
    // The style sheet's font and padding count once the button is polished.
    button->ensurePolished();
    QStyleOptionButton option;
    option.initFrom(button);
    // The room is the contents rectangle minus the button margin on both sides.
    const int room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() -
        2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    const QString shown =
        button->fontMetrics().elidedText(caption, Qt::ElideRight, room, Qt::TextShowMnemonic);
    button->setText(shown);
    // Comparing the shown text with the caption detects elision; a caption that fits clears any
    // earlier tooltip.
    button->setToolTip(shown != caption ? PlainToolTip(QString(caption).remove(QLatin1Char('&')))
                                        : QString());
}
