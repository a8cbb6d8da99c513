#pragma once

// Reading a PDF back with the poppler tools (package poppler-utils): page count, text, word
// boxes in millimetres from the paper's top left corner, and pages as pictures. A missing tool
// fails the test that needs it.

#include <QImage>
#include <QString>

#include <vector>

namespace pdftest {

struct Word {
    int page = 0; // 1-based
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0; // mm
};

int PageCount(const QString& pdf);
// The text in reading order (pdftotext), pages separated by form feeds.
QString Text(const QString& pdf);
std::vector<Word> Words(const QString& pdf);
// The page (1-based) at dpi dots per inch (pdftoppm).
QImage PageImage(const QString& pdf, int page, int dpi);

// The words of one page, or those whose text is text.
std::vector<Word> OnPage(const std::vector<Word>& words, int page);
std::vector<Word> Named(const std::vector<Word>& words, const QString& text);

} // namespace pdftest
