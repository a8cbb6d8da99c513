#include "net/StagedFileCheck.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

// Outside any namespace: the resource's initialiser is a global function.
static void InitSchemaResource() {
    Q_INIT_RESOURCE(net_schema);
}

namespace {

constexpr int kMaxPictureSide = 8192;

bool CheckDatabase(QSqlDatabase& db, QString* why) {
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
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
    for (const QString& name : CatalogueTableNames()) {
        if (!present.contains(name.toLower())) {
            *why = QStringLiteral("table missing: ") + name;
            return false;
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
    const QString connection = QStringLiteral("staged-") + QUuid::createUuid().toString();
    bool usable = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        usable = CheckDatabase(db, &reason);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return usable;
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
    const QImage image = reader.read();
    if (image.isNull()) {
        reason = reader.errorString();
        return false;
    }
    return true;
}
