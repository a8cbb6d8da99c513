/*
 * Creates a synthetic SQLite catalogue sized by CatalogueSize. GenerateCatalogue runs the schema
 * file's statements, then Fill builds each table's rows in memory as lists of column values and
 * hands them to Writer, which batch-inserts them through one named connection. All of it runs in a
 * single transaction that is committed only after every insert succeeds. The random columns come
 * from a fixed-seed generator, and GeneratedFaultAt gives callers the same group and code that
 * Fill wrote at each fault index, so benchmark look-ups can target rows that exist. On failure the
 * partial file is deleted and the Writer's recorded error is reported.
 */
#include "tools/catalogue/CatalogueGenerator.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

#include <random>

namespace {

const char* const kComponents[] = {"Sensor de rotação", "Sensor de temperatura", "Sonda lambda",
                                   "Bico injetor",      "Bobina de ignição",     "Rede CAN",
                                   "Válvula EGR",       "Sensor de pressão"};
const char* const kModes[] = {"circuito aberto", "curto ao positivo", "curto à massa",
                              "sinal implausível"};

class Writer {
public:
    // Every query runs on this one connection. When a query fails, error keeps the first 120
    // characters of the statement followed by the driver's message.
    explicit Writer(QSqlDatabase db) : FDb(std::move(db)) {}

    bool Exec(const QString& sql) {
        QSqlQuery q(FDb);
        if (!q.exec(sql))
            return Fail(q, sql);
        return true;
    }

    // Inserts the rows column by column (one QVariantList per column).
    bool Insert(const QString& table, const QStringList& columns,
                const std::vector<QVariantList>& values) {
        // Builds one '?' per column, so three columns give "values (?, ?, ?)".
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql =
            QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        QSqlQuery q(FDb);
        if (!q.prepare(sql))
            return Fail(q, sql);
        // Each bound list is one whole column. execBatch runs the statement once per row, so all
        // the lists must have the same length.
        for (const QVariantList& column : values)
            q.addBindValue(column);
        if (!q.execBatch())
            return Fail(q, sql);
        return true;
    }

    QString error;

private:
    bool Fail(const QSqlQuery& q, const QString& sql) {
        error = sql.left(120) + QStringLiteral(": ") + q.lastError().text();
        return false;
    }
    QSqlDatabase FDb;
};

// Returns n empty lists, one per table column, in the same order as the column names later passed
// to Insert.
std::vector<QVariantList> Columns(int n) {
    return std::vector<QVariantList>(static_cast<std::size_t>(n));
}

bool Fill(Writer& w, const CatalogueSize& size) {
    // A fixed seed, so the same sizes always produce the same random columns.
    std::mt19937 random(20240310);
    // Returns a value from 0 to n-1, and n must be positive.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    auto makes = Columns(3), firm = Columns(2);
    for (int m = 1; m <= size.makes; ++m) {
        makes[0] << m;
        // Pads the number to three digits, so make 7 becomes "Montadora 007". Every seventh make
        // gets icone 1.
        makes[1] << QStringLiteral("Montadora %1").arg(m, 3, 10, QLatin1Char('0'));
        makes[2] << (m % 7 == 0 ? 1 : 0);
        // Company 0 is linked to every make.
        firm[0] << 0;
        firm[1] << m;
    }
    if (!w.Insert("montadoras", {"codigo_montadora", "nome_montadora", "icone"}, makes) ||
        !w.Insert("assoc_empresa_montadora", {"id_empresa", "id_montadora"}, firm))
        return false;

    const int groupsPerMake = 5;
    auto groups = Columns(3), models = Columns(4);
    for (int m = 1; m <= size.makes; ++m)
        for (int g = 0; g < groupsPerMake; ++g) {
            // The group code packs the make and the group index together: make 3's third group is
            // 302.
            groups[0] << m * 100 + g;
            groups[1] << m;
            groups[2] << QStringLiteral("Linha %1").arg(g);
        }
    for (int i = 0; i < size.models; ++i) {
        // Models go round the makes, and each full round moves on to the next group. With 150
        // makes, model index 151 lands in make 2, group 201.
        const int make = 1 + i % size.makes;
        const int group = make * 100 + (i / size.makes) % groupsPerMake;
        models[0] << i + 1;
        models[1] << group;
        models[2] << make;
        models[3] << QStringLiteral("Linha %1 %2").arg(group % 100).arg(i);
    }
    if (!w.Insert("grupo_modelos",
                  {"codigo_grupo_modelos", "codigo_montadora", "nome_grupo_modelos"}, groups) ||
        !w.Insert("modelos",
                  {"codigo_modelo", "codigo_grupo_modelos", "codigo_montadora", "nome_modelo"},
                  models))
        return false;

    auto systems = Columns(4);
    const char* const acronyms[] = {"IJ", "ID", "TA", "FR"};
    for (int s = 1; s <= size.systems; ++s) {
        systems[0] << s;
        systems[1] << QStringLiteral("Sistema %1").arg(s);
        systems[2] << QString::fromLatin1(acronyms[s % 4]);
        systems[3] << QStringLiteral("OTTO");
    }
    if (!w.Insert("sistemas", {"codigo_sistema", "nome_sistema", "sigla_sistema", "OTTO_OU_DIESEL"},
                  systems))
        return false;

    // With the default sizes this is 100000 / 10000 = 10 systems per model.
    const int perModel = std::max(1, size.associations / std::max(1, size.models));
    auto assoc = Columns(8);
    for (int i = 0; i < size.associations; ++i) {
        const int model = 1 + i / perModel;
        // Rows beyond the last model are dropped. For example, 100005 associations over 10000
        // models give perModel 10, so index 100000 would map to model 10001.
        if (model > size.models)
            break;
        assoc[0] << model;
        // Slot j of a model draws from its own band of systems / perModel systems, so one model
        // never repeats a system. With 500 systems and 10 slots, slot 3 picks from 151 to 200.
        assoc[1] << 1 + (i % perModel) * (size.systems / perModel) + pick(size.systems / perModel);
        assoc[2] << 1 + pick(size.faultGroups);
        // faultGroups + 1 is also the group GeneratedFaultAt counts last.
        assoc[3] << size.faultGroups + 1; // the generic group
        assoc[4] << 1 + pick(200);
        assoc[5] << 1 + pick(200);
        assoc[6] << QStringLiteral("1-3");
        // The diagnostic model code is simply the row index.
        assoc[7] << i;
    }
    if (!w.Insert("associacao_modelo_grupos",
                  {"codigo_modelo", "codigo_sistema", "codigo_grupo_falhas", "usa_falhas_genericas",
                   "codigo_grupo_parametros", "codigo_grupo_visualgraph", "local_conect",
                   "codigo_modelo_diag"},
                  assoc))
        return false;

    // Faults: the groups share their codes, so a look-up always meets the generic group too.
    auto faults = Columns(4), texts = Columns(4);
    for (int i = 0; i < size.faults; ++i) {
        const GeneratedFault f = GeneratedFaultAt(size, i);
        faults[0] << f.grupo;
        faults[1] << f.codigo;
        // Codes are written as four upper-case hex digits, so 0x0105 gives "P0105" and "0105".
        faults[2] << QStringLiteral("P%1").arg(f.codigo, 4, 16, QLatin1Char('0')).toUpper();
        faults[3] << QStringLiteral("%1").arg(f.codigo, 4, 16, QLatin1Char('0')).toUpper();
        // Titles cycle through 32 combinations. Fault 9 takes component 9 % 8 = 1 and mode (9 / 8)
        // % 4 = 1, giving "Sensor de temperatura - curto ao positivo".
        const QString title = QStringLiteral("%1 - %2").arg(QString::fromUtf8(kComponents[i % 8]),
                                                            QString::fromUtf8(kModes[(i / 8) % 4]));
        // The same title is stored once for each of languages 1 to 3.
        for (int l = 1; l <= 3; ++l) {
            texts[0] << f.grupo;
            texts[1] << f.codigo;
            texts[2] << l;
            texts[3] << title;
        }
    }
    if (!w.Insert("falhas",
                  {"codigo_grupo_falhas", "codigo_falha_scanner", "codigo_falha_pc", "cod_hexa"},
                  faults) ||
        !w.Insert("traducao_falhas",
                  {"codigo_grupo_falhas", "codigo_falha_scanner", "codigo_idioma", "titulo_falha"},
                  texts))
        return false;

    auto messages = Columns(3), states = Columns(3);
    // Writes 50 message codes and the first 16 state codes, each in three languages.
    for (int code = 0; code < 50; ++code)
        for (int l = 1; l <= 3; ++l) {
            messages[0] << code;
            messages[1] << l;
            messages[2] << QStringLiteral("Mensagem %1").arg(code);
            if (code < 16) {
                states[0] << code;
                states[1] << l;
                states[2] << QStringLiteral("Estado %1").arg(code);
            }
        }
    return w.Insert("mensagens_adicionais_falhas",
                    {"codigo_mensagem", "codigo_idioma", "titulo_mensagem"}, messages) &&
           w.Insert("estado_falha", {"codigo_estado_falha", "codigo_idioma", "titulo_estado_falha"},
                    states);
}

} // namespace

GeneratedFault GeneratedFaultAt(const CatalogueSize& size, int index) {
    // Codes are numbered per group from 0x0100. With the defaults, 1001 groups give perGroup 299,
    // so index 300 maps to group 2, code 0x0101.
    const int groups = size.faultGroups + 1; // the last one is the generic group
    const int perGroup = std::max(1, size.faults / groups);
    return {1 + index / perGroup, 0x0100 + index % perGroup};
}

bool GenerateCatalogue(const QString& path, const QString& schemaPath, const CatalogueSize& size,
                       QString* error) {
    const auto report = [&](const QString& text) {
        if (error != nullptr)
            *error = text;
        return false;
    };
    // Refuses to write over an existing file.
    if (QFile::exists(path))
        return report(QStringLiteral("%1 exists").arg(path));
    QFile schemaFile(schemaPath);
    if (!schemaFile.open(QIODevice::ReadOnly))
        return report(schemaFile.errorString());
    const QString schema = QString::fromUtf8(schemaFile.readAll());

    // Qt keys database connections by name, so the counter gives every call its own name and calls
    // running at the same time do not clash.
    static QAtomicInt counter;
    const QString connection =
        QStringLiteral("motrix3-catgen-%1").arg(counter.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        // The enclosing block destroys db and w before removeDatabase. Qt expects no QSqlDatabase
        // handle to a connection to be alive when the connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            return report(db.lastError().text());
        Writer w(db);
        // Turning off the journal and syncing trades crash safety for write speed. A failed run
        // deletes the file anyway.
        ok = w.Exec(QStringLiteral("PRAGMA journal_mode = OFF")) &&
             w.Exec(QStringLiteral("PRAGMA synchronous = OFF")) && db.transaction();
        // The schema holds no ';' inside its texts, so it splits into statements here.
        for (const QString& statement : schema.split(QLatin1Char(';'))) {
            // Drops lines that start with "--". A comment written after code on the same line
            // stays in the statement.
            QString sql;
            for (const QString& line : statement.split(QLatin1Char('\n')))
                if (!line.trimmed().startsWith(QStringLiteral("--")))
                    sql += line + QLatin1Char('\n');
            // Once a statement fails, the remaining statements are skipped, and blank pieces, such
            // as the one after the last ';', are never executed.
            if (ok && !sql.trimmed().isEmpty())
                ok = w.Exec(sql);
        }
        // Fill runs only if the schema succeeded, and the commit happens only after every insert
        // succeeded.
        ok = ok && Fill(w, size) && db.commit();
        if (ok)
            ok = w.Exec(QStringLiteral("ANALYZE"));
        if (!ok && error != nullptr)
            *error = w.error;
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // Deletes the partly written file so a later run does not stop at the exists check.
    if (!ok)
        QFile::remove(path);
    return ok;
}
