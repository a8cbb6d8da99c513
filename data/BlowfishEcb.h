#pragma once

// Blowfish in ECB mode (libgcrypt) and the settings file's stream rule: whole 8-byte blocks,
// then one closing block holding the remaining bytes at its start and their count in its
// last byte.

#include <QByteArray>

#include <memory>
#include <optional>

class BlowfishEcb {
public:
    // Keys of 5 to 56 bytes; an unusable key leaves the object invalid.
    explicit BlowfishEcb(const QByteArray& key);
    ~BlowfishEcb();
    BlowfishEcb(const BlowfishEcb&) = delete;
    BlowfishEcb& operator=(const BlowfishEcb&) = delete;

    bool IsValid() const;

    // Each 8-byte block on its own; the size must be a multiple of 8, otherwise empty.
    QByteArray EncryptBlocks(const QByteArray& plain) const;
    QByteArray DecryptBlocks(const QByteArray& cipher) const;

    // The stream rule. DecryptStream fails (nullopt) on fewer than 8 bytes or on a closing
    // count above 7; bytes past the last whole block are ignored.
    QByteArray EncryptStream(const QByteArray& plain) const;
    std::optional<QByteArray> DecryptStream(const QByteArray& cipher) const;

private:
    struct Handle;
    std::unique_ptr<Handle> FHandle;
};

// The settings key: the first 16 bytes of the SHA-256 of the pass phrase.
QByteArray SettingsKeyFromPassPhrase(const QByteArray& passPhrase);

// The pass phrase: MOTRIX3_SETTINGS_KEY when set and not empty, else the one built in.
QByteArray SettingsPassPhrase();
