#pragma once

// The update and notice servers, from the program's read-only configuration file in the data
// folder ("motrix3.ini"):
//
//   [UPDATE]
//   URL=https://updates.example.com
//   [NOTICES]
//   URL=http://notices.example.com:8080
//
// A missing or unusable address means no traffic to that server.

#include <QUrl>

struct ServerAddresses {
    QUrl update;
    QUrl notices;
};

// DataRoot()/motrix3.ini.
QString ConfigFilePath();
ServerAddresses ReadServerAddresses(const QString& iniPath = ConfigFilePath());

// An http or https address with a host, an optional port and path, and nothing else; an empty
// address otherwise.
QUrl ServerBaseUrl(const QString& text);

// Updates come over https only: over http the hashes would travel with the files, unguarded.
// Loopback IP literals (127.0.0.0/8, ::1) may use http, for tests and a local mirror.
bool UpdateAddressAllowed(const QUrl& base);

// base's path followed by path ("/atualizacao/Motrix3/vlm.inf").
QUrl ServerPath(const QUrl& base, const QString& path);

// The update information file on the update server.
QUrl ControlFileUrl(const QUrl& updateBase);

// Same scheme, host and port (ports by their scheme's default when not given).
bool SameOrigin(const QUrl& a, const QUrl& b);
