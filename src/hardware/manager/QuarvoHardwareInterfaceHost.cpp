#include "hardware/manager/QuarvoHardware.h"

#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/IDigitalHub.h"

#include <algorithm>

QuarvoSensor* QuarvoHardware::FindUnconnectedSensorById(int sensorId) const
{
    const auto found = std::find_if(m_unconnectedSensors.cbegin(), m_unconnectedSensors.cend(),
                                    [sensorId](const QuarvoSensor* sensor) { return sensor->GetId() == sensorId; });
    return found == m_unconnectedSensors.cend() ? nullptr : *found;
}

IDigitalAdapterPorts* QuarvoHardware::GetDigitalAdapter(bool create)
{
    if (!create && m_digitalHub == nullptr)
        return nullptr;
    return GetDigitalHub(create);
}

void QuarvoHardware::CopyInterfaceList(std::vector<QuarvoInterface*>& interfaces) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
    interfaces.assign(m_interfaces.cbegin(), m_interfaces.cend());
}

void QuarvoHardware::GetUnusedDrivers(std::vector<UsbDriver*>& drivers) const
{
    constexpr int kEveryProductId = -1;
    UsbDriverMgrList::GetDrivers(drivers, kEveryProductId);
    drivers.erase(std::remove_if(drivers.begin(), drivers.end(),
                                 [this](const UsbDriver* driver) {
                                     return std::any_of(m_interfaces.cbegin(), m_interfaces.cend(),
                                                        [driver](const QuarvoInterface* interface) {
                                                            return interface->GetUsbDriver() == driver;
                                                        });
                                 }),
                  drivers.end());
}

bool QuarvoHardware::ReleaseUsbDriver(UsbDriver* driver)
{
    if (driver == nullptr)
        return false;
    for (UsbDriverMgr* manager : UsbDriverMgr::Managers())
        manager->ReleaseDevices(*this, driver);
    return !UsbDriverMgr::Managers().empty();
}

bool QuarvoHardware::FindStashedDriver(const QString& deviceName)
{
    // The driver found is reported to this manager as arrived, which offers
    // it to the interface being connected.
    return UsbDriverMgrList::FindStashedDriver(this, deviceName) != nullptr;
}

void QuarvoHardware::SetInterfaceBeingConnected(QuarvoInterface* interface)
{
    m_interfaceBeingConnected = interface;
}

QString QuarvoHardware::GetDirectUsbAddressText() const
{
    return GetLabelTextA();
}

QString QuarvoHardware::GetNoDeviceAddressText() const
{
    return GetLabelTextB();
}
