#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <memory>

namespace Platform {

// One open of a device object of a kernel-mode driver, spoken to by device
// I/O control codes. Calls may come from several threads at once.
class KernelDeviceChannel {
public:
    virtual ~KernelDeviceChannel() = default;
    // `returned` receives the bytes the driver gave back in `output`.
    virtual bool IoControl(std::uint32_t code, const void* input, int inputLength, void* output, int outputLength,
                           int& returned) = 0;
};

// Opens kernel device objects by name.
class KernelDeviceFiles {
public:
    virtual ~KernelDeviceFiles() = default;
    // Null when the name does not open.
    virtual std::unique_ptr<KernelDeviceChannel> Open(const QString& name) = 0;

    // The maker's own kernel USB driver does not exist on this platform, so
    // none of its names opens (its devices are reached through the USB bus).
    static KernelDeviceFiles& NoneOnThisPlatform();
};

}  // namespace Platform
