/*
 * Filters the data-entry text one character at a time, cuts it to length and moves the caret to
 * match.
 */
#include "shell/entry/DataEntryValidator.h"

#include <algorithm>

QChar DataEntryChar(QChar c, int tipoEntradaDados) {
    const char16_t u = c.unicode();
    // Only ASCII a to z are raised to capitals. Any other character goes to the class test
    // unchanged.
    if (u >= u'a' && u <= u'z')
        c = QChar(static_cast<char16_t>(u - u'a' + u'A'));
    const char16_t v = c.unicode();
    const bool digit = v >= u'0' && v <= u'9';
    switch (tipoEntradaDados) {
    case teAlfanumerico:
        return digit || (v >= u'A' && v <= u'Z') ? c : QChar();
    case teNumerico:
        return digit ? c : QChar();
    default:
        return digit || (v >= u'A' && v <= u'F') ? c : QChar();
    }
}

QValidator::State DataEntryValidator::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    int caret = pos;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = DataEntryChar(input.at(i), FTipo);
        if (!c.isNull())
            kept += c;
        else if (i < pos)
            --caret;
    }
    // Example: with length 4, pasting "CDE" before "AB" gives "CDEAB" with caret 3. That is one
    // character over, so the one just before the caret goes, leaving "CDAB" with caret 2. truncate
    // covers the case where the caret has fewer characters before it than the excess.
    if (kept.size() > FTamanho) {
        const int cut = std::min(static_cast<int>(kept.size()) - FTamanho, caret);
        kept.remove(caret - cut, cut);
        caret -= cut;
        kept.truncate(FTamanho);
    }
    input = kept;
    pos = std::clamp(caret, 0, static_cast<int>(input.size()));
    return input.size() == FTamanho ? Acceptable : Intermediate;
}
