#include "app/engine/shim/WiredInterfaceRegistration.h"

#include <QtCore/QFile>

#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/wired/WiredInterfaces.h"
#include "hardware/wired/usb/UsbDriverMgr.h"
#include "platform/usb/KernelDeviceFiles.h"
#include "platform/usb/LibUsbBus.h"

namespace {

// The device maker's program for the sensor-bus link's controller, which
// is not shipped: read where the maker's firmware lies, empty when missing.
QByteArray ReadLinkControllerImage()
{
    QFile file(ZHWResourceInfo::Instance().GetFirmwareFolder() + QStringLiteral("linkcontroller.bin"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Made once and kept to the process's end, after the managers that use it.
Platform::UsbBus& MachineUsbBus()
{
    static Platform::LibUsbBus bus;
    return bus;
}

Platform::UsbBus*& CableBusInPlaceOfMachines()
{
    static Platform::UsbBus* bus = nullptr;
    return bus;
}

}  // namespace

void UseCableBusInPlaceOfMachines(Platform::UsbBus* bus)
{
    CableBusInPlaceOfMachines() = bus;
}

void InstallWiredInterfacesWithManager()
{
    Platform::UsbBus* bus = CableBusInPlaceOfMachines();
    UsbDriverMgrList::InstalledCablePlatform() = {bus != nullptr ? bus : &MachineUsbBus(),
                                                  &Platform::KernelDeviceFiles::NoneOnThisPlatform(),
                                                  ReadLinkControllerImage};
    RegisterWiredInterfaces([](int interfaceType, const WiredInterfaceMaker& maker) {
        QuarvoHardware::RegisterInterfaceMaker(interfaceType, interfaceType, [maker](int type, int) -> QuarvoInterface* {
            QuarvoHardware* hardware = QuarvoHardware::Instance();
            if (hardware == nullptr)
                return nullptr;
            // The manager takes the interface it is handed.
            return maker(type, {hardware, &ZDatasheetDatabase::Instance()}).release();
        });
    });
}
