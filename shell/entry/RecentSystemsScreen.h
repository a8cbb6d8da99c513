#pragma once

// The recently used systems screen and the system-type tiles, built into the main window's tile
// area. The main window keeps the navigation (state 9, home and back, the breadcrumb IDS_279,
// freeing the old tiles) and listens to the two signals.

#include "shell/entry/RecentSystems.h"

#include <QObject>
#include <QString>

class QWidget;
class TDM;
class TfrmAdaptador2;
class TfrmImgSistema;

class RecentSystemsScreen : public QObject {
    Q_OBJECT
public:
    // usageLog: the usage-log module (DM2 when null at the time of use); picturesFolder: the
    // adapters' pictures (the data root's "adaptadores" when empty).
    explicit RecentSystemsScreen(QObject* parent = nullptr, TDM* usageLog = nullptr,
                                 const QString& picturesFolder = {});

    // Places one tile per recent use (newest first, at most ten) in tileArea, column by column
    // within clientHeight (the tile area's height when negative). Returns the tiles made; none
    // when the usage log cannot be read.
    QList<TfrmAdaptador2*> CarregaUltimosSistemas(QWidget* tileArea, int clientHeight = -1);

    // One system-type tile at (x, y) in tileArea; y moves down by the tile's height so that
    // successive calls stack. desc is not shown.
    TfrmImgSistema* CriaImgSistema(QWidget* tileArea, const QString& tipo, const QString& desc,
                                   int& x, int& y, int pos);

Q_SIGNALS:
    // A recently-used tile's button or picture (the main window's message 521).
    void diagClick2(int tag, const RecentSystemEntry& uso);
    // A system-type tile (the main window's message 508).
    void BuscaAutomatica(int pos, const QString& tipo);

private:
    TDM* FUsageLog;
    QString FPicturesFolder;
};
