#pragma once

// Reading a tty device event of the device manager: what happened, to which USB device, and
// under which device paths.

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

using UdevProperties = QMap<QString, QString>;

struct UsbDeviceEvent {
    enum class Action { Added, Removed };
    Action action = Action::Added;
    QString vendorId;        // four upper-case hexadecimal digits
    QString productId;       // four upper-case hexadecimal digits
    QStringList deviceNodes; // DEVNAME, then every DEVLINKS entry
};

// The event in the properties, or nothing when it is not an addition or removal of a device
// with readable USB vendor and product ids.
std::optional<UsbDeviceEvent> ParseUdevProperties(const UdevProperties& props);
