/*
 * Replaces the texts of Qt's standard dialogs with the program's wording, taken from a text table
 * in the resources. An empty result from translate tells Qt to keep its own text; that is what it
 * returns for other contexts, for languages outside the range and for unknown texts.
 */
#include "data/StandardDialogTexts.h"

#include "data/TextTable.h"

#include <QSet>

namespace {

const TextTable& Table() {
    // The table is loaded on first use and kept for the rest of the process.
    static const TextTable* table = [] {
        auto* t = new TextTable;
        t->LoadFromResource(TextTablePath(QStringLiteral("standard_dialogs")));
        return t;
    }();
    return *table;
}

QString WithoutAccelerator(QString text) {
    return text.remove(QLatin1Char('&'));
}

// Only these Qt contexts are translated; every other source text passes through untouched.
bool IsDialogContext(const char* context) {
    static const QSet<QByteArray> contexts{"QPlatformTheme", "QGnomeTheme", "QDialogButtonBox",
                                           "QMessageBox"};
    return context != nullptr && contexts.contains(QByteArray(context));
}

} // namespace

StandardDialogTranslator::StandardDialogTranslator(QObject* parent) : QTranslator(parent) {}

void StandardDialogTranslator::SetLanguage(int language) {
    FLanguage = language;
}

QString StandardDialogTranslator::translate(const char* context, const char* sourceText,
                                            const char*, int) const {
    // idPortugues to idIngles are the languages handled; the default 0 falls outside them, so
    // nothing is replaced until SetLanguage is called.
    if (FLanguage < idPortugues || FLanguage > idIngles || sourceText == nullptr ||
        !IsDialogContext(context))
        return {};
    const TextTable& table = Table();
    const QString source = QString::fromUtf8(sourceText);
    if (table.Contains(source))
        return table.Text(source, FLanguage);
    // Qt's texts sometimes lack the accelerator the program's wording has ("Close", "&Close").
    const QString bare = WithoutAccelerator(source);
    // This is a linear scan over the keys. Example: Qt's "Close" matches the key "&Close", and the
    // key's text is returned.
    for (const QString& key : table.Keys()) {
        if (WithoutAccelerator(key) == bare)
            return table.Text(key, FLanguage);
    }
    return {};
}
