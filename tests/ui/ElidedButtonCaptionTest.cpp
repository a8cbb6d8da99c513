// Captions from outside on a button of the actuator screen's command size and font, under every
// style: one too long keeps its start inside the button, with the whole caption as the tooltip;
// one that fits shows whole with no tooltip, also on a button that showed a long one before.

#include "data/ui_text/ElidedButtonCaption.h"
#include "tests/common/LongNames.h"
#include "tests/common/StyleInForce.h"
#include "ui/VisualStyles.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QPushButton>

#include <ostream>
#include <string>

namespace {

struct CaptionCase {
    const char* name;
    const char* caption;
    bool elided;
};

void PrintTo(const CaptionCase& c, std::ostream* os) {
    *os << c.name;
}

class ElidedButtonCaption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(ElidedButtonCaption, KeepsItsStartOrShowsWhole) {
    const CaptionCase& c = GetParam();
    const QString caption = QString::fromUtf8(c.caption);
    for (const QString& style : StyleNames()) {
        SCOPED_TRACE(style.toStdString());
        testsupport::StyleInForce inForce(style.toLatin1().constData());
        QWidget host;
        auto* button = new QPushButton(&host);
        button->setObjectName(QStringLiteral("btnAtua1"));
        QFont font(QStringLiteral("Segoe UI Light"));
        font.setPixelSize(21);
        button->setFont(font);
        button->setFixedSize(136, 57);
        SetElidedButtonCaption(button, QStringLiteral("Aguardar o fim do teste do componente"));
        SetElidedButtonCaption(button, caption);
        host.show();
        testsupport::ExpectCaptionWholeOrItsStart(button, caption, c.name);
        EXPECT_EQ(button->text() != caption, c.elided) << button->text().toStdString();
    }
}

const CaptionCase kCaptionCases[] = {
    {"Short", "Acionar", false},
    {"ShortWithAMnemonic", "&Parar", false},
    {"LongerThanTheButton", "Acionar o componente agora", true},
    {"LongWithAMnemonic", "&Ler o valor digitado", true},
};

INSTANTIATE_TEST_SUITE_P(Captions, ElidedButtonCaption, ::testing::ValuesIn(kCaptionCases),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
