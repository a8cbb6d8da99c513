#pragma once

// A translation table: rows of a key and one text per language (PT, ES, EN).
//
// Stored as UTF-8 text, one row per line: key, PT, ES, EN separated by tabs. In a cell "\t",
// "\n" and "\\" stand for a tab, a line break and a backslash; nothing else is changed, blanks
// included. Empty lines and lines starting with '#' are skipped.

#include <QHash>
#include <QObject>
#include <QString>

#include <array>

class TLangDispatcher;

enum Idiomas : int { idPortugues = 1, idEspanhol = 2, idIngles = 3 };

// 1, 2 or 3; any other number reads as 1.
int NormalizedLanguage(int language);

class TextTable : public QObject {
    Q_OBJECT
public:
    // Linked to the dispatcher (when given): its language follows the dispatcher's.
    explicit TextTable(TLangDispatcher* dispatcher = nullptr, QObject* parent = nullptr);

    // One call per table: replaces the rows with those of the file (e.g. ":/texts/shared.tsv").
    bool LoadFromResource(const QString& path);
    bool LoadFromData(const QByteArray& utf8);
    QString LastError() const { return FLastError; }

    // The key's text in the active language; the Portuguese text when that cell is empty;
    // an empty text when the key has no row.
    QString GetTextOrDefault(const QString& key) const;
    QString Text(const QString& key, int language) const;
    bool Contains(const QString& key) const { return FRows.contains(key); }
    QStringList Keys() const { return FRows.keys(); }

    int Language() const { return FLanguage; }
    void SetLanguage(int language);

Q_SIGNALS:
    // The screen that owns the table retranslates its captions here.
    void LanguageChanged(int language);

private:
    QHash<QString, std::array<QString, 3>> FRows;
    int FLanguage = idPortugues;
    QString FLastError;
};

// Switches every linked table at once, and Qt's own dialog texts with them.
class TLangDispatcher : public QObject {
    Q_OBJECT
public:
    explicit TLangDispatcher(QObject* parent = nullptr);
    ~TLangDispatcher() override;

    int ActiveLanguage() const { return FLanguage; }
    void SetActiveLanguage(int language);

Q_SIGNALS:
    void ActiveLanguageChanged(int language);

private:
    void InstallTranslators(int language);

    int FLanguage = idPortugues;
    struct Translators;
    Translators* FTranslators = nullptr;
};

// The shared table and the dispatcher (start language Portuguese).
class TLang : public QObject {
    Q_OBJECT
public:
    explicit TLang(QObject* parent = nullptr);

    TLangDispatcher siLangDispatcher;
    TextTable siLang;
};

// The one TLang of the run, made first by the main window.
extern TLang* Lang;

// Shorthand for Lang->siLang.GetTextOrDefault(key); empty when there is no Lang.
QString LangText(const QString& key);

// Resource path of a text table: ":/texts/<name>.tsv".
QString TextTablePath(const QString& name);
