#pragma once

// What the search needs of the catalogue for each system, read on the main thread before the
// search's thread starts (catalogue connections belong to the thread that opened them).

#include "ui/BuscaAutomatica.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <cstdint>

struct SystemPlan {
    int idx = 0;        // index in the entry
    int id_sistema = 0; // system code
    QString nome;       // display name
    // No adapter of the system works without an adapter file: not searched.
    bool adapterIncompatible = false;
    // The system asks the user for extra information: not searched.
    bool notSupported = false;
    QString progMultiplex; // adapter programming string
    int cAdaptador = 0;
    std::uint16_t codigoModeloDiag = 0;
    int codigo_grupo_falhas = 0;
    int usa_falhas_genericas = 0;
    QString otto_ou_diesel; // upper-cased
};

// One plan per system of the entry, in search order. A failed query reads as an empty result.
QList<SystemPlan> PlanSearch(const QSqlDatabase& catalogue, const TBuscaAutomatica& entry);
