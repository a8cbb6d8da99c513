#pragma once

// The catalogue screens' rules as plain functions: captions, the breadcrumb, tile placement,
// scrolling and the tick cap of the parameter list.

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

// Navigation state of the main window.
enum TMState : int {
    msMontadoras = 0,
    msGruposModelo = 1,
    msModelos = 2,
    msSistemas = 3,
    msSistemaInfo = 4,
    msUltimosSistemas = 9,
};

inline constexpr int kMontadoraGenerica = 9999;
inline constexpr int kCodigoGenerico = 700; // generic OBD group, model and system
inline constexpr int kAdaptadorGenerico = 76;
inline constexpr int kModeloDiagGenerico = 1;

// The caption fields the breadcrumb is made of.
struct NavigationCaptions {
    int MState = msMontadoras;
    int id_montadora = 0;
    QString str_montadora;
    QString str_grupomodelo;
    QString str_modelo;
    QString str_sistema;
};

// The breadcrumb text for the state and captions.
QString MontaCaminhoMenu(const NavigationCaptions& c);

// Year range of a system tile: "(2005 - 2010)", "(2005 ►)", "(► - 2010)", "(► ►)".
QString ConcatenaAno(const QString& de, const QString& ate);

// A model's tile caption: its name without the first occurrence of the group's name.
QString ModeloCaption(const QString& nomeModelo, const QString& grupo);

// Picture resource of a make tile by its icon column; empty for no picture.
QString MontadoraIconName(int icone);

// Column rule of the make, model-group and model screens: where the tile after the one at cur
// goes. Tiles fill the visible height column by column.
QPoint NextTilePosition(QPoint cur, QSize tile, int areaHeight);
// Positions of count tiles placed from start by the column rule.
QList<QPoint> ColumnLayout(int count, QSize tile, int areaHeight, QPoint start = {0, 0});

// System screen: each acronym starts a column of its own, 300 px to the right; a full column
// continues one tile width to the right while the acronym stays the same.
QList<QPoint> SystemTileLayout(const QStringList& siglas, QSize tile, int areaClientHeight);

// Tile-area scrolling by one increment; range is the content width. The scroll bar clamps the
// result to its own maximum.
int ScrollRightPosition(int position, int range, int increment);
int ScrollLeftPosition(int position, int increment);

// The parameter list allows at most this many ticked rows.
inline constexpr int kMaxParametrosMarcados = 8;
// Whether a row's state (tick, selection, focus) may change with checkedCount rows ticked.
bool ParametroChangeAllowed(bool rowChecked, int checkedCount);
