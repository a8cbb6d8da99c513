/*
 * Wraps one libgcrypt Blowfish-ECB handle per object and builds the settings file's stream format
 * on top of it. The constructor opens and keys the handle and leaves it null on any failure, so
 * the cipher calls, which test IsValid first, answer empty or nullopt on an invalid object.
 * EncryptBlocks and DecryptBlocks both go through TransformBlocks, which takes the object's mutex
 * around the handle. EncryptStream and DecryptStream add or strip the closing block around them.
 * Library setup runs once per process, before the first handle or hash.
 */
#include "data/BlowfishEcb.h"

#include <gcrypt.h>

#include <mutex>

namespace {

constexpr int kBlock = 8;

// Runs at most once. If libgcrypt was already initialised it is left alone; otherwise the version
// check that libgcrypt requires before other calls runs, secure memory is turned off and setup is
// marked finished.
void InitGcrypt() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P) == 0) {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
    });
}

using CipherFunction = gcry_error_t (*)(gcry_cipher_hd_t, void*, size_t, const void*, size_t);

// Whole 8-byte blocks only; empty on any other size or on a cipher error.
QByteArray TransformBlocks(gcry_cipher_hd_t hd, std::mutex& mutex, const QByteArray& in,
                           CipherFunction function) {
    // Checked before taking the lock. An empty input passes this check and yields an empty result.
    if (in.size() % kBlock != 0)
        return {};
    QByteArray out(in.size(), '\0');
    std::lock_guard lock(mutex);
    if (function(hd, out.data(), static_cast<size_t>(out.size()), in.constData(),
                 static_cast<size_t>(in.size())) != 0)
        return {};
    return out;
}

} // namespace

struct BlowfishEcb::Handle {
    gcry_cipher_hd_t hd = nullptr;
    // gcry handles are not safe for concurrent use.
    std::mutex mutex;
};

BlowfishEcb::BlowfishEcb(const QByteArray& key) : FHandle(std::make_unique<Handle>()) {
    InitGcrypt();
    if (gcry_cipher_open(&FHandle->hd, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_ECB, 0) != 0) {
        FHandle->hd = nullptr;
        return;
    }
    // An empty key is refused here and other unusable keys are refused by setkey. Either way the
    // opened handle is closed and the object stays invalid.
    if (key.isEmpty() ||
        gcry_cipher_setkey(FHandle->hd, key.constData(), static_cast<size_t>(key.size())) != 0) {
        gcry_cipher_close(FHandle->hd);
        FHandle->hd = nullptr;
    }
}

BlowfishEcb::~BlowfishEcb() {
    if (FHandle->hd != nullptr)
        gcry_cipher_close(FHandle->hd);
}

bool BlowfishEcb::IsValid() const {
    return FHandle->hd != nullptr;
}

QByteArray BlowfishEcb::EncryptBlocks(const QByteArray& plain) const {
    if (!IsValid())
        return {};
    return TransformBlocks(FHandle->hd, FHandle->mutex, plain, gcry_cipher_encrypt);
}

QByteArray BlowfishEcb::DecryptBlocks(const QByteArray& cipher) const {
    if (!IsValid())
        return {};
    return TransformBlocks(FHandle->hd, FHandle->mutex, cipher, gcry_cipher_decrypt);
}

QByteArray BlowfishEcb::EncryptStream(const QByteArray& plain) const {
    // Example: 13 bytes give whole 8 and rest 5. The closing block holds bytes 8 to 12, two zero
    // bytes and then 5, so 16 bytes come out. A multiple of 8 still gets a closing block with
    // count 0, and empty input gives that block alone.
    const qsizetype whole = plain.size() - plain.size() % kBlock;
    QByteArray closing(kBlock, '\0');
    const qsizetype rest = plain.size() - whole;
    std::copy(plain.cbegin() + whole, plain.cend(), closing.begin());
    closing[kBlock - 1] = static_cast<char>(rest);
    if (!IsValid())
        return {};
    return EncryptBlocks(plain.left(whole)) + EncryptBlocks(closing);
}

std::optional<QByteArray> BlowfishEcb::DecryptStream(const QByteArray& cipher) const {
    const qsizetype blocks = cipher.size() / kBlock;
    if (blocks < 1 || !IsValid())
        return std::nullopt;
    const QByteArray plain = DecryptBlocks(cipher.left(blocks * kBlock));
    // A cipher error makes DecryptBlocks return empty, and that mismatch is caught here.
    if (plain.size() != blocks * kBlock)
        return std::nullopt;
    // The last byte is read as 0 to 255, and only 0 to 7 is a possible count. Example: 16 bytes
    // ending in 5 give 8 + 5 = 13 bytes.
    const int count = static_cast<unsigned char>(plain[plain.size() - 1]);
    if (count >= kBlock)
        return std::nullopt;
    return plain.left((blocks - 1) * kBlock + count);
}

QByteArray SettingsKeyFromPassPhrase(const QByteArray& passPhrase) {
    InitGcrypt();
    // SHA-256 gives 32 bytes. The key keeps the first 16, whatever the length of the pass phrase.
    QByteArray digest(static_cast<qsizetype>(gcry_md_get_algo_dlen(GCRY_MD_SHA256)), '\0');
    gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), passPhrase.constData(),
                        static_cast<size_t>(passPhrase.size()));
    return digest.left(16);
}
