/*
 * Tests the Blowfish ECB cipher, the key derived from a passphrase, and TDiagFLX, which keeps a
 * TDiagRec in an enciphered file. The stream format pads data to whole 8-byte blocks and closes
 * with a block whose last byte holds the plaintext length modulo 8. Stored enciphers a raw record
 * the same way, so tests can plant files and open them through TDiagFLX. Constructing a TDiagFLX
 * loads the file or creates it with defaults; a file that fails to decode is set aside and
 * replaced, and an unwritable place still leaves a usable object.
 */
#include "data/BlowfishEcb.h"
#include "data/TDiagFLX.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Derived once at static initialisation; every TDiagFLX here is opened with it except in the
// environment test.
const QByteArray kKey = SettingsKeyFromPassPhrase("TestPhrase12");

// Each test uses a fresh QTemporaryDir, so no file survives into the next test.
QString PathIn(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("Motrix3.dat"));
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Inside a void helper the ASSERT ends only the helper on failure; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // An empty array when the file can't be opened, so a comparison with the expected bytes fails
    // rather than reading nothing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A record enciphered as the program stores it.
QByteArray Stored(const TDiagRec& rec) {
    BlowfishEcb cipher(kKey);
    // The record's raw bytes are enciphered, so every field and reserved array lands in the file
    // in memory order.
    return cipher.EncryptStream(QByteArray(reinterpret_cast<const char*>(&rec), sizeof rec));
}

} // namespace

// Eric Young's Blowfish ECB test vectors.
TEST(BlowfishEcbTest, StandardVectors) {
    struct Case {
        const char *key, *plain, *cipher;
    };
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
        {"1111111111111111", "1111111111111111", "2466dd878b963c9d"},
        {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
        {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
        {"7ca110454a1a6e57", "01a1d6d039776742", "59c68245eb05282b"},
        {"0131d9619dc1376e", "5cd54ca83def57da", "b1b8cc0b250f09a0"},
    };
    // EncryptBlocks and DecryptBlocks work on whole 8-byte blocks with no closing block, so each
    // vector's 8-byte plaintext maps to one 8-byte ciphertext.
    for (const Case& c : cases) {
        BlowfishEcb cipher(Hex(c.key));
        ASSERT_TRUE(cipher.IsValid()) << c.key;
        EXPECT_EQ(cipher.EncryptBlocks(Hex(c.plain)).toHex(), QByteArray(c.cipher)) << c.key;
        EXPECT_EQ(cipher.DecryptBlocks(Hex(c.cipher)).toHex(), QByteArray(c.plain)) << c.key;
    }
}

TEST(BlowfishEcbTest, StreamClosingBlockCarriesTheRemainder) {
    BlowfishEcb cipher(kKey);
    struct Case {
        int plainSize, cipherSize;
    };
    // Worked sizes: 13 bytes give one full block plus a closing block carrying the 5 leftover
    // bytes and count 5, 16 in all; 8 bytes give one block plus a closing block with count 0, also
    // 16; 0 bytes give just the closing block.
    for (const Case c : {Case{0, 8}, Case{5, 8}, Case{8, 16}, Case{13, 16}, Case{320, 328}}) {
        QByteArray plain(c.plainSize, '\0');
        // Bytes i*7+1 vary from one position to the next, so a shifted or dropped byte changes the
        // result.
        for (int i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<char>(i * 7 + 1);
        const QByteArray stream = cipher.EncryptStream(plain);
        ASSERT_EQ(stream.size(), c.cipherSize) << c.plainSize;
        // Deciphering only the last 8 bytes exposes the closing block, whose byte 7 holds the
        // remainder count.
        const QByteArray closing = cipher.DecryptBlocks(stream.right(8));
        EXPECT_EQ(closing[7], static_cast<char>(c.plainSize % 8));
        EXPECT_EQ(cipher.DecryptStream(stream), plain) << c.plainSize;
        // Bytes past the last whole block are ignored.
        EXPECT_EQ(cipher.DecryptStream(stream + "xyz"), plain);
    }
}

// Fewer than 8 bytes, or none, yield no value, and a closing count of 8 is refused since the count
// must be 0 to 7.
TEST(BlowfishEcbTest, StreamRejectsShortInputAndBadClosingCount) {
    BlowfishEcb cipher(kKey);
    EXPECT_FALSE(cipher.DecryptStream(QByteArray(4, 'a')).has_value());
    EXPECT_FALSE(cipher.DecryptStream(QByteArray()).has_value());
    QByteArray closing(8, '\0');
    closing[7] = 8;
    EXPECT_FALSE(cipher.DecryptStream(cipher.EncryptBlocks(closing)).has_value());
}

TEST(BlowfishEcbTest, KeyIsFirstSixteenBytesOfSha256) {
    // SHA-256("abc") = ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad
    EXPECT_EQ(SettingsKeyFromPassPhrase("abc").toHex(), "ba0ffa768c58fb0ca765f43c141a13ca");
}

// The inner scope destroys the first object before the file size is read; the file exists with 328
// bytes without any SaveToFile call, and a second open reads language 1, serial 0 and an empty
// port.
TEST(TDiagFLXTest, MissingFileIsCreatedWithDefaults) {
    QTemporaryDir dir;
    {
        TDiagFLX settings(PathIn(dir), kKey);
        EXPECT_TRUE(settings.LastError().isEmpty());
    }
    EXPECT_EQ(QFile(PathIn(dir)).size(), 328);
    TDiagFLX settings(PathIn(dir), kKey);
    EXPECT_EQ(settings.Idioma(), 1);
    EXPECT_EQ(settings.nrSerie(), 0);
    EXPECT_EQ(settings.BTCommPort(), QString());
    EXPECT_EQ(settings.Record().Idioma, 1);
}

// A stored language outside 1 to 3 reads as 1, and saving writes that 1 back into the record.
TEST(TDiagFLXTest, LanguageOutsideOneToThreeReadsAsPortuguese) {
    for (const int stored : {0, 4, -1, 99}) {
        QTemporaryDir dir;
        TDiagRec rec{};
        rec.Idioma = stored;
        WriteFile(PathIn(dir), Stored(rec));
        TDiagFLX settings(PathIn(dir), kKey);
        EXPECT_EQ(settings.Idioma(), 1) << stored;
        ASSERT_TRUE(settings.SaveToFile());
        TDiagFLX again(PathIn(dir), kKey);
        EXPECT_EQ(again.Record().Idioma, 1) << stored;
    }
}

// The whole record is compared byte for byte, so fields without accessors and both reserved areas
// must round-trip and only UltimoSistema may change.
TEST(TDiagFLXTest, SaveKeepsFieldsWithoutAccessorsAndReservedBytes) {
    QTemporaryDir dir;
    TDiagRec rec{};
    rec.nrSerie = 41234;
    rec.Idioma = 2;
    rec.Empresa = 77;
    rec.TipoEquipamento = 5;
    rec.Reservado1 = -3;
    for (int i = 0; i < 256; ++i)
        rec.Reservado2[i] = static_cast<std::uint8_t>(255 - i);
    WriteFile(PathIn(dir), Stored(rec));

    TDiagFLX settings(PathIn(dir), kKey);
    settings.setUltimoSistema(525);
    ASSERT_TRUE(settings.SaveToFile());
    TDiagFLX again(PathIn(dir), kKey);
    TDiagRec expected = rec;
    expected.UltimoSistema = 525;
    const TDiagRec got = again.Record();
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
}

// Tipo is 3 when the serial number's first digit is 4 and 4 otherwise: 412 gives 3, 34 and 5000
// give 4, and -4 gives 4.
TEST(TDiagFLXTest, TipoFollowsFirstDigitOfSerialNumber) {
    QTemporaryDir dir;
    TDiagFLX settings(PathIn(dir), kKey);
    struct Case {
        int serie, tipo;
    };
    for (const Case c : {Case{4, 3}, Case{42, 3}, Case{412, 3}, Case{0, 4}, Case{5000, 4},
                         Case{34, 4}, Case{-4, 4}}) {
        settings.setNrSerie(c.serie);
        EXPECT_EQ(settings.Tipo(), c.tipo) << c.serie;
    }
}

// The port holds 20 units; the setter keeps at most 19 so element 19 stays the terminator, and 25
// letters come back as the first 19.
TEST(TDiagFLXTest, BluetoothPortKeepsAtMostNineteenCharacters) {
    QTemporaryDir dir;
    TDiagFLX settings(PathIn(dir), kKey);
    settings.setBTCommPort(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    EXPECT_EQ(settings.BTCommPort(), QStringLiteral("ABCDEFGHIJKLMNOPQRS"));
    EXPECT_EQ(settings.Record().BTCommPort[19], u'\0');
    settings.setBTCommPort(QStringLiteral("/dev/rfcomm0"));
    ASSERT_TRUE(settings.SaveToFile());
    EXPECT_EQ(TDiagFLX(PathIn(dir), kKey).BTCommPort(), QStringLiteral("/dev/rfcomm0"));
}

TEST(TDiagFLXTest, PortNameWithoutTerminatorStopsAtTwentyUnits) {
    QTemporaryDir dir;
    TDiagRec rec{};
    rec.Idioma = 1;
    // Every unit of the port is filled, leaving no terminator inside the array.
    std::fill(std::begin(rec.BTCommPort), std::end(rec.BTCommPort), u'Z');
    rec.Reservado2[0] = 'X'; // would show up if the read ran on
    WriteFile(PathIn(dir), Stored(rec));
    EXPECT_EQ(TDiagFLX(PathIn(dir), kKey).BTCommPort(), QString(20, QLatin1Char('Z')));
}

// An 8-byte plaintext overwrites only the first two fields (4321 becomes nrSerie, 3 becomes
// Idioma); the rest of the in-memory record, here UltimoSistema 107, is kept by Reload.
TEST(TDiagFLXTest, ShortPlainContentOverwritesOnlyTheStartOnReload) {
    QTemporaryDir dir;
    TDiagFLX settings(PathIn(dir), kKey);
    settings.setUltimoSistema(107);
    settings.setNrSerie(9);
    BlowfishEcb cipher(kKey);
    const std::int32_t head[2] = {4321, 3};
    WriteFile(PathIn(dir),
              cipher.EncryptStream(QByteArray(reinterpret_cast<const char*>(head), 8)));
    ASSERT_TRUE(settings.Reload());
    EXPECT_EQ(settings.nrSerie(), 4321);
    EXPECT_EQ(settings.Idioma(), 3);
    EXPECT_EQ(settings.UltimoSistema(), 107);
}

TEST(TDiagFLXTest, LoadingAFourByteFileFailsAndKeepsTheRecord) {
    QTemporaryDir dir;
    TDiagFLX settings(PathIn(dir), kKey);
    settings.setNrSerie(77);
    // Four raw bytes are shorter than one block, so LoadFromFile fails with "Invalid file format"
    // and the in-memory serial 77 stays.
    WriteFile(PathIn(dir), "abcd");
    EXPECT_FALSE(settings.LoadFromFile());
    EXPECT_EQ(settings.LastError(), QStringLiteral("Invalid file format"));
    EXPECT_EQ(settings.nrSerie(), 77);
}

// Four bytes, an empty file and a closing count of 9 all fail to decode at construction; each is
// copied to path + ".bad", reported by SetAsideFile, and replaced by a 328-byte default file that
// a second open reads with no error and nothing set aside.
TEST(TDiagFLXTest, DamagedFileAtStartIsSetAsideAndReplacedByDefaults) {
    BlowfishEcb cipher(kKey);
    QByteArray badClosing(8, '\0');
    badClosing[7] = 9;
    const QByteArray damaged[] = {QByteArray("abcd"), QByteArray(),
                                  cipher.EncryptBlocks(badClosing)};
    for (const QByteArray& bytes : damaged) {
        QTemporaryDir dir;
        WriteFile(PathIn(dir), bytes);
        TDiagFLX settings(PathIn(dir), kKey);
        EXPECT_EQ(settings.LastError(), QStringLiteral("Invalid file format"));
        EXPECT_EQ(settings.Idioma(), 1);
        EXPECT_EQ(settings.SetAsideFile(), PathIn(dir) + QStringLiteral(".bad"));
        EXPECT_EQ(ReadFile(PathIn(dir) + QStringLiteral(".bad")), bytes);
        EXPECT_EQ(QFile(PathIn(dir)).size(), 328);
        const TDiagFLX again(PathIn(dir), kKey);
        EXPECT_TRUE(again.LastError().isEmpty());
        EXPECT_TRUE(again.SetAsideFile().isEmpty());
    }
}

// The folder can't be created under /proc, yet the object still answers with defaults; only
// LastError and SaveToFile report the failure.
TEST(TDiagFLXTest, UnwritableFolderLeavesAWorkingObject) {
    TDiagFLX settings(QStringLiteral("/proc/motrix3-no-such-dir/Motrix3.dat"), kKey);
    EXPECT_FALSE(settings.LastError().isEmpty());
    EXPECT_EQ(settings.Idioma(), 1);
    EXPECT_FALSE(settings.SaveToFile());
}

TEST(TDiagFLXTest, PassPhraseFromEnvironmentKeysTheFile) {
    QTemporaryDir dir;
    // With no key passed, the constructor takes its passphrase from MOTRIX3_SETTINGS_KEY;
    // reopening with the key derived from that same phrase proves it.
    qputenv("MOTRIX3_SETTINGS_KEY", "EnvPhrase123");
    {
        TDiagFLX settings(PathIn(dir));
        settings.setNrSerie(31);
        ASSERT_TRUE(settings.SaveToFile());
    }
    // Unset again so later tests that omit the key don't pick up this phrase.
    qunsetenv("MOTRIX3_SETTINGS_KEY");
    EXPECT_EQ(TDiagFLX(PathIn(dir), SettingsKeyFromPassPhrase("EnvPhrase123")).nrSerie(), 31);
}
