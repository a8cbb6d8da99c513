/*
 * Watches the device manager's netlink events for tty devices and passes each one to a handler as
 * a name-to-value map. Start opens the udev context and monitor, filters them to the tty subsystem
 * and puts a QSocketNotifier on the monitor's descriptor. Each time the descriptor is readable,
 * Receive runs in the notifier's thread, copies the device's properties and calls the handler.
 * MakeUdevMonitor returns the monitor through the DeviceMonitor interface.
 */
#include "link/DeviceMonitor.h"

#include <QSocketNotifier>
#include <libudev.h>

namespace {

class UdevDeviceMonitor final : public DeviceMonitor {
public:
    UdevDeviceMonitor() = default;
    UdevDeviceMonitor(const UdevDeviceMonitor&) = delete;
    UdevDeviceMonitor& operator=(const UdevDeviceMonitor&) = delete;

    // The notifier goes first, so no Receive can run on a released monitor. The monitor is then
    // released before the udev context it was made from.
    ~UdevDeviceMonitor() override {
        notifier_.reset();
        if (monitor_)
            udev_monitor_unref(monitor_);
        if (udev_)
            udev_unref(udev_);
    }

    // The handler is stored before anything can fail. Any failure returns false and leaves what
    // was already created for the destructor to free.
    bool Start(Handler handler) override {
        handler_ = std::move(handler);
        udev_ = udev_new();
        if (!udev_)
            return false;
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
        if (!monitor_)
            return false;
        if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) < 0 ||
            udev_monitor_enable_receiving(monitor_) < 0)
            return false;
        const int fd = udev_monitor_get_fd(monitor_);
        if (fd < 0)
            return false;
        notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        // The notifier is the connection's context object, so resetting notifier_ also ends the
        // connection.
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { Receive(); });
        return true;
    }

private:
    void Receive() {
        udev_device* dev = udev_monitor_receive_device(monitor_);
        if (!dev)
            return;
        UdevProperties props;
        for (udev_list_entry* e = udev_device_get_properties_list_entry(dev); e;
             e = udev_list_entry_get_next(e)) {
            props.insert(QString::fromUtf8(udev_list_entry_get_name(e)),
                         QString::fromUtf8(udev_list_entry_get_value(e)));
        }
        // The device's action overwrites any ACTION property. DEVNAME is only filled from the
        // device node when the properties lack it.
        if (const char* action = udev_device_get_action(dev))
            props.insert(QStringLiteral("ACTION"), QString::fromUtf8(action));
        if (const char* node = udev_device_get_devnode(dev);
            node && !props.contains(QStringLiteral("DEVNAME")))
            props.insert(QStringLiteral("DEVNAME"), QString::fromUtf8(node));
        // Every string was copied into props before this, because the name and value pointers
        // belong to dev.
        udev_device_unref(dev);
        if (handler_)
            handler_(props);
    }

    Handler handler_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace

std::unique_ptr<DeviceMonitor> MakeUdevMonitor() {
    return std::make_unique<UdevDeviceMonitor>();
}
