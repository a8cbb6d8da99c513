#pragma once

// Source of the device manager's tty events. The real one listens to udev; tests drive a fake.

#include "link/UdevProperties.h"

#include <functional>
#include <memory>

class DeviceMonitor {
public:
    using Handler = std::function<void(const UdevProperties&)>;
    virtual ~DeviceMonitor() = default;
    // Starts delivering events to handler on the calling thread's event loop; false on failure.
    virtual bool Start(Handler handler) = 0;
};

// The udev monitor on the tty subsystem. Needs a running Qt event loop on the calling thread.
std::unique_ptr<DeviceMonitor> MakeUdevMonitor();
