#pragma once

// The database module: one instance over the catalogue (read-only) and one over the usage log.

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>

class TDM {
public:
    enum class Kind { Catalogue, UsageLog };

    // Nothing is opened here.
    TDM(Kind kind, const QString& filePath);
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // The catalogue opens read-only and a missing file is an error (never a new empty file).
    // The usage log creates its file when missing.
    bool Open();
    // Queries fail after Close until Open is called again.
    void Close();
    bool IsOpen() const;
    QString LastError() const { return FLastError; }
    QString FilePath() const { return FFilePath; }
    Kind kind() const { return FKind; }

    // The connection, for queries of the caller's own.
    QSqlDatabase Database() const;

    // Usage log: opens it when needed and creates the tables "0000" and "0001" when missing.
    // A file that is not a usable database (damaged, or no database at all) is set aside as
    // "<name>.bad" and a new log is created (SetAsideFile() tells). When the log still cannot be
    // opened the failure is reported once (warning and LastError()), and this and every later
    // write return false without raising anything.
    bool CheckStat();
    // The name the damaged usage log was set aside under; empty when none was.
    QString SetAsideFile() const { return FSetAsideFile; }
    bool GravaLog(int montadora, int grupomodelo, int modelo, int sistema, int funcao,
                  const QString& s);
    bool GRavaSistemaUsado(int montadora, int grupomodelo, int modelo, int sistema, int cAdaptador,
                           int codigoModeloDiag, const QString& progMultiplex,
                           const QString& adaptadorImagem, const QString& titulo);

    // The clock for the usage log's times (local time); tests replace it.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // The query objects screens share: the main catalogue query, the second one for look-ups
    // made while the first is open, and the usage log's. Valid while the module is open.
    QSqlQuery nxQry;
    QSqlQuery nxQry1;
    QSqlQuery qry;

private:
    bool HoldsTables(const QSqlDatabase& db);
    bool UsageLogReady();
    bool OpenUsageLog(bool* damaged);
    bool SetAside();
    void ReportLogFailure(const QString& what);

    const Kind FKind;
    const QString FFilePath;
    const QString FConnectionName;
    QString FLastError;
    QString FSetAsideFile;
    bool FTablesChecked = false;
    bool FLogFailed = false;
};

// Times in the usage log: local time as "yyyy-MM-dd HH:mm:ss.zzz", so text order is time order.
QString UsageLogTime(const QDateTime& t);

// The statements that create the usage log's tables.
extern const char* const kCreateTable0000;
extern const char* const kCreateTable0001;

// Function codes of the usage log's table "0001".
enum FuncaoLog : int {
    flDiagnosticoAberto = 0,
    flFalhasLidas = 1000,
    flFalhasApagadas = 1005,
    flRelatorioImpresso = 1010,
    flFalhaDescrita = 1050,
    flDadosContinuos = 2000,
    flAtuadorAjuste = 3000,
};

// The two instances of the run, made by the main window.
extern TDM* DM;
extern TDM* DM2;
