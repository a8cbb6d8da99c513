/*
 * Checks a downloaded file before it may replace program data, either as a SQLite catalogue or as
 * a PNG picture. For a catalogue, the schema in the Qt resource is run in a throw-away in-memory
 * SQLite database to learn each table's columns. The staged file is then opened read-only and
 * immutable, quick-checked, and compared with that schema table by table. A picture is checked by
 * its header size, a side limit, the reader's allocation limit and then a full decode. Each
 * failure fills a FailureReason with a kind, English detail and arguments, and the parsed schema
 * is kept in function statics after the first use.
 */
#include "net/StagedFileCheck.h"

#include "net/UpdateLog.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <map>
#include <set>

// Outside any namespace: the resource's initialiser is a global function.
static void InitSchemaResource() {
    // Registers the compiled resource so that ":/net/schema.sql" can be opened;
    // CatalogueTableNames calls this before its static first reads the file.
    Q_INIT_RESOURCE(net_schema);
}

namespace {

// Largest width or height, in pixels, that PictureFileUsable accepts: 8192x100 passes, 8193x100
// fails as too wide.
constexpr int kMaxPictureSide = 8192;

using Columns = std::set<QString>; // lower-case names

// A private SQLite connection for the time of one check.
class Connection {
public:
    // Each instance registers under a fresh UUID-based name, so two checks at the same time never
    // share a connection; the database is only configured here, and callers open it.
    Connection(const QString& name, const QString& options)
        : FName(QStringLiteral("staged-") + QUuid::createUuid().toString()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(name);
        db.setConnectOptions(options);
    }
    // The inner scope destroys the QSqlDatabase handle before removeDatabase, which Qt requires so
    // the connection is no longer in use when it is removed.
    ~Connection() {
        {
            QSqlDatabase db = QSqlDatabase::database(FName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(FName);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // Passing false returns the handle without opening it; CheckDatabase and SchemaColumns call
    // open themselves so they can report its error.
    QSqlDatabase Database() const { return QSqlDatabase::database(FName, false); }

private:
    QString FName;
};

Columns TableColumns(const QSqlDatabase& db, const QString& table) {
    Columns columns;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select lower(name) from pragma_table_info(?)"));
    query.addBindValue(table);
    if (query.exec())
        while (query.next())
            columns.insert(query.value(0).toString());
    return columns;
}

// The schema's tables with their columns, as SQLite reads its statements.
std::map<QString, Columns> SchemaColumns() {
    // The column lists come from SQLite parsing the statements, not from matching their text; an
    // empty map results when the resource or the in-memory database cannot be opened, or when any
    // statement fails.
    std::map<QString, Columns> tables;
    QFile schema(QStringLiteral(":/net/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return tables;
    // Whole-line comments only: "--" also stands inside default values.
    static const QRegularExpression comment(QStringLiteral("^\\s*--[^\\n]*$"),
                                            QRegularExpression::MultilineOption);
    // Comment lines go before the split on ';', so a ';' inside a comment cannot cut a statement
    // in two.
    const QString text = QString::fromUtf8(schema.readAll()).remove(comment);
    Connection memory(QStringLiteral(":memory:"), QString());
    QSqlDatabase db = memory.Database();
    if (!db.open())
        return tables;
    // Each piece between semicolons runs as one statement; whitespace-only pieces, such as the
    // text after the last ';', are skipped.
    for (const QString& statement : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (statement.trimmed().isEmpty())
            continue;
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            qWarning("catalogue schema: %s", qUtf8Printable(query.lastError().text()));
            // One failing statement discards every table, so CheckDatabase then reports the
            // program's schema as unusable rather than blaming the file.
            return {};
        }
    }
    // A listed table that the statements did not create gets an empty column set, which
    // CheckDatabase also treats as an unusable schema.
    for (const QString& table : CatalogueTableNames())
        tables[table] = TableColumns(db, table);
    return tables;
}

// Header bytes 18 and 19 (write and read format) other than 1 and 1 mean WAL mode to SQLite, or
// a format it may not read: a read-only open would then write side files beside the installed
// catalogue. False and why for such a file.
bool RollbackFormat(const QString& path, FailureReason* why) {
    // A file that cannot be opened, or that is shorter than 20 bytes (an empty one too), fails
    // with its byte count, e.g. "no database header: 0 bytes".
    QFile file(path);
    const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(20) : QByteArray();
    if (header.size() < 20) {
        *why = {ReasonKind::NoDatabaseHeader,
                QStringLiteral("no database header: %1 bytes").arg(header.size())};
        return false;
    }
    // Example: a file whose bytes 18 and 19 are 2 and 2 fails with "file format versions 2/2, not
    // 1/1" and the arguments "2" and "2".
    if (header[18] != 1 || header[19] != 1) {
        // The cast to uchar prints a byte above 127 as 128 to 255 rather than as a negative
        // number.
        const QString write = QString::number(static_cast<uchar>(header[18]));
        const QString read = QString::number(static_cast<uchar>(header[19]));
        *why = {ReasonKind::CatalogueFormat,
                QStringLiteral("file format versions %1/%2, not 1/1").arg(write, read),
                {write, read}};
        return false;
    }
    return true;
}

// SQLite's own words, which may quote the file, and its error code. The driver's words beside
// them follow the program's installed translations, and the log is English.
QString SqliteWords(const QSqlError& error) {
    // The native code is appended after the message as " (SQLite code N)"; the whole text passes
    // through ServerTextForLog, since SQLite's message may quote content from the file.
    QString words = error.databaseText().trimmed();
    if (!error.nativeErrorCode().isEmpty())
        words += QStringLiteral(" (SQLite code ") + error.nativeErrorCode() + QLatin1Char(')');
    return ServerTextForLog(words.trimmed());
}

// Checks run in order (open, quick check, table list, then each schema table and its columns) and
// stop at the first failure; extra tables or columns in the file are allowed, and only missing
// ones fail.
bool CheckDatabase(QSqlDatabase& db, FailureReason* why) {
    if (!db.open()) {
        *why = {ReasonKind::CatalogueUnreadable,
                QStringLiteral("the database could not be opened: ") + SqliteWords(db.lastError())};
        return false;
    }
    QSqlQuery check(db);
    // A failed statement, or one that returns no row at all, counts as damage, and SQLite's own
    // words are added.
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()) {
        *why = {ReasonKind::CatalogueDamaged,
                QStringLiteral("the database is damaged: its quick check failed: ") +
                    SqliteWords(check.lastError())};
        return false;
    }
    // Only the first row that quick_check returns is reported, passed through ServerTextForLog
    // because it describes the file's contents.
    if (check.value(0).toString() != QLatin1String("ok")) {
        *why = {ReasonKind::CatalogueDamaged,
                QStringLiteral("the database is damaged: its quick check says ") +
                    ServerTextForLog(check.value(0).toString())};
        return false;
    }
    QSqlQuery tables(db);
    // Names are lower-cased so that a schema table "Items" matches "items" in the file.
    if (!tables.exec(
            QStringLiteral("select lower(name) from sqlite_master where type = 'table'"))) {
        *why = {ReasonKind::CatalogueUnreadable,
                QStringLiteral("the database's table list could not be read: ") +
                    SqliteWords(tables.lastError())};
        return false;
    }
    QStringList present;
    while (tables.next())
        present << tables.value(0).toString();
    // Computed once, at the first check in the process; an empty result from a broken schema stays
    // for the rest of the run.
    static const std::map<QString, Columns> schema = SchemaColumns();
    for (const QString& name : CatalogueTableNames()) {
        // CatalogueTableNames keeps the schema's own case, so it is lowered here to compare with
        // the lower-cased list.
        if (!present.contains(name.toLower())) {
            *why = {ReasonKind::TableMissing, QStringLiteral("table missing: ") + name, {name}};
            return false;
        }
        const Columns columns = TableColumns(db, name);
        // The schema map is keyed by the same names as CatalogueTableNames, so the lookup uses the
        // name as written in the schema.
        const auto declared = schema.find(name);
        // A missing or empty entry means SchemaColumns failed, so the program is blamed rather
        // than the file.
        if (declared == schema.end() || declared->second.empty()) {
            *why = {ReasonKind::SchemaUnavailable,
                    QStringLiteral("the program's catalogue schema is unusable")};
            return false;
        }
        for (const QString& column : declared->second) {
            // Schema columns are visited in std::set order, so the first missing one
            // alphabetically is reported, as "table.column".
            if (columns.count(column) == 0) {
                const QString named = name + QLatin1Char('.') + column;
                *why = {
                    ReasonKind::ColumnMissing, QStringLiteral("column missing: ") + named, {named}};
                return false;
            }
        }
    }
    return true;
}

// The reader's error by its code's name: its words follow the program's installed translations.
QString ReaderError(const QImageReader& reader) {
    // Gives the enumerator's name in English whatever translation is installed; UnknownError and
    // any value not listed give "UnknownError".
    switch (reader.error()) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("FileNotFoundError");
    case QImageReader::DeviceError:
        return QStringLiteral("DeviceError");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("UnsupportedFormatError");
    case QImageReader::InvalidDataError:
        return QStringLiteral("InvalidDataError");
    case QImageReader::UnknownError:
        break;
    }
    return QStringLiteral("UnknownError");
}

} // namespace

QStringList CatalogueTableNames() {
    InitSchemaResource();
    // Names come from a regex scan for CREATE TABLE, with optional IF NOT EXISTS and double
    // quotes, in order of appearance and with their case kept; e.g. CREATE TABLE IF NOT EXISTS
    // "items" yields items. If the resource cannot be opened, the empty list is kept for the
    // process.
    static const QStringList names = [] {
        QFile schema(QStringLiteral(":/net/schema.sql"));
        QStringList found;
        if (!schema.open(QIODevice::ReadOnly))
            return found;
        static const QRegularExpression create(
            QStringLiteral("CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?\"?(\\w+)\"?"),
            QRegularExpression::CaseInsensitiveOption);
        auto matches = create.globalMatch(QString::fromUtf8(schema.readAll()));
        while (matches.hasNext())
            found << matches.next().captured(1);
        return found;
    }();
    return names;
}

bool CatalogueFileUsable(const QString& path, FailureReason* why) {
    FailureReason ignored;
    // A null why writes into a local, so the checks below always have a reason to fill.
    FailureReason& reason = why != nullptr ? *why : ignored;
    // The schema is checked first, so a broken program is never reported as a bad download.
    if (CatalogueTableNames().isEmpty()) {
        reason = {ReasonKind::SchemaUnavailable,
                  QStringLiteral("the program's catalogue schema is missing")};
        return false;
    }
    // The header is read before SQLite opens the file, so a WAL-mode file is refused without being
    // opened.
    if (!RollbackFormat(path, &reason))
        return false;
    // Immutable: SQLite reads the file as it stands and makes no side files beside it.
    QUrl uri = QUrl::fromLocalFile(path);
    // SQLite reads immutable=1 only when the name is a URI, hence QSQLITE_OPEN_URI in the options;
    // FullyEncoded percent-encodes characters such as spaces, '?' or '#' in the path.
    uri.setQuery(QStringLiteral("immutable=1"));
    Connection connection(uri.toString(QUrl::FullyEncoded),
                          QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    // db is declared after connection, so it is destroyed first and the connection is no longer in
    // use when its destructor removes it.
    QSqlDatabase db = connection.Database();
    return CheckDatabase(db, &reason);
}

bool PictureFileUsable(const QString& path, FailureReason* why) {
    FailureReason ignored;
    FailureReason& reason = why != nullptr ? *why : ignored;
    // The format is forced to PNG, so a file of any other type yields an invalid size.
    QImageReader reader(path, "png");
    const QSize size = reader.size();
    const QString width = QString::number(size.width());
    const QString height = QString::number(size.height());
    if (!size.isValid()) {
        // The reader says nothing more of a file that is no picture at all.
        reason = {ReasonKind::PictureNotPng, QStringLiteral("no PNG picture header could be read")};
        // UnknownError tells nothing more, so only a known error adds its name, e.g. "
        // (InvalidDataError)".
        if (reader.error() != QImageReader::UnknownError)
            reason.detail += QStringLiteral(" (") + ReaderError(reader) + QLatin1Char(')');
        return false;
    }
    // The cheap header checks come before any decode, so an oversized picture is refused without
    // allocating its pixels; e.g. 9000x100 fails with "9000x100 pixels, more than 8192 on a side".
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
        reason = {ReasonKind::PictureTooWide,
                  QStringLiteral("%1x%2 pixels, more than %3 on a side")
                      .arg(width, height)
                      .arg(kMaxPictureSide),
                  {width, height, QString::number(kMaxPictureSide)}};
        return false;
    }
    // The program shows pictures through the same reader, which refuses any whose pixels need
    // more memory than its bound; it counts at least 32 bits a pixel.
    const int depth = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    // 64-bit arithmetic keeps 8192x8192 pixels at 8 bytes each from overflowing; e.g. 8000x8000 at
    // 32 bits needs 256,000,000 bytes.
    const qint64 needed = qint64(size.width()) * size.height() * qMax(32, depth) / 8;
    // allocationLimit is in MiB, and 0 means no limit, so a bound of 0 skips this check.
    const qint64 bound = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (bound > 0 && needed > bound) {
        // Rounded up to whole MiB: 256,000,000 bytes is 244.1 MiB and is shown as 245.
        const QString mib = QString::number((needed + 1024 * 1024 - 1) / (1024 * 1024));
        const QString limit = QString::number(QImageReader::allocationLimit());
        reason = {
            ReasonKind::PictureTooLarge,
            QStringLiteral("%1x%2 pixels need %3 MiB, more than the %4 MiB a picture may take")
                .arg(width, height, mib, limit),
            {width, height, mib, limit}};
        return false;
    }
    // A full decode finds damage the header cannot show, such as truncated pixel data.
    const QImage image = reader.read();
    if (image.isNull()) {
        reason = {ReasonKind::PictureDamaged,
                  QStringLiteral("the picture's data could not be read (") + ReaderError(reader) +
                      QLatin1Char(')')};
        return false;
    }
    return true;
}
