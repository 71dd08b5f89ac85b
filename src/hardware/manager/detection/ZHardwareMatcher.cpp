/*
 * Pairs a description of saved hardware with the manager's live interfaces and returns the one
 * that fits. The AddSaved calls fill records keyed by id and must precede Match, which uses those
 * records up. Match first looks for exact pairs, links before interfaces, and takes each paired
 * record and candidate out of play. If a saved interface is left over, the remaining candidates
 * are thinned by looser rules and put to the user through an event, whose answer decides the
 * result.
 */
#include "hardware/manager/detection/ZHardwareMatcher.h"

#include <algorithm>

#include "hardware/api/DroskEventArgs.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/QuarvoSensor.h"

namespace {

constexpr int kMatcherCartType = 1029;

bool IsSensorChannel(const QuarvoInterfaceChannel& channel)
{
    return channel.GetKind() == QuarvoInterfaceChannel::QuadrinKind;
}

// An empty channel gives 0, the same value channelIds holds where no sensor is expected.
int SensorIdOnChannel(const QuarvoInterfaceChannel& channel)
{
    return channel.GetSensor() ? channel.GetSensor()->GetId() : 0;
}

}  // namespace

ZHardwareMatcher::ZHardwareMatcher(bool mode, QuarvoHardware* hardware) : m_hardware(hardware), m_mode(mode) {}

ZBLEHardwareMatcher::ZBLEHardwareMatcher(bool mode) : ZHardwareMatcher(mode, QuarvoHardware::Instance()) {}

bool ZHardwareMatcher::AddSavedInterface(const QUuid& id, int type, int subtype)
{
    InterfaceRecord record;
    record.id = id;
    record.type = type;
    record.subtype = subtype;
    m_interfaces.insert(id, record);
    return true;
}

// Duplicates are judged by sensorId, not by type, so two sensors of one type can be saved on
// different channels.
bool ZHardwareMatcher::AddSavedSensor(const QUuid& interfaceId, const QUuid& sensorId, int sensorTypeId,
                                      int channelIndex)
{
    auto found = m_interfaces.find(interfaceId);
    if (found == m_interfaces.end())
        return false;
    QVector<SensorRecord>& sensors = found->sensors;
    if (std::any_of(sensors.crbegin(), sensors.crend(), [&](const SensorRecord& s) { return s.id == sensorId; }))
        return false;
    sensors.append({sensorId, sensorTypeId, channelIndex});
    return true;
}

void ZHardwareMatcher::AddSavedOutput(const QUuid& interfaceId, const QUuid& outputId, int outputType,
                                      int channelIndex)
{
    auto found = m_interfaces.find(interfaceId);
    if (found != m_interfaces.end())
        found->outputs.append({outputId, outputType, channelIndex, nullptr});
}

bool ZHardwareMatcher::AddSavedLink(const QUuid& id, int type, int subtype, int accessoryType)
{
    m_links.insert(id, {id, type, subtype, accessoryType});
    return true;
}

int ZHardwareMatcher::Match(const QString& deviceName, Drosk::IInterface** out)
{
    if (out)
        *out = nullptr;
    // Without a saved interface there is nothing to look for.
    if (m_hardware == nullptr || m_interfaces.isEmpty())
        return NothingFound;
    // Id, type and subtype are copied because MatchAll may remove this record, which would leave
    // the reference dangling before AskUser and FindInterface need them.
    InterfaceRecord& first = m_interfaces.first();
    const QUuid firstId = first.id;
    const int type = first.type;
    const int subtype = first.subtype;
    QVector<QuarvoInterface*> candidates = m_hardware->GetMatchableInterfaces(type, true);
    if (candidates.isEmpty())
        return NothingFound;
    // Must run before MatchAll: with an empty table ChannelsAgree would accept whatever sensors a
    // candidate has.
    BuildChannelIdTable(first, *candidates.first());

    ZHardwareMapper mapper;
    MatchAll(candidates, mapper);
    // A link left unpaired also prevents Matched, even when every saved interface found its
    // partner.
    if (m_interfaces.isEmpty() && m_links.isEmpty()) {
        if (out)
            *out = mapper.FindInterface(firstId);
        return Matched;
    }
    // Prune reads the first saved interface, so it must not be reached with none left.
    if (m_interfaces.isEmpty())
        return NothingFound;
    Prune(candidates);
    if (candidates.isEmpty())
        return NothingFound;
    return AskUser(type, subtype, deviceName, candidates, out);
}

// The table is as long as the first candidate's count of sensor channels, and 0 means no sensor
// expected. With three such channels, sensor 5 on channel 0 and sensor 9 on channel 2 give 5, 0,
// 9; a sensor saved on channel 3 is dropped.
void ZHardwareMatcher::BuildChannelIdTable(InterfaceRecord& record, const QuarvoInterface& firstCandidate) const
{
    const auto& channels = firstCandidate.GetChannelList();
    const int length = int(std::count_if(channels.begin(), channels.end(),
                                         [](const QuarvoInterfaceChannel* c) { return IsSensorChannel(*c); }));
    record.channelIds = QVector<int>(length, 0);
    for (const SensorRecord& sensor : std::as_const(record.sensors))
        if (sensor.channelIndex >= 0 && sensor.channelIndex < length)
            record.channelIds[sensor.channelIndex] = sensor.sensorId;
}

int ZHardwareMatcher::MatchAll(QVector<QuarvoInterface*>& candidates, ZHardwareMapper& mapper)
{
    int count = MatchLinks(candidates, mapper);
    for (const QUuid& id : m_interfaces.keys()) {
        InterfaceRecord& record = m_interfaces[id];
        int expectedAccessory = 0;
        // An unpaired link of this id gives the accessory to expect. Once MatchLinks has removed
        // the link, the remembered last one stands in for it; without either, the candidate must
        // have no accessory.
        if (m_links.contains(id))
            expectedAccessory = m_links.value(id).accessoryType;
        else if (m_linkMatched && m_lastLinkId == id)
            expectedAccessory = m_lastLinkAccessory;
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
            QuarvoInterface* candidate = *it;
            const bool passes = candidate->GetType() == record.type && candidate->GetSubType() == record.subtype &&
                                OutputsAgree(record, *candidate) && ChannelsAgree(record, *candidate) &&
                                candidate->GetAccessoryType() == expectedAccessory;
            if (!passes) {
                // OutputsAgree may have filled some matches before the candidate failed. Left in
                // place, they would let the next candidate pass without having those outputs.
                for (OutputRecord& output : record.outputs)
                    output.match = nullptr;
                continue;
            }
            record.match = candidate;
            MapInterface(record, mapper);
            // Mapping comes first because record refers into m_interfaces. Erasing the candidate
            // keeps it from serving two records and invalidates the iterator, hence the break.
            m_interfaces.remove(id);
            candidates.erase(it);
            ++count;
            break;
        }
    }
    return count;
}

// Pairs each link with the first candidate of equal type, subtype and accessory. A saved interface
// with the same id, type and subtype is settled along with it, without comparing outputs or
// sensors.
int ZHardwareMatcher::MatchLinks(QVector<QuarvoInterface*>& candidates, ZHardwareMapper& mapper)
{
    int count = 0;
    for (const QUuid& id : m_links.keys()) {
        const LinkRecord link = m_links.value(id);
        const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const QuarvoInterface* c) {
            return c->GetType() == link.type && c->GetSubType() == link.subtype &&
                   c->GetAccessoryType() == link.accessoryType;
        });
        if (found == candidates.end())
            continue;
        QuarvoInterface* candidate = *found;
        mapper.MapInterface(id, candidate);
        m_lastLinkId = id;
        m_lastLinkAccessory = link.accessoryType;
        m_linkMatched = true;
        m_links.remove(id);
        candidates.erase(found);
        const auto record = m_interfaces.find(id);
        if (record != m_interfaces.end() && candidate->GetType() == record->type &&
            candidate->GetSubType() == record->subtype) {
            // The candidate is mapped under the link's id already.
            MapInterface(*record, mapper);
            m_interfaces.erase(record);
        }
        ++count;
    }
    return count;
}

// With no saved outputs the candidate must have none either. Otherwise each saved output needs a
// live one of its own with the same type and channel index, and extra live outputs do no harm.
// Every match must be null on entry, because a leftover one counts as found.
bool ZHardwareMatcher::OutputsAgree(InterfaceRecord& record, const QuarvoInterface& candidate) const
{
    const auto& channels = candidate.GetChannelList();
    if (record.outputs.isEmpty())
        return std::none_of(channels.begin(), channels.end(),
                            [](const QuarvoInterfaceChannel* c) { return c->GetOutput() != nullptr; });
    QVector<const QuarvoOutput*> taken;
    for (OutputRecord& output : record.outputs) {
        for (const QuarvoInterfaceChannel* channel : channels) {
            const QuarvoOutput* live = channel->GetOutput();
            if (live && !taken.contains(live) && live->GetType() == output.outputType &&
                channel->GetIndex() == output.channelIndex) {
                taken.append(live);
                output.match = const_cast<QuarvoOutput*>(live);
                break;
            }
        }
        if (output.match == nullptr)
            return false;
    }
    return true;
}

// Exact in both directions: a table of 5, 0 needs sensor 5 on the first channel and no sensor on
// the second. Channels beyond the table are not looked at.
bool ZHardwareMatcher::ChannelsAgree(const InterfaceRecord& record, const QuarvoInterface& candidate)
{
    const auto& channels = candidate.GetChannelList();
    if (channels.size() < std::size_t(record.channelIds.size()))
        return false;
    for (int j = 0; j < record.channelIds.size(); ++j) {
        const int expected = record.channelIds[j];
        const int present = SensorIdOnChannel(*channels[std::size_t(j)]);
        if (expected != 0 ? present != expected : channels[std::size_t(j)]->GetSensor() != nullptr)
            return false;
    }
    return true;
}

// Looser than ChannelsAgree, for choosing what to offer the user. With a table of 5, 0 an empty
// first channel passes and sensor 9 there fails, while the second channel may hold anything.
bool ZHardwareMatcher::NoSensorChannelDisagrees(const InterfaceRecord& record, const QuarvoInterface& candidate)
{
    const auto& channels = candidate.GetChannelList();
    if (channels.size() < std::size_t(record.channelIds.size()))
        return false;
    for (int j = 0; j < record.channelIds.size(); ++j) {
        const QuarvoInterfaceChannel& channel = *channels[std::size_t(j)];
        const int expected = record.channelIds[j];
        if (IsSensorChannel(channel) && expected != 0 && channel.GetSensor() &&
            channel.GetSensor()->GetId() != expected)
            return false;
    }
    return true;
}

void ZHardwareMatcher::MapInterface(const InterfaceRecord& record, ZHardwareMapper& mapper)
{
    // A record settled through its link has no match set, so it stops here; MatchLinks has already
    // mapped the interface.
    if (record.match == nullptr)
        return;
    mapper.MapInterface(record.id, record.match);
    for (const OutputRecord& output : record.outputs)
        if (output.match)
            mapper.MapOutput(output.id, output.match);
}

void ZHardwareMatcher::Prune(QVector<QuarvoInterface*>& candidates) const
{
    // A copy, because OutputsAgree writes matches into the record and this method is const.
    InterfaceRecord record = m_interfaces.first();
    const int firstLinkAccessory = m_links.isEmpty() ? 0 : m_links.first().accessoryType;
    const auto removed = [&](QuarvoInterface* candidate) {
        // With link accessory 7, carts with accessory 0 or 7 stay and one with 12 goes. Subtype,
        // outputs and sensors are not compared for carts.
        if (record.type == kMatcherCartType && firstLinkAccessory != 0)
            return candidate->GetType() != kMatcherCartType ||
                   (candidate->GetAccessoryType() != 0 && candidate->GetAccessoryType() != firstLinkAccessory);
        if (record.type == kMatcherCartType)
            return candidate->GetType() != kMatcherCartType;
        const bool kept = candidate->GetType() == record.type && candidate->GetSubType() == record.subtype &&
                          OutputsAgree(record, *candidate) && NoSensorChannelDisagrees(record, *candidate);
        for (OutputRecord& output : record.outputs)
            output.match = nullptr;
        return !kept;
    };
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(), removed), candidates.end());
}

int ZHardwareMatcher::AskUser(int type, int subtype, const QString& deviceName,
                              const QVector<QuarvoInterface*>& candidates, Drosk::IInterface** out) const
{
    QVector<Drosk::IInterface*> offered;
    for (QuarvoInterface* candidate : candidates)
        offered.append(candidate);
    Drosk::InterfaceMatchQueryEventArgs query(type, subtype, deviceName, offered, m_mode);
    // The answer is read as soon as Raise returns, so a handler must set chosenIndex before then.
    // It indexes the offered list: with two candidates 0 and 1 choose, a negative value refuses,
    // and 2 or more finds nothing.
    m_hardware->InterfaceMatchQuery.Raise(*m_hardware, query);
    if (query.chosenIndex < 0)
        return Refused;
    if (query.chosenIndex >= offered.size())
        return NothingFound;
    if (out)
        *out = offered[query.chosenIndex];
    return ChosenByUser;
}
