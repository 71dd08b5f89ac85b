#include "app/engine/shim/DeviceStateStore.h"

#include "hardware/api/IHardwareAsset.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IOutput.h"
#include "hardware/manager/QuarvoHardware.h"

DeviceStateStore& DeviceStateStore::Instance()
{
    static DeviceStateStore store;
    return store;
}

bool DeviceStateStore::ApplyRememberedOutputState(const QUuid&, int)
{
    return false;
}

void DeviceStateStore::MarkOutputStateInactive(const QUuid&) {}

bool DeviceStateStore::GetRememberedTrigger(int&, double&, double&) const
{
    return false;
}

bool DeviceStateStore::HasRememberedAccessoryStates() const
{
    return false;
}

void DeviceStateStore::ApplyAccessoryStates(Drosk::IInterface&, bool) {}

void DeviceStateStore::Clear() {}

bool DeviceStateStore::IsAccessoryKindActive(int accessoryKind, const Drosk::IDrosk* hardware) const
{
    if (hardware == nullptr)
        hardware = QuarvoHardware::Instance();
    if (hardware == nullptr)
        return false;
    for (const Drosk::IInterface* interface : hardware->GetInterfaces()) {
        if (interface == nullptr)
            continue;
        for (Drosk::IOutput* accessory : interface->GetAccessories(accessoryKind)) {
            const Drosk::IHardwareAsset* asset = accessory != nullptr ? accessory->GetHardwareAsset() : nullptr;
            if (accessory != nullptr && (accessory->IsEnabled() || (asset != nullptr && asset->GetUseCount() > 0)))
                return true;
        }
    }
    return false;
}
