/*
 * Reads the newest rows of the usage log's "0000" table into entries and finds each entry's
 * picture. The picture comes from the first folder that has the file, or the built-in placeholder
 * otherwise. NextRecentTilePosition lays tiles out in columns of the given height. The screen code
 * calls these in that order: read the entries, get a picture for each, then place each tile after
 * the one before it.
 */
#include "shell/entry/RecentSystems.h"

#include "data/DataRoot.h"
#include "data/ResourceHelpers.h"
#include "data/TDM.h"
#include "shell/entry/ShellEntryResources.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <limits>

namespace {

constexpr int kTileGap = 5;

} // namespace

QList<RecentSystemEntry> ReadRecentSystems(TDM& usageLog, QString* error) {
    QList<RecentSystemEntry> entries;
    // When the database cannot be used, the query is never prepared and the error comes from the
    // log module.
    if (!usageLog.CheckStat()) {
        if (error != nullptr)
            *error = usageLog.LastError();
        return entries;
    }
    QSqlQuery q(usageLog.Database());
    q.setForwardOnly(true);
    // The id breaks ties between uses recorded in the same millisecond.
    q.prepare(QStringLiteral("select * from \"0000\" order by data desc, id desc limit ?"));
    q.addBindValue(kRecentSystemsShown);
    if (!q.exec()) {
        if (error != nullptr)
            *error = q.lastError().text();
        return entries;
    }
    // Columns are looked up by name once, before the loop, so their order in the table does not
    // matter.
    const QSqlRecord r = q.record();
    const int idMontadora = r.indexOf(QStringLiteral("id_montadora"));
    const int idGrupoModelo = r.indexOf(QStringLiteral("id_grupomodelo"));
    const int idModelo = r.indexOf(QStringLiteral("id_modelo"));
    const int idSistema = r.indexOf(QStringLiteral("id_sistema"));
    const int adaptador = r.indexOf(QStringLiteral("cAdaptador"));
    const int modeloDiag = r.indexOf(QStringLiteral("codigoModeloDiag"));
    const int multiplex = r.indexOf(QStringLiteral("progMultiplex"));
    const int imagem = r.indexOf(QStringLiteral("adaptadorImagem"));
    const int titulo = r.indexOf(QStringLiteral("titulo"));
    while (q.next()) {
        const qlonglong diag = q.value(modeloDiag).toLongLong();
        // The code is checked as a 64-bit value before narrowing, so an out-of-range code is
        // skipped instead of wrapping.
        if (diag < 0 || diag > std::numeric_limits<quint16>::max()) {
            qWarning("Recently used system skipped: diagnosis model code %lld out of range", diag);
            continue;
        }
        RecentSystemEntry e;
        e.id_montadora = q.value(idMontadora).toInt();
        e.id_grupomodelo = q.value(idGrupoModelo).toInt();
        e.id_modelo = q.value(idModelo).toInt();
        e.id_sistema = q.value(idSistema).toInt();
        e.cAdaptador = q.value(adaptador).toInt();
        e.codigoModeloDiag = static_cast<quint16>(diag);
        e.progMultiplex = q.value(multiplex).toString();
        e.adaptadorImagem = q.value(imagem).toString();
        e.titulo = q.value(titulo).toString();
        entries.append(e);
    }
    return entries;
}

QString RecentSystemPictureFile(const QString& folder, const QString& adaptadorImagem) {
    // A use with no picture name falls back to "obd.png" in the same folder.
    const QString name = adaptadorImagem.isEmpty() ? QStringLiteral("obd.png") : adaptadorImagem;
    if (!IsBareFileName(name))
        return {};
    return QDir(folder).filePath(name);
}

QPixmap RecentSystemPlaceholder() {
    InitShellEntryResources();
    return PngResource(QStringLiteral("RecentNoPicture"));
}

QPixmap RecentSystemPicture(const QStringList& folders, const QString& adaptadorImagem) {
    for (const QString& folder : folders) {
        const QString file = RecentSystemPictureFile(folder, adaptadorImagem);
        // The name does not depend on the folder, so a rejected name would fail in every folder
        // and the search stops at once.
        if (file.isEmpty())
            break;
        if (QFileInfo(file).isFile()) {
            const QPixmap picture(file);
            // A file that exists but cannot be decoded gives the placeholder without trying later
            // folders.
            return picture.isNull() ? RecentSystemPlaceholder() : picture;
        }
    }
    return RecentSystemPlaceholder();
}

QPoint NextRecentTilePosition(QPoint cursor, QSize tile, int clientHeight) {
    // Example: tiles of 200 by 100 with a client height of 320 land at (0,0), (0,105) and (0,210).
    // The next tile would end at 415, so it starts a new column at (205,0).
    const int top = cursor.y() + tile.height() + kTileGap;
    if (clientHeight < top + tile.height())
        return {cursor.x() + tile.width() + kTileGap, 0};
    return {cursor.x(), top};
}
