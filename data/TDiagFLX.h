#pragma once

// The settings object over "Motrix3.dat".

#include "data/BlowfishEcb.h"
#include "data/TDiagRec.h"

#include <QString>

#include <mutex>

class TDiagFLX {
public:
    // Loads the file when it exists, otherwise creates it with the defaults. A file that cannot
    // be read or deciphered is renamed aside with the suffix ".bad" and replaced by the defaults;
    // the object is usable in every case (LastError() tells what went wrong, if anything).
    explicit TDiagFLX(const QString& filename);
    // Same, with an explicit key (tests).
    TDiagFLX(const QString& filename, const QByteArray& key);
    ~TDiagFLX();
    TDiagFLX(const TDiagFLX&) = delete;
    TDiagFLX& operator=(const TDiagFLX&) = delete;

    // False with LastError() on failure; the record is then left as it was.
    bool LoadFromFile();
    bool Reload();
    bool SaveToFile();
    QString LastError() const;
    // The name the damaged file was set aside under at start; empty when none was.
    QString SetAsideFile() const { return FSetAsideFile; }

    // 1 Portuguese, 2 Spanish, 3 English; any other stored value reads as 1.
    std::int32_t Idioma() const;
    void setIdioma(std::int32_t value);
    // Safe to read from any thread.
    std::int32_t nrSerie() const;
    void setNrSerie(std::int32_t value);
    std::int32_t UltimoSistema() const;
    void setUltimoSistema(std::int32_t value);
    QString BTCommPort() const;
    void setBTCommPort(const QString& value); // keeps at most 19 UTF-16 code units
    // 3 when the decimal text of nrSerie begins with "4", else 4.
    int Tipo() const;

    TDiagRec Record() const;
    QString FileName() const { return FFileName; }

private:
    void Start();
    bool LoadLocked();
    bool SaveLocked();

    const QString FFileName;
    BlowfishEcb FCipher;
    mutable std::mutex FMutex;
    TDiagRec FDiag{};
    QString FLastError;
    QString FSetAsideFile;
};

// The one settings object of the run, made by the main window.
extern TDiagFLX* DiagFLX;
