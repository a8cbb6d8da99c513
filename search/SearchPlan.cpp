/*
 * Turns one automatic search entry into one plan per system by querying the catalogue in three
 * stages: adapter, requested information, then fault groups. Each stage runs only when the one
 * before allows it. Run logs a failed query, and the caller then treats it like a query that found
 * no row.
 */
#include "search/SearchPlan.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Runs a statement with its values bound in order; false (logged) when it fails.
bool Run(QSqlQuery& q, const QString& sql, const QVariantList& values) {
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        qWarning("search: %s", qUtf8Printable(q.lastError().text()));
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("search: %s", qUtf8Printable(q.lastError().text()));
        return false;
    }
    return true;
}

// Takes the first matching row. With no row, including after a failed query, the system is marked
// adapter-incompatible and its other fields keep their defaults.
void ReadAdapter(const QSqlDatabase& db, int modelo, SystemPlan& p) {
    QSqlQuery q(db);
    if (Run(q,
            QStringLiteral("select programacao_modelo_sistema.programacao, "
                           "programacao_modelo_sistema.codigo_modelo, "
                           "programacao_modelo_sistema.codigo_sistema, "
                           "programacao_modelo_sistema.programacao, "
                           "adaptadores.programacao_v3, adaptadores.arquivo_adaptador_v3, "
                           "adaptadores.nome_adaptador_v3 "
                           "from programacao_modelo_sistema left outer join adaptadores on "
                           "programacao_modelo_sistema.programacao = adaptadores.codigo_adaptador "
                           "where codigo_modelo = ? and codigo_sistema = ? and "
                           "adaptadores.arquivo_adaptador_v3 = ''"),
            {modelo, p.id_sistema}) &&
        q.next()) {
        // programacao_v3 is read by column name, while cAdaptador comes from the first selected
        // column.
        p.progMultiplex = q.value(QStringLiteral("programacao_v3")).toString();
        p.cAdaptador = q.value(0).toInt();
        return;
    }
    p.adapterIncompatible = true;
}

// True when any informacao_solicitada row exists for the model and system pair; a failed query
// gives false.
bool AsksInformation(const QSqlDatabase& db, int modelo, int sistema) {
    QSqlQuery q(db);
    return Run(q,
               QStringLiteral("select * from informacao_solicitada "
                              "where codigo_modelo = ? and codigo_sistema = ?"),
               {modelo, sistema}) &&
           q.next();
}

// The two queries do not depend on each other: either can fail or find nothing without stopping
// the other, and its fields then keep their defaults.
void ReadGroups(const QSqlDatabase& db, int modelo, SystemPlan& p) {
    QSqlQuery q(db);
    if (Run(q,
            QStringLiteral("select codigo_modelo_diag from associacao_modelo_grupos "
                           "where codigo_modelo = ? and codigo_sistema = ?"),
            {modelo, p.id_sistema}) &&
        q.next())
        p.codigoModeloDiag = static_cast<std::uint16_t>(q.value(0).toInt() & 0xFFFF);
    QSqlQuery g(db);
    if (Run(g,
            QStringLiteral(
                "select associacao_modelo_grupos.codigo_grupo_falhas, "
                "associacao_modelo_grupos.usa_falhas_genericas, sistemas.otto_ou_diesel "
                "from sistemas inner join associacao_modelo_grupos on "
                "(sistemas.codigo_sistema = associacao_modelo_grupos.codigo_sistema) "
                "where associacao_modelo_grupos.codigo_modelo = ? "
                "and associacao_modelo_grupos.codigo_sistema = ? order by sigla_sistema"),
            {modelo, p.id_sistema}) &&
        g.next()) {
        // When several rows match, only the first in sigla_sistema order is used.
        p.codigo_grupo_falhas = g.value(0).toInt();
        p.usa_falhas_genericas = g.value(1).toInt();
        // Upper-cased, so the case stored in the catalogue does not matter to later comparisons.
        p.otto_ou_diesel = g.value(2).toString().toUpper();
    }
}

} // namespace

// Builds one plan for each id_sistema, in order, with idx set to that system's position in the
// entry.
QList<SystemPlan> PlanSearch(const QSqlDatabase& catalogue, const TBuscaAutomatica& entry) {
    QList<SystemPlan> plans;
    for (qsizetype i = 0; i < entry.id_sistema.size(); ++i) {
        SystemPlan p;
        p.idx = static_cast<int>(i);
        p.id_sistema = entry.id_sistema[i];
        // Names come from the parallel sistema list; a system without a name there gets an empty
        // name.
        p.nome = i < entry.sistema.size() ? entry.sistema[i] : QString();
        ReadAdapter(catalogue, entry.id_modelo, p);
        // An incompatible adapter skips both later checks, and a system that asks for information
        // skips the group read.
        if (!p.adapterIncompatible) {
            p.notSupported = AsksInformation(catalogue, entry.id_modelo, p.id_sistema);
            if (!p.notSupported)
                ReadGroups(catalogue, entry.id_modelo, p);
        }
        plans.append(p);
    }
    return plans;
}
