#include "app/engine/shim/DeviceStateStore.h"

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
