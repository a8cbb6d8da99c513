/*
 * Reads a recording's catalogue data through parameterized Qt SQL queries that all go through Run,
 * which prepares the statement, binds values by position and executes it, with Reason turning a
 * failure into text. QueryRecordingVehicle fills in the names and group codes that
 * ParameterCatalogue::Load and FaultCatalogue::Load then take as inputs. Both loads clear their
 * hashes first and keep the first row they see for each key. Describe then combines the loaded
 * fault hashes with a recorded fault's kind, reserved flag, message code and state code to build
 * the code and description of one row.
 */
#include "recorder/viewer/ViewerCatalogue.h"

#include "data/TitleWithUnit.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <initializer_list>

namespace {

QString Reason(const QSqlQuery& q) {
    // Error text that is only whitespace counts as empty, so the caller never gets a blank reason.
    const QString text = q.lastError().text();
    // A closed connection fails without a text of its own.
    return text.trimmed().isEmpty() ? QStringLiteral("the catalogue is not open") : text;
}

// Prepares and runs a statement with its values bound in order; false with the reason.
bool Run(QSqlQuery& q, const QString& sql, std::initializer_list<QVariant> values, QString* error) {
    // This is set before prepare and exec so the driver can stream rows without caching them;
    // every caller here reads its rows once with next().
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        *error = Reason(q);
        return false;
    }
    // Values bind by position, so the list order must match the order of the ? placeholders in
    // sql.
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = Reason(q);
        return false;
    }
    return true;
}

} // namespace

// Runs two separate queries: the model's names, then the system row for the model and system pair.
// Only the first row of each is used. A query that finds nothing leaves the reset defaults in
// place and still returns true.
bool QueryRecordingVehicle(const QSqlDatabase& catalogue, int codigo_modelo, int codigo_sistema,
                           RecordingVehicle* vehicle, QString* error) {
    *vehicle = {};
    QSqlQuery q(catalogue);
    if (!Run(
            q,
            QStringLiteral(
                "select montadoras.nome_montadora, grupo_modelos.nome_grupo_modelos, "
                "modelos.nome_modelo from modelos "
                "inner join grupo_modelos on (grupo_modelos.codigo_grupo_modelos = "
                "modelos.codigo_grupo_modelos) and (grupo_modelos.codigo_montadora = "
                "modelos.codigo_montadora) "
                "inner join montadoras on (montadoras.codigo_montadora = modelos.codigo_montadora) "
                "where modelos.codigo_modelo = ?"),
            {codigo_modelo}, error))
        return false;
    // A model missing from modelos, or with no matching group or make row, yields no row here, so
    // all three names stay empty.
    if (q.next()) {
        vehicle->nome_montadora = q.value(0).toString();
        vehicle->nome_grupo_modelos = q.value(1).toString();
        vehicle->nome_modelo = q.value(2).toString();
    }

    // This query runs even when the model had no row, so the system's name and groups can still be
    // found on their own.
    QSqlQuery s(catalogue);
    if (!Run(
            s,
            QStringLiteral(
                "select sistemas.nome_sistema, associacao_modelo_grupos.codigo_grupo_falhas, "
                "associacao_modelo_grupos.usa_falhas_genericas, "
                "associacao_modelo_grupos.codigo_grupo_parametros, "
                "associacao_modelo_grupos.codigo_grupo_visualgraph from sistemas "
                "inner join associacao_modelo_grupos on (associacao_modelo_grupos.codigo_sistema "
                "= sistemas.codigo_sistema) "
                "where associacao_modelo_grupos.codigo_modelo = ? and sistemas.codigo_sistema = ?"),
            {codigo_modelo, codigo_sistema}, error))
        return false;
    if (s.next()) {
        vehicle->nome_sistema = s.value(0).toString();
        vehicle->codigo_grupo_falhas = s.value(1).toInt();
        vehicle->codigo_falhas_genericas = s.value(2).toInt();
        vehicle->codigo_grupo_parametros = s.value(3).toInt();
        vehicle->codigo_grupo_visualgraph = s.value(4).toInt();
    }
    return true;
}

// Trims each name, keeps the non-blank ones in make, group, model and system order, and puts the
// separator in front so the caption can be appended as it is. Example: make "A", group "  ", model
// "C" and an empty system give " / A / C".
QString VehicleCaption(const RecordingVehicle& vehicle) {
    QStringList known;
    for (const QString& name : {vehicle.nome_montadora, vehicle.nome_grupo_modelos,
                                vehicle.nome_modelo, vehicle.nome_sistema}) {
        if (const QString trimmed = name.trimmed(); !trimmed.isEmpty())
            known.push_back(trimmed);
    }
    if (known.isEmpty())
        return {};
    const QString sep = QStringLiteral(" / ");
    return sep + known.join(sep);
}

// Both hashes are cleared first, so a reload never mixes two systems. If the second query fails,
// the parameters with limits stay loaded while those without limits stay empty.
bool ParameterCatalogue::Load(const QSqlDatabase& catalogue, int codigo_grupo_visualgraph,
                              int codigo_grupo_parametros, QString* error) {
    fWithLimits.clear();
    fWithoutLimits.clear();
    QSqlQuery vg(catalogue);
    if (!Run(vg,
             QStringLiteral("select codigo, titulo, unidade, lim_inf, lim_sup from param_vg "
                            "where idioma = ? and grupo = ?"),
             {kViewerCatalogueLanguage, codigo_grupo_visualgraph}, error))
        return false;
    while (vg.next()) {
        const int code = vg.value(0).toInt();
        // Only the first row for a code is kept; later duplicates in the same group are ignored.
        if (fWithLimits.contains(code))
            continue;
        ParameterInfo info;
        info.title = TitleWithUnit(vg.value(1).toString(), vg.value(2).toString());
        info.hasLimits = true;
        info.lim_inf = vg.value(3).toDouble();
        info.lim_sup = vg.value(4).toDouble();
        fWithLimits.insert(code, info);
    }

    QSqlQuery svg(catalogue);
    if (!Run(svg,
             QStringLiteral(
                 "select codigo, titulo, unidade from param_svg where idioma = ? and grupo = ?"),
             {kViewerCatalogueLanguage, codigo_grupo_parametros}, error))
        return false;
    while (svg.next()) {
        const int code = svg.value(0).toInt();
        if (fWithoutLimits.contains(code))
            continue;
        ParameterInfo info;
        info.title = TitleWithUnit(svg.value(1).toString(), svg.value(2).toString());
        fWithoutLimits.insert(code, info);
    }
    return true;
}

// The table with limits is searched first, so a code in both tables reports its limits. A code in
// neither returns a default ParameterInfo with an empty title and hasLimits false.
ParameterInfo ParameterCatalogue::Find(int codigo) const {
    if (const auto it = fWithLimits.constFind(codigo); it != fWithLimits.constEnd())
        return *it;
    return fWithoutLimits.value(codigo);
}

FaultCatalogue::FaultCatalogue(QString xx, QString reservado)
    : fXX(std::move(xx)), fReservado(std::move(reservado)) {}

// fLoaded is cleared first and set only after all three queries succeed. A failed reload therefore
// makes Describe fall back to FaultCode, even though some hashes may already hold rows.
bool FaultCatalogue::Load(const QSqlDatabase& catalogue, int codigo_grupo_falhas,
                          int codigo_falhas_genericas, QString* error) {
    fLoaded = false;
    fByNumber.clear();
    fByHexa.clear();
    fMensagens.clear();
    fEstados.clear();

    QSqlQuery q(catalogue);
    if (!Run(q,
             QStringLiteral(
                 "select falhas.codigo_falha_scanner, falhas.codigo_falha_pc, falhas.cod_hexa, "
                 "traducao_falhas.titulo_falha from traducao_falhas "
                 "inner join falhas on (traducao_falhas.codigo_falha_scanner = "
                 "falhas.codigo_falha_scanner) and (traducao_falhas.codigo_grupo_falhas = "
                 "falhas.codigo_grupo_falhas) "
                 "where falhas.codigo_grupo_falhas in (?, ?) and traducao_falhas.codigo_idioma = ? "
                 "order by falhas.codigo_grupo_falhas, falhas.codigo_falha_pc"),
             {codigo_grupo_falhas, codigo_falhas_genericas, kViewerCatalogueLanguage}, error))
        return false;
    // Rows arrive ordered by group number and then by PC code, and the contains checks keep the
    // first row, so the lower group number wins for both keys.
    while (q.next()) {
        const Text text{q.value(1).toString().trimmed(), q.value(3).toString().trimmed()};
        const int number = q.value(0).toInt();
        if (!fByNumber.contains(number))
            fByNumber.insert(number, text);
        const QString hexa = q.value(2).toString().trimmed();
        // A fault without a hex code cannot be found by text code and goes only into the number
        // index.
        if (!hexa.isEmpty() && !fByHexa.contains(hexa))
            fByHexa.insert(hexa, text);
    }

    // Both tables are small; reading them whole saves two queries per fault.
    QSqlQuery m(catalogue);
    if (!Run(m,
             QStringLiteral("select codigo_mensagem, titulo_mensagem from "
                            "mensagens_adicionais_falhas where codigo_idioma = ?"),
             {kViewerCatalogueLanguage}, error))
        return false;
    while (m.next())
        fMensagens.insert(m.value(0).toInt(), m.value(1).toString().trimmed());

    QSqlQuery e(catalogue);
    if (!Run(e,
             QStringLiteral("select codigo_estado_falha, titulo_estado_falha from estado_falha "
                            "where codigo_idioma = ?"),
             {kViewerCatalogueLanguage}, error))
        return false;
    while (e.next())
        fEstados.insert(e.value(0).toInt(), e.value(1).toString().trimmed());
    fLoaded = true;
    return true;
}

// Kind 99 returns the recorded text unchanged. For other kinds except 0: codigo 255 formats as
// "00ff", four zero-padded hex digits, and toUpper turns it into "00FF".
QString FaultCatalogue::FaultCode(const RecordedFault& fault) {
    if (fault.Tipo == 99)
        return fault.codStr;
    if (fault.Tipo == 0)
        return QString::number(fault.codigo);
    return QStringLiteral("%1").arg(fault.codigo, 4, 16, QLatin1Char('0')).toUpper();
}

// A code missing from the hash reads as an empty text, so nothing is appended.
void FaultCatalogue::AppendSuffix(const QHash<int, QString>& texts, int code,
                                  QString& description) {
    const QString text = texts.value(code);
    if (!text.isEmpty())
        description += QStringLiteral(" - ") + text;
}

// Builds the row in stages: first a default code, then the catalogue text for the fault's key,
// then, for every kind except 0, either the reserved text or the message and state suffixes.
FaultRowText FaultCatalogue::Describe(const RecordedFault& fault) const {
    // Once the catalogue is loaded, a fault that is not found shows fXX; before any successful
    // Load it shows its own formatted code.
    FaultRowText row{fLoaded ? fXX : FaultCode(fault), QString()};
    const Text* found = nullptr;
    // Kind 99 faults are looked up by their text code in the hex index; all other kinds are looked
    // up by number.
    if (fault.Tipo == 99) {
        if (const auto it = fByHexa.constFind(fault.codStr); it != fByHexa.constEnd())
            found = &*it;
    } else if (const auto it = fByNumber.constFind(fault.codigo); it != fByNumber.constEnd()) {
        found = &*it;
    }
    if (found) {
        row.codigo = found->codigo_falha_pc;
        row.descricao = found->titulo_falha;
    }
    // Kind 0 faults get neither the reserved handling nor any suffixes.
    if (fault.Tipo == 0)
        return row;

    // A reserved fault replaces both the catalogue code and the description, with its PCBU value
    // and fReservado.
    if (fault.Reservado) {
        row.codigo = fault.PCBU;
        row.descricao = fReservado;
        return row;
    }
    AppendSuffix(fMensagens, fault.MsgAdicional, row.descricao);
    AppendSuffix(fEstados, fault.Estado, row.descricao);
    // A fault whose code still equals fXX after lookup, including one whose catalogue code is fXX,
    // gets fReservado in place of the suffixed description.
    if (row.codigo == fXX)
        row.descricao = fReservado;
    return row;
}
