#pragma once

// The printed fault report's pages, drawn by one routine on any paged device: the print
// preview's printer, a real printer and a PDF file alike.
//
// A4 portrait, margins of 10 mm, a frame on the margin rectangle of every page. The title band
// (first page only) holds both logos, the title, the system, the date of printing and the column
// heading; one detail band per row (code and description); the summary band with the remarks;
// the page number in every page's footer. Bands grow to fit their text and page breaks follow
// their real heights: nothing is cut. All texts are drawn as plain text.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVector>

class QPageLayout;
class QPagedPaintDevice;

// One row of the report: the fault's display code and its description.
struct Trec {
    QString codigo;
    QString texto;
};

// Everything the pages show.
struct ReportData {
    QVector<Trec> Falhas;
    QString Sistema;
    QString TextoSumario;
    // The captions in the report's language: title, column heading and remarks label.
    QString QRLabel1, QRLabel5, QRLabel4;
    // The date and time of printing, beside the system on the first page; none when invalid.
    QDateTime QRSysData1;
    QImage logoEmpresa, logoSoftware;
};

// A4 portrait with margins of 10 mm on all four sides.
QPageLayout ReportPageLayout();

// Sets the device's page layout and draws the whole report from its current page on; false
// when the device cannot be painted on.
bool PaintReport(QPagedPaintDevice& device, const ReportData& data);
