/*
 * Unit tests for the update check: parsing four-part version numbers into one comparable integer,
 * choosing whether a server control file offers a newer version, and which server addresses are
 * accepted and allowed. The parsed value feeds the offer check, which compares it with the
 * program's own version and the last applied one. The server base address decides the control
 * file's URL and whether updates may be fetched from it, and the addresses are read from an INI
 * file.
 */
#include "net/ServerAddresses.h"
#include "net/UpdateCheck.h"
#include "net/VersionNumber.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(Version, FourRunsOfDigitsOnly) {
    const std::pair<const char*, qint64> cases[] = {
        {"2.0.0.0", 2000000},
        {"1.9.99.99", 1099999},
        {" 1.2.3.4 ", 1020304},
        {"1.0.0.100", 1000100},
        {"999999999.0.0.0", 999999999000000LL},
        {"2.0.0", -1},
        {"2.a.0.0", -1},
        {"2.0.0.0.0", -1},
        {"1.2.3.-4", -1},
        {"1.2. 3.4", -1},
        {"1234567890.0.0.0", -1},
        {"", -1},
    };
    // value_or(-1) turns a refused text into -1, so valid and invalid cases share one table.
    for (const auto& [text, number] : cases)
        EXPECT_EQ(VersionNumber(QString::fromLatin1(text)).value_or(-1), number) << text;
}

// The program's own version has four parts, so a newer server version can be offered at all.
TEST(Version, OwnVersionHasFourParts) {
    EXPECT_GT(OwnVersionNumber(), 0);
}

// An offer needs a newversion= line ending in CRLF, a four-part number, and a value above both the
// own version and the last applied one.
TEST(Version, OfferOnlyWhenNewerThanOwnAndLastApplied) {
    const qint64 own = 1099999; // 1.9.99.99
    struct Case {
        const char* file;
        qint64 lastApplied;
        const char* offered; // nullptr: no offer
    } cases[] = {
        {"newversion=2.0.0.0\r\n", 0, "2.0.0.0"},
        {"[x]\r\nnewversion=2.0.0.0\r\nfile=...\r\n", 0, "2.0.0.0"},
        {"newversion=1.9.99.99\r\n", 0, nullptr},
        {"newversion=1.9.99.98\r\n", 0, nullptr},
        {"newversion=2.0.0\r\n", 0, nullptr},
        {"newversion=2.a.0.0\r\n", 0, nullptr},
        {"version=2.0.0.0\r\n", 0, nullptr},
        {"newversion=2.0.0.0\n", 0, nullptr},
        {"newversion=2.0.0.0", 0, nullptr},
        {"<html><body>newversion=2.0.0.0</body></html>", 0, nullptr},
        {"newversion=2.0.0.0\r\n", 2000000, nullptr},
        {"newversion=2.0.0.1\r\n", 2000000, "2.0.0.1"},
    };
    for (const Case& c : cases) {
        // The control file is passed as raw bytes, the way a download would deliver it.
        const auto offered = OfferedVersion(QByteArray(c.file), own, c.lastApplied);
        EXPECT_EQ(offered.value_or(QString()), QString::fromLatin1(c.offered)) << c.file;
    }
    // The overlap of the weights: 1.0.0.100 is 1.0.1.0.
    EXPECT_FALSE(OfferedVersion("newversion=1.0.0.100\r\n", *VersionNumber("1.0.1.0"), 0));
}

// A base address is usable only with an http or https scheme, a host, no user info and no query; a
// refused one comes back empty.
TEST(ServerAddress, OnlyHttpAddressesWithAHost) {
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8080", true},
        {"https://updates.example.com/base/", true},
        {"", false},
        {"ftp://example.com", false},
        {"file:///etc", false},
        {"http://", false},
        {"http://user:pw@example.com", false},
        {"http://example.com/?q=1", false},
        {"example.com", false},
    };
    for (const auto& [text, usable] : cases)
        EXPECT_EQ(!ServerBaseUrl(QString::fromLatin1(text)).isEmpty(), usable) << text;
    // The control file's URL is a fixed path appended below the base, keeping the base's own path.
    EXPECT_EQ(ControlFileUrl(ServerBaseUrl(QStringLiteral("https://h.test/base/"))).toString(),
              QStringLiteral("https://h.test/base/atualizacao/Motrix3/vlm.inf"));
}

// Updates over https; plain http only to a loopback IP literal.
TEST(ServerAddress, UpdatesOverHttpsOrToLoopbackLiterals) {
    const std::pair<const char*, bool> cases[] = {
        {"https://updates.example.com", true},
        {"https://127.0.0.1:8443", true},
        {"http://127.0.0.1:8080", true},
        {"http://127.8.9.10", true},
        {"http://[::1]:8080/base", true},
        {"http://updates.example.com", false},
        {"http://localhost:8080", false},
        {"http://127.0.0.1.example.com", false},
        {"http://128.0.0.1", false},
        {"http://10.0.0.1", false},
        {"http://[::2]", false},
        {"http://[::ffff:127.0.0.1]", false},
    };
    for (const auto& [text, allowed] : cases) {
        const QUrl base = ServerBaseUrl(QString::fromLatin1(text));
        // Each address must parse first, so a false result below comes only from the permission
        // rule.
        ASSERT_FALSE(base.isEmpty()) << text;
        EXPECT_EQ(UpdateAddressAllowed(base), allowed) << text;
    }
}

// Reads a configuration file in a temporary directory that is removed at the end of the test.
TEST(ServerAddress, ReadFromTheConfigurationFile) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("motrix3.ini"));
    // A missing file gives empty addresses, not an error.
    EXPECT_TRUE(ReadServerAddresses(ini).update.isEmpty());
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the URL keys of the UPDATE and NOTICES sections matter here; the other section checks
    // that unrelated keys are ignored.
    file.write("[ServiceRange]\nLow=1\nHigh=9\n[UPDATE]\nURL=http://u.test:81\n"
               "[NOTICES]\nURL=javascript:alert(1)\n");
    file.close();
    const ServerAddresses addresses = ReadServerAddresses(ini);
    EXPECT_EQ(addresses.update.toString(), QStringLiteral("http://u.test:81"));
    // The notices URL has a scheme other than http or https, so the same validation empties it.
    EXPECT_TRUE(addresses.notices.isEmpty());
}

} // namespace
