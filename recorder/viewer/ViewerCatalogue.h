#pragma once

// What the recording viewer reads from the catalogue, always in Portuguese (language 1): the
// vehicle and system a recording belongs to, the title and limits of each recorded parameter,
// and the code and description of each recorded fault.

#include "recorder/RecordingReader.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

inline constexpr int kViewerCatalogueLanguage = 1;

struct RecordingVehicle {
    QString nome_montadora;
    QString nome_grupo_modelos;
    QString nome_modelo;
    QString nome_sistema;
    int codigo_grupo_falhas = 0;
    int codigo_falhas_genericas = 0; // the column usa_falhas_genericas: the second fault group
    int codigo_grupo_parametros = 0;
    int codigo_grupo_visualgraph = 0;
};

// Names of the model and its system. A model or system missing from the catalogue leaves its
// names empty and its groups 0; false with the reason only when a query fails.
bool QueryRecordingVehicle(const QSqlDatabase& catalogue, int codigo_modelo, int codigo_sistema,
                           RecordingVehicle* vehicle, QString* error);

// " / make / group / model / system", what the viewer appends to its name label (which holds the
// recording's file name: plate and date). Names the catalogue lacks are left out, separators
// included; with none the caption is empty.
QString VehicleCaption(const RecordingVehicle& vehicle);

struct ParameterInfo {
    QString title; // empty when the parameter is in neither table
    bool hasLimits = false;
    double lim_inf = 0;
    double lim_sup = 0;
};

// The parameters of one system: those with limits (param_vg, searched first) and those without
// (param_svg).
class ParameterCatalogue {
public:
    bool Load(const QSqlDatabase& catalogue, int codigo_grupo_visualgraph,
              int codigo_grupo_parametros, QString* error);
    ParameterInfo Find(int codigo) const;

private:
    QHash<int, ParameterInfo> fWithLimits;
    QHash<int, ParameterInfo> fWithoutLimits;
};

struct FaultRowText {
    QString codigo;
    QString descricao;
};

// The fault texts of a system's two fault groups, read once per recording; for a code present
// in both, the row of the lower group number wins. Until a Load succeeds the faults are described
// by their own codes (FaultCode), without texts.
class FaultCatalogue {
public:
    // xx: the code shown for a fault not found; reservado: the description of a reserved one.
    FaultCatalogue(QString xx, QString reservado);

    bool Load(const QSqlDatabase& catalogue, int codigo_grupo_falhas, int codigo_falhas_genericas,
              QString* error);
    FaultRowText Describe(const RecordedFault& fault) const;
    // The code as the scanner gives it: a text fault's text; a kind 0 number in decimal; a kind 1
    // or 2 code as four hex digits.
    static QString FaultCode(const RecordedFault& fault);

private:
    struct Text {
        QString codigo_falha_pc;
        QString titulo_falha;
    };
    // Appends " - text" when the code has a text that is not blank.
    static void AppendSuffix(const QHash<int, QString>& texts, int code, QString& description);

    QString fXX;
    QString fReservado;
    bool fLoaded = false;
    QHash<int, Text> fByNumber;
    QHash<QString, Text> fByHexa; // text faults, by cod_hexa
    QHash<int, QString> fMensagens;
    QHash<int, QString> fEstados;
};
