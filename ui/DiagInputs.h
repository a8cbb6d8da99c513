#pragma once

// What whoever opens the diagnosis screen hands it: the vehicle, the system and the adapter.

#include <QMetaType>
#include <QString>

struct TDiagInputs {
    int id_montadora = 0;
    int id_grupomodelo = 0;
    int id_modelo = 0;
    int id_sistema = 0;
    int cAdaptador = 0;
    quint16 codigoModeloDiag = 0;
    QString progMultiplex;
    QString adaptadorimagem;
    QString titulo; // the system's breadcrumb, shown in lblSistema
};
Q_DECLARE_METATYPE(TDiagInputs)
