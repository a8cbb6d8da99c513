// Port search and USB plug notifications of the serial channel.
#include "link/TSerial.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace {

const char* const kScannerPortVariable = "MOTRIX3_SCANNER_PORT";

} // namespace

// Builds one record per port that Qt reports, leaving the vendor or product id empty when the port
// has none. SelectScannerPorts then picks from these records using the scanner type and the fVID
// and fPID lists, and its result replaces fPortas.
void TSerial::BuscaPortas() {
    std::vector<PortRecord> records;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    records.reserve(static_cast<std::size_t>(infos.size()));
    for (const QSerialPortInfo& info : infos) {
        PortRecord r{info.description(), info.systemLocation(), std::nullopt, std::nullopt};
        if (info.hasVendorIdentifier())
            r.vid = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            r.pid = info.productIdentifier();
        records.push_back(std::move(r));
    }
    // The environment variable may name one extra port path. It is dropped when nothing exists at
    // that path, so a stale setting adds no port.
    QString extra = qEnvironmentVariable(kScannerPortVariable);
    if (!extra.isEmpty() && !QFileInfo::exists(extra))
        extra.clear();
    fPortas = SelectScannerPorts(records, fTipoScanner, fVID, fPID, extra);
}

bool TSerial::USBRegister() {
    return USBRegister(MakeUdevMonitor());
}

// Any earlier monitor is released first, so at most one is held. On failure (a null monitor, or
// Start returning false) monitor_ stays empty and the passed monitor is destroyed here.
bool TSerial::USBRegister(std::unique_ptr<DeviceMonitor> monitor) {
    USBUnregister();
    if (!monitor || !monitor->Start([this](const UdevProperties& p) { OnDeviceChange(p); }))
        return false;
    monitor_ = std::move(monitor);
    return true;
}

void TSerial::USBUnregister() {
    monitor_.reset();
}

// Copies the open port and its target under state_, then compares outside the lock. A node matches
// when it equals either one, and an empty open port matches nothing.
bool TSerial::IsOpenPort(const QStringList& nodes) const {
    QString port;
    QString target;
    {
        std::lock_guard lk(state_);
        port = openPort_;
        target = openPortTarget_;
    }
    if (port.isEmpty())
        return false;
    for (const QString& node : nodes) {
        if (node == port || (!target.isEmpty() && node == target))
            return true;
    }
    return false;
}

// Runs from the event loop: nothing may escape it.
void TSerial::OnDeviceChange(const UdevProperties& props) {
    try {
        const std::optional<UsbDeviceEvent> ev = ParseUdevProperties(props);
        // Devices whose vendor or product id is not in the fVID or fPID lists are ignored before
        // any state changes.
        if (!ev || !IdListContains(fVID, ev->vendorId) || !IdListContains(fPID, ev->productId))
            return;
        // The ids of every matching event are recorded, including removals that are then ignored
        // because they are not the open port.
        FcVID = ev->vendorId;
        FCPID = ev->productId;
        if (ev->action == UsbDeviceEvent::Action::Removed) {
            // Another scanner going away leaves the one in use alone.
            if (!IsOpenPort(ev->deviceNodes))
                return;
            // Close runs before OnUSBRemove, so the callback already sees the channel closed.
            Close();
            if (OnUSBRemove)
                OnUSBRemove(*this);
        } else if (OnUSBArrival) {
            OnUSBArrival(*this);
        }
    } catch (...) {
    }
}
