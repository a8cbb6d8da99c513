#include "shell/ScreenTexts.h"

#include "data/TextTable.h"
#include "ui/ShellPictures.h"

#include <QHash>
#include <QPointer>

namespace {

// Tables live as children of Lang, so they go with it; a new Lang gets new tables.
QHash<QString, QPointer<TextTable>>& Tables() {
    static QHash<QString, QPointer<TextTable>> tables;
    return tables;
}

} // namespace

const TextTable& ScreenTable(const QString& screen) {
    QPointer<TextTable>& table = Tables()[screen];
    if (table.isNull()) {
        InitShellResources();
        table = new TextTable(&Lang->siLangDispatcher, Lang);
        if (!table->LoadFromResource(TextTablePath(screen)))
            qWarning("Text table %s: %s", qUtf8Printable(screen),
                     qUtf8Printable(table->LastError()));
    }
    return *table;
}

QString ScreenText(const QString& screen, const QString& key) {
    return Lang != nullptr ? ScreenTable(screen).GetTextOrDefault(key) : QString();
}
