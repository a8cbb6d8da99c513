/*
 * Reads the navigation screens' catalogue rows from a given database. Each query function passes
 * its SQL, with ? placeholders and their values, to RunQuery, then copies the columns by position
 * into plain row structs. Rows are appended to the caller's list, which is not cleared first, so a
 * failure part way leaves the rows read so far.
 */
#include "shell/CatalogueQueries.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool RunQuery(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error) {
    // Forward-only suits these results, which are read once from start to end with next().
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    // A failing prepare skips binding and exec, so error gets the prepare's message.
    if (ok) {
        // Values bind by position, in the order of the ? marks; QueryModelos therefore passes
        // grupo before montadora to match its where clause.
        for (const QVariant& value : values)
            q.addBindValue(value);
        ok = q.exec();
    }
    // With a null error the message is dropped; the false result still reports the failure.
    if (!ok && error != nullptr)
        *error = q.lastError().text();
    return ok;
}

bool QueryMontadoras(const QSqlDatabase& db, int empresa, QList<MontadoraRow>& rows,
                     QString* error) {
    QSqlQuery q(db);
    if (!RunQuery(q,
                  QStringLiteral("select codigo_montadora, nome_montadora, icone from montadoras "
                                 "where codigo_montadora in (select id_montadora from "
                                 "assoc_empresa_montadora where id_empresa = ?) "
                                 "order by nome_montadora"),
                  {empresa}, error))
        return false;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    return true;
}

bool QueryGruposModelo(const QSqlDatabase& db, int montadora, QList<CodigoNome>& rows,
                       QString* error) {
    QSqlQuery q(db);
    if (!RunQuery(q,
                  QStringLiteral("select codigo_grupo_modelos, nome_grupo_modelos from "
                                 "grupo_modelos where codigo_montadora = ? "
                                 "order by nome_grupo_modelos"),
                  {montadora}, error))
        return false;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

bool QueryModelos(const QSqlDatabase& db, int montadora, int grupo, QList<CodigoNome>& rows,
                  QString* error) {
    QSqlQuery q(db);
    if (!RunQuery(q,
                  QStringLiteral("select codigo_modelo, nome_modelo from modelos where "
                                 "codigo_grupo_modelos = ? and codigo_montadora = ? "
                                 "order by nome_modelo"),
                  {grupo, montadora}, error))
        return false;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

// The inner join gives one row for each association row, so a model tied to the same system twice
// lists it twice.
bool QuerySistemas(const QSqlDatabase& db, int modelo, QList<SistemaRow>& rows, QString* error) {
    QSqlQuery q(db);
    if (!RunQuery(
            q,
            QStringLiteral(
                "select sistemas.codigo_sistema, sistemas.nome_sistema, sistemas.sigla_sistema, "
                "associacao_modelo_grupos.ano_de, associacao_modelo_grupos.ano_ate "
                "from sistemas inner join associacao_modelo_grupos on "
                "(sistemas.codigo_sistema = associacao_modelo_grupos.codigo_sistema) "
                "where associacao_modelo_grupos.codigo_modelo = ? "
                "and sistemas.sigla_sistema in ('ID','IJ','TA') "
                "order by sigla_sistema, sistemas.codigo_sistema"),
            {modelo}, error))
        return false;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString()});
    return true;
}
