/*
 * Picks the scanner's serial ports from a port listing. Each port gets an upper-cased name built
 * from its description and path, and that name is tested against a fixed text for the wanted kind.
 * USB ports can also qualify by vendor and product id, written as four-digit hex text and looked
 * up in ';'-separated lists. For USB, SelectScannerPorts puts the extra port first; after that it
 * keeps listing order and skips empty or repeated paths.
 */
#include "link/PortSearch.h"

namespace {

const QString kUsbName = QStringLiteral("SCANNER USBCDC");
const QString kBluetoothName = QStringLiteral("BLUETOOTH");
const QString kSnifferName = QStringLiteral("SNIFFER ARM");

bool IdsMatch(const PortRecord& port, const QString& vids, const QString& pids) {
    // A port that lacks either id never qualifies by id, whatever the lists hold.
    return port.vid && port.pid && IdListContains(vids, UsbIdText(*port.vid)) &&
           IdListContains(pids, UsbIdText(*port.pid));
}

} // namespace

QString PortFriendlyName(const PortRecord& port) {
    return (port.description + QStringLiteral(" (") + port.path + QLatin1Char(')')).toUpper();
}

bool NameMatchesKind(const QString& upperName, TTipoScanner kind) {
    switch (kind) {
    case tsUSB:
        return upperName.contains(kUsbName);
    case tsBLUETOOTH:
        return upperName.contains(kBluetoothName);
    case tsSNIFFER:
        return upperName.contains(kSnifferName);
    case tsSERIAL:
        // A name that begins with BLUETOOTH still passes; only a later occurrence refuses it.
        return !upperName.contains(kUsbName) && upperName.indexOf(kBluetoothName, 1) < 0;
    }
    return false;
}

bool IdListContains(const QString& list, const QString& id) {
    if (id.isEmpty())
        return false;
    // Entries are trimmed and compared whole and case-insensitively. The list "abcd; 1a86" holds
    // "1A86", but "1A860" does not hold it.
    const QStringList ids = list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& entry : ids) {
        if (entry.trimmed().compare(id, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString UsbIdText(std::uint16_t id) {
    // The id is zero-padded to four digits, so 0x1A8 gives "01A8".
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
}

QStringList SelectScannerPorts(const std::vector<PortRecord>& ports, TTipoScanner kind,
                               const QString& vids, const QString& pids,
                               const QString& extraScannerPort) {
    QStringList result;
    if (kind == tsUSB && !extraScannerPort.isEmpty())
        result.append(extraScannerPort);
    for (const PortRecord& port : ports) {
        // This also skips a listed path equal to extraScannerPort, so that port is never added
        // twice.
        if (port.path.isEmpty() || result.contains(port.path))
            continue;
        const bool byName = NameMatchesKind(PortFriendlyName(port), kind);
        if (byName || (kind == tsUSB && IdsMatch(port, vids, pids)))
            result.append(port.path);
    }
    return result;
}
