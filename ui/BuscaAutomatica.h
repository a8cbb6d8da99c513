#pragma once

// One entry of the automatic search: a vehicle model and the systems to search, in order. The
// main window makes the entries of a model's systems screen; the search screen takes one.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

struct TBuscaAutomatica {
    QString Titulo; // the vehicle's breadcrumb
    QString Tipo;   // the system kind ("IJ", "TA" ...): the screen's "SisIcon" picture
    int id_montadora = 0;
    int id_grupomodelo = 0;
    int id_modelo = 0;
    QList<int> id_sistema; // search order
    QStringList sistema;   // display name of each system, same index as id_sistema
};
Q_DECLARE_METATYPE(TBuscaAutomatica)

// Whether entry index of entries can be searched: it exists and names every system it lists.
inline bool BuscaAutomaticaValida(const QList<TBuscaAutomatica>& entries, int index) {
    return index >= 0 && index < entries.size() &&
           entries[index].sistema.size() >= entries[index].id_sistema.size();
}
