// Outside text in a tooltip shows as it is, wrapped inside the smallest screen: Qt would take
// markup-like text for rich text and keep a long word on one line past the screen's edge.

#include "data/ui_text/PlainToolTip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocument>
#include <QToolTip>

namespace {

// The tooltip window on screen, if any.
QLabel* ShownTip() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return qobject_cast<QLabel*>(w);
    return nullptr;
}

// What a label shows of its text, read as it reads it.
QString ShownText(const QLabel& label) {
    if (!Qt::mightBeRichText(label.text()))
        return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

QString WithoutBlanks(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

TEST(PlainToolTip, ShowsOutsideTextAsItIsInsideTheSmallestScreen) {
    QString words;
    while (words.size() < 3000)
        words += QStringLiteral("Verifique o chicote do sensor de rotação. ");
    // How the text shows: whole on its own lines, wrapped, or wrapped and cut with an ellipsis.
    enum class Shown { Whole, Wrapped, Cut };
    const struct {
        const char* name;
        QString text;
        Shown how;
    } cases[] = {
        {"looks like markup", QStringLiteral("<b>Bomba</b> de combustível"), Shown::Whole},
        {"ampersands", QStringLiteral("Rotação & carga &amp; pressão"), Shown::Whole},
        {"angle brackets", QStringLiteral("a < b > c"), Shown::Whole},
        {"blanks and slashes", QStringLiteral("Sonda  lambda/pré-catalisador\t(V)"), Shown::Whole},
        {"line breaks", QStringLiteral("Primeira linha\nSegunda <i>linha</i>\nTerceira"),
         Shown::Whole},
        {"a file name of 170 characters without a blank",
         QStringLiteral("GRAVACAO_") + QString(157, QLatin1Char('X')) + QStringLiteral(".vlm"),
         Shown::Wrapped},
        {"a text of 3000 characters", words, Shown::Cut},
    };
    const QRect screen(0, 0, 1366, 768);
    QWidget anchor;
    anchor.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QToolTip::showText(QPoint(400, 300), PlainToolTip(c.text), &anchor);
        const QLabel* tip = ShownTip();
        ASSERT_NE(tip, nullptr);
        const QString shown = ShownText(*tip);
        switch (c.how) {
        case Shown::Whole: {
            EXPECT_EQ(shown.toStdString(), c.text.toStdString());
            // Each line of the text on one line of the tooltip, none broken again.
            const auto lines = c.text.count(QLatin1Char('\n')) + 1;
            EXPECT_LT(tip->height(), (lines + 1) * tip->fontMetrics().lineSpacing());
            break;
        }
        case Shown::Wrapped:
            EXPECT_GT(shown.count(QLatin1Char('\n')), 1);
            EXPECT_EQ(WithoutBlanks(shown).toStdString(), WithoutBlanks(c.text).toStdString());
            break;
        case Shown::Cut:
            EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
            EXPECT_TRUE(WithoutBlanks(c.text).startsWith(WithoutBlanks(shown.chopped(1))));
            break;
        }
        EXPECT_TRUE(screen.contains(tip->geometry())) << tip->width() << "x" << tip->height();
        QToolTip::hideText();
    }
    EXPECT_TRUE(PlainToolTip(QString()).isEmpty()) << "no text, no tooltip";
}

} // namespace
