/*
 * Keeps a wireless port's reported accessories in step with the interface's channels and tells
 * whether they may be let go. UpdateAccessory finds or creates the object for a reported kind: a
 * fan or motor goes through UpdateOutputAccessory, which works on the interface's last channel,
 * while a passive kind lives in the map alone. Delete unhooks an output from its channels before
 * destroying it, whereas TakeOutput hands the object to the caller and leaves the channels as they
 * are. CanReleaseAll asks the hardware's query events and leaves the map unchanged.
 */
#include "hardware/bluetooth/accessories/AccessoryMap.h"

#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/bluetooth/accessories/HardwareAccessory.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"

namespace {

constexpr int FanOutputType = 7;
constexpr int MotorOutputType = 12;

bool IsOutputKind(int kind)
{
    return kind == AccessoryMap::Fan || kind == AccessoryMap::Motor;
}

QuarvoInterfaceChannel* LastChannel(const QuarvoInterface& interface)
{
    const std::vector<QuarvoInterfaceChannel*>& channels = interface.GetChannelList();
    return channels.empty() ? nullptr : channels.back();
}

}  // namespace

Drosk::IDrosk* AccessoryMap::Hardware() const
{
    return m_hardware ? m_hardware : Drosk::IDrosk::Current();
}

// Null is accepted: the cast yields null and delete does nothing, so Remove works for a kind that
// is not held. The whole channel list is searched because more than one channel may point at the
// output.
void AccessoryMap::Delete(Drosk::IHardwareAccessory* accessory)
{
    if (auto* output = dynamic_cast<QuarvoOutput*>(accessory)) {
        if (QuarvoInterface* interface = output->GetQuarvoInterface()) {
            for (QuarvoInterfaceChannel* channel : interface->GetChannelList()) {
                if (channel && channel->GetOutput() == output)
                    channel->SetOutput(nullptr);
            }
        }
    }
    delete accessory;
}

void AccessoryMap::Clear()
{
    // Delete does not touch the map, so the iteration stays valid; the entries dangle until the
    // clear below.
    for (Drosk::IHardwareAccessory* accessory : std::as_const(m_accessories))
        Delete(accessory);
    m_accessories.clear();
}

void AccessoryMap::Insert(int kind, Drosk::IHardwareAccessory* accessory)
{
    Drosk::IHardwareAccessory* previous = m_accessories.value(kind, nullptr);
    // Inserting the object already held must not delete it, or the map would keep a dangling
    // pointer.
    if (previous && previous != accessory)
        Delete(previous);
    m_accessories.insert(kind, accessory);
}

bool AccessoryMap::IsInUse(int kind) const
{
    const Drosk::IHardwareAccessory* accessory = Find(kind);
    // GetHardwareAsset is not a const method, hence the cast; only the use count is read.
    return accessory && const_cast<Drosk::IHardwareAccessory*>(accessory)->GetHardwareAsset()->GetUseCount() > 0;
}

QuarvoOutput* AccessoryMap::GetOutput(int kind) const
{
    return IsOutputKind(kind) ? dynamic_cast<QuarvoOutput*>(Find(kind)) : nullptr;
}

QuarvoOutput* AccessoryMap::TakeOutput(Drosk::IOutput* output)
{
    if (!output)
        return nullptr;
    // The argument only selects the kind; the object returned is the map's own, which may be
    // another output of the same type. Type 12 gives Motor, so the entry under 4 is removed; type
    // 3 gives None, for which GetOutput answers null.
    const int kind = output->GetType() == FanOutputType ? Fan : output->GetType() == MotorOutputType ? Motor : None;
    QuarvoOutput* held = GetOutput(kind);
    if (held)
        m_accessories.remove(kind);
    return held;
}

bool AccessoryMap::CanReleaseAll(Drosk::IInterface* interface, Drosk::IOutput* keptOutput) const
{
    Drosk::IDrosk* hardware = Hardware();
    for (auto entry = m_accessories.constBegin(); entry != m_accessories.constEnd(); ++entry) {
        Drosk::IHardwareAccessory* accessory = entry.value();
        if (Drosk::IOutput* output = accessory->GetOutput()) {
            // Skipped before the use count is looked at, so the kept output may be in use without
            // blocking the release.
            if (output == keptOutput)
                continue;
            if (accessory->GetHardwareAsset()->GetUseCount() != 0)
                return false;
            Drosk::OutputQueryEventArgs query(interface, false, output);
            if (hardware)
                hardware->OutputQuery.Raise(*hardware, query);
            if (!query.answer)
                return false;
            continue;
        }
        if (accessory->GetHardwareAsset()->GetUseCount() != 0)
            return false;
        // A passive accessory has no output to name, so the query carries its kind, the map's key.
        Drosk::AccessoryQueryEventArgs query(interface, entry.key());
        if (hardware)
            hardware->AccessoryQuery.Raise(*hardware, query);
        if (!query.answer)
            return false;
    }
    return true;
}

void AccessoryMap::UpdateAccessory(QuarvoInterface& interface, int kind)
{
    if (kind <= None || kind >= FirstUnknownKind)
        return;
    if (IsOutputKind(kind)) {
        UpdateOutputAccessory(interface, kind);
        return;
    }
    // The unchecked cast relies on every passive kind in the map being a HardwareAccessory;
    // callers of Insert must keep to that.
    auto* accessory = static_cast<HardwareAccessory*>(Find(kind));
    if (!accessory) {
        accessory = new HardwareAccessory(&interface, kind);
        m_accessories.insert(kind, accessory);
    }
    accessory->SetState(1);
}

// If the last channel has no output, a channel is added and its output recorded. If it has one of
// another type, the map's output for the kind, made here when absent, takes its place on the
// channel. If the type already matches, only the attached flag is set.
void AccessoryMap::UpdateOutputAccessory(QuarvoInterface& interface, int kind)
{
    const int outputType = kind == Fan ? FanOutputType : MotorOutputType;
    const QString name = ZHWResourceInfo::Instance().TranslateInterfaceString(
        kind == Fan ? QStringLiteral("AirvaneAccessory") : QStringLiteral("TorqletAccessory"));
    QuarvoInterfaceChannel* last = LastChannel(interface);
    QuarvoOutput* output = last ? last->GetOutput() : nullptr;
    if (!output) {
        interface.AddOutputChannel(outputType);
        // Fetched again because the earlier pointer predates the added channel.
        last = LastChannel(interface);
        output = last ? last->GetOutput() : nullptr;
        if (!output)
            return;
        output->SetName(name);
        // A fan or motor seen before gives way to the new channel's output.
        Delete(m_accessories.take(kind));
        m_accessories.insert(kind, output);
    } else if (output->GetType() != outputType) {
        output = GetOutput(kind);
        if (!output) {
            output = new QuarvoOutput(outputType, nullptr, m_hardware);
            output->SetInterface(&interface);
            output->SetName(name);
            m_accessories.insert(kind, output);
        }
        last->SetOutput(output);
    }
    output->SetAttached(true);
}
