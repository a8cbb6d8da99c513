/*
 * Turns fault entries into a display code and text, looked up in the catalogue database in the
 * chosen language, and logs each result. GetFalhaDesc first sets defaults from language texts,
 * lets a matching catalogue row overwrite them, then adjusts them by entry type. The Lookup helper
 * runs the queries and records whether any of them failed. RunFalhaDescContext gathers the
 * catalogue, language, text lookup and logger from the program's globals. GetFalhasDesc applies
 * GetFalhaDesc to a list inside one transaction on the log database.
 */
#include "data/FalhaDesc.h"

#include "data/TDM.h"
#include "data/TDiagFLX.h"
#include "data/TextTable.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The fault texts of both groups in the order "lower group first, then by PC code"; the first
// row that matches is the one shown, so the match is filtered here rather than scanned.
const QString kFaultSelect = QStringLiteral(
    "select falhas.codigo_falha_pc, traducao_falhas.titulo_falha "
    "from traducao_falhas "
    "   inner join falhas on (traducao_falhas.codigo_falha_scanner = falhas.codigo_falha_scanner) "
    "and (traducao_falhas.codigo_grupo_falhas = falhas.codigo_grupo_falhas) "
    "where falhas.codigo_grupo_falhas in (?, ?) and traducao_falhas.codigo_idioma = ? and ");
const QString kFaultOrder =
    QStringLiteral(" order by falhas.codigo_grupo_falhas, falhas.codigo_falha_pc limit 1");

// Holds the context by reference, so it must not outlive it. ok turns false only when a query
// fails to prepare or run, never when a row is simply missing.
struct Lookup {
    const FalhaDescContext& context;
    bool ok = true;

    QString Text(const char* key) const {
        return context.text ? context.text(QString::fromLatin1(key)) : QString();
    }

    // Looks the fault up by scanner number or by text code; true when a row was found.
    bool FindFault(int grupo, int genericas, const QString& condition, const QVariant& value,
                   QString& Codigo, QString& Falha) {
        QSqlQuery q(context.catalogue);
        q.setForwardOnly(true);
        // The condition goes between the fixed filter and the order clause. The binds below must
        // follow the placeholders in order: the two groups, the language, then the condition's
        // value.
        if (!q.prepare(kFaultSelect + condition + kFaultOrder)) {
            ok = false;
            return false;
        }
        q.addBindValue(grupo);
        q.addBindValue(genericas);
        q.addBindValue(context.idioma);
        q.addBindValue(value);
        if (!q.exec()) {
            ok = false;
            return false;
        }
        // When no row matches, Codigo and Falha keep the defaults the caller set.
        if (!q.next())
            return false;
        Codigo = q.value(0).toString().trimmed();
        Falha = q.value(1).toString().trimmed();
        return true;
    }

    void AppendText(const QString& sql, int code, QString& Falha) {
        QSqlQuery q(context.catalogue);
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            ok = false;
            return;
        }
        q.addBindValue(code);
        q.addBindValue(context.idioma);
        if (!q.exec()) {
            ok = false;
            return;
        }
        if (!q.next())
            return;
        const QString text = q.value(0).toString().trimmed();
        if (!text.isEmpty())
            Falha += QStringLiteral(" - ") + text;
    }

    // Additional message first, then fault state. Each is added as " - text" only when a row
    // exists and its text is not empty; for example "Title" with message "A" and state "B" becomes
    // "Title - A - B".
    void AppendSuffixes(const FalhaEntry& falha, QString& Falha) {
        AppendText(QStringLiteral("select titulo_mensagem from mensagens_adicionais_falhas "
                                  "where codigo_mensagem = ? and codigo_idioma = ?"),
                   falha.MsgAdicional, Falha);
        AppendText(QStringLiteral("select titulo_estado_falha from estado_falha "
                                  "where codigo_estado_falha = ? and codigo_idioma = ?"),
                   falha.Estado, Falha);
    }
};

} // namespace

bool GetFalhaDesc(const FalhaDescContext& context, int id_montadora, int id_grupomodelo,
                  int id_modelo, int id_sistema, int codigo_grupo_falhas,
                  int codigo_falhas_genericas, const FalhaEntry& falha, QString& Codigo,
                  QString& Falha) {
    Lookup lookup{context};
    const QString reservado = lookup.Text("IDS_100");
    const QString reservadoOutro =
        context.text ? context.text(context.reservedOtherKey) : QString();
    const QString numberCondition = QStringLiteral("falhas.codigo_falha_scanner = ?");

    // Type 99 is looked up by its hexadecimal code string, which also stays as the code when no
    // row is found.
    if (falha.Tipo == 99) {
        Codigo = falha.codStr;
        Falha = reservado;
        lookup.FindFault(codigo_grupo_falhas, codigo_falhas_genericas,
                         QStringLiteral("falhas.cod_hexa = ?"), falha.codStr, Codigo, Falha);
        lookup.AppendSuffixes(falha, Falha);
    } else {
        // The IDS_99 text is the default code. If it is still there afterwards, no row matched.
        const QString xx = lookup.Text("IDS_99");
        Codigo = xx;
        Falha = reservado;
        lookup.FindFault(codigo_grupo_falhas, codigo_falhas_genericas, numberCondition,
                         falha.codigo, Codigo, Falha);
        switch (falha.Tipo) {
        case 0:
            // Appended straight onto the text, with no separator.
            Falha += lookup.Text(falha.Status ? "IDS_104" : "IDS_105");
            break;
        case 1:
            if (falha.Reservado) {
                Codigo = falha.PCBU;
                Falha = reservadoOutro;
            } else {
                lookup.AppendSuffixes(falha, Falha);
            }
            // This holds when no row matched, or when PCBU equals that text. The reserved text
            // then replaces whatever Falha held, suffixes included.
            if (Codigo == xx)
                Falha = reservadoOutro;
            break;
        default:
            // Other types keep no catalogue text. The code is the number in 4 uppercase hex
            // digits; for example 42 gives "002A".
            Codigo = QStringLiteral("%1").arg(falha.codigo, 4, 16, QLatin1Char('0')).toUpper();
            Falha = reservadoOutro;
            break;
        }
    }

    // The log gets the final code and text, after all adjustments, joined by "|".
    if (context.log)
        context.log(id_montadora, id_grupomodelo, id_modelo, id_sistema, flFalhaDescrita,
                    Codigo + QStringLiteral("|") + Falha);
    // True even when nothing matched. False only when a query failed.
    return lookup.ok;
}

FalhaDescContext RunFalhaDescContext() {
    FalhaDescContext context;
    // Without DM the catalogue stays a default-constructed QSqlDatabase.
    if (DM != nullptr)
        context.catalogue = DM->Database();
    context.idioma = DiagFLX != nullptr ? DiagFLX->Idioma() : idPortugues;
    context.text = [](const QString& key) { return LangText(key); };
    // DM2 is checked each time something is logged, not when the context is built.
    context.log = [](int m, int g, int mo, int s, int f, const QString& aux) {
        if (DM2 != nullptr)
            DM2->GravaLog(m, g, mo, s, f, aux);
    };
    return context;
}

QList<FalhaText> GetFalhasDesc(const FalhaDescContext& context, int id_montadora,
                               int id_grupomodelo, int id_modelo, int id_sistema,
                               int codigo_grupo_falhas, int codigo_falhas_genericas,
                               const QList<FalhaEntry>& falhas) {
    QList<FalhaText> texts;
    QSqlDatabase log = DM2 != nullptr ? DM2->Database() : QSqlDatabase();
    // The entries' log writes are grouped only when the log database is open and a transaction
    // starts. Otherwise no transaction is opened and no commit follows.
    const bool batch = log.isOpen() && log.transaction();
    for (const FalhaEntry& falha : falhas) {
        FalhaText t;
        // The result flag of each entry is ignored. Every entry yields one text, in input order.
        GetFalhaDesc(context, id_montadora, id_grupomodelo, id_modelo, id_sistema,
                     codigo_grupo_falhas, codigo_falhas_genericas, falha, t.Codigo, t.Falha);
        texts.append(t);
    }
    if (batch)
        log.commit();
    return texts;
}
