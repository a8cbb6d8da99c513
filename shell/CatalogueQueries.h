#pragma once

// The catalogue reads of the navigation screens. Every value is a bound parameter. Each function
// returns false with the database's message in error when the query fails.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class QSqlQuery;

struct MontadoraRow {
    int codigo = 0;
    QString nome;
    int icone = 0;
};

struct CodigoNome {
    int codigo = 0;
    QString nome;
};

struct SistemaRow {
    int codigo = 0;
    QString nome;
    QString sigla;
    QString ano_de;
    QString ano_ate;
};

// The makes associated with the company, by name. An empty association gives no rows.
bool QueryMontadoras(const QSqlDatabase& db, int empresa, QList<MontadoraRow>& rows,
                     QString* error);
bool QueryGruposModelo(const QSqlDatabase& db, int montadora, QList<CodigoNome>& rows,
                       QString* error);
// The models of one make's model group, by name.
bool QueryModelos(const QSqlDatabase& db, int montadora, int grupo, QList<CodigoNome>& rows,
                  QString* error);
// The model's systems with the acronyms ID, IJ and TA, by acronym and code.
bool QuerySistemas(const QSqlDatabase& db, int modelo, QList<SistemaRow>& rows, QString* error);

// Runs a prepared statement with its values bound in order.
bool RunQuery(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error);
