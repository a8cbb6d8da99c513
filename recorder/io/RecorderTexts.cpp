/*
 * Looks up message texts by key. The shared language table is tried first, then the recorder's own
 * table, which is loaded once from a Qt resource. The lookup uses the active language, or
 * Portuguese when no language dispatcher exists.
 */
#include "recorder/io/RecorderTexts.h"

#include "data/TextTable.h"

#include <QFile>

#include <memory>
#include <mutex>

// Outside any namespace: the macro declares the resource's init function where it stands.
static void InitRecorderResources() {
    Q_INIT_RESOURCE(recorder_io);
}

namespace {

const TextTable& OwnTable() {
    static std::unique_ptr<TextTable> table;
    static std::once_flag once;
    // call_once makes the resource registration and the load happen once, even with concurrent
    // first calls. A failed load is only logged, and the table is still returned.
    std::call_once(once, [] {
        InitRecorderResources();
        table = std::make_unique<TextTable>();
        if (!table->LoadFromResource(QStringLiteral(":/recorder_io/recorder_texts.tsv")))
            qWarning("recorder texts: %s", qUtf8Printable(table->LastError()));
    });
    return *table;
}

} // namespace

QString RecorderText(const QString& key) {
    const QString shared = LangText(key);
    if (!shared.isEmpty())
        return shared;
    const int language = Lang != nullptr ? Lang->siLangDispatcher.ActiveLanguage() : idPortugues;
    return OwnTable().Text(key, language);
}

QString RecorderText(const char* key) {
    return RecorderText(QString::fromLatin1(key));
}
