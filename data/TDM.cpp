/*
 * Wraps one named SQLite connection per TDM object, either a read-only catalogue or a writable
 * usage log. Open checks the file, opens the connection and, for a catalogue, checks that it holds
 * tables. Every usage-log write first goes through UsageLogReady, which opens the log and creates
 * tables "0000" and "0001". If the file proves damaged, it is set aside and the log is reopened
 * once. A failure that cannot be recovered turns the log off for the object's lifetime, with a
 * single warning. GravaLog appends to "0001"; GRavaSistemaUsado adds or refreshes a row of "0000".
 */
#include "data/TDM.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QVariant>

// Both start null until assigned; the fault-description context reads DM as the catalogue and DM2
// as the usage log.
TDM* DM = nullptr;
TDM* DM2 = nullptr;

// One row per model, system and adapter combination used, with the time it was last used.
const char* const kCreateTable0000 =
    "create table if not exists \"0000\" (id INTEGER PRIMARY KEY AUTOINCREMENT, data datetime, "
    "id_montadora integer, id_grupomodelo integer, id_modelo integer, id_sistema integer, "
    "cAdaptador integer, codigoModeloDiag integer, progMultiplex varchar(50), "
    "adaptadorImagem varchar(255), titulo varchar(255))";

// The column default gives local time with milliseconds, but GravaLog binds its own time in the
// same format.
const char* const kCreateTable0001 =
    "create table if not exists \"0001\" (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "data datetime default (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')), "
    "id_montadora integer, id_grupomodelo integer, id_modelo integer, id_sistema integer, "
    "funcao integer, aux varchar(255))";

namespace {

// Qt keys connections by name, so each instance needs its own. The atomic counter keeps names
// unique even when instances are made on different threads.
QString NewConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("motrix3-dm-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

// Example output: "2024-01-31 14:05:09.123", always in local time.
QString UsageLogTime(const QDateTime& t) {
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

TDM::TDM(Kind kind, const QString& filePath)
    : FKind(kind), FFilePath(filePath), FConnectionName(NewConnectionName()) {
    // addDatabase only registers the connection; nothing touches the file before Open.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
    db.setDatabaseName(FFilePath);
    if (FKind == Kind::Catalogue)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
}

// Close drops the queries and the handle first, so the connection is no longer in use when its
// name is removed.
TDM::~TDM() {
    Close();
    QSqlDatabase::removeDatabase(FConnectionName);
}

QSqlDatabase TDM::Database() const {
    // Passing false looks the connection up without opening it.
    return QSqlDatabase::database(FConnectionName, false);
}

bool TDM::IsOpen() const {
    return Database().isOpen();
}

// SQLite opens any file lazily: a damaged or empty catalogue (an interrupted update, say) would
// pass for an open one and fail at every screen's first query.
bool TDM::HoldsTables(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select count(*) from sqlite_master where type = 'table'")) ||
        !q.next()) {
        FLastError = q.lastError().text();
        return false;
    }
    if (q.value(0).toInt() == 0) {
        FLastError = QStringLiteral("Catalogue holds no tables: %1").arg(FFilePath);
        return false;
    }
    return true;
}

bool TDM::Open() {
    // Open is idempotent: an open connection is kept as it is.
    if (IsOpen())
        return true;
    if (FKind == Kind::Catalogue) {
        // SQLite would create a missing file as an empty database, so the catalogue must already
        // exist.
        if (!QFileInfo(FFilePath).isFile()) {
            FLastError = QStringLiteral("Catalogue not found: %1").arg(FFilePath);
            return false;
        }
    } else {
        // The usage log's folder is created so that SQLite can create the file inside it.
        QDir().mkpath(QFileInfo(FFilePath).absolutePath());
    }
    QSqlDatabase db = Database();
    if (!db.open()) {
        FLastError = db.lastError().text();
        return false;
    }
    if (FKind == Kind::Catalogue && !HoldsTables(db)) {
        // Closing here lets a later Open try again instead of finding an open but empty catalogue.
        db.close();
        return false;
    }
    // The shared member queries are bound to the connection only once it is open.
    nxQry = QSqlQuery(db);
    nxQry1 = QSqlQuery(db);
    qry = QSqlQuery(db);
    FLastError.clear();
    return true;
}

void TDM::Close() {
    nxQry = QSqlQuery();
    nxQry1 = QSqlQuery();
    qry = QSqlQuery();
    QSqlDatabase db = Database();
    if (db.isValid())
        db.close();
    // Clearing the flag makes the next UsageLogReady create the tables again after a reopen.
    FTablesChecked = false;
}

void TDM::ReportLogFailure(const QString& what) {
    FLastError = what;
    // Only the first failure is warned about; after it, every log call returns false quietly.
    if (!FLogFailed)
        qWarning("Usage log unavailable: %s", qUtf8Printable(what));
    FLogFailed = true;
}

namespace {

// SQLite's own words for a file that is no database of its own, or a damaged one.
bool NotADatabase(const QSqlError& error) {
    constexpr int kSqliteCorrupt = 11;
    constexpr int kSqliteNotADb = 26;
    bool number = false;
    // Extended SQLite result codes carry the primary code in the low byte, so the mask maps them
    // onto corrupt and not-a-database.
    const int code = error.nativeErrorCode().toInt(&number) & 0xff;
    return number && (code == kSqliteCorrupt || code == kSqliteNotADb);
}

} // namespace

bool TDM::OpenUsageLog(bool* damaged) {
    *damaged = false;
    if (!Open())
        return false;
    QSqlQuery q(Database());
    // One row per described fault: a write-ahead log keeps each row from costing a full sync
    // while a crash still never leaves a damaged file.
    q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    for (const char* statement : {kCreateTable0000, kCreateTable0001}) {
        if (!q.exec(QString::fromLatin1(statement))) {
            FLastError = q.lastError().text();
            *damaged = NotADatabase(q.lastError());
            // The query is released before Close, so it no longer holds the connection.
            q = QSqlQuery();
            Close();
            return false;
        }
    }
    FTablesChecked = true;
    return true;
}

// The damaged file and its journal files go aside under "<name>.bad"; what was set aside before
// under that name is replaced.
bool TDM::SetAside() {
    const QString aside = FFilePath + QStringLiteral(".bad");
    // Example: "usage.db" moves to "usage.db.bad" and "usage.db-wal" to "usage.db.bad-wal". Only a
    // failed move of the main file fails the call; journal files that cannot be moved are left
    // where they are.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(aside + suffix);
        if (QFileInfo::exists(FFilePath + suffix) &&
            !QFile::rename(FFilePath + suffix, aside + suffix) && suffix.isEmpty())
            return false;
    }
    FSetAsideFile = aside;
    qWarning("Usage log %s was damaged (%s); set aside as %s", qUtf8Printable(FFilePath),
             qUtf8Printable(FLastError), qUtf8Printable(aside));
    return true;
}

bool TDM::UsageLogReady() {
    // A catalogue never takes log writes, and after a recorded failure the log stays off.
    if (FKind != Kind::UsageLog || FLogFailed)
        return false;
    if (FTablesChecked && IsOpen())
        return true;
    bool damaged = false;
    // The retry happens only when the failure looked like damage and the file could be set aside;
    // the second call resets damaged.
    if (OpenUsageLog(&damaged) || (damaged && SetAside() && OpenUsageLog(&damaged)))
        return true;
    ReportLogFailure(FLastError);
    return false;
}

bool TDM::CheckStat() {
    return UsageLogReady();
}

bool TDM::GravaLog(int montadora, int grupomodelo, int modelo, int sistema, int funcao,
                   const QString& s) {
    if (!UsageLogReady())
        return false;
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("insert into \"0001\" (data, id_montadora, id_grupomodelo, "
                             "id_modelo, id_sistema, funcao, aux) values (?, ?, ?, ?, ?, ?, ?)"));
    // The time is bound in UsageLogTime's format instead of relying on the column default.
    q.addBindValue(UsageLogTime(Now()));
    q.addBindValue(montadora);
    q.addBindValue(grupomodelo);
    q.addBindValue(modelo);
    q.addBindValue(sistema);
    q.addBindValue(funcao);
    // Text is cut to the column's declared 255 characters, which SQLite itself does not enforce.
    q.addBindValue(s.left(255));
    if (!q.exec()) {
        FLastError = q.lastError().text();
        return false;
    }
    return true;
}

bool TDM::GRavaSistemaUsado(int montadora, int grupomodelo, int modelo, int sistema, int cAdaptador,
                            int codigoModeloDiag, const QString& progMultiplex,
                            const QString& adaptadorImagem, const QString& titulo) {
    if (!UsageLogReady())
        return false;
    QSqlDatabase db = Database();
    QSqlQuery q(db);
    // The lookup ignores montadora and grupomodelo; model, system and adapter alone pick the row.
    q.prepare(QStringLiteral(
        "select id from \"0000\" where id_modelo = ? and id_sistema = ? and cAdaptador = ?"));
    q.addBindValue(modelo);
    q.addBindValue(sistema);
    q.addBindValue(cAdaptador);
    if (!q.exec()) {
        FLastError = q.lastError().text();
        return false;
    }
    const bool found = q.next();
    const qlonglong id = found ? q.value(0).toLongLong() : 0;
    // finish releases the result set before q is reused for the write.
    q.finish();

    const QString now = UsageLogTime(Now());
    if (found) {
        // For an existing row only the time is refreshed; the other fields keep what the first
        // insert wrote.
        q.prepare(QStringLiteral("update \"0000\" set data = ? where id = ?"));
        q.addBindValue(now);
        q.addBindValue(id);
    } else {
        q.prepare(QStringLiteral(
            "insert into \"0000\" (data, id_montadora, id_grupomodelo, id_modelo, id_sistema, "
            "cAdaptador, codigoModeloDiag, progMultiplex, adaptadorImagem, titulo) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(now);
        q.addBindValue(montadora);
        q.addBindValue(grupomodelo);
        q.addBindValue(modelo);
        q.addBindValue(sistema);
        q.addBindValue(cAdaptador);
        q.addBindValue(codigoModeloDiag);
        // Texts are cut to the declared column sizes.
        q.addBindValue(progMultiplex.left(50));
        q.addBindValue(adaptadorImagem.left(255));
        q.addBindValue(titulo.left(255));
    }
    if (!q.exec()) {
        FLastError = q.lastError().text();
        return false;
    }
    return true;
}
