/*
 * Loads the two forms' text tables from the program's resources once, on the first call, and hands
 * out the one named; any other name gets one shared empty table.
 */
#include "diagnosis/report/ReportTexts.h"

#include "data/TextTable.h"

#include <QHash>

#include <memory>

// Outside any namespace: the macro declares the resource's init function where it stands.
static void InitFaultReportResources() {
    Q_INIT_RESOURCE(fault_report);
}

const TextTable& ReportTextTable(const QString& form) {
    static const auto tables = [] {
        InitFaultReportResources();
        QHash<QString, std::shared_ptr<TextTable>> out;
        for (const char* name : {"TfrmObsRelat", "TrptFalhas"}) {
            auto table = std::make_shared<TextTable>();
            const QString path = QStringLiteral(":/fault_report/texts/%1.tsv").arg(name);
            // A table that fails to load is still stored under its name, so that form gets it
            // rather than the empty table.
            if (!table->LoadFromResource(path))
                qWarning("report texts: %s", qUtf8Printable(table->LastError()));
            out.insert(QString::fromLatin1(name), table);
        }
        return out;
    }();
    static const TextTable empty;
    const auto it = tables.constFind(form);
    return it != tables.constEnd() ? **it : empty;
}
