// Draws the shell's pictures: the logos (screen and printed report), the top-bar and navigation
// button pictures (white and black variants), the make tiles' vehicle pictures, the recordings
// tile, the search image and the placeholder for missing pictures. Not part of the build; run it
// when a picture changes:
//
//   g++ -std=c++20 -fPIC draw_shell_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw
//   QT_QPA_PLATFORM=offscreen ./draw <resources/shell/img>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <functional>

namespace {

using Draw = std::function<void(QPainter&, const QColor&)>;

// main sets this output folder from the first argument before any picture is saved; Save writes
// every file into it.
QString gFolder;

// Each picture starts fully transparent, so only the painted strokes show over the tile or bar
// behind it. Antialiasing smooths the diagonal lines and the curves.
void Save(const QString& name, int w, int h, const Draw& draw, const QColor& ink) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, ink);
    // The painter is ended before the image is saved, so all painting on the image is finished.
    p.end();
    // Writes name.png. PNG is lossless, so the quality argument only affects file size and
    // encoding time. A failed write is reported on stderr, but the other pictures are still drawn
    // and main still returns 0.
    if (!image.save(QDir(gFolder).filePath(name + QStringLiteral(".png")), "PNG", 9))
        QTextStream(stderr) << "cannot write " << name << '\n';
}

// A button picture in both variants: W (white, for "Glossy") and B (black).
void SaveThemed(const QString& base, const Draw& draw) {
    // Both variants use the same drawing function and the same 48 x 48 canvas. Only the ink colour
    // differs, and the W or B suffix is the only difference in the file name.
    Save(base + QLatin1Char('W'), 48, 48, draw, QColor(255, 255, 255));
    Save(base + QLatin1Char('B'), 48, 48, draw, QColor(30, 30, 30));
}

// Round caps and joins keep line ends and corners soft, which shows at the 3 to 6 pixel widths
// used here.
QPen Stroke(const QColor& c, qreal w) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// All four kinds share the outline pen, the light fill and the two wheels drawn at the end, so
// each case only shapes the body.
void Vehicle(QPainter& p, const QColor& c, int kind) {
    // kind: 0 car, 1 truck, 2 bus, 3 van; 96 x 64 canvas.
    // A light body with a dark outline reads on light and on dark tiles alike.
    p.setPen(Stroke(c, 3));
    p.setBrush(QColor(248, 251, 255));
    QPainterPath body;
    switch (kind) {
    case 0:
        // Car: one closed profile from the rear bumper up over the roof and down to the bonnet,
        // with two vertical strokes for the window pillars.
        body.moveTo(6, 44);
        body.lineTo(6, 34);
        body.lineTo(20, 32);
        body.lineTo(32, 18);
        body.lineTo(62, 18);
        body.lineTo(76, 32);
        body.lineTo(90, 35);
        body.lineTo(90, 44);
        body.closeSubpath();
        p.drawPath(body);
        p.drawLine(QPointF(34, 22), QPointF(34, 31));
        p.drawLine(QPointF(48, 20), QPointF(48, 31));
        break;
    case 1:
        // Truck: a cargo box, then a cab outline that starts at the box's right edge, then a cab
        // window.
        p.drawRect(QRectF(6, 10, 54, 34));
        body.moveTo(60, 20);
        body.lineTo(80, 20);
        body.lineTo(90, 32);
        body.lineTo(90, 44);
        body.lineTo(60, 44);
        p.drawPath(body);
        p.drawRect(QRectF(66, 24, 12, 8));
        break;
    case 2:
        p.drawRoundedRect(QRectF(6, 12, 84, 32), 5, 5);
        // Windows start at x 14, 30, 46, 62 and 78, each 11 wide. The last ends at 89, just inside
        // the body's right edge at 90.
        for (int x = 14; x < 80; x += 16)
            p.drawRect(QRectF(x, 18, 11, 10));
        break;
    default:
        // Van, and any kind other than 0 to 2: a tall box sloping down to a short bonnet, with a
        // window outlined by the two lines below.
        body.moveTo(6, 44);
        body.lineTo(6, 14);
        body.lineTo(62, 14);
        body.lineTo(82, 28);
        body.lineTo(90, 30);
        body.lineTo(90, 44);
        body.closeSubpath();
        p.drawPath(body);
        p.drawLine(QPointF(62, 16), QPointF(62, 30));
        p.drawLine(QPointF(62, 30), QPointF(82, 30));
        break;
    }
    // The wheels are filled with the ink. Centred at y 47 with radius 7, they reach y 54, inside
    // the 58-pixel height that main uses.
    p.setBrush(c);
    p.drawEllipse(QPointF(24, 47), 7, 7);
    p.drawEllipse(QPointF(74, 47), 7, 7);
}

// The company logo on a 273 x 86 canvas: an "M" badge and the name.
void CompanyLogo(QPainter& p, const QColor& c) {
    // A vertical gradient over the canvas height, lighter at the top.
    QLinearGradient g(0, 0, 0, 86);
    g.setColorAt(0, QColor(255, 170, 40));
    g.setColorAt(1, QColor(225, 90, 20));
    // The badge has no outline, so only the gradient fill shows.
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    QPainterPath badge;
    // The path traces an M: outer legs up to the two peaks, down to the middle valley at 52, 48,
    // and back along the inner edges to close.
    badge.moveTo(14, 70);
    badge.lineTo(34, 16);
    badge.lineTo(52, 48);
    badge.lineTo(70, 16);
    badge.lineTo(90, 70);
    badge.lineTo(74, 70);
    badge.lineTo(66, 46);
    badge.lineTo(52, 70);
    badge.lineTo(38, 46);
    badge.lineTo(30, 70);
    badge.closeSubpath();
    p.drawPath(badge);
    // Both lines of text use pixel sizes, so their size on the canvas does not depend on any
    // screen's resolution.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(c);
    p.drawText(QRectF(100, 10, 173, 46), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Morvenak"));
    font.setPixelSize(14);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRectF(102, 52, 171, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("vehicle diagnostics"));
}

// The software logo on a 700 x 210 canvas: a scanner screen with a trace, and the program's
// name.
void SoftwareLogo(QPainter& p, const QColor& c) {
    // The screen frame uses a 12-pixel pen in the ink over a pale fill.
    p.setPen(QPen(c, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(235, 243, 252));
    p.drawRoundedRect(QRectF(16, 26, 190, 150), 26, 26);
    // The trace uses a fixed accent colour, not the ink, so it stands out from the frame.
    p.setPen(Stroke(QColor(230, 80, 40), 12));
    p.drawPolyline(QPolygonF({QPointF(40, 112), QPointF(78, 112), QPointF(98, 62),
                              QPointF(124, 150), QPointF(146, 96), QPointF(182, 96)}));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // A small filled stand under the screen, centred at x 111 like the screen itself (16 + 190 /
    // 2).
    p.drawRoundedRect(QRectF(86, 176, 50, 18), 6, 6);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(96);
    font.setBold(true);
    p.setFont(font);
    p.setPen(c);
    p.drawText(QRectF(232, 8, 468, 124), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Motrix3"));
    font.setPixelSize(40);
    font.setBold(false);
    p.setFont(font);
    // The subtitle uses a fixed grey instead of the ink.
    p.setPen(QColor(90, 100, 115));
    p.drawText(QRectF(238, 130, 462, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("scanner companion"));
}

} // namespace

int main(int argc, char** argv) {
    // A QGuiApplication must exist before fonts and text drawing are used; the offscreen platform
    // lets it run without a display.
    QGuiApplication app(argc, argv);
    // Without an output folder the program prints its usage and exits with 2 before drawing
    // anything.
    if (argc < 2) {
        QTextStream(stderr) << "usage: draw <output folder>\n";
        return 2;
    }
    gFolder = QString::fromLocal8Bit(argv[1]);
    // Creates the folder and any missing parents. Its result is not checked; a failure shows up as
    // the write errors for each file.
    QDir().mkpath(gFolder);

    SaveThemed(QStringLiteral("btnMenu"), [](QPainter& p, const QColor& c) {
        p.setPen(Stroke(c, 4));
        // Three bars 10 pixels apart, each inset 10 pixels from both sides of the 48-pixel canvas.
        for (int y : {14, 24, 34})
            p.drawLine(10, y, 38, y);
    });
    SaveThemed(QStringLiteral("btnBack"), [](QPainter& p, const QColor& c) {
        p.setPen(Stroke(c, 3));
        p.drawEllipse(QRectF(4, 4, 40, 40));
        p.setPen(Stroke(c, 4));
        // A left-pointing chevron whose tip at 17, 24 lies on the circle's horizontal centre line.
        p.drawLine(QPointF(28, 13), QPointF(17, 24));
        p.drawLine(QPointF(17, 24), QPointF(28, 35));
    });
    SaveThemed(QStringLiteral("btnHome"), [](QPainter& p, const QColor& c) {
        p.setPen(Stroke(c, 3.5));
        QPainterPath roof;
        roof.moveTo(6, 24);
        roof.lineTo(24, 8);
        roof.lineTo(42, 24);
        p.drawPath(roof);
        // An open polyline for the walls and floor, so the roof path drawn above forms the top.
        p.drawPolyline(
            QPolygonF({QPointF(12, 20), QPointF(12, 40), QPointF(36, 40), QPointF(36, 20)}));
        p.drawRect(QRectF(20, 28, 8, 12));
    });
    SaveThemed(QStringLiteral("btnClose"), [](QPainter& p, const QColor& c) {
        p.setPen(Stroke(c, 3));
        p.drawEllipse(QRectF(4, 4, 40, 40));
        p.setPen(Stroke(c, 4));
        // The cross spans 16 to 32 on both axes, centred on 24 like the circle.
        p.drawLine(QPointF(16, 16), QPointF(32, 32));
        p.drawLine(QPointF(32, 16), QPointF(16, 32));
    });

    // The tile pictures use one fixed blue ink instead of the two themed variants.
    const QColor tileInk(29, 79, 145);
    const char* vehicles[] = {"MenuItemCar", "MenuItemTruck", "MenuItemBus", "MenuItemVan"};
    // kind runs from 0 to 3 to match the vehicles array and Vehicle's cases; it is captured by
    // value into each drawing lambda.
    for (int kind = 0; kind < 4; ++kind)
        Save(
            QString::fromLatin1(vehicles[kind]), 96, 58,
            [kind](QPainter& p, const QColor& c) { Vehicle(p, c, kind); }, tileInk);

    // Two axes, with two series in fixed colours drawn over them.
    Save(
        QStringLiteral("MenuGraficoVlm"), 96, 58,
        [](QPainter& p, const QColor& c) {
            p.setPen(Stroke(c, 3));
            p.drawLine(10, 6, 10, 52);
            p.drawLine(10, 52, 90, 52);
            p.setPen(Stroke(QColor(230, 80, 40), 3));
            p.drawPolyline(QPolygonF({QPointF(14, 40), QPointF(30, 22), QPointF(44, 34),
                                      QPointF(60, 12), QPointF(74, 30), QPointF(88, 18)}));
            p.setPen(Stroke(QColor(60, 170, 80), 3));
            p.drawPolyline(QPolygonF({QPointF(14, 46), QPointF(34, 40), QPointF(52, 44),
                                      QPointF(70, 36), QPointF(88, 40)}));
        },
        tileInk);

    // A lens ring with a thicker handle running from its lower right.
    Save(
        QStringLiteral("btnSearch"), 48, 48,
        [](QPainter& p, const QColor& c) {
            p.setPen(Stroke(c, 4));
            p.drawEllipse(QRectF(7, 7, 24, 24));
            p.setPen(Stroke(c, 6));
            p.drawLine(QPointF(29, 29), QPointF(41, 41));
        },
        tileInk);

    // The placeholder: a dashed frame and a picture icon crossed by a diagonal stroke, all in
    // grey.
    Save(
        QStringLiteral("semImagem"), 220, 160,
        [](QPainter& p, const QColor& c) {
            p.setPen(QPen(c, 3, Qt::DashLine));
            p.drawRoundedRect(QRectF(4, 4, 212, 152), 12, 12);
            p.setPen(Stroke(c, 4));
            p.drawRect(QRectF(70, 45, 80, 60));
            p.drawEllipse(QRectF(84, 55, 16, 16));
            p.drawPolyline(QPolygonF({QPointF(74, 100), QPointF(100, 78), QPointF(114, 90),
                                      QPointF(128, 74), QPointF(146, 100)}));
            p.drawLine(QPointF(60, 120), QPointF(160, 35));
        },
        QColor(150, 150, 150));

    const QColor logoInk(150, 160, 175);
    Save(QStringLiteral("logo_morvenak"), 273, 86, CompanyLogo, logoInk);
    // The printed report's logos, about 700 pixels wide: 300 dpi over their 60 mm boxes.
    Save(
        QStringLiteral("logo_morvenak_print"), 700, 220,
        [](QPainter& p, const QColor& c) {
            // Scales the 273 x 86 drawing to fill 700 x 220. The factors, about 2.564 and 2.558,
            // differ slightly, so the shape is stretched a little more across than down.
            p.scale(700.0 / 273.0, 220.0 / 86.0);
            CompanyLogo(p, c);
        },
        logoInk);
    // Drawn directly at its own 700 x 210 size, so no scaling is needed.
    Save(QStringLiteral("logo_motrix3"), 700, 210, SoftwareLogo, QColor(29, 79, 145));
    return 0;
}
