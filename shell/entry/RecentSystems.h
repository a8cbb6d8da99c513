#pragma once

// The usage log's recently used systems (table "0000"), as the recently-used screen reads them.

#include <QList>
#include <QMetaType>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

class TDM;

// One stored use: what a recently-used tile shows and carries.
struct RecentSystemEntry {
    int id_montadora = 0;
    int id_grupomodelo = 0;
    int id_modelo = 0;
    int id_sistema = 0;
    int cAdaptador = 0;
    quint16 codigoModeloDiag = 0;
    QString progMultiplex;
    QString adaptadorImagem;
    QString titulo;
};
Q_DECLARE_METATYPE(RecentSystemEntry)

inline constexpr int kRecentSystemsShown = 10;

// The newest uses, newest first, at most kRecentSystemsShown. A row whose diagnosis model code
// does not fit 16 bits is skipped (and logged). When the log cannot be read the list is empty
// and error (when given) tells why.
QList<RecentSystemEntry> ReadRecentSystems(TDM& usageLog, QString* error = nullptr);

// Picture file of a stored use: the named file in the adapters' folder, or "obd.png" there when
// the use has none. Empty when the name is not a bare file name: it is never joined to a path.
QString RecentSystemPictureFile(const QString& folder, const QString& adaptadorImagem);

// The use's picture from the first of folders that holds it (AdaptadoresFolders()), or the
// placeholder when the file is missing, unreadable or not allowed.
QPixmap RecentSystemPicture(const QStringList& folders, const QString& adaptadorImagem);
QPixmap RecentSystemPlaceholder();

// Where the next tile goes: below the last one with a gap of 5 px, or at the top of a new column
// when it would not fit the tile area's client height.
QPoint NextRecentTilePosition(QPoint cursor, QSize tile, int clientHeight);
