#pragma once

// The report form of the fault list: the rows, the system and the remarks to print, the
// report's captions in three languages, and the print preview with printing and "save as PDF".
// The diagnosis screen fills it and opens the preview (TfrmDiag::btnImprimeFalhasClick); what it
// holds stays until the next print.

#include "diagnosis/report/ReportPainter.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

class QWidget;
class TrptFalhas;

struct ReportSteps {
    // Shows the prepared report (the print preview) and returns when it is closed.
    std::function<void(TrptFalhas& report, QWidget* parent)> preview;
    // Asks where to save the report as PDF; an empty text when the user cancels.
    std::function<QString(TrptFalhas& report, QWidget* parent)> choosePdfFile;
};

// The real steps: Qt's print preview dialog, maximised at 100 %, with an added "save as PDF"
// action; a save dialog for PDF files, which proposes the report's file name in the documents
// folder (made when missing).
ReportSteps DefaultReportSteps();

class TrptFalhas {
public:
    TrptFalhas();

    // The rows to print, in order, and the title band's and summary band's texts.
    QVector<Trec> Falhas;
    QString Sistema;
    QString TextoSumario;

    ReportSteps Steps;
    // The clock of the printing date.
    std::function<QDateTime()> Now;

    // The captions' language (1 Portuguese, 2 Spanish, 3 English).
    void SetLanguage(int language);
    int Language() const { return FLanguage; }
    // The key's text in the report's language.
    QString Text(const char* key) const;

    // Takes the date of printing and opens the preview on the rows held now.
    void Preview(QWidget* parent);

    // The pages' contents: the rows, texts, captions, logos and the date taken by Preview.
    ReportData Data() const;

    // The file name proposed for the PDF: the system and the date of printing, reduced to the
    // characters a bare file name may hold, with ".pdf".
    QString PdfFileName() const;

    // Writes the report as a PDF file through QSaveFile; false with the reason when it fails.
    bool WritePdf(const QString& path, QString* error) const;
    // Asks for a file and writes the PDF there; a failure is told in a message dialog. False
    // when nothing was written.
    bool SavePdf(QWidget* parent);
    // Tells that the report could not be printed.
    void PrintFailed() const;

private:
    int FLanguage = 1;
    QDateTime FImpresso;
};

// The report form of the run.
extern TrptFalhas rptFalhas;
