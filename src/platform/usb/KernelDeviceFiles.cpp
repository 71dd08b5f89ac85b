/*
 * Supplies one shared opener that answers null for every name; it is built on first use and stays
 * owned here.
 */
#include "platform/usb/KernelDeviceFiles.h"

namespace Platform {

namespace {

class AbsentKernelDeviceFiles final : public KernelDeviceFiles {
public:
    std::unique_ptr<KernelDeviceChannel> Open(const QString&) override { return nullptr; }
};

}  // namespace

KernelDeviceFiles& KernelDeviceFiles::NoneOnThisPlatform()
{
    static AbsentKernelDeviceFiles none;
    return none;
}

}  // namespace Platform
