#include "diagnosis/report/ReportPainter.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Band heights and field boxes in millimetres; a field's left and top are relative to its band,
// a band's left is the margin.
constexpr double kTitleHeight = 31.8;
constexpr double kDetailHeight = 17.2;
constexpr double kSummaryHeight = 38.1;
constexpr double kFooterHeight = 10.6;

constexpr QRectF kLogoEmpresa(1.1, 0, 58.5, 19.1);
constexpr QRectF kQRLabel1(69.9, 7.4, 44.7, 6.1);
constexpr QRectF kSistema(1.1, 20.6, 150.0, 4.5);
constexpr QRectF kLogoSoftware(124.9, 0, 63.5, 19.1);
constexpr QRectF kQRLabel5(0.5, 25.9, 189.2, 5.3);
// The code's column runs from its left to the description, less a gap between the two.
constexpr QPointF kCodigo(4.2, 1.6);
constexpr double kCodigoGap = 1.0;
constexpr QRectF kTexto(31.8, 1.6, 152.7, 13.5);
constexpr QPointF kQRLabel4(4.2, 2.1);
constexpr QRectF kTextoSumario(4.2, 8.7, 182.3, 25.4);
constexpr QPointF kQRSysData2(93.1, 4.2);
// The date is placed on the page itself: from the paper's left and top edges.
constexpr QPointF kQRSysData1(167.0, 31.2);
constexpr double kMargin = 10.0;
constexpr double kLineWidth = 0.25;

// What a grown band keeps below its text: the room its fixed box leaves under it.
constexpr double kDetailBelow = kDetailHeight - kTexto.bottom();
constexpr double kSummaryBelow = kSummaryHeight - kTextoSumario.bottom();

QFont Arial(double points, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Plain text wrapped to a width, as its lines in order. Each line break of the text starts a new
// line; a word wider than the width is broken inside.
class WrappedText {
public:
    WrappedText(const QString& text, const QFont& font, double width, const QPaintDevice* device) {
        QString plain = text;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (QChar c :
             {QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
            plain.replace(c, QLatin1Char('\n'));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        for (const QString& paragraph : plain.split(QLatin1Char('\n'))) {
            auto layout = std::make_unique<QTextLayout>(paragraph, font, device);
            layout->setTextOption(option);
            layout->beginLayout();
            double y = 0;
            for (QTextLine line = layout->createLine(); line.isValid();
                 line = layout->createLine()) {
                line.setLeadingIncluded(true);
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += line.height();
                FLines.push_back({layout.get(), line.lineNumber(), line.height()});
            }
            layout->endLayout();
            FLayouts.push_back(std::move(layout));
        }
    }

    int Count() const { return static_cast<int>(FLines.size()); }
    double LineHeight(int i) const { return FLines[static_cast<std::size_t>(i)].height; }
    double Height() const {
        double h = 0;
        for (const Line& line : FLines)
            h += line.height;
        return h;
    }
    // Draws line i with its top left corner at topLeft.
    void DrawLine(QPainter& painter, int i, const QPointF& topLeft) const {
        const Line& l = FLines[static_cast<std::size_t>(i)];
        const QTextLine line = l.layout->lineAt(l.index);
        line.draw(&painter, topLeft - line.position());
    }

private:
    struct Line {
        const QTextLayout* layout;
        int index;
        double height;
    };
    std::vector<std::unique_ptr<QTextLayout>> FLayouts;
    std::vector<Line> FLines;
};

// Lays the bands out down the pages. Positions are in millimetres from the margin corner, the
// painter's origin; the painter works in device pixels.
class ReportPages {
public:
    ReportPages(QPainter& painter, QPagedPaintDevice& device, const ReportData& data)
        : FP(painter), FDevice(device), FData(data), FMmX(device.logicalDpiX() / 25.4),
          FMmY(device.logicalDpiY() / 25.4), FWidth(device.width() / FMmX),
          FBottom(device.height() / FMmY - kFooterHeight) {}

    void Run() {
        StartPage();
        TitleBand();
        for (int linha = 0; linha < FData.Falhas.size(); ++linha)
            DetailBand(FData.Falhas[linha]);
        SummaryBand();
        PageFooter();
    }

private:
    QPointF Px(double x, double y) const { return {x * FMmX, y * FMmY}; }
    QRectF Px(const QRectF& mm) const {
        return {mm.x() * FMmX, mm.y() * FMmY, mm.width() * FMmX, mm.height() * FMmY};
    }
    double Mm(double pixelsY) const { return pixelsY / FMmY; }

    void StartPage() {
        FP.setPen(QPen(Qt::black, kLineWidth * FMmX));
        FP.setBrush(Qt::NoBrush);
        FP.drawRect(QRectF(0, 0, FDevice.width(), FDevice.height()));
        FY = FPageTop = 0;
    }

    void PageFooter() {
        Label(QRectF(kQRSysData2.x(), FBottom + kQRSysData2.y(), 0, 0), Arial(10), Qt::AlignLeft,
              QString::number(FPage));
    }

    void NewPage() {
        PageFooter();
        FDevice.newPage();
        ++FPage;
        StartPage();
    }

    void Rule(double y) {
        FP.setPen(QPen(Qt::black, kLineWidth * FMmX));
        FP.drawLine(Px(0, y), Px(FWidth, y));
    }

    // One line of text in its box (in mm), never clipped, never rich text.
    void Label(const QRectF& box, const QFont& font, Qt::Alignment align, const QString& text) {
        FP.setFont(font);
        FP.setPen(Qt::black);
        FP.drawText(Px(box), static_cast<int>(align) | Qt::TextDontClip | Qt::TextSingleLine, text);
    }

    // Text kept inside its box (in mm): at the largest size up to points at which it fits,
    // wrapped when one line is too narrow for it, so that nothing runs out of the box or is cut.
    void FittedText(const QRectF& box, double points, const QString& text) {
        constexpr double kStep = 0.25, kSmallest = 1.0;
        double size = points;
        auto lines = std::make_unique<WrappedText>(text, Arial(size), box.width() * FMmX, &FDevice);
        while (Mm(lines->Height()) > box.height() && size - kStep >= kSmallest) {
            size -= kStep;
            lines = std::make_unique<WrappedText>(text, Arial(size), box.width() * FMmX, &FDevice);
        }
        FP.setPen(Qt::black);
        double y = box.top();
        for (int i = 0; i < lines->Count(); ++i) {
            lines->DrawLine(FP, i, Px(box.left(), y));
            y += Mm(lines->LineHeight(i));
        }
    }

    void Picture(const QImage& image, const QRectF& box) {
        if (image.isNull())
            return;
        const QRectF target = Px(box);
        QSizeF size = image.size();
        size.scale(target.size(), Qt::KeepAspectRatio);
        QRectF fitted(QPointF(), size);
        fitted.moveCenter(target.center());
        FP.drawImage(fitted, image);
    }

    void TitleBand() {
        Picture(FData.logoEmpresa, kLogoEmpresa);
        Picture(FData.logoSoftware, kLogoSoftware);
        // Centred on its box's centre line, whatever the title's width.
        Label(QRectF(kQRLabel1.center().x(), kQRLabel1.top(), 0, kQRLabel1.height()), Arial(14),
              Qt::AlignHCenter | Qt::AlignTop, FData.QRLabel1);
        FittedText(kSistema, 10, FData.Sistema);
        if (FData.QRSysData1.isValid())
            Label(QRectF(kQRSysData1 - QPointF(kMargin, kMargin), QSizeF()), Arial(10),
                  Qt::AlignLeft | Qt::AlignTop,
                  FData.QRSysData1.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        FP.fillRect(Px(kQRLabel5), QColor(192, 192, 192));
        Label(kQRLabel5, Arial(12, true), Qt::AlignCenter, FData.QRLabel5);
        Rule(kTitleHeight);
        FY = FPageTop = kTitleHeight;
    }

    // Lines of one or two columns from top (mm) down, the same line height in both; a line
    // that does not fit above the footer goes on a new page, continueAt below its top. Returns
    // where the last line ends.
    double FlowLines(const std::vector<std::pair<const WrappedText*, double>>& columns, double top,
                     double continueAt) {
        int count = 0;
        for (const auto& [text, x] : columns)
            count = std::max(count, text->Count());
        double y = top;
        for (int i = 0; i < count; ++i) {
            double height = 0;
            for (const auto& [text, x] : columns)
                if (i < text->Count())
                    height = std::max(height, Mm(text->LineHeight(i)));
            if (y + height > FBottom && y > FPageTop + continueAt) {
                NewPage();
                y = FPageTop + continueAt;
            }
            FP.setPen(Qt::black);
            for (const auto& [text, x] : columns)
                if (i < text->Count())
                    text->DrawLine(FP, i, Px(x, y));
            y += height;
        }
        return y;
    }

    void DetailBand(const Trec& row) {
        const QFont font = Arial(12);
        const WrappedText code(row.codigo, font, (kTexto.left() - kCodigo.x() - kCodigoGap) * FMmX,
                               &FDevice);
        const WrappedText text(row.texto, font, kTexto.width() * FMmX, &FDevice);
        const double height =
            std::max(kDetailHeight,
                     kTexto.top() + Mm(std::max(code.Height(), text.Height())) + kDetailBelow);
        if (FY + height > FBottom && FY > FPageTop)
            NewPage();
        const int page = FPage;
        const double end = FlowLines({{&code, kCodigo.x()}, {&text, kTexto.left()}},
                                     FY + kTexto.top(), kTexto.top());
        FY = page == FPage ? FY + height : end + kDetailBelow;
    }

    void SummaryBand() {
        const WrappedText remarks(FData.TextoSumario, Arial(10), kTextoSumario.width() * FMmX,
                                  &FDevice);
        const double height =
            std::max(kSummaryHeight, kTextoSumario.top() + Mm(remarks.Height()) + kSummaryBelow);
        // Moved to a new page when it does not fit here but fits there; taller than a page, it
        // starts here when its fixed part fits, and goes on over the next pages.
        if (FY + height > FBottom && FY > FPageTop &&
            (height <= FBottom || FY + kSummaryHeight > FBottom))
            NewPage();
        const int page = FPage;
        const double top = FY;
        Rule(top);
        Label(QRectF(kQRLabel4 + QPointF(0, top), QSizeF()), Arial(10),
              Qt::AlignLeft | Qt::AlignTop, FData.QRLabel4);
        const double end =
            FlowLines({{&remarks, kTextoSumario.left()}}, top + kTextoSumario.top(), kQRLabel4.y());
        FY = std::min(FBottom, page == FPage ? top + height : end + kSummaryBelow);
        Rule(FY);
    }

    QPainter& FP;
    QPagedPaintDevice& FDevice;
    const ReportData& FData;
    const double FMmX, FMmY; // device pixels per millimetre
    const double FWidth;     // of the band, in mm
    const double FBottom;    // where the page footer starts, in mm
    double FY = 0;           // where the next band starts, in mm
    double FPageTop = 0;     // where this page's first band below the title starts, in mm
    int FPage = 1;
};

} // namespace

QPageLayout ReportPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Millimeter);
}

bool PaintReport(QPagedPaintDevice& device, const ReportData& data) {
    device.setPageLayout(ReportPageLayout());
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    ReportPages(painter, device, data).Run();
    return painter.end();
}
