// The readability check on pictures and small windows of its own: a text's colour is what its
// strokes show, whatever its anti-aliased edges, a stray pixel or a shaded background; every text
// is measured wherever it is scrolled to, and a text that cannot be seen whole is named, not
// passed over.

#include "../common/TextContrast.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::ExpectReadable;
using testsupport::LeftOut;
using testsupport::MeasureText;

struct Picture {
    const char* name;
    // Paints a 200x40 picture.
    std::function<void(QImage&)> paint;
    QRgb text;  // the colour the measure must find, or one near it (small type may not reach it)
    bool reads; // reaching 4.5:1
};

std::ostream& operator<<(std::ostream& os, const Picture& p) {
    return os << p.name;
}

void Write(QImage& image, const char* text, QRgb colour, int pixelSize = 16) {
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(QColor(colour));
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromLatin1(text));
}

const Picture kPictures[] = {
    {"a dark text on white",
     [](QImage& image) {
         image.fill(Qt::white);
         Write(image, "Solicitar falhas", 0xff333333);
     },
     0xff333333, true},
    {"a pale text on white with one black pixel",
     [](QImage& image) {
         image.fill(Qt::white);
         Write(image, "Solicitar falhas", 0xffaaaaaa);
         image.setPixel(100, 20, 0xff000000);
     },
     0xffaaaaaa, false},
    // Shaded from light to dark blue: most of its rows lie well apart from the most common one,
    // and they outnumber the text's pixels.
    {"a white text on a background shaded from top to bottom",
     [](QImage& image) {
         QLinearGradient shade(0, 0, 0, image.height());
         shade.setColorAt(0, QColor(0x5a, 0x93, 0xe0));
         shade.setColorAt(1, QColor(0x10, 0x2a, 0x50));
         QPainter(&image).fillRect(image.rect(), shade);
         Write(image, "Executar", 0xffffffff);
     },
     0xffffffff, true},
    // Small type has more edge than core: its most common ink colour is a pale edge shade.
    {"small type",
     [](QImage& image) {
         image.fill(QColor(0xf3, 0xf3, 0xf3));
         Write(image, "Limite Inferior", 0xff1b1b1b, 11);
     },
     0xff1b1b1b, true},
    {"no text at all", [](QImage& image) { image.fill(QColor(0xf3, 0xf3, 0xf3)); }, 0xfff3f3f3,
     false},
};

class MeasureTextTest : public ::testing::TestWithParam<Picture> {};

TEST_P(MeasureTextTest, FindsTheColourTheTextIsDrawnIn) {
    const Picture& p = GetParam();
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    p.paint(image);
    const testsupport::TextContrast c = MeasureText(image, QRegion(image.rect()));
    EXPECT_TRUE(testsupport::Near(c.text, p.text)) << QColor(c.text).name().toStdString();
    EXPECT_EQ(c.ratio >= 4.5, p.reads) << c.ratio;
}

INSTANTIATE_TEST_SUITE_P(Pictures, MeasureTextTest, ::testing::ValuesIn(kPictures));

// A white window with black text; a widget named "pale" draws its text in a grey that reads at
// 1.6:1.
std::unique_ptr<QWidget> Window() {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("window"));
    window->setStyleSheet(QStringLiteral("QWidget { background: #ffffff; color: #000000; }"
                                         "#pale { color: #cccccc; }"));
    window->resize(240, 150);
    return window;
}

QLabel* Label(QWidget* parent, const char* text, const char* name = "") {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A panel stacked above what lies at the window's top left.
QWidget* Panel(QWidget* window) {
    auto* panel = new QWidget(window);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setGeometry(0, 0, 120, 60);
    return panel;
}

struct Case {
    const char* name;
    // Fills the window; returns what the case leaves out.
    std::function<std::vector<LeftOut>(QWidget* window)> build;
    // A piece of each failure the check must report, one failure each.
    std::vector<std::string> failures;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

const Case kCases[] = {
    {"a label scrolled away in its scroll area",
     [](QWidget* window) {
         auto* area = new QScrollArea(window);
         area->setGeometry(0, 0, 240, 120);
         auto* lines = new QWidget;
         auto* column = new QVBoxLayout(lines);
         for (int i = 0; i < 12; ++i)
             column->addWidget(Label(lines, "Readable line"));
         column->addWidget(Label(lines, "Pale line", "pale"));
         area->setWidget(lines);
         return std::vector<LeftOut>{};
     },
     {"QLabel pale \"Pale line\""}},
    {"a list row scrolled away",
     [](QWidget* window) {
         auto* list = new QListWidget(window);
         list->setGeometry(0, 0, 240, 120);
         for (int i = 0; i < 40; ++i)
             list->addItem(QStringLiteral("Row %1").arg(i));
         list->item(39)->setForeground(QColor(0xcc, 0xcc, 0xcc));
         return std::vector<LeftOut>{};
     },
     {"\"Row 39\" (row 39) at"}},
    {"a label its parent cuts off",
     [](QWidget* window) {
         auto* frame = new QWidget(window);
         frame->setGeometry(10, 10, 60, 40);
         Label(frame, "Cut off by its frame")->setGeometry(0, 0, 200, 20);
         return std::vector<LeftOut>{};
     },
     {"\"Cut off by its frame\" cannot be seen whole, cut off by QWidget"}},
    {"a label under a panel",
     [](QWidget* window) {
         Label(window, "Under the panel")->setGeometry(10, 10, 150, 20);
         Panel(window);
         return std::vector<LeftOut>{};
     },
     {"\"Under the panel\" cannot be seen whole, covered by QWidget panel"}},
    // What the panel shows itself is still measured.
    {"a label under a panel the case leaves out",
     [](QWidget* window) {
         Label(window, "Under the panel")->setGeometry(10, 10, 150, 20);
         QWidget* panel = Panel(window);
         Label(panel, "Pale on the panel", "pale")->setGeometry(5, 35, 110, 20);
         return std::vector<LeftOut>{{panel, LeftOut::Under, "measured without it"}};
     },
     {"QLabel pale \"Pale on the panel\""}},
    {"a pale label the case leaves out",
     [](QWidget* window) {
         QLabel* pale = Label(window, "Pale label", "pale");
         pale->setGeometry(10, 10, 150, 20);
         return std::vector<LeftOut>{{pale, LeftOut::Shown, "drawn pale on purpose"}};
     },
     {}},
    {"a panel left out with nothing under it",
     [](QWidget* window) {
         Label(window, "Beside the panel")->setGeometry(10, 80, 150, 20);
         return std::vector<LeftOut>{{Panel(window), LeftOut::Under, "measured without it"}};
     },
     {"nothing under QWidget panel"}},
};

class ExpectReadableTest : public ::testing::TestWithParam<Case> {};

TEST_P(ExpectReadableTest, NamesEachTextItCannotPass) {
    const Case& c = GetParam();
    const std::unique_ptr<QWidget> window = Window();
    const std::vector<LeftOut> leftOut = c.build(window.get());
    // Something always shows whole, so that the check has measured at least one text.
    Label(window.get(), "Seen")->setGeometry(10, 125, 100, 20);
    window->show();
    std::vector<std::pair<QScrollBar*, int>> scrolled;
    for (QScrollBar* bar : window->findChildren<QScrollBar*>())
        scrolled.emplace_back(bar, bar->value());

    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        ExpectReadable(window.get(), c.name, {}, leftOut);
    }
    std::vector<std::string> reported;
    for (int i = 0; i < results.size(); ++i)
        reported.push_back(results.GetTestPartResult(i).message());
    ASSERT_EQ(reported.size(), c.failures.size()) << ::testing::PrintToString(reported);
    for (std::size_t i = 0; i < reported.size(); ++i)
        EXPECT_NE(reported[i].find(c.failures[i]), std::string::npos) << reported[i];
    for (const auto& [bar, value] : scrolled)
        EXPECT_EQ(bar->value(), value) << "the scroll positions come back";
}

INSTANTIATE_TEST_SUITE_P(Windows, ExpectReadableTest, ::testing::ValuesIn(kCases));

} // namespace
