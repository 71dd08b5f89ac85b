/*
 * Looks up outputs through the channels of the registered interfaces, sets their level, and
 * detaches and reattaches fans and motors. An accessory detached with keep set waits in
 * m_detachedAccessories, mapped to its former channel, or to null if it sat on none. From there
 * ReattachAccessory puts it back or RemoveAccessoryByUuid deletes it.
 * DropOutputsOfRemovedInterface and ReattachAccessoriesOf do the two directions for a whole
 * interface. The methods take no lock themselves.
 */
#include "hardware/manager/QuarvoHardware.h"

#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"

namespace {

// Fans and motors are the outputs that come and go as accessories.
constexpr int kFanAccessoryOutputType = 7;
constexpr int kMotorAccessoryOutputType = 12;
constexpr int kOutputTypeWatchedWhileOn = 5;

// Null, a foreign IOutput implementation and an output of another type all come back as null, so
// callers need a single test.
QuarvoOutput* AsAccessoryOutput(Drosk::IOutput* output)
{
    auto* own = dynamic_cast<QuarvoOutput*>(output);
    if (own == nullptr)
        return nullptr;
    const int type = own->GetType();
    return type == kFanAccessoryOutputType || type == kMotorAccessoryOutputType ? own : nullptr;
}

}  // namespace

// The result is a list of its own, so a caller may remove outputs from their channels while
// walking it, as DropOutputsOfRemovedInterface does.
QVector<QuarvoOutput*> QuarvoHardware::OutputsOf(const QuarvoInterface& interface)
{
    QVector<QuarvoOutput*> outputs;
    for (QuarvoInterfaceChannel* channel : interface.GetChannelList())
        if (channel->GetKind() == QuarvoInterfaceChannel::OutputKind && channel->GetOutput() != nullptr)
            outputs.append(channel->GetOutput());
    return outputs;
}

void QuarvoHardware::AnnounceAttachedOutputs(QuarvoInterface& interface)
{
    for (QuarvoOutput* output : OutputsOf(interface)) {
        // The flag is false whatever state the output is in, whereas RenameInterface passes
        // IsEnabled().
        Drosk::OutputChangedEventArgs attached(&interface, false);
        OutputAttached.Raise(*output, attached);
    }
}

Drosk::IOutput* QuarvoHardware::FindOutputByUuid(const QUuid& id) const
{
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        for (QuarvoOutput* output : OutputsOf(*interface))
            if (output->GetUuid() == id)
                return output;
    // A wireless fan or motor is no output channel of its interface but one
    // of its accessories.
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        for (Drosk::IOutput* accessory : interface->GetAccessories(0))
            if (accessory != nullptr && accessory->GetUuid() == id)
                return accessory;
    return nullptr;
}

QVector<Drosk::IInterfaceChannel*> QuarvoHardware::FindChannelOfOutput(Drosk::IOutput* output) const
{
    QVector<Drosk::IInterfaceChannel*> channels;
    // Channels without an output hold null, so a null argument would otherwise match each of them.
    if (output == nullptr)
        return channels;
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        for (QuarvoInterfaceChannel* channel : interface->GetChannelList())
            if (channel->GetOutput() == output)
                channels.append(channel);
    return channels;
}

QVector<Drosk::IOutput*> QuarvoHardware::GetOutputsOfType(int type, QVector<Drosk::IInterface*>& interfaces) const
{
    QVector<Drosk::IOutput*> outputs;
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        for (QuarvoOutput* output : OutputsOf(*interface))
            if (output->GetType() == type) {
                // Both lists grow in step, so an interface with two matching outputs is listed
                // twice. The caller's list is not cleared: the indexes agree only if it was empty
                // on entry.
                outputs.append(output);
                interfaces.append(interface);
            }
    return outputs;
}

bool QuarvoHardware::IsOutputType5On() const
{
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        for (QuarvoOutput* output : OutputsOf(*interface))
            if (output->GetType() == kOutputTypeWatchedWhileOn && output->IsEnabled())
                return true;
    return false;
}

void QuarvoHardware::SetOutputLevel(Drosk::IInterface* target, double level)
{
    auto* interface = dynamic_cast<QuarvoInterface*>(target);
    if (interface == nullptr || !IsRegistered(interface))
        return;
    // An output that is off or stands at 0.0 is left alone; the call changes a level that is
    // already there and does not bring one up from zero.
    for (QuarvoOutput* output : OutputsOf(*interface))
        if (output->IsEnabled() && output->GetDCVoltage() != 0.0)
            output->SetDCVoltage(level);
}

bool QuarvoHardware::DetachAccessory(Drosk::IOutput* detached, bool keep, int /*extra*/)
{
    QuarvoOutput* accessory = AsAccessoryOutput(detached);
    if (accessory == nullptr || accessory->GetQuarvoInterface() == nullptr)
        return false;
    QuarvoInterface* interface = accessory->GetQuarvoInterface();
    if (QuarvoInterfaceChannel* channel = interface->FindChannelOfOutput(accessory)) {
        // The channel is noted before the output leaves it, as it is the way back for
        // ReattachAccessory. On this path nothing is deleted here; keep is passed on to the
        // interface.
        if (keep)
            m_detachedAccessories.insert(accessory, channel);
        interface->RemoveChannelOutput(channel, keep);
        return true;
    }
    if (!interface->DetachOutput(accessory))
        return false;
    // Null records that the accessory sat on no channel; reattaching then goes by the accessory's
    // own interface.
    if (keep)
        m_detachedAccessories.insert(accessory, nullptr);
    else
        delete accessory;
    return true;
}

// Returns 1 when the accessory was attached and also when its interface is not registered at the
// moment, in which case it stays remembered. 0 means it was not a remembered accessory or the
// interface refused it.
int QuarvoHardware::ReattachAccessory(Drosk::IOutput* reattached)
{
    QuarvoOutput* accessory = AsAccessoryOutput(reattached);
    if (accessory == nullptr || !m_detachedAccessories.contains(accessory))
        return 0;
    // take() removes the entry, so each path that does not attach has to insert it again with the
    // same channel. The channel is only compared by address during the search, so one whose
    // interface has gone simply finds no owner.
    Drosk::IInterfaceChannel* channel = m_detachedAccessories.take(accessory);
    QuarvoInterface* target = channel != nullptr ? FindRegisteredOwnerOfChannel(channel)
                                                 : (IsRegistered(accessory->GetQuarvoInterface())
                                                        ? accessory->GetQuarvoInterface()
                                                        : nullptr);
    if (target == nullptr) {
        m_detachedAccessories.insert(accessory, channel);
        return 1;
    }
    if (target->AttachOutput(accessory, channel))
        return 1;
    // A refused accessory stays remembered rather than lost.
    m_detachedAccessories.insert(accessory, channel);
    return 0;
}

bool QuarvoHardware::RemoveAccessoryByUuid(const QUuid& id)
{
    for (auto entry = m_detachedAccessories.begin(); entry != m_detachedAccessories.end(); ++entry) {
        if (entry.key()->GetUuid() != id)
            continue;
        // The key is read before erase() invalidates the iterator, and the method returns without
        // advancing it.
        QuarvoOutput* accessory = entry.key();
        m_detachedAccessories.erase(entry);
        delete accessory;
        return true;
    }
    return false;
}

QuarvoInterface* QuarvoHardware::FindRegisteredOwnerOfChannel(const Drosk::IInterfaceChannel* channel) const
{
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        for (QuarvoInterfaceChannel* own : interface->GetChannelList())
            if (own == channel)
                return interface;
    return nullptr;
}

void QuarvoHardware::ReattachAccessoriesOf(const QuarvoInterface& interface)
{
    // The keys are gathered first because ReattachAccessory takes entries out of the map and may
    // put them back, which would upset a running iteration.
    QVector<QuarvoOutput*> owned;
    for (auto entry = m_detachedAccessories.cbegin(); entry != m_detachedAccessories.cend(); ++entry)
        if (entry.key()->GetQuarvoInterface() == &interface)
            owned.append(entry.key());
    for (QuarvoOutput* accessory : owned)
        ReattachAccessory(accessory);
}

void QuarvoHardware::DropOutputsOfRemovedInterface(QuarvoInterface& interface, bool keepDetached)
{
    for (QuarvoOutput* output : OutputsOf(interface)) {
        // Fans and motors are dealt with by DetachAccessory. It refuses other types: with
        // keepDetached they stay on their channel, without it they are removed below. A type 5
        // output, for example, reaches the last line only when keepDetached is false.
        if (DetachAccessory(output, keepDetached, 0) || keepDetached)
            continue;
        interface.RemoveChannelOutput(interface.FindChannelOfOutput(output), false);
    }
}
