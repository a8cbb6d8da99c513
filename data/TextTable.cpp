/*
 * Parses tab-separated translation rows into a hash keyed by their first cell and answers lookups
 * per language, falling back to the Portuguese cell. TLangDispatcher normalises a language and
 * reinstalls Qt's translators. On a real change it emits ActiveLanguageChanged, which every
 * TextTable built with it follows through SetLanguage and passes on as LanguageChanged. TLang
 * pairs one dispatcher with the shared table, and LangText reads that table through the global
 * Lang.
 */
#include "data/TextTable.h"

#include "data/ResourceHelpers.h"
#include "data/StandardDialogTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TLang* Lang = nullptr;

namespace {

// Only the pairs "\t", "\n" and "\\" are replaced. A backslash before any other character, or at
// the end of the cell, is kept as it is, so "a\x" stays "a\x".
QString Unescape(QStringView cell) {
    QString out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell[i];
        if (c == QLatin1Char('\\') && i + 1 < cell.size()) {
            const QChar next = cell[i + 1];
            if (next == QLatin1Char('t') || next == QLatin1Char('n') || next == QLatin1Char('\\')) {
                out += next == QLatin1Char('t')   ? QLatin1Char('\t')
                       : next == QLatin1Char('n') ? QLatin1Char('\n')
                                                  : QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

// For example, 0 or 4 reads as 1.
int NormalizedLanguage(int language) {
    return language >= idPortugues && language <= idIngles ? language : idPortugues;
}

QString TextTablePath(const QString& name) {
    return QStringLiteral(":/texts/%1.tsv").arg(name);
}

TextTable::TextTable(TLangDispatcher* dispatcher, QObject* parent) : QObject(parent) {
    if (dispatcher != nullptr) {
        FLanguage = dispatcher->ActiveLanguage();
        connect(dispatcher, &TLangDispatcher::ActiveLanguageChanged, this, &TextTable::SetLanguage);
    }
}

bool TextTable::LoadFromResource(const QString& path) {
    // The resources are registered before the path is opened, so ":/texts/..." paths resolve.
    InitMotrix3Resources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        FLastError = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return LoadFromData(file.readAll());
}

bool TextTable::LoadFromData(const QByteArray& utf8) {
    // Rows go into a local hash first, so a malformed line leaves the previously loaded rows
    // untouched. A repeated key keeps its last row.
    QHash<QString, std::array<QString, 3>> rows;
    const QString text = QString::fromUtf8(utf8);
    int lineNumber = 0;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        ++lineNumber;
        // Accepts CRLF line ends.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const auto cells = line.split(QLatin1Char('\t'));
        // More than four cells, or an empty key, rejects the whole table. Fewer cells are allowed:
        // "k\tsim" gives the Portuguese text "sim" and empty Spanish and English cells, which fall
        // back to Portuguese on lookup.
        if (cells.size() > 4 || cells.first().isEmpty()) {
            FLastError = QStringLiteral("line %1: malformed row").arg(lineNumber);
            return false;
        }
        std::array<QString, 3> texts;
        for (qsizetype i = 1; i < cells.size(); ++i)
            texts[static_cast<std::size_t>(i - 1)] = Unescape(cells[i]);
        rows.insert(cells.first().toString(), texts);
    }
    FRows = std::move(rows);
    FLastError.clear();
    return true;
}

QString TextTable::Text(const QString& key, int language) const {
    const auto it = FRows.constFind(key);
    if (it == FRows.constEnd())
        return {};
    // Language 2 reads index 1. An empty cell there falls back to index 0, which may itself be
    // empty.
    const QString& text = (*it)[static_cast<std::size_t>(NormalizedLanguage(language) - 1)];
    return text.isEmpty() ? (*it)[0] : text;
}

QString TextTable::GetTextOrDefault(const QString& key) const {
    return Text(key, FLanguage);
}

void TextTable::SetLanguage(int language) {
    language = NormalizedLanguage(language);
    // Compared after normalising, so setting 9 while already on 1 emits nothing.
    if (language == FLanguage)
        return;
    FLanguage = language;
    Q_EMIT LanguageChanged(language);
}

struct TLangDispatcher::Translators {
    QTranslator qtbase;
    StandardDialogTranslator standard;
    bool qtbaseInstalled = false;
    bool standardInstalled = false;
};

TLangDispatcher::TLangDispatcher(QObject* parent)
    : QObject(parent), FTranslators(new Translators) {}

TLangDispatcher::~TLangDispatcher() {
    // The translators are removed only while an application object exists to hold them.
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::removeTranslator(&FTranslators->standard);
        QCoreApplication::removeTranslator(&FTranslators->qtbase);
    }
    delete FTranslators;
}

void TLangDispatcher::SetActiveLanguage(int language) {
    language = NormalizedLanguage(language);
    // The translators are reinstalled even when the language is unchanged. The first call with the
    // start language (1) therefore installs them without emitting anything.
    InstallTranslators(language);
    if (language == FLanguage)
        return;
    FLanguage = language;
    Q_EMIT ActiveLanguageChanged(language);
}

void TLangDispatcher::InstallTranslators(int language) {
    if (QCoreApplication::instance() == nullptr)
        return;
    Translators& t = *FTranslators;
    // Both translators are taken out before qtbase is reloaded, so neither is installed twice or
    // reloaded while installed.
    if (t.qtbaseInstalled)
        QCoreApplication::removeTranslator(&t.qtbase);
    if (t.standardInstalled)
        QCoreApplication::removeTranslator(&t.standard);
    t.qtbaseInstalled = false;
    const QLocale locale = language == idPortugues  ? QLocale(QLocale::Portuguese, QLocale::Brazil)
                           : language == idEspanhol ? QLocale(QLocale::Spanish, QLocale::Spain)
                                                    : QLocale(QLocale::English);
    // For English no qtbase file is loaded, and Qt's own texts stay as built. A qtbase file that
    // fails to load leaves only the standard translator installed.
    if (language != idIngles && t.qtbase.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        t.qtbaseInstalled = QCoreApplication::installTranslator(&t.qtbase);
    // Installed last, so it is asked before Qt's own translations.
    t.standard.SetLanguage(language);
    t.standardInstalled = QCoreApplication::installTranslator(&t.standard);
}

// siLangDispatcher is declared before siLang, so it is already constructed when its address is
// passed. If the shared table cannot be loaded, it holds no rows and every lookup gives an empty
// text.
TLang::TLang(QObject* parent) : QObject(parent), siLang(&siLangDispatcher) {
    siLang.LoadFromResource(TextTablePath(QStringLiteral("shared")));
}

QString LangText(const QString& key) {
    return Lang != nullptr ? Lang->siLang.GetTextOrDefault(key) : QString();
}
