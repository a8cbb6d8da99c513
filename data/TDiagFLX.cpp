/*
 * Keeps the 320-byte settings record in memory behind FMutex and syncs it with its enciphered
 * file. The constructor runs Start, which loads the file. If the file cannot be loaded, Start
 * renames it aside and writes the defaults. If there is no file, Start creates it. Public members
 * take the lock, while LoadLocked and SaveLocked expect it to be held already. Setters change only
 * the record in memory, so SaveToFile must follow for a change to reach the file.
 */
#include "data/TDiagFLX.h"

#include "data/TextTable.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <cstring>

// The record is written and read as the raw bytes of the struct, so the host byte order must be
// the stored one.
static_assert(std::endian::native == std::endian::little,
              "the settings record is stored little-endian");

TDiagFLX* DiagFLX = nullptr;

namespace {

constexpr int kBTChars = 20;

// Zero-fills every field, then sets the language to Portuguese (1).
TDiagRec Defaults() {
    TDiagRec rec{};
    rec.Idioma = idPortugues;
    return rec;
}

} // namespace

TDiagFLX::TDiagFLX(const QString& filename)
    : TDiagFLX(filename, SettingsKeyFromPassPhrase(SettingsPassPhrase())) {}

// FCipher is built from the key before Start runs, because it is declared after FFileName and
// initialised in that order.
TDiagFLX::TDiagFLX(const QString& filename, const QByteArray& key)
    : FFileName(filename), FCipher(key) {
    Start();
}

TDiagFLX::~TDiagFLX() = default;

void TDiagFLX::Start() {
    std::lock_guard lock(FMutex);
    FDiag = Defaults();
    if (QFile::exists(FFileName)) {
        if (LoadLocked())
            return;
        // SaveLocked clears FLastError, so the load error is kept here and restored below.
        // LastError then tells why the file was set aside even when the fresh save succeeds.
        const QString damaged = FLastError;
        const QString aside = FFileName + QStringLiteral(".bad");
        // An earlier ".bad" file is removed first so the rename can take its name. If the rename
        // still fails, FSetAsideFile stays empty and the save below writes over the damaged file.
        QFile::remove(aside);
        if (QFile::rename(FFileName, aside))
            FSetAsideFile = aside;
        FDiag = Defaults();
        SaveLocked();
        FLastError = damaged;
        return;
    }
    // With no file present, the defaults are written so the file exists from the first run.
    SaveLocked();
}

bool TDiagFLX::LoadFromFile() {
    std::lock_guard lock(FMutex);
    return LoadLocked();
}

bool TDiagFLX::Reload() {
    return LoadFromFile();
}

bool TDiagFLX::SaveToFile() {
    std::lock_guard lock(FMutex);
    return SaveLocked();
}

bool TDiagFLX::LoadLocked() {
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        FLastError = file.errorString();
        return false;
    }
    const QByteArray cipher = file.readAll();
    // A read error that leaves a partial buffer is rejected before any deciphering.
    if (file.error() != QFileDevice::NoError) {
        FLastError = file.errorString();
        return false;
    }
    const auto plain = FCipher.DecryptStream(cipher);
    if (!plain) {
        FLastError = QStringLiteral("Invalid file format");
        return false;
    }
    // Starts from the current record. A shorter plaintext then overwrites only its leading bytes:
    // for example, 64 bytes set nrSerie through BTCommPort and keep Reservado2. A longer plaintext
    // is cut at 320 bytes.
    TDiagRec rec = FDiag;
    std::memcpy(&rec, plain->constData(),
                std::min<std::size_t>(sizeof rec, static_cast<std::size_t>(plain->size())));
    // A stored language outside 1 to 3, such as 7, becomes 1.
    rec.Idioma = NormalizedLanguage(rec.Idioma);
    FDiag = rec;
    FLastError.clear();
    return true;
}

bool TDiagFLX::SaveLocked() {
    const QByteArray plain(reinterpret_cast<const char*>(&FDiag), sizeof FDiag);
    const QByteArray cipher = FCipher.EncryptStream(plain);
    // An empty cipher output is reported as a key problem and nothing is written.
    if (cipher.isEmpty()) {
        FLastError = QStringLiteral("Invalid key");
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file whole.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(cipher) != cipher.size() || !file.commit()) {
        FLastError = file.errorString();
        return false;
    }
    FLastError.clear();
    return true;
}

QString TDiagFLX::LastError() const {
    std::lock_guard lock(FMutex);
    return FLastError;
}

std::int32_t TDiagFLX::Idioma() const {
    std::lock_guard lock(FMutex);
    // Normalised on read because setIdioma stores any value as given.
    return NormalizedLanguage(FDiag.Idioma);
}

void TDiagFLX::setIdioma(std::int32_t value) {
    std::lock_guard lock(FMutex);
    FDiag.Idioma = value;
}

std::int32_t TDiagFLX::nrSerie() const {
    std::lock_guard lock(FMutex);
    return FDiag.nrSerie;
}

void TDiagFLX::setNrSerie(std::int32_t value) {
    std::lock_guard lock(FMutex);
    FDiag.nrSerie = value;
}

std::int32_t TDiagFLX::UltimoSistema() const {
    std::lock_guard lock(FMutex);
    return FDiag.UltimoSistema;
}

void TDiagFLX::setUltimoSistema(std::int32_t value) {
    std::lock_guard lock(FMutex);
    FDiag.UltimoSistema = value;
}

QString TDiagFLX::BTCommPort() const {
    std::lock_guard lock(FMutex);
    const char16_t* begin = FDiag.BTCommPort;
    // Stops at the first zero; with none, all 20 units are taken.
    const char16_t* end = std::find(begin, begin + kBTChars, u'\0');
    return QString::fromUtf16(begin, end - begin);
}

void TDiagFLX::setBTCommPort(const QString& value) {
    std::lock_guard lock(FMutex);
    // At most 19 units are copied so that a terminating zero always remains; a 25-character port
    // name keeps its first 19. The fill also clears leftovers of a longer earlier value.
    const qsizetype n = std::min<qsizetype>(value.size(), kBTChars - 1);
    std::fill(std::begin(FDiag.BTCommPort), std::end(FDiag.BTCommPort), u'\0');
    std::copy_n(value.utf16(), n, FDiag.BTCommPort);
}

int TDiagFLX::Tipo() const {
    // For example, nrSerie 41234 gives "41234" and so 3, while -41234 gives "-41234" and so 4.
    return QString::number(nrSerie()).startsWith(QLatin1Char('4')) ? 3 : 4;
}

TDiagRec TDiagFLX::Record() const {
    std::lock_guard lock(FMutex);
    return FDiag;
}
