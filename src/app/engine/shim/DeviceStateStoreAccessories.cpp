/*
 * Searches the interfaces that a hardware object reports for accessories and outputs of a given
 * kind, and hands back plain pointers that the caller does not own. The searches walk the lists in
 * the order reported, so the first match wins, and null list entries are passed over. Nothing is
 * remembered between calls. Only AcquireAccessory changes anything, namely the use count of an
 * asset.
 */
#include "app/engine/shim/DeviceStateStoreAccessories.h"

#include "hardware/api/IDrosk.h"
#include "hardware/api/IHardwareAsset.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IOutput.h"

#include <QtCore/QUuid>

namespace CartAccessories {

namespace {

// A detached accessory still counts while its asset has a use, for example a count of 1. Without
// an asset, attachment alone decides.
bool IsInReach(Drosk::IHardwareAccessory& accessory)
{
    const Drosk::IHardwareAsset* asset = accessory.GetHardwareAsset();
    return accessory.IsAttached() || (asset != nullptr && asset->GetUseCount() > 0);
}

bool HasAccessoryOfKind(const Drosk::IInterface& interface, int kind)
{
    for (const Drosk::IHardwareAccessory* accessory : interface.GetAccessoriesOfKind(kind))
        if (accessory != nullptr)
            return true;
    return false;
}

}  // namespace

// Two passes, so that a cart built around the kind wins over an earlier one that merely carries
// it. With a motor cart carrying a fan listed first and a fan cart second, kind 1 gives the
// second.
Drosk::IInterface* FindInterfaceForAccessoryKind(const Drosk::IDrosk* hardware, int kind)
{
    if (hardware == nullptr)
        return nullptr;
    const QVector<Drosk::IInterface*> interfaces = hardware->GetInterfaces();
    for (Drosk::IInterface* interface : interfaces)
        if (interface != nullptr && interface->GetAccessoryType() == kind)
            return interface;
    for (Drosk::IInterface* interface : interfaces)
        if (interface != nullptr && HasAccessoryOfKind(*interface, kind))
            return interface;
    return nullptr;
}

Drosk::IInterface* FindInterfaceWithActiveAccessory(const Drosk::IDrosk* hardware, int kind)
{
    if (hardware == nullptr)
        return nullptr;
    for (Drosk::IInterface* interface : hardware->GetInterfaces()) {
        if (interface == nullptr)
            continue;
        for (Drosk::IHardwareAccessory* accessory : interface->GetAccessoriesOfKind(kind))
            if (accessory != nullptr && IsInReach(*accessory))
                return interface;
    }
    return nullptr;
}

// The first accessory that is not null decides the result, and later ones are not tried. An
// accessory without an asset gives false. Each true result adds one more use.
bool AcquireAccessory(Drosk::IInterface& interface, int kind)
{
    for (Drosk::IHardwareAccessory* accessory : interface.GetAccessoriesOfKind(kind)) {
        if (accessory == nullptr)
            continue;
        Drosk::IHardwareAsset* asset = accessory->GetHardwareAsset();
        if (asset != nullptr)
            asset->AddRef();
        return asset != nullptr;
    }
    return false;
}

Drosk::IOutput* GetFanOutputOfInterface(const Drosk::IInterface& interface)
{
    // A fan cart with no output or with several gives null here, and its accessories are not
    // consulted.
    if (interface.GetAccessoryType() == kFan) {
        const QVector<Drosk::IOutput*> outputs = interface.GetOutputs();
        return outputs.size() == 1 ? outputs.first() : nullptr;
    }
    for (Drosk::IHardwareAccessory* accessory : interface.GetAccessoriesOfKind(kFan))
        if (Drosk::IOutput* output = accessory != nullptr ? accessory->GetOutput() : nullptr)
            return output;
    return nullptr;
}

Drosk::IOutput* FindFanOutput(const Drosk::IDrosk* hardware, const QUuid& outputId)
{
    if (hardware == nullptr)
        return nullptr;
    // An id that matches no output falls through to the searches below, as a null id does, so the
    // output returned can have another id.
    if (!outputId.isNull())
        if (Drosk::IOutput* output = hardware->FindOutputByUuid(outputId))
            return output;
    if (const Drosk::IInterface* cart = FindInterfaceForAccessoryKind(hardware, kFan))
        if (Drosk::IOutput* output = GetFanOutputOfInterface(*cart))
            return output;
    // The search above settles on one interface, which may yield no output. This loop then tries
    // the others.
    for (const Drosk::IInterface* interface : hardware->GetInterfaces())
        if (Drosk::IOutput* output = interface != nullptr ? GetFanOutputOfInterface(*interface) : nullptr)
            return output;
    return nullptr;
}

}  // namespace CartAccessories
