#pragma once

// Turns one fault reported by the scanner into the code and description shown to the user,
// from the catalogue's fault texts, and logs the result.

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <cstddef>
#include <functional>

// What the lookup needs of one entry of the codec's fault list.
struct FalhaEntry {
    int Tipo = 0; // 0, 1, 2 or 99 for a fault reported as text
    int codigo = 0;
    bool Status = false;
    bool Reservado = false;
    QString PCBU;
    int MsgAdicional = 0;
    int Estado = 0;
    QString codStr; // the text code of a text fault
};

// Entry i of a fault list with the codec's array properties (TFalhasList).
template <typename FaultList> FalhaEntry FalhaEntryAt(const FaultList& list, int i) {
    FalhaEntry f;
    f.Tipo = list.Tipo(i);
    f.codigo = list.codigo(i);
    f.Status = list.Status(i);
    f.Reservado = list.Reservado(i);
    f.PCBU = list.PCBU(i);
    f.MsgAdicional = list.MsgAdicional(i);
    f.Estado = list.Estado(i);
    if (i >= 0 && i < static_cast<int>(list.Falhas.size()))
        f.codStr = list.Falhas[static_cast<std::size_t>(i)].codStr;
    return f;
}

struct FalhaDescContext {
    QSqlDatabase catalogue;
    int idioma = 1;
    // Text of the shared table in the active language ("IDS_99", "IDS_100", ...).
    std::function<QString(const QString& key)> text;
    // The description of a kind 1 fault that is reserved or unknown, and of the other packed
    // kinds. The diagnosis screen's own table says "IDS_106" there.
    QString reservedOtherKey = QStringLiteral("IDS_100");
    // Appends one row to the usage log's function log.
    std::function<void(int montadora, int grupomodelo, int modelo, int sistema, int funcao,
                       const QString& aux)>
        log;
};

// Fills Codigo and Falha and writes exactly one log row (function 1050, Codigo + "|" + Falha).
// Returns false when a catalogue query failed; the texts then keep what was found so far.
bool GetFalhaDesc(const FalhaDescContext& context, int id_montadora, int id_grupomodelo,
                  int id_modelo, int id_sistema, int codigo_grupo_falhas,
                  int codigo_falhas_genericas, const FalhaEntry& falha, QString& Codigo,
                  QString& Falha);

// The context over the run's globals: DM's catalogue, DM2's log, DiagFLX's language and the
// shared text table.
FalhaDescContext RunFalhaDescContext();

struct FalhaText {
    QString Codigo;
    QString Falha;
};

// GetFalhaDesc over a whole list, in its order. The log rows go in one transaction of DM2's
// log: a disk write per row would hold the window still for a long list.
QList<FalhaText> GetFalhasDesc(const FalhaDescContext& context, int id_montadora,
                               int id_grupomodelo, int id_modelo, int id_sistema,
                               int codigo_grupo_falhas, int codigo_falhas_genericas,
                               const QList<FalhaEntry>& falhas);
