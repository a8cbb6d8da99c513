#include "recorder/viewer/ViewerTexts.h"

#include "data/TextTable.h"

#include <memory>

// Outside any namespace: the macro declares the resource's init function where it stands.
static void InitViewerResources() {
    Q_INIT_RESOURCE(viewer);
}

TextTable& ViewerTable() {
    static const std::unique_ptr<TextTable> table = [] {
        InitViewerResources();
        auto t = std::make_unique<TextTable>();
        if (!t->LoadFromResource(QStringLiteral(":/viewer/texts/TfrmGraficosVLM.tsv")))
            qWarning("viewer texts: %s", qUtf8Printable(t->LastError()));
        return t;
    }();
    return *table;
}

QString ViewerText(const char* key) {
    return ViewerTable().GetTextOrDefault(QString::fromLatin1(key));
}
