/*
 * Turns navigation state and catalogue captions into text and tile geometry as plain functions,
 * with no widgets or database involved. The breadcrumb grows by one caption per navigation level.
 * The tile layouts walk down a column and wrap to the next column when the next tile would pass
 * the area's height.
 */
#include "shell/NavigationRules.h"

QString MontaCaminhoMenu(const NavigationCaptions& c) {
    const QString sep = QStringLiteral(" / ");
    switch (c.MState) {
    case msGruposModelo:
        return c.str_montadora;
    case msModelos:
        return c.str_montadora + sep + c.str_grupomodelo;
    case msSistemas:
        return c.str_montadora + sep + c.str_grupomodelo + sep + c.str_modelo;
    case msSistemaInfo: {
        QString text = c.str_montadora + sep + c.str_grupomodelo;
        // For the generic make the information page's breadcrumb stops at make and group; the
        // model and system captions are dropped.
        if (c.id_montadora != kMontadoraGenerica)
            text += sep + c.str_modelo + sep + c.str_sistema;
        return text;
    }
    // msMontadoras, msUltimosSistemas and any other value get an empty breadcrumb.
    default:
        return {};
    }
}

QString ConcatenaAno(const QString& de, const QString& ate) {
    const QString open = QStringLiteral("►");
    QString text = QStringLiteral("(");
    // "--" marks an open end, shown as the arrow: de "2005" with ate "--" gives "(2005 ►)", and
    // both "--" give "(► ►)".
    text += de == QLatin1String("--") ? open : de;
    text += ate == QLatin1String("--") ? QStringLiteral(" ") + open : QStringLiteral(" - ") + ate;
    text += QLatin1Char(')');
    return text;
}

QString ModeloCaption(const QString& nomeModelo, const QString& grupo) {
    QString caption = nomeModelo;
    if (grupo.isEmpty())
        return caption;
    // Only the first case-sensitive match is removed and nothing is trimmed, so "Gol G5" with
    // group "Gol" gives " G5".
    const qsizetype at = caption.indexOf(grupo, 0, Qt::CaseSensitive);
    if (at >= 0)
        caption.remove(at, grupo.size());
    return caption;
}

QString MontadoraIconName(int icone) {
    switch (icone) {
    case 0:
        return QStringLiteral("MenuItemCar");
    case 1:
    case 9:
        return QStringLiteral("MenuItemTruck");
    case 2:
        return QStringLiteral("MenuItemBus");
    case 3:
        return QStringLiteral("MenuItemVan");
    default:
        return {};
    }
}

QPoint NextTilePosition(QPoint cur, QSize tile, int areaHeight) {
    QPoint next(cur.x(), cur.y() + tile.height());
    // Wraps when the next tile's bottom would pass the height. With tiles 100 high and an area 350
    // high, cur y 100 gives y 200 (250 < 200 is false), but cur y 200 gives y 300, which moves to
    // the next column at y 0.
    if (areaHeight - tile.height() < next.y())
        next = QPoint(cur.x() + tile.width(), 0);
    return next;
}

QList<QPoint> ColumnLayout(int count, QSize tile, int areaHeight, QPoint start) {
    QList<QPoint> positions;
    positions.reserve(count);
    QPoint cur = start;
    for (int i = 0; i < count; ++i) {
        positions.append(cur);
        cur = NextTilePosition(cur, tile, areaHeight);
    }
    return positions;
}

QList<QPoint> SystemTileLayout(const QStringList& siglas, QSize tile, int areaClientHeight) {
    constexpr int kAcronymStep = 300;
    QList<QPoint> positions;
    positions.reserve(siglas.size());
    QString current;
    QPoint cur(0, 0);
    for (qsizetype i = 0; i < siglas.size(); ++i) {
        if (siglas[i] != current) {
            current = siglas[i];
            // The first acronym starts at the origin. Each later acronym jumps 300 px right of the
            // current column's x and starts at the top.
            if (cur != QPoint(0, 0))
                cur = QPoint(cur.x() + kAcronymStep, 0);
        }
        positions.append(cur);
        cur.ry() += tile.height();
        // The full test keeps a 20 px margin below the column. A full column only moves one tile
        // width right while the next acronym is the same; a new acronym is handled by the jump at
        // the next step.
        const bool full = areaClientHeight < cur.y() + tile.height() + 20;
        if (full && i + 1 < siglas.size() && siglas[i + 1] == current)
            cur = QPoint(cur.x() + tile.width(), 0);
    }
    return positions;
}

int ScrollRightPosition(int position, int range, int increment) {
    // The result never passes range - increment. With range 500 and increment 100, position 300
    // gives 400, and position 420 also gives 400.
    return position <= range - increment ? position + increment : range - increment;
}

int ScrollLeftPosition(int position, int increment) {
    // The result never goes below 0: position 30 with increment 100 gives 0.
    return position < increment ? 0 : position - increment;
}

bool ParametroChangeAllowed(bool rowChecked, int checkedCount) {
    // A ticked row may always change, so it can be unticked. An unticked row may change only while
    // fewer than 8 rows are ticked.
    return checkedCount < kMaxParametrosMarcados || rowChecked;
}
