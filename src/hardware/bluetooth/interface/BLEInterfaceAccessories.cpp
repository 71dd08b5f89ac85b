// What is plugged into a wireless device's accessory port (its detection,
// the accessory objects and fan or motor outputs the interface keeps, and
// their announcements), whether the interface must stay while its device is
// away, and the magnetic declination a magnetic-field sensor needs.

#include "hardware/bluetooth/interface/BLEInterface.h"

#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/bluetooth/accessories/HardwareAccessory.h"
#include "hardware/bluetooth/geomagnetic/MagneticDeclination.h"
#include "hardware/bluetooth/interface/WirelessInterfaceTypes.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/interfaces/IInterfaceHost.h"
#include "platform/clock/ClockWaits.h"

#include <QtCore/QDate>
#include <QtCore/QDebug>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <array>

namespace {

using namespace WirelessInterfaceType;

constexpr int HighestAccessoryKind = 5;
// The same four bytes serve as request and reply, so DetectAccessoryType sends a copy and reads
// the kind from byte 1 of what comes back.
constexpr std::array<quint8, 4> AccessoryQuery = {0xA5, 0, 0, 0};
constexpr int OutputRestartMs = 100;
constexpr int PositionSensorId = 2038;
constexpr int LatitudeMeasurementId = 5;
constexpr int LongitudeMeasurementId = 6;
constexpr int AltitudeMeasurementId = 7;
constexpr int MagneticFieldSensorId = 2045;
constexpr int DeclinationChannelTag = 2;
const QString AccessoryElementTag = QStringLiteral("HWAccessory");
const QString AccessoryTypeKey = QStringLiteral("AccessoryDeviceType");

// Driven kinds are backed by a QuarvoOutput on a channel or in the accessory map. The passive
// kinds below are held as plain HardwareAccessory objects, so the two tests decide which path an
// accessory takes.
bool IsDrivenAccessoryKind(int type)
{
    return type == AccessoryMap::Fan || type == AccessoryMap::Motor;
}

// Kind 0 means no accessory and is neither passive nor driven, so callers that test both reject
// it.
bool IsPassiveKind(int type)
{
    return type == 2 || type == 3 || type == 5;
}

// A measurement the sensor lacks reads as 0.0. PollDeclination relies on this: a missing latitude
// or longitude looks the same as one without a fix.
double CurrentValueOf(const QuarvoSensor& sensor, int measurementId)
{
    const QuarvoMeasurement* measurement = sensor.FindMeasurementById(measurementId);
    return measurement ? measurement->GetCurrentValue() : 0.0;
}


// The accessory events carry the accessory type; the output events have
// the output as sender.
void RaiseAccessoryEvent(Drosk::IDrosk* hardware, Drosk::IInterface* interface,
                         ZEvent<Drosk::IDrosk&, Drosk::AccessoryChangedEventArgs&> Drosk::IDrosk::*event, int type)
{
    // Without a hardware object the event is dropped silently; the callers change their own state
    // all the same.
    if (hardware) {
        Drosk::AccessoryChangedEventArgs args(interface, type);
        (hardware->*event).Raise(*hardware, args);
    }
}

void RaiseOutputEvent(Drosk::IDrosk* hardware, Drosk::IInterface* interface,
                      ZEvent<Drosk::IOutput&, Drosk::OutputChangedEventArgs&> Drosk::IDrosk::*event,
                      QuarvoOutput& output, bool flag)
{
    if (hardware) {
        Drosk::OutputChangedEventArgs args(interface, flag);
        (hardware->*event).Raise(output, args);
    }
}

}  // namespace

// Maps an output type to its accessory kind. Any output type other than the fan's or motor's gives
// 0, which callers read as "not an accessory, keep it out of the map".
int BLEInterface::AccessoryTypeOfOutput(int outputType)
{
    return outputType == AccessoryMap::FanOutputType ? AccessoryMap::Fan : outputType == AccessoryMap::MotorOutputType ? AccessoryMap::Motor : 0;
}

// Gives null for an empty channel list, a null last channel or a last channel without an output,
// so callers need just one check.
QuarvoOutput* BLEInterface::LastChannelOutput() const
{
    const std::vector<QuarvoInterfaceChannel*>& channels = GetChannelList();
    return channels.empty() || !channels.back() ? nullptr : channels.back()->GetOutput();
}

// ---- Events ----

bool BLEInterface::AskAccessoryQuery(int type)
{
    Drosk::AccessoryQueryEventArgs query(this, type);
    if (Drosk::IDrosk* hardware = Hardware())
        hardware->AccessoryQuery.Raise(*hardware, query);
    // Detaching code takes true as permission to announce the accessory as removed. With no
    // hardware object the answer is whatever the event arguments start with.
    return query.answer;
}

bool BLEInterface::AskOutputQuery(QuarvoOutput& output)
{
    Drosk::OutputQueryEventArgs query(this, false, &output);
    if (Drosk::IDrosk* hardware = Hardware())
        hardware->OutputQuery.Raise(*hardware, query);
    // True means the output may go: IsInUse counts false as still in use, and
    // RemoveAccessoryOutput deletes the output only on true.
    return query.answer;
}

bool BLEInterface::IsAccessoryInUse(int type) const
{
    return m_accessories.IsInUse(type);
}

// ---- Accessory operations ----

QVector<Drosk::IOutput*> BLEInterface::GetAccessories(int accessoryType) const
{
    // Type 0 asks for every kind. Accessories that have no output are left out, so the result can
    // be shorter than the list of kinds held.
    QVector<Drosk::IOutput*> found;
    for (const int kind : m_accessories.Kinds()) {
        if (accessoryType != 0 && kind != accessoryType)
            continue;
        if (Drosk::IOutput* output = m_accessories.Find(kind)->GetOutput())
            found.append(output);
    }
    return found;
}

QVector<Drosk::IHardwareAccessory*> BLEInterface::GetAccessoriesOfKind(int kind) const
{
    Drosk::IHardwareAccessory* accessory = m_accessories.Find(kind);
    return accessory != nullptr ? QVector<Drosk::IHardwareAccessory*>{accessory} : QVector<Drosk::IHardwareAccessory*>{};
}

int BLEInterface::GetAccessoryType() const
{
    // What the last poll detected wins over the selected or loaded kind. After unplugging, with
    // detected 0 and current 3, the result is still 3, which lets DetachCurrentAccessory know what
    // went away.
    return m_detectedAccessoryType != 0 ? m_detectedAccessoryType : m_currentAccessoryType;
}

// Returns 1 only when a passive kind was chosen or the current one cleared. With 2 current and
// attached, choosing 3 raises Disconnected for 2, Removed for 2, then Added for 3.
int BLEInterface::SelectAccessory(int type)
{
    // A driven kind just becomes current here, with no event. Its output is created in
    // EnsureAccessoryOutput once the accessory is detected.
    if (IsDrivenAccessoryKind(type) && type != m_currentAccessoryType) {
        m_currentAccessoryType = type;
        return 0;
    }
    const bool passive = IsPassiveKind(type) && type != m_currentAccessoryType;
    // Two cases go on: clearing a kind that is set, and changing to a different passive kind.
    // Choosing the current kind again, an unknown kind, or 0 when nothing is set ends here.
    if (!(type == 0 && m_currentAccessoryType != 0) && !passive)
        return 0;
    if (m_currentAccessoryType != 0) {
        // The flag falls before the event, so a handler that looks at the interface already sees
        // the accessory as unplugged. Both events must come before the current kind is
        // overwritten, as they carry the old one.
        if (m_accessoryAttached) {
            m_accessoryAttached = false;
            RaiseAccessoryEvent(Hardware(), this, &Drosk::IDrosk::AccessoryDisconnected, m_currentAccessoryType);
        }
        RaiseAccessoryEvent(Hardware(), this, &Drosk::IDrosk::AccessoryRemoved, m_currentAccessoryType);
    }
    m_currentAccessoryType = type;
    if (passive) {
        // An entry already held for this kind is kept, not replaced.
        if (!m_accessories.Find(type))
            m_accessories.Insert(type, new HardwareAccessory(this, type));
        RaiseAccessoryEvent(Hardware(), this, &Drosk::IDrosk::AccessoryAdded, type);
    }
    return 1;
}

int BLEInterface::SetAccessory(int type)
{
    if (type == GetAccessoryType())
        return 1;
    // With nothing set, the kind goes through SelectAccessory and becomes current. Otherwise it is
    // added beside the present one: with 2 current, setting 3 adds an entry for 3 and announces it
    // while 2 stays current.
    if (GetAccessoryType() == 0) {
        SelectAccessory(type);
        return 1;
    }
    if (!m_accessories.Find(type))
        m_accessories.Insert(type, new HardwareAccessory(this, type));
    RaiseAccessoryEvent(Hardware(), this, &Drosk::IDrosk::AccessoryAdded, type);
    return 1;
}

// The result is 0 whether or not the kind was held, so it tells the caller nothing. The events go
// out before the entry leaves the map, and handlers can still look the accessory up.
int BLEInterface::RemoveAccessory(int type)
{
    if (!m_accessories.Find(type))
        return 0;
    if (m_accessoryAttached && type == GetAccessoryType()) {
        m_accessoryAttached = false;
        RaiseAccessoryEvent(Hardware(), this, &Drosk::IDrosk::AccessoryDisconnected, type);
    }
    RaiseAccessoryEvent(Hardware(), this, &Drosk::IDrosk::AccessoryRemoved, type);
    m_accessories.Remove(type);
    return 0;
}

// ---- Output channels ----

bool BLEInterface::AddOutputChannel(int outputType, bool registerAccessory)
{
    // The base class must add the channel first, since LastChannelOutput then finds the new output
    // at the end of the list.
    if (!QuarvoInterface::AddOutputChannel(outputType, registerAccessory))
        return false;
    QuarvoOutput* added = LastChannelOutput();
    const int kind = AccessoryTypeOfOutput(outputType);
    // EnsureAccessoryOutput passes false for registerAccessory because it fills the map itself and
    // needs the current kind unchanged.
    if (registerAccessory && added && kind != 0) {
        m_currentAccessoryType = kind;
        m_accessories.Insert(kind, added);
    }
    return true;
}

bool BLEInterface::DetachOutput(QuarvoOutput* output)
{
    // Only an output held in the map can be detached; for others nothing is announced and the
    // result is false. The output is not deleted here.
    QuarvoOutput* taken = m_accessories.TakeOutput(output);
    if (!taken)
        return false;
    RaiseOutputEvent(Hardware(), this, &Drosk::IDrosk::OutputDetached, *taken, false);
    return true;
}

bool BLEInterface::RemoveChannelOutput(Drosk::IInterfaceChannel* channel, bool keep)
{
    // The index alone is not enough: a channel of another interface can have the same one.
    // Comparing the pointers makes sure that the map is touched only for this interface's own
    // channel.
    const QuarvoInterfaceChannel* own = channel ? GetChannel(channel->GetIndex()) : nullptr;
    QuarvoOutput* output = own == channel && own ? own->GetOutput() : nullptr;
    // Only the map's own entry is taken: another output of the same kind
    // stays where it is.
    const int kind = output ? AccessoryTypeOfOutput(output->GetType()) : 0;
    QuarvoOutput* taken = kind != 0 && m_accessories.Find(kind) == output ? m_accessories.TakeOutput(output) : nullptr;
    const int previousCurrent = m_currentAccessoryType;
    if (taken && kind == m_currentAccessoryType)
        m_currentAccessoryType = 0;
    // The map entry and the current kind are given up before the base class works on the output,
    // so the map does not point at it meanwhile. If the base class refuses, both are put back
    // below.
    if (QuarvoInterface::RemoveChannelOutput(channel, keep))
        return true;
    if (taken)
        m_accessories.Insert(kind, taken);
    m_currentAccessoryType = previousCurrent;
    return false;
}

// Registers the output first and undoes that if the base class cannot attach it to the channel. An
// accessory output becomes current only when no other kind is.
bool BLEInterface::AttachOutput(QuarvoOutput* output, Drosk::IInterfaceChannel* channel)
{
    if (!output)
        return false;
    const int kind = AccessoryTypeOfOutput(output->GetType());
    const int previousCurrent = m_currentAccessoryType;
    if (kind != 0) {
        m_accessories.Insert(kind, output);
        if (m_currentAccessoryType == 0)
            m_currentAccessoryType = kind;
    }
    // Without a channel there is nothing for the base class to do, so the attachment is announced
    // here and counts as done.
    if (!channel) {
        RaiseOutputEvent(Hardware(), this, &Drosk::IDrosk::OutputAttached, *output, true);
        return true;
    }
    if (QuarvoInterface::AttachOutput(output, channel))
        return true;
    if (kind != 0)
        m_accessories.Take(kind);
    m_currentAccessoryType = previousCurrent;
    return false;
}

// ---- Whether the interface stays ----

bool BLEInterface::IsInUse() const
{
    // The checks run from plain state to questions: handlers are asked about an output only when
    // its use count is zero, and about the whole interface only when nothing else holds it.
    if (GetUseCount() != 0)
        return true;
    // The query events take a non-const interface, so this const method needs a non-const pointer
    // to itself to raise them.
    auto* self = const_cast<BLEInterface*>(this);
    for (const QuarvoInterfaceChannel* channel : GetChannelList()) {
        if (!channel)
            continue;
        // A channel with a sensor is judged by the sensor alone; its output is looked at only when
        // there is no sensor.
        if (const QuarvoSensor* sensor = channel->GetSensor()) {
            if (!sensor->CanBeDeleted())
                return true;
            continue;
        }
        if (QuarvoOutput* output = channel->GetOutput())
            if (output->GetUseCount() > 0 || !self->AskOutputQuery(*output))
                return true;
    }
    // The manager hands a device over to another interface: this one's
    // driver may come back with it.
    if (const IInterfaceHost* host = Host(); host && host->IsConnectingInterface())
        return true;
    if (m_restored || !m_accessories.CanReleaseAll(self, LastChannelOutput()))
        return true;
    Drosk::InterfaceQueryEventArgs query(self);
    if (Drosk::IDrosk* hardware = Hardware())
        hardware->InterfaceQuery.Raise(*hardware, query);
    // A true answer means the interface may go, hence the inversion: no objection gives "not in
    // use".
    return !query.answer;
}

// ---- Detection in the connection poll ----

int BLEInterface::DetectAccessoryType()
{
    if (!m_accessoryPortFlag)
        return 0;
    // Once a kind is known the device is not asked again. It is forgotten when the port flag
    // drops, which makes this method return 0 and PollAccessories store that.
    if (m_detectedAccessoryType != 0 || !m_driver)
        return m_detectedAccessoryType;
    std::array<quint8, 4> answer = AccessoryQuery;
    // A failed command counts as no accessory for this poll. As the stored kind is then 0, the
    // next poll asks again.
    if (!m_driver->SendAccessoryCommand(answer.data(), int(answer.size())))
        return 0;
    // A kind this program does not know counts as none.
    return answer[1] <= HighestAccessoryKind ? answer[1] : 0;
}

void BLEInterface::PollAccessories()
{
    // The result is stored before attaching or detaching because GetAccessoryType reads it.
    m_detectedAccessoryType = DetectAccessoryType();
    const int detected = m_detectedAccessoryType;
    // While a known accessory stays plugged in, neither branch runs: with detected 3, current 3
    // and the attached flag set, the poll changes nothing.
    if (detected != 0 && (!m_accessoryAttached || m_currentAccessoryType == 0))
        AttachDetectedAccessory(detected);
    else if (detected == 0 && m_accessoryAttached && m_currentAccessoryType != 0)
        DetachCurrentAccessory();
}

void BLEInterface::AttachDetectedAccessory(int type)
{
    if (IsDrivenAccessoryKind(type)) {
        const int wantedOutputType = type == AccessoryMap::Fan ? AccessoryMap::FanOutputType : AccessoryMap::MotorOutputType;
        QuarvoInterfaceChannel* last = GetChannelList().empty() ? nullptr : GetChannelList().back();
        QuarvoOutput* lastOutput = last ? last->GetOutput() : nullptr;
        if (lastOutput && lastOutput->GetType() != wantedOutputType) {
            // When no accessory channel is recorded, the last one is taken as it, because
            // RemoveAccessoryOutput works on the recorded index. That call resets the index to -1,
            // so EnsureAccessoryOutput then goes through its full setup.
            if (m_accessoryOutputChannel < 0)
                m_accessoryOutputChannel = last->GetIndex();
            RemoveAccessoryOutput();
        } else if (last && !lastOutput && m_accessories.GetOutput(type)) {
            last->SetOutput(m_accessories.GetOutput(type));
        }
        EnsureAccessoryOutput(type);
    } else {
        m_accessories.UpdateAccessory(*this, type);
    }
    // The change of kind is announced before the connection. The previous kind is reported as
    // removed only if nobody uses it and the query allows it; the new one becomes current either
    // way.
    if (type != m_currentAccessoryType) {
        const int previous = m_currentAccessoryType;
        if (previous != 0 && !IsAccessoryInUse(previous) && AskAccessoryQuery(previous))
            RaiseAccessoryEvent(Hardware(), this, &Drosk::IDrosk::AccessoryRemoved, previous);
        m_currentAccessoryType = type;
        RaiseAccessoryEvent(Hardware(), this, &Drosk::IDrosk::AccessoryAdded, type);
    }
    // Reached with the flag already set when an accessory was attached but no kind was current.
    // The kind has been filled in by now, and a second Connected event would be wrong.
    if (m_accessoryAttached)
        return;
    m_accessoryAttached = true;
    RaiseAccessoryEvent(Hardware(), this, &Drosk::IDrosk::AccessoryConnected, type);
    // A driven accessory that was on starts again as plugged in.
    if (QuarvoOutput* output = LastChannelOutput(); IsDrivenAccessoryKind(type) && output && output->IsEnabled()) {
        // Switching off, waiting 100 ms and switching on makes the output send its state anew; the
        // poll waits here meanwhile.
        output->SetEnabled(false);
        Platform::SleepMilliseconds(OutputRestartMs);
        output->SetEnabled(true);
    }
}

void BLEInterface::DetachCurrentAccessory()
{
    // The kind is kept in a local because the current kind may be cleared below while the output
    // still has to be found by it.
    const int type = GetAccessoryType();
    m_accessoryAttached = false;
    // An output's mark goes with its own announcement, below.
    if (auto* passive = dynamic_cast<HardwareAccessory*>(m_accessories.Find(type)))
        passive->SetState(0);
    RaiseAccessoryEvent(Hardware(), this, &Drosk::IDrosk::AccessoryDisconnected, type);
    // If the accessory is in use or the query says no, its kind stays current. Plugging the same
    // kind in again then raises Connected without another Added.
    if (!IsAccessoryInUse(type) && AskAccessoryQuery(type)) {
        RaiseAccessoryEvent(Hardware(), this, &Drosk::IDrosk::AccessoryRemoved, type);
        m_currentAccessoryType = 0;
    }
    // An output on the recorded channel is announced and possibly deleted by
    // RemoveAccessoryOutput. One held only in the map just loses its attached mark.
    if (const QuarvoInterfaceChannel* channel = GetChannel(m_accessoryOutputChannel); channel && channel->GetOutput())
        RemoveAccessoryOutput();
    else if (QuarvoOutput* output = m_accessories.GetOutput(type))
        output->SetAttached(false);
}

// Leaves an output of the right type on the last channel and records that channel's index. A
// non-negative index means this was done before, so only a lost connection is announced again.
void BLEInterface::EnsureAccessoryOutput(int type)
{
    const int outputType = type == AccessoryMap::Fan ? AccessoryMap::FanOutputType : AccessoryMap::MotorOutputType;
    if (m_accessoryOutputChannel >= 0) {
        if (QuarvoOutput* output = LastChannelOutput(); output && !output->IsAttached()) {
            RaiseOutputEvent(Hardware(), this, &Drosk::IDrosk::OutputConnected, *output, true);
            output->SetAttached(true);
        }
        return;
    }
    const QString name = Datasheets().Resources().TranslateInterfaceString(
        type == AccessoryMap::Fan ? QStringLiteral("AirvaneAccessory") : QStringLiteral("TorqletAccessory"));
    QuarvoInterfaceChannel* last = GetChannelList().empty() ? nullptr : GetChannelList().back();
    QuarvoOutput* output = last ? last->GetOutput() : nullptr;
    bool isNew = false;
    // The last channel can still hold another type when RemoveAccessoryOutput was not allowed to
    // delete it. The output for this kind, taken from the map or newly made, then goes on that
    // same channel and no channel is added.
    if (output && output->GetType() != outputType) {
        output = m_accessories.GetOutput(type);
        if (!output) {
            output = new QuarvoOutput(outputType, &Datasheets(), Hardware());
            output->SetInterface(this);
            output->SetName(name);
            m_accessories.Insert(type, output);
            isNew = true;
        }
        last->SetOutput(output);
    } else if (!output) {
        // Passing false keeps AddOutputChannel from making this kind current.
        // AttachDetectedAccessory compares the kinds afterwards, and would not announce the
        // accessory as added if they already matched.
        if (!AddOutputChannel(outputType, false))
            return;
        last = GetChannelList().back();
        output = last->GetOutput();
        output->SetName(name);
        m_accessories.Insert(type, output);
        isNew = true;
    }
    m_accessoryOutputChannel = last->GetIndex();
    // Attached is raised only for an output created here, Connected for a reused one too. A
    // fitting output already on the last channel takes neither branch above and gets just
    // Connected.
    if (isNew)
        RaiseOutputEvent(Hardware(), this, &Drosk::IDrosk::OutputAttached, *output, true);
    RaiseOutputEvent(Hardware(), this, &Drosk::IDrosk::OutputConnected, *output, true);
    output->SetAttached(true);
}

void BLEInterface::RemoveAccessoryOutput()
{
    const QuarvoInterfaceChannel* channel = GetChannel(m_accessoryOutputChannel);
    if (QuarvoOutput* output = channel ? channel->GetOutput() : nullptr) {
        // The disconnection is announced even if the output stays afterwards because it is in use
        // or the query refuses.
        if (output->IsAttached()) {
            RaiseOutputEvent(Hardware(), this, &Drosk::IDrosk::OutputDisconnected, *output, true);
            output->SetAttached(false);
        }
        // Only the last channel can be taken out without renumbering the
        // others; the accessory's channel always is the last one.
        const bool isLast = channel == GetChannelList().back();
        // The query comes last, so handlers are asked only about an output that could really be
        // removed.
        if (output->GetUseCount() == 0 && isLast && AskOutputQuery(*output)) {
            std::unique_ptr<QuarvoInterfaceChannel> taken = TakeLastChannel();
            // The channel lets go of the output first, because the output is deleted here while
            // the channel itself lives until the end of this block.
            taken->SetOutput(nullptr);
            if (m_accessories.Find(AccessoryTypeOfOutput(output->GetType())) == output)
                m_accessories.TakeOutput(output);
            // The event passes the output by reference, so it has to be raised before the delete.
            // The map entry is gone by then, which leaves no pointer to a deleted output there.
            RaiseOutputEvent(Hardware(), this, &Drosk::IDrosk::OutputDetached, *output, true);
            delete output;
        }
    }
    // The index is forgotten even when the output was kept, so the next accessory goes through the
    // full setup in EnsureAccessoryOutput.
    m_accessoryOutputChannel = -1;
}

void BLEInterface::ReleaseAccessories()
{
    // Only the current kind is announced, and as disconnected only if it was plugged in. Other
    // kinds in the map are not reported.
    if (m_currentAccessoryType != 0) {
        if (m_accessoryAttached)
            RaiseAccessoryEvent(Hardware(), this, &Drosk::IDrosk::AccessoryDisconnected, m_currentAccessoryType);
        RaiseAccessoryEvent(Hardware(), this, &Drosk::IDrosk::AccessoryRemoved, m_currentAccessoryType);
    }
    // The last channel's output goes with its channel, not with the map.
    if (QuarvoOutput* output = LastChannelOutput();
        GetType() == Cart && output && m_accessories.Find(AccessoryTypeOfOutput(output->GetType())) == output)
        m_accessories.TakeOutput(output);
}

// ---- Settings of the cart ----

void BLEInterface::LoadAccessorySettings(const QDomElement& element)
{
    // The last channel's output is registered before the elements are read, so it takes precedence
    // over an element of the same kind and is the first to become current.
    if (QuarvoOutput* output = LastChannelOutput(); output && output->GetAccessoryType() != 0) {
        m_accessories.Insert(output->GetAccessoryType(), output);
        if (m_currentAccessoryType == 0)
            m_currentAccessoryType = output->GetAccessoryType();
    }
    for (QDomElement child = element.firstChildElement(AccessoryElementTag); !child.isNull();
         child = child.nextSiblingElement(AccessoryElementTag)) {
        // A missing or unreadable attribute gives 0, which is neither driven nor passive, so the
        // element is skipped.
        const int type = child.attribute(AccessoryTypeKey).toInt();
        // A kind held already (twice in the file, or the last channel's)
        // keeps the one it has.
        if ((!IsDrivenAccessoryKind(type) && !IsPassiveKind(type)) || m_accessories.Find(type))
            continue;
        // The output is held by the map with no channel until the accessory is detected.
        if (IsDrivenAccessoryKind(type)) {
            auto* output = new QuarvoOutput(type == AccessoryMap::Fan ? AccessoryMap::FanOutputType : AccessoryMap::MotorOutputType, &Datasheets(), Hardware());
            output->SetInterface(this);
            m_accessories.Insert(type, output);
            output->LoadSettings(child);
        } else {
            m_accessories.Insert(type, new HardwareAccessory(this, type));
        }
        // The first kind found becomes current and later ones leave it alone: with a fan on the
        // last channel and an element of kind 3, the fan stays current.
        if (m_currentAccessoryType == 0)
            m_currentAccessoryType = type;
        if (IsPassiveKind(type))
            RaiseAccessoryEvent(Hardware(), this, &Drosk::IDrosk::AccessoryAdded, type);
    }
}

void BLEInterface::SaveAccessorySettings(QDomElement& element) const
{
    const QuarvoOutput* last = LastChannelOutput();
    const int lastType = last ? last->GetAccessoryType() : 0;
    QDomDocument document = element.ownerDocument();
    for (const int kind : m_accessories.Kinds()) {
        // The last channel's accessory is not written here, since LoadAccessorySettings takes it
        // from the channel itself. For kinds without an output the type attribute is all that is
        // stored.
        if (kind == lastType)
            continue;
        QDomElement child = document.createElement(AccessoryElementTag);
        child.setAttribute(AccessoryTypeKey, kind);
        if (const QuarvoOutput* output = m_accessories.GetOutput(kind))
            output->SaveSettings(child);
        element.appendChild(child);
    }
}

// ---- Magnetic declination ----

void BLEInterface::PollDeclination()
{
    const QuarvoSensor* position = nullptr;
    for (int channel = 0; channel < int(GetChannelList().size()) && !position; ++channel)
        if (const QuarvoSensor* sensor = SensorOn(channel); sensor && sensor->GetId() == PositionSensorId)
            position = sensor;
    // Without a position sensor there is nothing to wait for, so the pending mark is cleared.
    // While a sensor is present but has no fix, the mark stays.
    if (!position) {
        m_declinationPending = false;
        return;
    }
    const double latitude = CurrentValueOf(*position, LatitudeMeasurementId);
    const double longitude = CurrentValueOf(*position, LongitudeMeasurementId);
    // No fix yet: the next poll tries again.
    if (latitude == 0.0 || longitude == 0.0)
        return;
    // The altitude is divided by 1000 to get kilometres, so 250 becomes 0.25. A missing altitude
    // is computed as 0.
    ApplyMagneticDeclination(longitude, latitude, CurrentValueOf(*position, AltitudeMeasurementId) / 1000.0);
}

void BLEInterface::ApplyMagneticDeclination(double longitude, double latitude, double altitudeKm)
{
    // Cleared before computing, so a missing model or a failed computation does not leave the
    // request pending.
    m_declinationPending = false;
    // The model object is made on first use and kept for later computations.
    if (!m_declination)
        m_declination = std::make_unique<MagneticDeclination>();
    // Compute takes latitude first, while this method takes longitude first; swapping them would
    // still compile. Today's date is passed because the magnetic field drifts over the years.
    const MagneticDeclination::Result result =
        m_declination->Compute(latitude, longitude, altitudeKm, QDate::currentDate());
    switch (result.outcome) {
    case MagneticDeclination::Outcome::NoModel:
        qDebug() << "WMM.COF not found.  Magnetic Declenation can not be found.";
        return;
    case MagneticDeclination::Outcome::NoTimedModel:
        qDebug() << "Magnetic model not loaded or timed magnetic model can't allocate memory.";
        return;
    case MagneticDeclination::Outcome::Failed:
        return;
    case MagneticDeclination::Outcome::Computed:
        break;
    }
    for (int channel = 0; channel < int(GetChannelList().size()); ++channel) {
        const QuarvoSensor* sensor = SensorOn(channel);
        if (!sensor || sensor->GetId() != MagneticFieldSensorId)
            continue;
        // The value goes to the first magnetic-field sensor in channel order, and the search ends
        // there even if that sensor has no declination measurement.
        if (QuarvoMeasurement* declination = sensor->FindMeasurementByChannelId(DeclinationChannelTag))
            declination->SetCurrentValue(result.degrees);
        return;
    }
}
