#pragma once

// The catalogue reads of the system page, the information page and the fault search. Every
// value is a bound parameter; each function returns false with the database's message in error
// when a query fails.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

struct ParametroRow {
    int codigo = 0;
    QString descricao;
};

// One adapter tile's catalogue fields, trimmed.
struct AdaptadorInfo {
    int cAdaptador = 0;
    QString nome;
    QString arquivo;
    QString programacao;
    quint16 codigoModeloDiag = 0;
};

// One row of the system's adapter list: found tells whether the code is in "adaptadores";
// programacao is kept untrimmed for the comparison with the tile before.
struct AdaptadorCandidato {
    bool found = false;
    AdaptadorInfo info;
};

struct SystemPageData {
    QList<ParametroRow> parametros;
    QString localConect; // "-" replaced by "_", trimmed
    int codigoModeloDiag = 0;
    QList<AdaptadorInfo> adaptadores;
};

struct InfoPageData {
    int grupoFalhas = 0;
    int falhasGenericas = 0;
    int totalFalhas = 0;
    QStringList falhas; // at most kMaxTitulosFalhas titles
    QStringList parametros;
    QStringList ajustes;
    QStringList atuadores;
};

struct FalhaEncontrada {
    QString codigo_falha_pc;
    QString titulo_falha;
};

inline constexpr int kMaxTitulosFalhas = 101;

// The adapter rows that get a tile: a row is skipped when its programming string equals the
// last one shown (so an empty first one is skipped too) or when its code is not in the catalogue.
QList<AdaptadorInfo> SelectAdapterTiles(const QList<AdaptadorCandidato>& rows);

// A catalogue code that must fit in 16 bits: nothing (and a warning naming what) when not.
std::optional<quint16> Code16(qlonglong value, const char* what);

// tipo: the device type of the settings (3 reads the adapters' plain names and the
// multi-adapter command).
bool QuerySystemPage(const QSqlDatabase& db, int modelo, int sistema, int idioma, int tipo,
                     SystemPageData& page, QString* error);

bool QueryInfoPage(const QSqlDatabase& db, int modelo, int sistema, int idioma, InfoPageData& page,
                   QString* error);

// The fault whose hexadecimal code is exactly codHexa (as typed) in either group, lower group
// first; nothing when there is none.
bool QueryFalhaPorCodigo(const QSqlDatabase& db, int grupoFalhas, int falhasGenericas,
                         const QString& codHexa, int idioma, std::optional<FalhaEncontrada>& found,
                         QString* error);
