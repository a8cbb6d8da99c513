/*
 * Reads the update and notice server addresses from the INI file and accepts only plain http or
 * https base addresses. It also builds request addresses below a base and compares origins.
 * UpdateAddressAllowed narrows updates to https, or to http on loopback IP literals.
 */
#include "net/ServerAddresses.h"

#include "data/DataRoot.h"

#include <QDir>
#include <QHostAddress>
#include <QSettings>

QString ConfigFilePath() {
    return QDir(DataRoot()).filePath(QStringLiteral("motrix3.ini"));
}

ServerAddresses ReadServerAddresses(const QString& iniPath) {
    const QSettings ini(iniPath, QSettings::IniFormat);
    ServerAddresses addresses;
    // A missing key reads as an empty string, which gives an empty address.
    addresses.update = ServerBaseUrl(ini.value(QStringLiteral("UPDATE/URL")).toString());
    addresses.notices = ServerBaseUrl(ini.value(QStringLiteral("NOTICES/URL")).toString());
    return addresses;
}

QUrl ServerBaseUrl(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const bool http =
        url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!url.isValid() || !http || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        return {};
    return url;
}

bool UpdateAddressAllowed(const QUrl& base) {
    if (base.scheme() == QLatin1String("https"))
        return !base.host().isEmpty();
    if (base.scheme() != QLatin1String("http"))
        return false;
    // A literal only: a host name could resolve anywhere.
    QHostAddress address;
    // Fails for host names, so plain http is refused unless the host is an IP literal.
    if (!address.setAddress(base.host()))
        return false;
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return (address.toIPv4Address() >> 24) == 127;
    return address == QHostAddress(QHostAddress::LocalHostIPv6);
}

QUrl ServerPath(const QUrl& base, const QString& path) {
    QUrl url = base;
    QString basePath = base.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    return url;
}

QUrl ControlFileUrl(const QUrl& updateBase) {
    return ServerPath(updateBase, QStringLiteral("/atualizacao/Motrix3/vlm.inf"));
}

bool SameOrigin(const QUrl& a, const QUrl& b) {
    auto defaultPort = [](const QUrl& u) {
        return u.scheme() == QLatin1String("https") ? 443 : 80;
    };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}
