/*
 * A chart title that shortens its text in the middle with an ellipsis to fit its rect.
 */
#include "recorder/ElidedTitle.h"

QString ElidedTitle::ShownText() const {
    return QFontMetrics(mainFont()).elidedText(mText, Qt::ElideMiddle, mRect.width());
}

void ElidedTitle::draw(QCPPainter* painter) {
    painter->setFont(mainFont());
    painter->setPen(QPen(mainTextColor()));
    painter->drawText(mRect, mTextFlags, ShownText(), &mTextBoundingRect);
}

QSize ElidedTitle::minimumOuterSizeHint() const {
    QSize size = QCPTextElement::minimumOuterSizeHint();
    // Only the margins count toward the width, so long text never holds the layout wider; the
    // height keeps the base hint.
    size.setWidth(mMargins.left() + mMargins.right());
    return size;
}
