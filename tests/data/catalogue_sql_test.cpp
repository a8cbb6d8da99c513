// The statements the screens send to the catalogue, and the columns they read, checked against
// the demo catalogue; and the demo catalogue's content that the screens rely on.

#include "data/TDM.h"

#include "motrix3_demo.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Fixture shared by the tests of this file. SetUpTestSuite opens the demo catalogue once for the
// whole suite, and every test runs its queries on that one TDM's database. The error text from
// LastError goes into the failure message, so a demo file that is missing or unreadable is
// explained in the output.
struct DemoCatalogue : ::testing::Test {
    // One instance for every test of the suite. It is null before SetUpTestSuite and again after
    // TearDownTestSuite.
    static inline TDM* catalogue = nullptr;
    static void SetUpTestSuite() {
        catalogue = new TDM(TDM::Kind::Catalogue, QStringLiteral(MOTRIX3_DEMO_CATALOGUE));
        ASSERT_TRUE(catalogue->Open()) << catalogue->LastError().toStdString();
    }
    static void TearDownTestSuite() {
        // The catalogue is deleted and the pointer reset to null, so nothing can reach a deleted
        // TDM through it afterwards.
        delete catalogue;
        catalogue = nullptr;
    }
    // Runs sql on the catalogue's connection and returns the query positioned before its first
    // row, so a caller must call next() before reading a value. A failed exec is a non-fatal
    // EXPECT failure that names the statement and the driver's error, so a caller's loop goes on
    // to the next statement.
    static QSqlQuery Run(const QString& sql) {
        QSqlQuery q(catalogue->Database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q;
    }
};

// The statements as the screens write them, with %d and %s filled in.
QString Fill(QString sql) {
    // The order of the three replacements matters. The quoted "'%s'" must become the empty literal
    // '' before the bare "%s" is replaced; otherwise it would turn into '1'. For example,
    // "cod_hexa = '%s' and codigo_idioma = %d" becomes "cod_hexa = '' and codigo_idioma = 1". The
    // parameter is taken by value, so replace() changes only the copy.
    return sql.replace(QLatin1String("'%s'"), QLatin1String("''"))
        .replace(QLatin1String("%d"), QLatin1String("1"))
        .replace(QLatin1String("%s"), QLatin1String("1"));
}

// Select list shared by the two fault statements. The trailing space keeps the SQL valid when
// kFaultJoin is appended to it.
const char* const kFaultColumns =
    "select falhas.codigo_grupo_falhas, falhas.codigo_falha_scanner, falhas.codigo_falha_pc, "
    "falhas.cod_hexa, traducao_falhas.codigo_idioma, traducao_falhas.titulo_falha ";
// Pairs each translation with its fault on both the scanner code and the fault group. The trailing
// space lets a where clause follow directly.
const char* const kFaultJoin =
    "from traducao_falhas "
    "   inner join falhas on (traducao_falhas.codigo_falha_scanner = falhas.codigo_falha_scanner) "
    "and (traducao_falhas.codigo_grupo_falhas = falhas.codigo_grupo_falhas) ";
// Systems joined to their model associations. It is used after "select * " with a where clause
// appended.
const char* const kSystemJoin =
    "from sistemas inner join associacao_modelo_grupos on "
    "(sistemas.codigo_sistema = associacao_modelo_grupos.codigo_sistema) ";

} // namespace

// Only that each statement executes is checked, through Run's EXPECT; the rows it returns are not
// looked at. A missing table, a missing column or a syntax error fails the test.
TEST_F(DemoCatalogue, EveryReaderStatementRuns) {
    const QString fault = QString::fromLatin1(kFaultColumns) + QString::fromLatin1(kFaultJoin);
    const QString system = QStringLiteral("select * ") + QString::fromLatin1(kSystemJoin);
    // Each entry is one statement. Adjacent string literals join into one, and the QString entries
    // built from the shared prefixes are concatenated with their where clauses.
    const QStringList statements = {
        "select * from assoc_empresa_montadora where id_empresa = %d",
        "select * from montadoras where  codigo_montadora in (1,2,3) order by nome_montadora",
        "select * from grupo_modelos where  codigo_montadora = %d order by nome_grupo_modelos",
        "select * from modelos where  codigo_grupo_modelos = %d order by nome_modelo",
        system + "where associacao_modelo_grupos.codigo_modelo = %d and sistemas.sigla_sistema in "
                 "('ID','IJ','TA') order by sigla_sistema, codigo_sistema",
        system + "where associacao_modelo_grupos.codigo_modelo = %d and "
                 "associacao_modelo_grupos.codigo_sistema = %d order by sigla_sistema",
        "select * from param_vg where idioma = %d and grupo = %d",
        "select * from param_svg where idioma = %d and grupo = %d and categoria <> 'STC'",
        "select local_conect from associacao_modelo_grupos where  codigo_modelo = %d and "
        "codigo_sistema = %d",
        "select codigo_modelo_diag from associacao_modelo_grupos where codigo_modelo = %d and "
        "codigo_sistema = %d",
        "select programacao from programacao_modelo_sistema where codigo_modelo = %d and "
        "codigo_sistema = %d",
        "SELECT adaptadores.codigo_adaptador,        adaptadores.nome_adaptador as nome,"
        "        adaptadores.arquivo_adaptador as arquivo,"
        "        PROGRAMACAO_MULTIADAPTADOR.comando as programacao FROM adaptadores "
        "left join PROGRAMACAO_MULTIADAPTADOR on adaptadores.programacao_ma = "
        "PROGRAMACAO_MULTIADAPTADOR.programacao where adaptadores.codigo_adaptador = %d",
        "SELECT adaptadores.codigo_adaptador,        adaptadores.nome_adaptador_v3 as nome,"
        "        adaptadores.arquivo_adaptador_v3 as arquivo,"
        "        adaptadores.programacao_v3 as programacao FROM adaptadores "
        "left join PROGRAMACAO_MULTIADAPTADOR on adaptadores.programacao_ma = "
        "PROGRAMACAO_MULTIADAPTADOR.programacao where adaptadores.codigo_adaptador = %d",
        "select nome_adaptador_v3, arquivo_adaptador_v3, programacao_v3 from adaptadores where "
        "codigo_adaptador = %d",
        fault + "where falhas.codigo_grupo_falhas in (%d, %d) and traducao_falhas.codigo_idioma "
                "= %d order by falhas.codigo_grupo_falhas, falhas.codigo_falha_pc",
        fault + "where falhas.codigo_grupo_falhas in (%d, %d) and falhas.cod_hexa = '%s' and "
                "traducao_falhas.codigo_idioma = %d order by falhas.codigo_grupo_falhas, "
                "falhas.codigo_falha_pc",
        "select * from ajustes_view where idioma = %d and grupo = %d",
        "select * from atuadores_view where idioma = %d and grupo = %d",
        "select * from param_vg where idioma = %d and grupo = %d order by indice",
        "select * from param_svg where idioma = %d and grupo = %d order by indice",
        "select * from ajustes_view where idioma = %d and grupo = %d order by indice",
        "select * from atuadores_view where idioma = %d and grupo = %d order by indice",
        "select * from informacao_solicitada where codigo_modelo = %d and codigo_sistema = %d",
        "select * from traducao_info_solicitada where codigo_info = %d and codigo_idioma = %d",
        "select * from opcoes_sistema_selecionado where codigo_info = %d and codigo_idioma = %d",
        "select * from mensagens_adicionais_falhas where codigo_mensagem = %d and codigo_idioma "
        "= %d",
        "select * from estado_falha where codigo_estado_falha = %d and codigo_idioma = %d",
        "select * from traducao_status where codigo_status = %d and codigo_idioma = %d",
        "select * from mensagens_para_usuario where codigo_mensagem = %d and codigo_idioma = %d",
        "select programacao_modelo_sistema.programacao, programacao_modelo_sistema.codigo_modelo, "
        "programacao_modelo_sistema.codigo_sistema, programacao_modelo_sistema.programacao, "
        "adaptadores.programacao_v3, adaptadores.arquivo_adaptador_v3, "
        "adaptadores.nome_adaptador_v3 from programacao_modelo_sistema left outer join "
        "adaptadores on programacao_modelo_sistema.programacao = adaptadores.codigo_adaptador "
        "where codigo_modelo = %d and codigo_sistema = %d and adaptadores.arquivo_adaptador_v3 = "
        "'' ",
        "select * from param_atuadores_view where grupo = %d and codigo_atuador = %s and idioma "
        "= %d",
        "select * from param_vg where idioma = %d and grupo = %d and codigo = %s",
        "select * from atuadores_view where grupo = %d and codigo = %s and idioma = %d",
        "select * from ajustes_view where grupo = %d and codigo = %s and idioma = %d",
        "select * from param_ajustes_view where grupo = %d and codigo_ajuste = %s and idioma = %d",
        "select nome_montadora, nome_grupo_modelos, nome_modelo from modelos inner join "
        "grupo_modelos on (modelos.codigo_grupo_modelos = grupo_modelos.codigo_grupo_modelos) "
        "and (modelos.codigo_montadora = grupo_modelos.codigo_montadora) inner join montadoras "
        "on (montadoras.codigo_montadora = modelos.codigo_montadora) where modelos.codigo_modelo "
        "= %d",
    };
    // Every statement is filled and run on its own, so one failure does not stop the others from
    // being checked.
    for (const QString& sql : statements)
        Run(Fill(sql));
}

// Selecting the named columns with "limit 1" fails to prepare if the table or any of its columns
// is missing, even when the table holds no rows. Existence is therefore checked independently of
// the demo's content.
TEST_F(DemoCatalogue, EveryColumnTheReadersNameExists) {
    // Pairs of a table and a comma-separated column list; the list goes verbatim into the select.
    const std::pair<const char*, const char*> tables[] = {
        {"assoc_empresa_montadora", "id_empresa, id_montadora"},
        {"montadoras", "codigo_montadora, nome_montadora, icone"},
        {"grupo_modelos", "codigo_grupo_modelos, codigo_montadora, nome_grupo_modelos"},
        {"modelos", "codigo_modelo, codigo_grupo_modelos, codigo_montadora, nome_modelo"},
        {"sistemas", "codigo_sistema, nome_sistema, sigla_sistema, OTTO_OU_DIESEL, sis_em_desenv"},
        {"associacao_modelo_grupos",
         "codigo_modelo, codigo_sistema, ano_de, ano_ate, CODIGO_GRUPO_FALHAS, "
         "usa_falhas_genericas, codigo_grupo_parametros, codigo_grupo_visualgraph, "
         "codigo_grupo_atuadores, codigo_grupo_ajustes, local_conect, codigo_modelo_diag, "
         "ID_CARACTERISTICA, id_grupo_componentes, id_grupo_ee, id_grupo_info_falhas, "
         "id_grupo_sintomas, id_grupo_terminais_sinais, id_grupo_verificacoes"},
        {"param_vg", "idioma, grupo, codigo, titulo, unidade, lim_inf, lim_sup, indice"},
        {"param_svg", "idioma, grupo, codigo, titulo, unidade, categoria, indice"},
        {"ajustes_view", "idioma, grupo, codigo, titulo, indice, inicia_ajustando, "
                         "espera_cmd_saida, entrada_dados, comando_on, comando_off, comando_add"},
        {"atuadores_view", "idioma, grupo, codigo, titulo, indice, inicia_atuando, "
                           "espera_cmd_saida, comando_on, comando_off, comando_add"},
        {"param_ajustes_view", "grupo, codigo_ajuste, idioma, codigo_parametro, titulo, unidade"},
        {"param_atuadores_view",
         "grupo, codigo_atuador, idioma, codigo_parametro, titulo, unidade"},
        {"falhas", "codigo_grupo_falhas, codigo_falha_scanner, codigo_falha_pc, cod_hexa"},
        {"traducao_falhas",
         "codigo_grupo_falhas, codigo_falha_scanner, codigo_idioma, titulo_falha"},
        {"mensagens_adicionais_falhas", "codigo_mensagem, codigo_idioma, titulo_mensagem"},
        {"estado_falha", "codigo_estado_falha, codigo_idioma, titulo_estado_falha"},
        {"programacao_modelo_sistema", "codigo_modelo, codigo_sistema, programacao"},
        {"adaptadores", "codigo_adaptador, nome_adaptador, arquivo_adaptador, nome_adaptador_v3, "
                        "arquivo_adaptador_v3, programacao_v3, programacao_ma"},
        {"PROGRAMACAO_MULTIADAPTADOR", "programacao, comando"},
        {"informacao_solicitada", "codigo_modelo, codigo_sistema, codigo_info"},
        {"traducao_info_solicitada", "codigo_info, codigo_idioma, titulo_info"},
        {"opcoes_sistema_selecionado",
         "codigo_info, codigo_idioma, titulo_opcao, codigo_resultado_opcao"},
        {"mensagens_para_usuario", "codigo_mensagem, codigo_idioma, texto_mensagem"},
        {"traducao_status", "codigo_status, codigo_idioma, titulo_status"},
    };
    // arg(columns, table) fills %1 with the column list and %2 with the table, e.g. "select
    // programacao, comando from PROGRAMACAO_MULTIADAPTADOR limit 1".
    for (const auto& [table, columns] : tables)
        Run(QStringLiteral("select %1 from %2 limit 1").arg(columns, table));
}

// What the screens need to find in the demo so that each of them shows something.
TEST_F(DemoCatalogue, HoldsWhatEveryScreenNeeds) {
    // Each pair holds a description and a query whose first value must be above zero. Queries
    // ending in a having clause return no row at all when their condition fails. Comparisons such
    // as "count(*) >= 240" yield 1 or 0. In the quote check, the doubled '' is SQL's escape for
    // one quote inside a literal. The adapter self-join's "<" counts each pair of rows once and
    // never pairs a row with itself. The last query multiplies two counts, so it is positive only
    // when both views hold rows.
    const std::pair<const char*, const char*> checks[] = {
        {"firm 0 has makes", "select count(*) from assoc_empresa_montadora where id_empresa = 0"},
        {"generic make 9999 with group 700",
         "select count(*) from grupo_modelos where codigo_montadora = 9999 and "
         "codigo_grupo_modelos = 700"},
        {"generic system 700 of model 700 with adapter 76",
         "select count(*) from associacao_modelo_grupos a, adaptadores d where a.codigo_modelo = "
         "700 and a.codigo_sistema = 700 and d.codigo_adaptador = 76"},
        {"a model name holds its group's name",
         "select count(*) from modelos m join grupo_modelos g on m.codigo_grupo_modelos = "
         "g.codigo_grupo_modelos where instr(m.nome_modelo, g.nome_grupo_modelos) > 0"},
        {"systems ID, IJ and TA",
         "select count(distinct sigla_sistema) from sistemas where sigla_sistema in "
         "('ID','IJ','TA') having count(distinct sigla_sistema) = 3"},
        {"a hidden system in use",
         "select count(*) from associacao_modelo_grupos a join sistemas s on a.codigo_sistema = "
         "s.codigo_sistema where s.sigla_sistema not in ('ID','IJ','TA')"},
        {"systems 525 and 107 in use",
         "select count(distinct codigo_sistema) from associacao_modelo_grupos where "
         "codigo_sistema in (525, 107) having count(distinct codigo_sistema) = 2"},
        {"a question with two answers",
         "select count(*) from informacao_solicitada i where (select count(*) from "
         "opcoes_sistema_selecionado o where o.codigo_info = i.codigo_info and o.codigo_idioma = "
         "1) = 2"},
        {"open years", "select count(*) from associacao_modelo_grupos where ano_ate = '--'"},
        {"an STC parameter", "select count(*) from param_svg where categoria = 'STC'"},
        {"a parameter without unit", "select count(*) from param_svg where unidade = ''"},
        {"about 250 faults", "select count(*) >= 240 from falhas"},
        {"a code shared by a system group and its generic group",
         "select count(*) from falhas f join falhas g on f.codigo_falha_scanner = "
         "g.codigo_falha_scanner join associacao_modelo_grupos a on a.codigo_grupo_falhas = "
         "f.codigo_grupo_falhas and a.usa_falhas_genericas = g.codigo_grupo_falhas"},
        {"fault texts in three languages",
         "select count(distinct codigo_idioma) = 3 from traducao_falhas"},
        {"a title with a quote", "select count(*) from traducao_falhas where titulo_falha like "
                                 "'%''%'"},
        {"a text code", "select count(*) from falhas where cod_hexa glob '[A-Z]*'"},
        {"adapter rows repeating a programming string",
         "select count(*) from adaptadores a join adaptadores b on a.programacao_v3 = "
         "b.programacao_v3 and a.codigo_adaptador < b.codigo_adaptador"},
        {"an adapter for the automatic search (no picture file)",
         "select count(*) from programacao_modelo_sistema p join adaptadores a on p.programacao "
         "= a.codigo_adaptador where a.arquivo_adaptador_v3 = ''"},
        {"button texts", "select count(*) from mensagens_para_usuario where codigo_mensagem >= 10"},
        {"status names", "select count(*) from traducao_status"},
        {"adjustments and actuator tests with parameters",
         "select (select count(*) from param_ajustes_view) * (select count(*) from "
         "param_atuadores_view)"},
    };
    for (const auto& [what, sql] : checks) {
        QSqlQuery q = Run(QString::fromLatin1(sql));
        // ASSERT ends the whole test at the first query that gives no row, so the checks after it
        // are not run. The having-clause checks fail here rather than at EXPECT_GT.
        ASSERT_TRUE(q.next()) << what;
        // The description is streamed into the message so that the failing check is named.
        EXPECT_GT(q.value(0).toInt(), 0) << what;
    }
}

// In SQL a NULL compared with '' is neither equal nor unequal to it. A NULL row would therefore
// drop out of both the "= ''" and the "<> ''" results of the statements above, so these columns
// must hold none.
TEST_F(DemoCatalogue, TextColumnsComparedWithEmptyHoldNoNull) {
    const char* const columns[] = {
        "adaptadores.arquivo_adaptador_v3",
        "adaptadores.programacao_v3",
        "param_svg.categoria",
        "param_svg.unidade",
        "param_vg.unidade",
        "associacao_modelo_grupos.local_conect",
        "falhas.cod_hexa",
        "traducao_falhas.titulo_falha",
    };
    // The column is taken by value, converted from the C string. section() keeps the text before
    // the first dot as the table, e.g. "param_svg.unidade" gives "param_svg".
    for (const QString column : columns) {
        const QString table = column.section(QLatin1Char('.'), 0, 0);
        // The qualified column name is valid in a where clause on its own table.
        QSqlQuery q =
            Run(QStringLiteral("select count(*) from %1 where %2 is null").arg(table, column));
        ASSERT_TRUE(q.next());
        // Any NULL count other than zero fails, and the column is named in the message.
        EXPECT_EQ(q.value(0).toInt(), 0) << column.toStdString();
    }
}
