#pragma once

// Which serial ports are the scanner's: the name and id tests of the port search, as pure
// functions over port records.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

enum TTipoScanner { tsSERIAL = 0, tsUSB = 1, tsBLUETOOTH = 2, tsSNIFFER = 3 };

struct PortRecord {
    QString description; // the device's model text, as the port listing reports it
    QString path;        // device path, such as /dev/ttyACM0
    std::optional<std::uint16_t> vid;
    std::optional<std::uint16_t> pid;
};

// "<description> (<path>)", upper-cased: the name the kind tests look at.
QString PortFriendlyName(const PortRecord& port);

// The name test of one port kind, on an upper-cased name.
bool NameMatchesKind(const QString& upperName, TTipoScanner kind);

// True when id is one of the whole ids of a ';'-separated list (case-insensitive).
bool IdListContains(const QString& list, const QString& id);

// A USB id as four upper-case hexadecimal digits.
QString UsbIdText(std::uint16_t id);

// The paths of the ports that qualify for kind, in listing order. For tsUSB a port also
// qualifies by its vendor and product ids, and extraScannerPort (when not empty) comes first.
QStringList SelectScannerPorts(const std::vector<PortRecord>& ports, TTipoScanner kind,
                               const QString& vids, const QString& pids,
                               const QString& extraScannerPort = {});
