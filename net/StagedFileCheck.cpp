#include "net/StagedFileCheck.h"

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
    Q_INIT_RESOURCE(net_schema);
}

namespace {

constexpr int kMaxPictureSide = 8192;

using Columns = std::set<QString>; // lower-case names

// A private SQLite connection for the time of one check.
class Connection {
public:
    Connection(const QString& name, const QString& options)
        : FName(QStringLiteral("staged-") + QUuid::createUuid().toString()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(name);
        db.setConnectOptions(options);
    }
    ~Connection() {
        {
            QSqlDatabase db = QSqlDatabase::database(FName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(FName);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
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
    std::map<QString, Columns> tables;
    QFile schema(QStringLiteral(":/net/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return tables;
    // Whole-line comments only: "--" also stands inside default values.
    static const QRegularExpression comment(QStringLiteral("^\\s*--[^\\n]*$"),
                                            QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(schema.readAll()).remove(comment);
    Connection memory(QStringLiteral(":memory:"), QString());
    QSqlDatabase db = memory.Database();
    if (!db.open())
        return tables;
    for (const QString& statement : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (statement.trimmed().isEmpty())
            continue;
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            qWarning("catalogue schema: %s", qUtf8Printable(query.lastError().text()));
            return {};
        }
    }
    for (const QString& table : CatalogueTableNames())
        tables[table] = TableColumns(db, table);
    return tables;
}

// Header bytes 18 and 19 (write and read format) other than 1 and 1 mean WAL mode to SQLite, or
// a format it may not read: a read-only open would then write side files beside the installed
// catalogue. False and why for such a file.
bool RollbackFormat(const QString& path, QString* why) {
    QFile file(path);
    const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(20) : QByteArray();
    if (header.size() < 20) {
        *why = QStringLiteral("no database header");
        return false;
    }
    if (header[18] != 1 || header[19] != 1) {
        *why = QStringLiteral("file format versions %1/%2, not 1/1")
                   .arg(static_cast<uchar>(header[18]))
                   .arg(static_cast<uchar>(header[19]));
        return false;
    }
    return true;
}

bool CheckDatabase(QSqlDatabase& db, QString* why) {
    if (!db.open()) {
        *why = db.lastError().text();
        return false;
    }
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next() ||
        check.value(0).toString() != QLatin1String("ok")) {
        *why = QStringLiteral("the database is damaged");
        return false;
    }
    QSqlQuery tables(db);
    if (!tables.exec(
            QStringLiteral("select lower(name) from sqlite_master where type = 'table'"))) {
        *why = tables.lastError().text();
        return false;
    }
    QStringList present;
    while (tables.next())
        present << tables.value(0).toString();
    static const std::map<QString, Columns> schema = SchemaColumns();
    for (const QString& name : CatalogueTableNames()) {
        if (!present.contains(name.toLower())) {
            *why = QStringLiteral("table missing: ") + name;
            return false;
        }
        const Columns columns = TableColumns(db, name);
        const auto declared = schema.find(name);
        if (declared == schema.end() || declared->second.empty()) {
            *why = QStringLiteral("the catalogue schema is unusable");
            return false;
        }
        for (const QString& column : declared->second) {
            if (columns.count(column) == 0) {
                *why = QStringLiteral("column missing: ") + name + QLatin1Char('.') + column;
                return false;
            }
        }
    }
    return true;
}

} // namespace

QStringList CatalogueTableNames() {
    InitSchemaResource();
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

bool CatalogueFileUsable(const QString& path, QString* why) {
    QString ignored;
    QString& reason = why != nullptr ? *why : ignored;
    if (CatalogueTableNames().isEmpty()) {
        reason = QStringLiteral("the catalogue schema is missing");
        return false;
    }
    if (!RollbackFormat(path, &reason))
        return false;
    // Immutable: SQLite reads the file as it stands and makes no side files beside it.
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(QStringLiteral("immutable=1"));
    Connection connection(uri.toString(QUrl::FullyEncoded),
                          QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    QSqlDatabase db = connection.Database();
    return CheckDatabase(db, &reason);
}

bool PictureFileUsable(const QString& path, QString* why) {
    QString ignored;
    QString& reason = why != nullptr ? *why : ignored;
    QImageReader reader(path, "png");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
        reason = QStringLiteral("not a picture of a usable size");
        return false;
    }
    // The program shows pictures through the same reader, which refuses any whose pixels need
    // more memory than its bound; it counts at least 32 bits a pixel.
    const int depth = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    const qint64 needed = qint64(size.width()) * size.height() * qMax(32, depth) / 8;
    const qint64 bound = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (bound > 0 && needed > bound) {
        reason = QStringLiteral("%1x%2 pixels need %3 MiB, more than the %4 MiB a picture may take")
                     .arg(size.width())
                     .arg(size.height())
                     .arg((needed + 1024 * 1024 - 1) / (1024 * 1024))
                     .arg(QImageReader::allocationLimit());
        return false;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        reason = reader.errorString();
        return false;
    }
    return true;
}
