/*
 * Builds the recently used tiles and the system-type tiles as children of the given tile area and
 * forwards their clicks as this object's signals. The usage log and the pictures folder are chosen
 * when a call is made, not at construction, so DM2 and the default folders can still change after
 * the object is created.
 */
#include "shell/entry/RecentSystemsScreen.h"

#include "data/DataRoot.h"
#include "data/TDM.h"
#include "shell/entry/TfrmAdaptador2.h"
#include "shell/entry/TfrmImgSistema.h"

#include <QToolButton>
#include <QWidget>

RecentSystemsScreen::RecentSystemsScreen(QObject* parent, TDM* usageLog,
                                         const QString& picturesFolder)
    : QObject(parent), FUsageLog(usageLog), FPicturesFolder(picturesFolder) {}

QList<TfrmAdaptador2*> RecentSystemsScreen::CarregaUltimosSistemas(QWidget* tileArea,
                                                                   int clientHeight) {
    QList<TfrmAdaptador2*> tiles;
    // DM2 is read at the moment of the call, so it may be set after this object exists.
    TDM* log = FUsageLog != nullptr ? FUsageLog : DM2;
    if (tileArea == nullptr || log == nullptr)
        return tiles;
    QString error;
    const QList<RecentSystemEntry> uses = ReadRecentSystems(*log, &error);
    // Any read error leaves the area with no tiles, not a partial set.
    if (!error.isEmpty()) {
        qWarning("Recently used systems unavailable: %s", qUtf8Printable(error));
        return tiles;
    }
    const QStringList folders =
        FPicturesFolder.isEmpty() ? AdaptadoresFolders() : QStringList{FPicturesFolder};
    const int height = clientHeight < 0 ? tileArea->height() : clientHeight;
    QPoint cursor(0, 0);
    for (const RecentSystemEntry& uso : uses) {
        auto* tile =
            new TfrmAdaptador2(uso, static_cast<int>(tiles.size()),
                               RecentSystemPicture(folders, uso.adaptadorImagem), tileArea);
        tile->move(cursor);
        tile->show();
        connect(tile, &TfrmAdaptador2::diagClick2, this, &RecentSystemsScreen::diagClick2);
        tiles.append(tile);
        // The next position comes from this tile's actual size, so tiles of any fixed size stack
        // without overlap.
        cursor = NextRecentTilePosition(cursor, tile->size(), height);
    }
    return tiles;
}

TfrmImgSistema* RecentSystemsScreen::CriaImgSistema(QWidget* tileArea, const QString& tipo,
                                                    const QString& desc, int& x, int& y, int pos) {
    Q_UNUSED(desc);
    auto* tile = new TfrmImgSistema(tileArea);
    tile->setObjectName(QStringLiteral("sdf") + tipo);
    tile->SetTipo(tipo);
    // The picture carries pos as its "Tag" property.
    tile->img->setProperty("Tag", pos);
    tile->move(x, y);
    tile->show();
    // Only y moves, so the caller's x and y stay ready for the next tile below.
    y += tile->height();
    connect(tile, &TfrmImgSistema::imgClick, this, &RecentSystemsScreen::BuscaAutomatica);
    return tile;
}
