// Feeds arbitrary bytes to the settings file's decoding: the cipher's stream rule on its own, and
// the settings object reading them as its file. A stream that deciphers must encipher and
// decipher back to the same bytes; a loaded record must read back in range.

#include "data/BlowfishEcb.h"
#include "data/TDiagFLX.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const QByteArray& Key() {
    static const QByteArray key = SettingsKeyFromPassPhrase("fuzz");
    return key;
}

struct SettingsFile {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TDiagFLX> settings;

    SettingsFile() {
        if (!dir.isValid())
            std::abort();
        path = dir.filePath(QStringLiteral("Motrix3.dat"));
        settings = std::make_unique<TDiagFLX>(path, Key()); // writes the defaults once
    }
};

SettingsFile& TheFile() {
    static SettingsFile* file = new SettingsFile; // lives for the whole run
    return *file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    static const BlowfishEcb cipher(Key());
    if (const auto plain = cipher.DecryptStream(bytes)) {
        if (plain->size() >= bytes.size())
            std::abort();
        const auto again = cipher.DecryptStream(cipher.EncryptStream(*plain));
        if (!again || *again != *plain)
            std::abort();
    }

    SettingsFile& f = TheFile();
    {
        QFile file(f.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            std::abort();
    }
    if (f.settings->Reload()) {
        const int idioma = f.settings->Idioma();
        if (idioma < 1 || idioma > 3)
            std::abort();
        (void)f.settings->nrSerie();
        (void)f.settings->UltimoSistema();
        (void)f.settings->BTCommPort();
        (void)f.settings->Tipo();
        (void)f.settings->Record();
    }
    return 0;
}
