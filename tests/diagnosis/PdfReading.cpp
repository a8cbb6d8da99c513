/*
 * Reads a PDF back by running the poppler command-line tools through QProcess and parsing what
 * they print: pdfinfo for the page count, pdftotext for plain text and, with -bbox, for word
 * boxes, and pdftoppm for one page as a PNG. Every reader goes through Run. When a tool is absent,
 * fails or runs past a minute, Run records a test failure with ADD_FAILURE and returns empty
 * output, so callers get -1, empty text, no words or a null image and the test goes on. OnPage and
 * Named only filter a word list already read.
 */
#include "PdfReading.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace pdftest {
namespace {

// pdftotext -bbox gives coordinates in points (1/72 inch); multiplying converts them to
// millimetres, e.g. 72 pt becomes 25.4 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;

// The tool's output; empty (and the test failed) when it is missing or fails.
QByteArray Run(const char* tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty()) {
        ADD_FAILURE() << tool << " is missing: install poppler-utils (scripts/deps.sh)";
        return {};
    }
    QProcess process;
    process.start(program, arguments);
    // Waits up to 60 s; a timeout, a crash or a non-zero exit code all count as failure.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << tool << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

QString Unescape(QString text) {
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // &amp; is replaced last so that text such as "&amp;lt;" ends as "&lt;" rather than being
    // decoded twice into "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace

int PageCount(const QString& pdf) {
    // Multiline so that ^ matches at the start of the "Pages:" line wherever it falls in pdfinfo's
    // output.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pages.match(QString::fromUtf8(Run("pdfinfo", {pdf})));
    // -1 when no line matched, which includes the tool having failed.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString Text(const QString& pdf) {
    return QString::fromUtf8(Run(
        "pdftotext", {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}));
}

std::vector<Word> Words(const QString& pdf) {
    const QString html =
        QString::fromUtf8(Run("pdftotext", {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                            QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}));
    // One pattern matches both page openings and words, so globalMatch visits them in document
    // order and the counter below knows each word's page.
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Word> words;
    // Starts at 0 and the first <page tag raises it, so words are numbered from 1.
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QStringLiteral("<page ")) {
            ++page;
            continue;
        }
        words.push_back({page, Unescape(m.captured(5)), m.captured(1).toDouble() * kMmPerPoint,
                         m.captured(2).toDouble() * kMmPerPoint,
                         m.captured(3).toDouble() * kMmPerPoint,
                         m.captured(4).toDouble() * kMmPerPoint});
    }
    return words;
}

QImage PageImage(const QString& pdf, int page, int dpi) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    Run("pdftoppm", {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                     QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page),
                     QStringLiteral("-l"), QString::number(page), pdf, prefix});
    // -singlefile makes pdftoppm write prefix.png with no page suffix; the image is loaded before
    // dir is removed on return.
    return QImage(prefix + QStringLiteral(".png"));
}

std::vector<Word> OnPage(const std::vector<Word>& words, int page) {
    std::vector<Word> out;
    for (const Word& w : words)
        if (w.page == page)
            out.push_back(w);
    return out;
}

std::vector<Word> Named(const std::vector<Word>& words, const QString& text) {
    std::vector<Word> out;
    for (const Word& w : words)
        if (w.text == text)
            out.push_back(w);
    return out;
}

} // namespace pdftest
