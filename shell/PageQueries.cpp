/*
 * Reads the catalogue for the system page, the information page and the search by fault code,
 * always through RunQuery with bound values. A page read first resolves the model and system's
 * group codes from associacao_modelo_grupos. It then pulls parameter, fault, adjustment, actuator
 * and adapter rows by those groups and the language. One QSqlQuery is reused and finished between
 * steps. Any failed query returns false at once and leaves the page partly filled.
 */
#include "shell/PageQueries.h"

#include "data/TitleWithUnit.h"
#include "shell/CatalogueQueries.h"
#include "shell/NavigationRules.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Shared tail of the group-code selects: the model-system association joined to its system, with
// model then system bound.
const QString kSistemaJoin =
    QStringLiteral("from sistemas inner join associacao_modelo_grupos on "
                   "(sistemas.codigo_sistema = associacao_modelo_grupos.codigo_sistema) "
                   "where associacao_modelo_grupos.codigo_modelo = ? "
                   "and associacao_modelo_grupos.codigo_sistema = ? order by sigla_sistema");

// Fault rows joined to their translations on both scanner code and group. Callers put their where
// clause between this and kFalhasOrder and read columns by position: 2 is the PC code and 5 is the
// title.
const QString kFalhasSelect = QStringLiteral(
    "select falhas.codigo_grupo_falhas, falhas.codigo_falha_scanner, falhas.codigo_falha_pc, "
    "falhas.cod_hexa, traducao_falhas.codigo_idioma, traducao_falhas.titulo_falha "
    "from traducao_falhas inner join falhas on "
    "(traducao_falhas.codigo_falha_scanner = falhas.codigo_falha_scanner) and "
    "(traducao_falhas.codigo_grupo_falhas = falhas.codigo_grupo_falhas) ");
const QString kFalhasOrder =
    QStringLiteral(" order by falhas.codigo_grupo_falhas, falhas.codigo_falha_pc");

// Parameter rows of one table and group, as code and description.
bool ReadParametros(const QSqlDatabase& db, const QString& sql, int idioma, int grupo,
                    QList<ParametroRow>& out, QString* error) {
    QSqlQuery q(db);
    if (!RunQuery(q, sql, {idioma, grupo}, error))
        return false;
    // Rows are appended to out rather than replacing it, so two calls build one list.
    while (q.next()) {
        const auto codigo =
            Code16(q.value(QStringLiteral("codigo")).toLongLong(), "parameter code");
        // A code outside 16 bits drops only that row, with Code16's warning; the read still
        // succeeds.
        if (!codigo)
            continue;
        out.append({*codigo, TitleWithUnit(q.value(QStringLiteral("titulo")).toString(),
                                           q.value(QStringLiteral("unidade")).toString())});
    }
    return true;
}

// Trimmed titles of one view, appended to out. The sql must bind language then group and must
// return a "titulo" column.
bool ReadTitulos(const QSqlDatabase& db, const QString& sql, int idioma, int grupo,
                 QStringList& out, QString* error) {
    QSqlQuery q(db);
    if (!RunQuery(q, sql, {idioma, grupo}, error))
        return false;
    while (q.next())
        out.append(q.value(QStringLiteral("titulo")).toString().trimmed());
    return true;
}

// Both page reads use this select; they differ only in their param_svg select.
const QString kParamVg = QStringLiteral("select * from param_vg where idioma = ? and grupo = ?");

} // namespace

QList<AdaptadorInfo> SelectAdapterTiles(const QList<AdaptadorCandidato>& rows) {
    QList<AdaptadorInfo> tiles;
    QString last;
    for (const AdaptadorCandidato& row : rows) {
        // last starts empty, so a first row with an empty programacao is skipped. Only consecutive
        // repeats are dropped, so A, B, A gives three tiles.
        if (!row.found || row.info.programacao == last)
            continue;
        // last keeps the untrimmed string, so "X " and "X" count as different.
        last = row.info.programacao;
        AdaptadorInfo info = row.info;
        info.nome = info.nome.trimmed();
        info.arquivo = info.arquivo.trimmed();
        info.programacao = info.programacao.trimmed();
        tiles.append(info);
    }
    return tiles;
}

std::optional<quint16> Code16(qlonglong value, const char* what) {
    // The range is 0 to 65535 inclusive; -1 and 65536 both give nothing.
    if (value < 0 || value > 0xFFFF) {
        qWarning("Catalogue %s %lld does not fit in 16 bits; skipped", what, value);
        return std::nullopt;
    }
    return static_cast<quint16>(value);
}

bool QuerySystemPage(const QSqlDatabase& db, int modelo, int sistema, int idioma, int tipo,
                     SystemPageData& page, QString* error) {
    QSqlQuery q(db);
    int grupoParametros = 0;
    int grupoVisualgraph = 0;
    if (!RunQuery(q,
                  QStringLiteral("select associacao_modelo_grupos.codigo_grupo_parametros, "
                                 "associacao_modelo_grupos.codigo_grupo_visualgraph ") +
                      kSistemaJoin,
                  {modelo, sistema}, error))
        return false;
    // With no association row, both groups stay 0 and the parameter reads run for group 0.
    if (q.next()) {
        grupoParametros = q.value(0).toInt();
        grupoVisualgraph = q.value(1).toInt();
    }
    // finish releases the result set so that q can run the next statement.
    q.finish();

    // Visualgraph parameters come first, then the parameter group's rows without the STC category,
    // all in page.parametros.
    if (!ReadParametros(db, kParamVg, idioma, grupoVisualgraph, page.parametros, error) ||
        !ReadParametros(db,
                        QStringLiteral("select * from param_svg where idioma = ? and grupo = ? "
                                       "and categoria <> 'STC'"),
                        idioma, grupoParametros, page.parametros, error))
        return false;

    if (!RunQuery(q,
                  QStringLiteral("select local_conect, codigo_modelo_diag from "
                                 "associacao_modelo_grupos where codigo_modelo = ? and "
                                 "codigo_sistema = ?"),
                  {modelo, sistema}, error))
        return false;
    qlonglong modeloDiag = 0;
    if (q.next()) {
        // For example, " A-B " becomes "A_B".
        page.localConect = q.value(0).toString().replace(QLatin1Char('-'), QLatin1Char('_'));
        page.localConect = page.localConect.trimmed();
        modeloDiag = q.value(1).toLongLong();
    }
    q.finish();
    // A model code outside 16 bits is stored as 0 on the page, and further down it produces no
    // adapter tiles.
    const auto codigoModeloDiag = Code16(modeloDiag, "diagnosis model code");
    page.codigoModeloDiag = codigoModeloDiag.value_or(0);

    // tipo 3 reads the plain adapter columns and the multi-adapter command by left join; any other
    // value reads the _v3 columns. The aliases let the loop read either set by name.
    const QString columns =
        tipo == 3 ? QStringLiteral("adaptadores.nome_adaptador as nome, "
                                   "adaptadores.arquivo_adaptador as arquivo, "
                                   "PROGRAMACAO_MULTIADAPTADOR.comando as programacao ")
                  : QStringLiteral("adaptadores.nome_adaptador_v3 as nome, "
                                   "adaptadores.arquivo_adaptador_v3 as arquivo, "
                                   "adaptadores.programacao_v3 as programacao ");
    const QString adapterSql = QStringLiteral("select adaptadores.codigo_adaptador, ") + columns +
                               QStringLiteral("from adaptadores left join "
                                              "PROGRAMACAO_MULTIADAPTADOR on "
                                              "adaptadores.programacao_ma = "
                                              "PROGRAMACAO_MULTIADAPTADOR.programacao "
                                              "where adaptadores.codigo_adaptador = ?");
    if (!RunQuery(q,
                  QStringLiteral("select programacao from programacao_modelo_sistema where "
                                 "codigo_modelo = ? and codigo_sistema = ?"),
                  {modelo, sistema}, error))
        return false;
    // Codes come in the order the database returns them (there is no order by), and this order
    // decides which repeats SelectAdapterTiles drops.
    QList<int> codes;
    while (q.next())
        codes.append(q.value(0).toInt());
    q.finish();

    QList<AdaptadorCandidato> candidates;
    QSqlQuery adapter(db);
    // Each code gets its own lookup. A code missing from adaptadores still yields a candidate with
    // found false, which SelectAdapterTiles skips.
    for (int code : codes) {
        if (!RunQuery(adapter, adapterSql, {code}, error))
            return false;
        AdaptadorCandidato row;
        row.info.cAdaptador = code;
        if (adapter.next()) {
            row.found = true;
            row.info.nome = adapter.value(QStringLiteral("nome")).toString();
            row.info.arquivo = adapter.value(QStringLiteral("arquivo")).toString();
            row.info.programacao = adapter.value(QStringLiteral("programacao")).toString();
        }
        adapter.finish();
        candidates.append(row);
    }
    // Tiles hand the diagnosis model code to the recorder; one that does not fit makes none.
    if (codigoModeloDiag) {
        page.adaptadores = SelectAdapterTiles(candidates);
        for (AdaptadorInfo& info : page.adaptadores)
            info.codigoModeloDiag = *codigoModeloDiag;
    }

    // The generic system appends the generic adapter last, with the generic diagnosis model, even
    // when the model code did not fit. It bypasses SelectAdapterTiles, so its fields are trimmed
    // here.
    if (sistema == kCodigoGenerico) {
        if (!RunQuery(q,
                      QStringLiteral("select nome_adaptador_v3, arquivo_adaptador_v3, "
                                     "programacao_v3 from adaptadores where codigo_adaptador = ?"),
                      {kAdaptadorGenerico}, error))
            return false;
        if (q.next())
            page.adaptadores.append({kAdaptadorGenerico, q.value(0).toString().trimmed(),
                                     q.value(1).toString().trimmed(),
                                     q.value(2).toString().trimmed(), kModeloDiagGenerico});
    }
    return true;
}

bool QueryInfoPage(const QSqlDatabase& db, int modelo, int sistema, int idioma, InfoPageData& page,
                   QString* error) {
    int grupoParametros = 0, grupoVisualgraph = 0, grupoAtuadores = 0, grupoAjustes = 0;
    QSqlQuery q(db);
    // The generic system uses fixed groups: code 700 for faults and parameters, no generic fault
    // group, and group 0 for visualgraph, actuators and adjustments.
    if (sistema == kCodigoGenerico) {
        page.grupoFalhas = kCodigoGenerico;
        page.falhasGenericas = 0;
        grupoParametros = kCodigoGenerico;
    } else {
        if (!RunQuery(q,
                      QStringLiteral("select associacao_modelo_grupos.CODIGO_GRUPO_FALHAS, "
                                     "associacao_modelo_grupos.codigo_grupo_parametros, "
                                     "associacao_modelo_grupos.codigo_grupo_visualgraph, "
                                     "associacao_modelo_grupos.codigo_grupo_atuadores, "
                                     "associacao_modelo_grupos.codigo_grupo_ajustes, "
                                     "associacao_modelo_grupos.usa_falhas_genericas ") +
                          kSistemaJoin,
                      {modelo, sistema}, error))
            return false;
        if (q.next()) {
            page.grupoFalhas = q.value(0).toInt();
            grupoParametros = q.value(1).toInt();
            grupoVisualgraph = q.value(2).toInt();
            grupoAtuadores = q.value(3).toInt();
            grupoAjustes = q.value(4).toInt();
            page.falhasGenericas = q.value(5).toInt();
        }
        q.finish();
    }

    // Faults of the system's group and of the generic fault group come in one query. With
    // falhasGenericas 0, the second slot matches group 0.
    if (!RunQuery(q,
                  kFalhasSelect +
                      QStringLiteral("where falhas.codigo_grupo_falhas in (?, ?) and "
                                     "traducao_falhas.codigo_idioma = ?") +
                      kFalhasOrder,
                  {page.grupoFalhas, page.falhasGenericas, idioma}, error))
        return false;
    while (q.next()) {
        // Only the first 101 titles are kept, but totalFalhas counts every row: 150 rows give 101
        // titles and a total of 150.
        if (page.totalFalhas < kMaxTitulosFalhas)
            page.falhas.append(q.value(5).toString().trimmed());
        ++page.totalFalhas;
    }
    q.finish();

    QList<ParametroRow> parametros;
    if (!ReadParametros(db, kParamVg, idioma, grupoVisualgraph, parametros, error) ||
        !ReadParametros(db,
                        QStringLiteral("select * from param_svg where idioma = ? and grupo = ?"),
                        idioma, grupoParametros, parametros, error))
        return false;
    // Only the descriptions reach the information page; the codes are dropped.
    for (const ParametroRow& row : parametros)
        page.parametros.append(row.descricao);

    // Adjustments are read before actuators, and a failed adjustment read skips the actuator read.
    return ReadTitulos(db,
                       QStringLiteral("select * from ajustes_view where idioma = ? and grupo = ?"),
                       idioma, grupoAjustes, page.ajustes, error) &&
           ReadTitulos(db,
                       QStringLiteral("select * from atuadores_view where idioma = ? and "
                                      "grupo = ?"),
                       idioma, grupoAtuadores, page.atuadores, error);
}

bool QueryFalhaPorCodigo(const QSqlDatabase& db, int grupoFalhas, int falhasGenericas,
                         const QString& codHexa, int idioma, std::optional<FalhaEncontrada>& found,
                         QString* error) {
    // found is cleared first so that a failed or empty search leaves no earlier result.
    found.reset();
    QSqlQuery q(db);
    if (!RunQuery(q,
                  kFalhasSelect +
                      QStringLiteral("where falhas.codigo_grupo_falhas in (?, ?) and "
                                     "falhas.cod_hexa = ? and traducao_falhas.codigo_idioma = ?") +
                      kFalhasOrder,
                  {grupoFalhas, falhasGenericas, codHexa, idioma}, error))
        return false;
    // Only the first row in group order, then PC code order, is taken.
    if (q.next())
        found = FalhaEncontrada{q.value(2).toString(), q.value(5).toString()};
    return true;
}
