/*
 * Turns an adapter or a multi-port channel into the sensor the page asks for, and moves or
 * switches such sensors when plugs or outputs change. The configuring calls find the interface,
 * collect its channels with their positions and hand a start position to CreateSensorOnChannels,
 * which picks the channels, has the interface make the sensor and links the records. Photogate
 * timers and the analog ports bypass that and add the sensor straight to one channel. The methods
 * share m_sensors and m_channelWaitList, and making a sensor can delete records in them, so a
 * record pointer held across that step must be looked up again.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "hardware/api/IDigitalInterface.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IInterfaceChannel.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/IOutput.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QStringList>
#include <QtXml/QDomElement>

#include <algorithm>
#include <vector>

namespace {

constexpr int kDigitalAdapterType = 1;
// Positions count from 0 in the interface's channel list, so the digital ports need a list of at
// least eight entries.
constexpr int kFirstDigitalPortPosition = 6;
constexpr int kSecondDigitalPortPosition = 7;
constexpr int kLaserSwitchCandidates = 4;

bool IsGateId(int sensorId)
{
    return sensorId == QuarvoLibShim::kFirstGateId || sensorId == QuarvoLibShim::kSecondGateId;
}

// The ids that ConfigureAdapterAsSensor handles through the digital adapter. The photogate timer
// is absent because it is dealt with before this test.
bool IsAdapterConfiguredId(int sensorId)
{
    return sensorId == QuarvoLibShim::kDigitalTimerId || IsGateId(sensorId);
}

// Null entries in the list are skipped, and with several interfaces of the type the first in the
// manager's order wins. The result is null without hardware.
Drosk::IInterface* FirstInterfaceOfType(const Drosk::IDrosk* hardware, int type)
{
    if (hardware == nullptr)
        return nullptr;
    for (Drosk::IInterface* interface : hardware->GetInterfaces())
        if (interface != nullptr && interface->GetType() == type)
            return interface;
    return nullptr;
}

// The positions of the gate's candidates that a gate of that many inputs
// uses; "BeamletChannels" moves one of them onto the third channel.
QVector<int> GatePositions(int inputCount, const QDomElement& element)
{
    // The pieces are compared as exact text, without trimming: for two inputs "0,2" gives
    // positions 0 and 2, while "0, 2" falls back to 0 and 1. The first piece of a pair is not
    // looked at.
    const QStringList beamlet = element.attribute(QStringLiteral("BeamletChannels")).split(QLatin1Char(','));
    const bool hasBeamlet = element.hasAttribute(QStringLiteral("BeamletChannels"));
    if (inputCount <= 0)
        return {0};
    if (inputCount == 1)
        return hasBeamlet && beamlet.size() == 1 && beamlet.first() == QLatin1String("2") ? QVector<int>{2}
                                                                                          : QVector<int>{0};
    if (inputCount == 2)
        return hasBeamlet && beamlet.size() == 2 && beamlet.at(1) == QLatin1String("2") ? QVector<int>{0, 2}
                                                                                        : QVector<int>{0, 1};
    return {0, 1, 2};
}

}  // namespace

Drosk::IInterface* QuarvoLibShim::FindDigitalAdapter() const
{
    return FirstInterfaceOfType(m_hardware, kDigitalAdapterType);
}

Drosk::IInterface* QuarvoLibShim::FindMultiPortInterface() const
{
    return FirstInterfaceOfType(m_hardware, kMultiPortInterfaceType);
}

// A missing sensor, a missing attribute and text that is no decimal number all count as one input.
// A number that does parse is returned as it is, zero and negatives included.
int QuarvoLibShim::GetSensorInputCount(int sensorId) const
{
    QDomElement element;
    if (!m_datasheets->GetSensorElement(sensorId, element))
        return 1;
    bool read = false;
    const int count = element.attribute(QStringLiteral("NumInputs"), QStringLiteral("1")).toInt(&read, 10);
    return read ? count : 1;
}

// Each position is the index in the interface's full list, with skipped and null channels counted.
// A sensor on channels 0 and 2 yields two entries with positions 0 and 2, so an index into the
// result is not a position.
QuarvoLibShim::PlacedChannels QuarvoLibShim::CollectSensorChannels(const Drosk::IInterface& interface,
                                                                   const Drosk::ISensor* sensor, bool all)
{
    PlacedChannels placed;
    const QVector<Drosk::IInterfaceChannel*> channels = interface.GetChannels();
    for (int position = 0; position < channels.size(); ++position) {
        Drosk::IInterfaceChannel* channel = channels.at(position);
        if (channel != nullptr && (all || (sensor != nullptr && channel->GetSensor() == sensor)))
            placed.append({channel, position});
    }
    return placed;
}

// Goes by the id of the sensor the record holds now, while sensorId names the one to make. The
// gain is applied only on the photogate timer's path, and created is written only when a sensor
// was made.
bool QuarvoLibShim::ConfigureAdapterAsSensor(QLSSensor& record, int sensorId, int gainValue, bool useLaserSwitch,
                                             QUuid& created)
{
    Drosk::ISensor* sensor = record.sensor;
    if (sensor == nullptr)
        return false;
    const int ownId = sensor->GetId();
    if (ownId == kPhotogateTimerId) {
        const std::vector<Drosk::IInterfaceChannel*>& channels = sensor->GetChannels();
        if (!channels.empty() && channels.front() != nullptr)
            if (Drosk::ISensor* made = channels.front()->AddSensorById(sensorId)) {
                created = made->GetUuid();
                SetSensorGain(made, gainValue);
            }
        return true;
    }
    if (!IsAdapterConfiguredId(ownId))
        return false;
    Drosk::IInterface* adapter = FindDigitalAdapter();
    if (adapter == nullptr)
        return false;
    const int inputCount = GetSensorInputCount(sensorId);
    // Up to two inputs, only the channels the present sensor holds are candidates. From three
    // inputs on, the whole adapter is offered.
    const PlacedChannels candidates = CollectSensorChannels(*adapter, sensor, inputCount > 2);
    if (candidates.isEmpty())
        return false;
    int start = 0;
    bool waits = false;
    // The size test must come before the access to the fourth candidate, which would otherwise be
    // out of range.
    if (IsGateId(ownId) && useLaserSwitch && candidates.size() == kLaserSwitchCandidates &&
        candidates.at(3).channel->IsPlugged() && inputCount == 1) {
        start = candidates.at(3).position;
    } else {
        // With candidates at positions 0, 1 and 2 and only 1 plugged, a one-input sensor starts at
        // 1 and a two-input sensor at 0. With nothing plugged the start stays 0, and only a
        // one-input sensor is marked as waiting.
        const auto available = std::find_if(candidates.begin(), candidates.end(),
                                            [](const PlacedChannel& placed) { return placed.channel->IsPlugged(); });
        if (available != candidates.end())
            start = inputCount == 1 ? available->position : 0;
        else
            waits = inputCount == 1;
    }
    const bool made = CreateSensorOnChannels(*adapter, &record, sensorId, candidates, start, useLaserSwitch, created);
    // Creation may have deleted the record, so only its address is compared here. It joins the
    // wait list only if m_sensors still holds it, and at most once, whether or not a sensor was
    // made.
    if (waits && !m_channelWaitList.contains(&record) && m_sensors.contains(&record))
        m_channelWaitList.append(&record);
    return made;
}

// An analog port takes the sensor and its gain directly on its channel. The digital ports go
// through the general creation without a record, so no gates are linked, and the gain is not used
// there.
bool QuarvoLibShim::ConfigureChannelAsSensor(int portCode, int sensorId, int gainValue, QUuid& created)
{
    Drosk::IInterface* interface = FindMultiPortInterface();
    if (interface == nullptr)
        return false;
    const QVector<Drosk::IInterfaceChannel*> channels = interface->GetChannels();
    if (portCode == kFirstAnalogPortCode || portCode == kSecondAnalogPortCode) {
        const int position = portCode == kFirstAnalogPortCode ? 2 : 3;
        if (channels.size() <= position || channels.at(position) == nullptr)
            return false;
        Drosk::ISensor* made = channels.at(position)->AddSensorById(sensorId);
        if (made == nullptr)
            return false;
        created = made->GetUuid();
        SetSensorGain(made, gainValue);
        return true;
    }
    if (portCode != kDigitalPortCode || channels.size() <= kSecondDigitalPortPosition)
        return false;
    const Drosk::IInterfaceChannel* first = channels.at(kFirstDigitalPortPosition);
    const Drosk::IInterfaceChannel* second = channels.at(kSecondDigitalPortPosition);
    // The second digital port is chosen only for a one-input sensor when it alone is plugged. With
    // both or neither plugged, the start stays at position 6.
    int start = kFirstDigitalPortPosition;
    if (GetSensorInputCount(sensorId) == 1 && second != nullptr && second->IsPlugged() &&
        (first == nullptr || !first->IsPlugged()))
        start = kSecondDigitalPortPosition;
    return CreateSensorOnChannels(*interface, nullptr, sensorId, CollectSensorChannels(*interface, nullptr, true),
                                  start, false, created);
}

// Tries up to three ways of picking channels, from the strictest to the loosest, and stops at the
// first that succeeds. The record is null when no adapter sensor is being configured; the linking
// at the end is then skipped.
bool QuarvoLibShim::CreateSensorOnChannels(Drosk::IInterface& interface, QLSSensor* record, int sensorId,
                                           const PlacedChannels& candidates, int start, bool useLaserSwitch,
                                           QUuid& created)
{
    const int inputCount = GetSensorInputCount(sensorId);
    QVector<Drosk::IInterfaceChannel*> chosen;
    Drosk::ISensor* otherGate = nullptr;
    const bool isGate = record != nullptr && record->sensor != nullptr && IsGateId(record->sensor->GetId());
    bool selected = false;
    // The datasheet element is that of the gate itself, whereas the input count belongs to the
    // sensor to be made. With the laser switch this choice is passed over.
    if (isGate && !useLaserSwitch) {
        QDomElement element;
        m_datasheets->GetSensorElement(record->sensor->GetId(), element);
        selected = SelectGateChannels(*record->sensor, element, candidates, inputCount, chosen, otherGate);
    }
    // Takes free, plugged channels from the start position on and needs all three. With positions
    // 0 to 3 free and 1 unplugged, it picks 0, 2 and 3.
    if (!selected && inputCount == 3) {
        for (const PlacedChannel& placed : candidates)
            if (placed.position >= start && placed.channel->GetSensor() == nullptr && placed.channel->IsPlugged() &&
                chosen.size() < 3)
                chosen.append(placed.channel);
        selected = chosen.size() == 3;
    }
    // Starts afresh, since the pass above may have left one or two channels behind. This pass asks
    // for free channels but not for plugged ones.
    if (!selected) {
        chosen.clear();
        for (const PlacedChannel& placed : candidates)
            if (chosen.size() < inputCount && placed.channel->GetIndex() >= start &&
                placed.channel->GetSensor() == nullptr)
                chosen.append(placed.channel);
    }
    if (chosen.isEmpty())
        return false;
    // Making the sensor removes or parks what sits on its channels, the gates
    // among them, and their records go with the events it raises: the gates
    // are found again by identity afterwards.
    const bool configuresGate = record != nullptr;
    const QUuid gateId = configuresGate && record->sensor != nullptr ? record->sensor->GetUuid() : QUuid();
    const QUuid otherGateId = otherGate != nullptr ? otherGate->GetUuid() : QUuid();
    Drosk::ISensor* made = interface.AddSensor(chosen, sensorId, false, false);
    if (made == nullptr)
        return false;
    // This holds for every record passed in, the digital timer's as well as a gate's.
    if (configuresGate) {
        // The parameter is reassigned because the pointer passed in may be stale by now. The other
        // gate is found only while it has no partner, so one already joined to a sensor keeps its
        // link.
        record = gateId.isNull() ? nullptr : FindRecordByUuid(gateId);
        QLSSensor* otherRecord = otherGateId.isNull() ? nullptr : FindSensorRecord(otherGateId);
        QLSSensor* madeRecord = FindRecordOfSensor(made);
        if (record != nullptr && madeRecord != nullptr) {
            record->partner = madeRecord;
            record->pairingState = 1;
            if (otherRecord != nullptr) {
                otherRecord->partner = madeRecord;
                otherRecord->pairingState = 2;
            }
        }
        // Collected first and deleted after the loop, because a deletion changes m_sensors while
        // it is being walked. Records without a sensor, non-digital sensors and digital ones with
        // a partner are kept.
        QList<QLSSensor*> replaced;
        for (QLSSensor* other : m_sensors) {
            if (other == record || other == otherRecord || other == madeRecord || other->sensor == nullptr)
                continue;
            if (IsGateId(other->sensor->GetId()))
                other->pairingState = 3;
            else if (other->sensor->IsDigitalSensor() && other->partner == nullptr)
                replaced.append(other);
        }
        // The plain digital sensors the new sensor took the place of leave
        // every list and link, so nothing can reach them any more.
        for (QLSSensor* gone : replaced)
            DeleteSensorRecord(gone);
    }
    created = made->GetUuid();
    return true;
}

// Succeeds only with exactly inputCount channels; otherwise chosen is emptied so that the caller
// can try another way. The positions index the candidates list, not the interface's channels.
bool QuarvoLibShim::SelectGateChannels(const Drosk::ISensor& gate, const QDomElement& element,
                                       const PlacedChannels& candidates, int inputCount,
                                       QVector<Drosk::IInterfaceChannel*>& chosen, Drosk::ISensor*& otherGate)
{
    chosen.clear();
    if (candidates.size() > inputCount) {
        for (const int position : GatePositions(inputCount, element)) {
            if (position >= candidates.size())
                continue;
            Drosk::IInterfaceChannel* candidate = candidates.at(position).channel;
            // The first two candidates are taken even when unplugged. An unplugged third one is
            // replaced by the first digital channel that carries a different gate, which is
            // reported through otherGate so that its record can be linked too.
            if (position < 2 || candidate->IsPlugged()) {
                chosen.append(candidate);
                continue;
            }
            Drosk::IDigitalInterface* digital = m_hardware != nullptr ? m_hardware->GetDigitalInterface() : nullptr;
            std::vector<Drosk::IInterfaceChannel*> digitalChannels;
            if (digital != nullptr)
                digital->GetDigitalChannels(digitalChannels);
            for (Drosk::IInterfaceChannel* channel : digitalChannels) {
                Drosk::ISensor* sensor = channel != nullptr ? channel->GetSensor() : nullptr;
                if (sensor != nullptr && sensor != &gate && IsGateId(sensor->GetId())) {
                    chosen.append(channel);
                    otherGate = sensor;
                    break;
                }
            }
        }
    }
    if (chosen.size() == inputCount)
        return true;
    chosen.clear();
    return false;
}

// Swaps the last channel of the partner's combined sensor for the first channel the gate holds.
// With channels a, b, c and a gate on g, the sensor moves to a, b, g. It refuses when c is
// plugged, since that input is in use.
bool QuarvoLibShim::LinkGateSensors(QLSSensor& gate, QLSSensor& partner)
{
    // The cast gives null for a missing sensor as well as for one of another class, so the test
    // below covers both.
    auto* combined = dynamic_cast<QuarvoSensor*>(partner.sensor);
    Drosk::IInterface* adapter = FindDigitalAdapter();
    if (combined == nullptr || adapter == nullptr || gate.sensor == nullptr)
        return false;
    const std::vector<Drosk::IInterfaceChannel*> old = combined->GetChannels();
    if (old.empty() || old.back() == nullptr || old.back()->IsPlugged())
        return false;
    const PlacedChannels gateChannels = CollectSensorChannels(*adapter, gate.sensor, false);
    if (gateChannels.isEmpty())
        return false;
    std::vector<Drosk::IInterfaceChannel*> moved(old.begin(), old.end() - 1);
    moved.push_back(gateChannels.first().channel);
    return combined->MoveChannels(old, moved);
}

// Deals with the first waiting record whose sensor holds the given channel on the digital adapter,
// and returns false when there is none.
bool QuarvoLibShim::PlacePendingSensor(Drosk::IInterfaceChannel& channel)
{
    Drosk::IInterface* adapter = FindDigitalAdapter();
    if (adapter == nullptr)
        return false;
    for (QLSSensor* record : m_channelWaitList) {
        const PlacedChannels held = CollectSensorChannels(*adapter, record->sensor, false);
        const bool concerned = std::any_of(held.begin(), held.end(),
                                           [&](const PlacedChannel& placed) { return placed.channel == &channel; });
        if (!concerned)
            continue;
        // Each path from here on returns, which is what allows the list to be changed inside the
        // loop over it.
        if (channel.GetSensor() != nullptr) {
            m_channelWaitList.removeOne(record);
            return true;
        }
        auto* sensor = dynamic_cast<QuarvoSensor*>(held.first().channel->GetSensor());
        const bool moved = sensor != nullptr && sensor->MoveChannels({held.first().channel}, {&channel});
        if (moved)
            m_channelWaitList.removeOne(record);
        return moved;
    }
    return false;
}

// Matches by the channel's own index, not its position in the list, and stops at the first match.
// Without an interface or a matching channel nothing happens.
void QuarvoLibShim::RestoreOutputSensor(Drosk::IOutput& output, int sensorId, int channelIndex, bool on)
{
    Drosk::IInterface* interface = output.GetInterface();
    if (interface == nullptr)
        return;
    for (Drosk::IInterfaceChannel* channel : interface->GetChannels()) {
        if (channel == nullptr || channel->GetIndex() != channelIndex)
            continue;
        // A sensor already on the channel is switched, not replaced, and its id is not compared
        // with sensorId. Its first measurement is disabled and enabled along with it.
        if (Drosk::ISensor* sensor = channel->GetSensor()) {
            sensor->SetActive(on);
            const std::vector<Drosk::IMeasurement*> measurements = sensor->GetMeasurements();
            if (!measurements.empty() && measurements.front() != nullptr)
                measurements.front()->SetDisabled(!on);
        } else if (on) {
            interface->AddSensor({channel}, sensorId, false, false);
        }
        return;
    }
}
