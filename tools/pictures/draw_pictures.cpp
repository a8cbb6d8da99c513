// Draws the program's simple pictures: the message dialog icons, the connector location
// pictures, the value tile's buttons and the demo adapter pictures.
//
//   motrix3-drawpictures <resources folder>
//
// writes <folder>/img/*.png and <folder>/adaptadores/*.png.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

// Prints the path on stderr and returns false, so main's && chains stop at the first file that
// cannot be written.
bool Save(const QImage& image, const QString& path) {
    if (!image.save(path, "PNG", 9)) {
        QTextStream(stderr) << "cannot write " << path << '\n';
        return false;
    }
    return true;
}

// Starts fully transparent, so only the painted shapes are opaque in the PNG.
QImage Canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Draws a 32-pixel icon: a white glyph on a coloured disc, or on a triangle with its apex at the
// top. Inside the triangle the text box is moved down 6 pixels, so the glyph sits in the wider
// lower part.
QImage Icon(const QColor& colour, const QString& glyph, bool triangle) {
    QImage image = Canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (triangle) {
        QPainterPath path;
        path.moveTo(16, 2);
        path.lineTo(30, 29);
        path.lineTo(2, 29);
        path.closeSubpath();
        p.drawPath(path);
    } else {
        p.drawEllipse(QRectF(1, 1, 30, 30));
    }
    p.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"), 15, QFont::Bold);
    // Setting the pixel size overrides the point size given in the constructor, so the glyph is 20
    // pixels tall at any screen resolution.
    font.setPixelSize(20);
    p.setFont(font);
    p.drawText(QRect(0, triangle ? 6 : 0, 32, 28), Qt::AlignCenter, glyph);
    return image;
}

// A dashboard outline with the connector marked at the given place (x from 0 to 1).
QImage Location(const QString& label, double where) {
    QImage image = Canvas(240, 140);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 70, 70), 3));
    p.setBrush(QColor(235, 235, 235));
    p.drawRoundedRect(QRectF(10, 20, 220, 80), 18, 18);
    p.drawEllipse(QRectF(40, 35, 50, 50));
    // A negative place draws no marker, only the label. Otherwise the 20-pixel marker starts at x
    // = 10 + where * 200, so 0.2 puts it at 50 and 1 puts it at 210, still under the outline's
    // right end at 230.
    if (where >= 0) {
        p.setBrush(QColor(220, 40, 40));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(10 + where * 200, 104, 20, 14));
    }
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    p.drawText(QRect(0, 118, 240, 20), Qt::AlignCenter, label);
    return image;
}

QImage Adapter(int pins, const QColor& colour) {
    QImage image = Canvas(200, 120);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(10, 30, 70, 60), 8, 8);
    p.drawLine(80, 60, 190, 60);
    p.setBrush(Qt::white);
    // More than four pins are split into two rows of (pins + 1) / 2 columns. Sixteen pins give 8
    // by 2, while five give 3 columns and the inner check stops after the fifth pin.
    const int columns = pins > 4 ? (pins + 1) / 2 : pins;
    const int rows = pins > 4 ? 2 : 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns && r * columns + c < pins; ++c)
            p.drawEllipse(QRectF(16 + c * (58.0 / columns), 45 + r * 18, 6, 6));
    return image;
}

// A small line chart on axes: the value tile's chart mark.
QImage ChartMark(const QColor& ink) {
    QImage image = Canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Draws the axes as one L-shaped line; the rising polyline below is the chart.
    p.drawPolyline(QPolygonF({QPointF(3, 3), QPointF(3, 21), QPointF(21, 21)}));
    p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(10, 10), QPointF(14, 14), QPointF(20, 5)}));
    return image;
}

// A magnifying glass with a plus: the value tile's zoom.
QImage ZoomGlass(const QColor& ink) {
    QImage image = Canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(3, 3, 13, 13));
    p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
    p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
    // The handle is drawn with a thicker pen than the ring and the plus.
    p.setPen(QPen(ink, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    return image;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform has to be chosen before QGuiApplication is built, so the tool can
    // paint and use fonts on a machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: motrix3-drawpictures <resources folder>\n";
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    root.mkpath(QStringLiteral("img"));
    root.mkpath(QStringLiteral("adaptadores"));
    // These are path templates: %1 gets each picture's name. The adapter template takes the full
    // file name, extension included.
    const QString img = root.filePath(QStringLiteral("img/%1.png"));
    const QString adp = root.filePath(QStringLiteral("adaptadores/%1"));

    bool ok =
        Save(Icon(QColor(230, 160, 0), QStringLiteral("!"), true), img.arg("mtWarning")) &&
        Save(Icon(QColor(200, 30, 30), QStringLiteral("×"), false), img.arg("mtError")) &&
        Save(Icon(QColor(30, 100, 200), QStringLiteral("i"), false), img.arg("mtInformation")) &&
        Save(Icon(QColor(30, 140, 60), QStringLiteral("?"), false), img.arg("mtConfirmation")) &&
        Save(Icon(QColor(20, 150, 170), QStringLiteral("↻"), false), img.arg("mtRefresh"));
    ok = ok && Save(Location(QStringLiteral("1-3"), 0.2), img.arg("loc_gen_1_3")) &&
         Save(Location(QStringLiteral("2"), 0.5), img.arg("loc_gen_2")) &&
         Save(Location(QStringLiteral("--"), -1), img.arg("loc_gen___")) &&
         Save(Location(QString(), -1), img.arg("loc_gen_"));
    const QColor white(255, 255, 255);
    const QColor black(30, 30, 30);
    ok = ok && Save(ChartMark(white), img.arg("Chart_24_w")) &&
         Save(ChartMark(black), img.arg("Chart_24_b")) &&
         Save(ChartMark(QColor(220, 30, 30)), img.arg("Chart_24_vm")) &&
         Save(ZoomGlass(white), img.arg("btnZoomContW")) &&
         Save(ZoomGlass(black), img.arg("btnZoomContB"));
    ok = ok && Save(Adapter(16, QColor(60, 60, 60)), adp.arg("gm16.png")) &&
         Save(Adapter(16, QColor(40, 80, 160)), adp.arg("obd16.png")) &&
         Save(Adapter(3, QColor(170, 30, 30)), adp.arg("fiat3.png")) &&
         Save(Adapter(4, QColor(30, 60, 130)), adp.arg("vw2x2.png")) &&
         Save(Adapter(8, QColor(20, 20, 80)), adp.arg("volvo8.png")) &&
         Save(Adapter(2, QColor(120, 120, 120)), adp.arg("universal.png")) &&
         Save(Adapter(16, QColor(20, 20, 20)), adp.arg("obd.png"));
    return ok ? 0 : 1;
}
