#include "recorder/viewer/ViewerTexts.h"

#include "data/TDiagFLX.h"
#include "data/TextTable.h"

#include <QPointer>

#include <memory>

// Outside any namespace: the macro declares the resource's init function where it stands.
static void InitViewerResources() {
    Q_INIT_RESOURCE(viewer);
}

namespace {

std::unique_ptr<TextTable> LoadedTable(TLangDispatcher* dispatcher, QObject* parent) {
    InitViewerResources();
    auto t = std::make_unique<TextTable>(dispatcher, parent);
    if (!t->LoadFromResource(QStringLiteral(":/viewer/texts/TfrmGraficosVLM.tsv")))
        qWarning("viewer texts: %s", qUtf8Printable(t->LastError()));
    return t;
}

} // namespace

TextTable& ViewerTable() {
    if (Lang == nullptr) {
        static const std::unique_ptr<TextTable> alone = LoadedTable(nullptr, nullptr);
        return *alone;
    }
    // A child of Lang, so it goes with it; a new Lang gets a new table.
    static QPointer<TextTable> linked;
    if (linked.isNull() || linked->parent() != Lang)
        linked = LoadedTable(&Lang->siLangDispatcher, Lang).release();
    return *linked;
}

QString ViewerText(const char* key) {
    return ViewerTable().GetTextOrDefault(QString::fromLatin1(key));
}

int ViewerLanguage() {
    if (Lang != nullptr)
        return Lang->siLangDispatcher.ActiveLanguage();
    return NormalizedLanguage(DiagFLX != nullptr ? DiagFLX->Idioma() : idPortugues);
}
