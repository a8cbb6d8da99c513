/*
 * Ties the report form to its output. Preview stamps the printing time and runs the preview step;
 * the default step paints a ReportData snapshot in Qt's print preview, which gains a toolbar
 * action for saving a PDF. SavePdf asks for a path through the choosePdfFile step and writes
 * through WritePdf, which paints the same pages into a QPdfWriter over a QSaveFile, so a failed
 * paint or write does not replace the target file. Both steps and the Now clock are replaceable
 * function members.
 */
#include "diagnosis/report/TrptFalhas.h"

#include "data/DataRoot.h"
#include "data/MessageDlg.h"
#include "data/TextTable.h"
#include "diagnosis/report/ReportTexts.h"
#include "ui/ShellPictures.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>

#include <QToolBar>

TrptFalhas rptFalhas;

namespace {

void ShowPreview(TrptFalhas& report, QWidget* parent) {
    // The pages are drawn from this copy: the screen's list may change while the preview is up.
    const ReportData data = report.Data();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ReportPageLayout());
    printer.setCopyCount(1);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setDocName(data.QRLabel1);

    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(data.QRLabel1);
    // The handler repaints from data whenever the preview needs its pages; the captured references
    // stay valid because exec blocks until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report, &data](QPrinter* target) {
                         if (!PaintReport(*target, data))
                             report.PrintFailed();
                     });
    // The toolbar is found by type; when there is none, the save action is simply absent.
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* save = bar->addAction(report.Text("SALVAR_PDF"));
        save->setObjectName(QStringLiteral("actSalvarPdf"));
        // SavePdf calls Data() afresh, so the PDF holds the form's rows at save time, not the
        // preview's snapshot.
        QObject::connect(save, &QAction::triggered, &dialog,
                         [&report, &dialog] { report.SavePdf(&dialog); });
    }
    if (auto* preview = dialog.findChild<QPrintPreviewWidget*>()) {
        preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        preview->setZoomFactor(1.0);
    }
    // The whole screen's working area also where no window manager maximises it.
    if (const QScreen* screen =
            parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.setGeometry(screen->availableGeometry());
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

QString ChoosePdfFile(TrptFalhas& report, QWidget* parent) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Created so the dialog can start there; an empty location leaves the start folder empty.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    QFileDialog dialog(parent, report.Text("SALVAR_PDF"), folder, report.Text("FILTRO_PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    const QString name = report.PdfFileName();
    // Proposed as a full path in that folder; an empty name proposes nothing.
    if (!name.isEmpty())
        dialog.selectFile(QDir(folder).filePath(name));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

ReportSteps DefaultReportSteps() {
    ReportSteps steps;
    steps.preview = ShowPreview;
    steps.choosePdfFile = ChoosePdfFile;
    return steps;
}

TrptFalhas::TrptFalhas()
    : Steps(DefaultReportSteps()), Now([] { return QDateTime::currentDateTime(); }) {}

void TrptFalhas::SetLanguage(int language) {
    FLanguage = NormalizedLanguage(language);
}

QString TrptFalhas::Text(const char* key) const {
    return ReportTextTable(QStringLiteral("TrptFalhas")).Text(QString::fromLatin1(key), FLanguage);
}

void TrptFalhas::Preview(QWidget* parent) {
    // Kept in FImpresso, so the title's date and the PDF file name use this moment until the next
    // Preview.
    FImpresso = Now();
    Steps.preview(*this, parent);
}

ReportData TrptFalhas::Data() const {
    ReportData data;
    data.Falhas = Falhas;
    data.Sistema = Sistema;
    data.TextoSumario = TextoSumario;
    data.QRLabel1 = Text("QRLabel1");
    data.QRLabel5 = Text("QRLabel5");
    data.QRLabel4 = Text("QRLabel4");
    data.QRSysData1 = FImpresso;
    data.logoEmpresa = ShellPng(QStringLiteral("logo_morvenak_print")).toImage();
    data.logoSoftware = ShellPng(QStringLiteral("logo_motrix3")).toImage();
    return data;
}

QString TrptFalhas::PdfFileName() const {
    // Accents go, every other run of characters a file name may not hold becomes one '-'.
    const QString decomposed = Sistema.normalized(QString::NormalizationForm_D);
    QString name;
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // Only ASCII letters and digits pass, so a letter with no ASCII base, such as ß, becomes
        // '-'.
        const bool allowed = (c.isLetterOrNumber() && c.unicode() < 0x80) ||
                             c == QLatin1Char(' ') || c == QLatin1Char('_') ||
                             c == QLatin1Char('-') || c == QLatin1Char('.');
        // A '-' is added only when the name does not already end in one, so "A//B" gives "A-B".
        if (allowed)
            name += c;
        else if (!name.endsWith(QLatin1Char('-')))
            name += QLatin1Char('-');
    }
    name = name.simplified();
    while (!name.isEmpty() && QStringLiteral(" .-").contains(name.front()))
        name.remove(0, 1);
    while (!name.isEmpty() && QStringLiteral(" .-").contains(name.back()))
        name.chop(1);
    name = name.left(100).trimmed();
    const QDateTime when = FImpresso.isValid() ? FImpresso : Now();
    const QString date = when.toString(QStringLiteral("yyyy-MM-dd"));
    // For example "Injeção/ABS" decomposes, drops its marks and turns '/' into '-', giving
    // "Injecao-ABS", then a space, the date and ".pdf"; an empty system gives just the date.
    name = (name.isEmpty() ? date : name + QLatin1Char(' ') + date) + QStringLiteral(".pdf");
    // A name that IsBareFileName rejects yields an empty text, which ChoosePdfFile takes as no
    // proposal.
    return IsBareFileName(name) ? name : QString();
}

bool TrptFalhas::WritePdf(const QString& path, QString* error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    {
        const ReportData data = Data();
        QPdfWriter writer(&file);
        writer.setTitle(data.QRLabel1);
        writer.setCreator(QStringLiteral("Motrix3"));
        if (!PaintReport(writer, data)) {
            // Discards the temporary output, so a failed paint leaves any existing file at path as
            // it was.
            file.cancelWriting();
            *error = Text("ERRO_IMPRESSAO");
            return false;
        }
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool TrptFalhas::SavePdf(QWidget* parent) {
    const QString path = Steps.choosePdfFile(*this, parent);
    if (path.isEmpty())
        return false;
    QString error;
    if (WritePdf(path, &error))
        return true;
    // The path, with native separators, and the reason fill ERRO_PDF's two lowest-numbered
    // placeholders.
    MessageDlgEx(Text("IDS_0"), Text("ERRO_PDF").arg(QDir::toNativeSeparators(path), error),
                 mtError, {Text("OK")}, 1, 1);
    return false;
}

void TrptFalhas::PrintFailed() const {
    // Called from the preview's paint handler on each failed paint, so it may appear more than
    // once.
    MessageDlgEx(Text("IDS_0"), Text("ERRO_IMPRESSAO"), mtError, {Text("OK")}, 1, 1);
}
