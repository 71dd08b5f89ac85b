/*
 * Keeps a table of timer records, each with a consecutive run of digital channels, and answers
 * from it which timer, input, sensor or port a channel belongs to. AddDigitalSensor extends the
 * table and the channel list together, while DetachSensor only clears the timer, so channel
 * numbers stay put and the slot can be taken again. PollForConnections turns the timers' probe
 * masks into plug states and events. The runs must stay in ascending order without gaps, because
 * FindSensorOnChannel and FollowProbeState work from that order and not from stored end positions.
 */
#include "hardware/wired/sensorbus/digital/QuadrinDigitalInterface.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"

namespace {

constexpr int kDigitalAdapterType = 1;

// The event comes as a pointer to member, so one helper serves both the connected and the
// disconnected event. Without a manager there is nobody to tell and nothing happens.
void RaiseDigitalSensorEvent(Drosk::IDrosk* hardware,
                             ZEvent<Drosk::IDrosk&, Drosk::SensorEventArgs&> Drosk::IDrosk::*event,
                             QuarvoSensor* sensor)
{
    if (!hardware)
        return;
    // A named local, because the event takes its arguments by non-const reference.
    Drosk::SensorEventArgs args(sensor);
    (hardware->*event).Raise(*hardware, args);
}

void RaiseDigitalChannelEvent(Drosk::IDrosk* hardware,
                              ZEvent<Drosk::IDrosk&, Drosk::ChannelEventArgs&> Drosk::IDrosk::*event,
                              QuarvoInterfaceChannel* channel)
{
    if (!hardware)
        return;
    Drosk::ChannelEventArgs args(channel);
    (hardware->*event).Raise(*hardware, args);
}

}  // namespace

QuadrinDigitalInterface::QuadrinDigitalInterface(InterfaceEnvironment environment) : IDigitalHub(environment)
{
    SetName(QStringLiteral("Quadrin Digital"));
}

QuadrinDigitalInterface::~QuadrinDigitalInterface()
{
    // Done here and not left to the base destructor, which runs when m_records and this class's
    // overrides are already gone.
    DetachAllSensors();
}

// ---- Records ----

const DigitalTimerRecord* QuadrinDigitalInterface::RecordOf(const QuarvoSensor* timer) const
{
    // A free record has a null timer, so without this test a null argument would match the first
    // free record.
    if (!timer)
        return nullptr;
    for (const DigitalTimerRecord& record : m_records)
        if (record.timer == timer)
            return &record;
    return nullptr;
}

DigitalTimerRecord* QuadrinDigitalInterface::RecordOf(const QuarvoSensor* timer)
{
    // as_const selects the const overload; without it this method would call itself without end.
    // The pointer leads into m_records and goes stale when the vector grows or is cleared.
    return const_cast<DigitalTimerRecord*>(std::as_const(*this).RecordOf(timer));
}

bool QuadrinDigitalInterface::HasAllChannels(const DigitalTimerRecord& record) const
{
    // A four-input record that starts at channel 4 ends at 7, so the list must hold at least 8
    // channels.
    return record.firstDigitalChannel >= 0 && record.LastDigitalChannel() < int(GetChannelList().size());
}

QuarvoInterfaceChannel* QuadrinDigitalInterface::ChannelAt(int index) const
{
    const auto& channels = GetChannelList();
    // An index outside the list gives null, so callers may pass a sum of first channel and input
    // without checking it first.
    return index >= 0 && index < int(channels.size()) ? channels[std::size_t(index)] : nullptr;
}

QuarvoSensor* QuadrinDigitalInterface::SensorOnChannel(int index) const
{
    const QuarvoInterfaceChannel* channel = ChannelAt(index);
    return channel ? channel->GetSensor() : nullptr;
}

bool QuadrinDigitalInterface::ChannelHoldsSensorOrProbe(int index) const
{
    const QuarvoInterfaceChannel* channel = ChannelAt(index);
    return channel && channel->IsInUse();
}

void QuadrinDigitalInterface::AppendDigitalChannels(int count)
{
    for (int i = 0; i < count; ++i) {
        // The list size is read again on each pass, so a channel's index equals its position in
        // the list, which ChannelAt and the index lookups depend on.
        auto channel = std::make_unique<QuarvoInterfaceChannel>(int(GetChannelList().size()), this, Hardware());
        channel->SetKind(QuarvoInterfaceChannel::JxDigitalKind);
        // FollowProbeState skips channels without plug detection, so this is what lets the probe
        // mask reach the new channel.
        channel->SetPlugDetect(true);
        AppendChannel(std::move(channel));
    }
}

bool QuadrinDigitalInterface::AddDigitalSensor(QuarvoSensor* sensor, int port)
{
    // A second record for the same timer would be unreachable, since RecordOf stops at the first
    // match.
    if (!sensor || !DigitalTimerId::IsTimer(sensor->GetId()) || RecordOf(sensor))
        return false;
    const int inputs = DigitalTimerId::InputsOf(sensor->GetId());
    // The input count must be equal because a record's run is fixed between its neighbours. With a
    // free four-input and a free two-input record, a two-input timer passes over the first and
    // takes the second.
    for (DigitalTimerRecord& record : m_records) {
        // A reused record keeps its port, as a loaded one has it.
        if (record.IsFree() && record.InputCount() == inputs) {
            record.timer = sensor;
            UpdateChannelNames();
            return true;
        }
    }
    // Free records count too, as they keep their channels. After records of 2 and 4 inputs the new
    // run starts at 6; a two-input timer then needs 8 channels, so a list of 7 gets one more.
    int first = 0;
    for (const DigitalTimerRecord& record : m_records)
        first += record.InputCount();
    // Channels that a loaded set-up left beyond the records are reused.
    if (int(GetChannelList().size()) < first + inputs)
        AppendDigitalChannels(first + inputs - int(GetChannelList().size()));
    DigitalTimerRecord record;
    record.timer = sensor;
    // A negative port falls back to the timer's own first channel, and a negative index there is
    // stored as 0.
    record.port = port >= 0 ? port : std::max(sensor->FirstChannelIndex(), 0);
    record.firstDigitalChannel = first;
    record.inputs.resize(std::size_t(inputs));
    m_records.push_back(std::move(record));
    UpdateChannelNames();
    // Raised last, when record, channels and names are in place, so that a handler can already
    // query the new timer.
    if (Drosk::IDrosk* hardware = Hardware()) {
        Drosk::InterfaceEventArgs added(this);
        hardware->InterfaceAdded.Raise(*hardware, added);
    }
    return true;
}

void QuadrinDigitalInterface::AssignSensorToPort(QuarvoSensor* sensor, int index)
{
    if (!sensor || !DigitalTimerId::IsTimer(sensor->GetId()) || RecordOf(sensor))
        return;
    // The index is a position in m_records, as IndexOfSensor returns it, and not a wired-bus port
    // or a channel number.
    if (index >= 0 && index < int(m_records.size()))
        m_records[std::size_t(index)].timer = sensor;
}

bool QuadrinDigitalInterface::DetachSensor(QuarvoSensor* sensor)
{
    DigitalTimerRecord* record = RecordOf(sensor);
    if (!record)
        return false;
    // Port, inputs and first channel stay as they are. Erasing the record would leave a gap in the
    // runs and upset the lookups for the records after it.
    record->timer = nullptr;
    return true;
}

int QuadrinDigitalInterface::CountAttachedSensors() const
{
    int count = 0;
    for (const DigitalTimerRecord& record : m_records)
        count += record.IsFree() ? 0 : 1;
    return count;
}

int QuadrinDigitalInterface::IndexOfSensor(const QuarvoSensor* sensor) const
{
    const DigitalTimerRecord* record = RecordOf(sensor);
    // The records lie contiguously in the vector, so the pointer difference is the index: the
    // third record gives 2.
    return record ? int(record - m_records.data()) : -1;
}

void QuadrinDigitalInterface::RemoveTimerSensors(QuarvoSensor* timer)
{
    Drosk::IDrosk* hardware = Hardware();
    if (!hardware)
        return;
    // The loop runs over its own vector of channel pointers. Each channel is asked for its sensor
    // only when its turn comes, since one sensor can sit on several channels and may be gone after
    // the first removal.
    for (QuarvoInterfaceChannel* channel : GetChannelsOfSensor(timer))
        if (QuarvoSensor* sensor = channel->GetSensor())
            hardware->RemoveSensor(sensor, true, 0);
}

// ---- Channels of the timers ----

QuarvoSensor* QuadrinDigitalInterface::FindSensorOnChannel(int channelIndex) const
{
    if (channelIndex < 0 || channelIndex >= int(GetChannelList().size()))
        return nullptr;
    QuarvoSensor* timer = nullptr;
    // The loop has no early exit, so the last record that starts at or below the channel wins.
    // With runs starting at 0 and 4, channel 5 passes both tests and ends with the second timer.
    for (const DigitalTimerRecord& record : m_records)
        if (record.firstDigitalChannel <= channelIndex)
            timer = record.timer;
    return timer;
}

int QuadrinDigitalInterface::GetInputOnChannel(int channelIndex) const
{
    if (channelIndex < 0 || channelIndex >= int(GetChannelList().size()))
        return -1;
    int input = -1;
    // Follows the same walk as FindSensorOnChannel, so the two agree on the record. With runs
    // starting at 0 and 4, channel 5 first gives 5 and then 1, which is the result.
    for (const DigitalTimerRecord& record : m_records)
        if (record.firstDigitalChannel <= channelIndex)
            input = channelIndex - record.firstDigitalChannel;
    return input;
}

QuarvoSensor* QuadrinDigitalInterface::GetSensorOnInput(const QuarvoSensor* timer, int input) const
{
    const QuarvoInterfaceChannel* channel = GetChannelOfSensorInput(timer, input);
    return channel ? channel->GetSensor() : nullptr;
}

QuarvoSensor* QuadrinDigitalInterface::FindTimerInputOfChannel(const Drosk::IInterfaceChannel* channel,
                                                               int& input) const
{
    // ChannelAt gives null for a channel that does not exist, so a null argument would otherwise
    // match a record whose channels are missing.
    if (!channel)
        return nullptr;
    for (const DigitalTimerRecord& record : m_records)
        for (int k = 0; k < record.InputCount(); ++k)
            if (ChannelAt(record.firstDigitalChannel + k) == channel) {
                // Written on a match alone; otherwise the caller's value stays. A match in a free
                // record sets the input and still returns a null timer.
                input = k;
                return record.timer;
            }
    return nullptr;
}

QuarvoSensor* QuadrinDigitalInterface::FindTimerOfChannel(const Drosk::IInterfaceChannel* channel) const
{
    int input = 0;
    return FindTimerInputOfChannel(channel, input);
}

std::vector<QuarvoInterfaceChannel*> QuadrinDigitalInterface::GetChannelsOfSensor(const QuarvoSensor* timer) const
{
    std::vector<QuarvoInterfaceChannel*> channels;
    const DigitalTimerRecord* record = RecordOf(timer);
    // All or nothing, so that position k in the result can be read as input k.
    if (!record || !HasAllChannels(*record))
        return channels;
    for (int k = 0; k < record->InputCount(); ++k)
        channels.push_back(ChannelAt(record->firstDigitalChannel + k));
    return channels;
}

QuarvoInterfaceChannel* QuadrinDigitalInterface::GetChannelOfSensorInput(const QuarvoSensor* timer, int input) const
{
    const DigitalTimerRecord* record = RecordOf(timer);
    if (!record || input < 0 || input >= record->InputCount())
        return nullptr;
    // Unlike GetChannelsOfSensor this does not ask for the whole run: an input whose channel
    // exists is found even if later ones are missing.
    return ChannelAt(record->firstDigitalChannel + input);
}

QuarvoInterfaceChannel* QuadrinDigitalInterface::FindFreeDigitalChannel() const
{
    for (const DigitalTimerRecord& record : m_records) {
        // A free record's channels have no timer behind them, so a sensor put there would get no
        // data.
        if (record.IsFree() || !HasAllChannels(record))
            continue;
        for (int k = 0; k < record.InputCount(); ++k)
            if (!SensorOnChannel(record.firstDigitalChannel + k))
                return ChannelAt(record.firstDigitalChannel + k);
    }
    return nullptr;
}

bool QuadrinDigitalInterface::CanRemoveTimer(const QuarvoSensor* timer) const
{
    const DigitalTimerRecord* record = RecordOf(timer);
    // A timer without a record has no digital channels here that could hold it back.
    if (!record)
        return true;
    for (int k = 0; k < record->InputCount(); ++k)
        if (ChannelHoldsSensorOrProbe(record->firstDigitalChannel + k))
            return false;
    return true;
}

bool QuadrinDigitalInterface::AreInputsFree(const QuarvoSensor* timer) const
{
    // An unknown timer or an incomplete run gives an empty list, and the answer is then true.
    for (const QuarvoInterfaceChannel* channel : GetChannelsOfSensor(timer))
        if (channel->GetSensor() != nullptr || channel->GetOutput() != nullptr)
            return false;
    return true;
}

bool QuadrinDigitalInterface::AreOtherTimerChannelsInUse(const QuarvoSensor* timer) const
{
    for (const DigitalTimerRecord& record : m_records) {
        // The test for a null timer matters: without it, null would equal the timer of the free
        // records and leave them out. With null, no record is excluded for its timer.
        if ((timer && record.timer == timer) || !HasAllChannels(record))
            continue;
        for (int k = 0; k < record.InputCount(); ++k)
            if (ChannelHoldsSensorOrProbe(record.firstDigitalChannel + k))
                return true;
    }
    return false;
}

int QuadrinDigitalInterface::GetSensorGroupOfChannel(int channelIndex) const
{
    const QuarvoSensor* timer = FindSensorOnChannel(channelIndex);
    if (!timer)
        return 0;
    // Both kinds of two-input timer offer the same group on either input, so the timer's ID
    // settles it.
    switch (timer->GetId()) {
    case DigitalTimerId::kTwoInputCounter: return 10;
    case DigitalTimerId::kTwoInputTimer: return 8;
    default: break;
    }
    // On other timers the input decides: 0 and 1 give 13, 2 gives 12 and 3 gives 11. For a timer
    // whose run starts at channel 4, channel 6 is input 2 and so group 12.
    switch (GetInputOnChannel(channelIndex)) {
    case 2: return 12;
    case 3: return 11;
    default: return 13;
    }
}

bool QuadrinDigitalInterface::GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const
{
    const int group = GetSensorGroupOfChannel(channelIndex);
    if (group == 0)
        return false;
    AppendSensorGroup(group, sensors);
    return true;
}

int QuadrinDigitalInterface::GetSensorPort(const QuarvoSensor* sensor) const
{
    const QuarvoInterfaceChannel* channel = FindChannelOfSensor(sensor);
    if (!channel)
        return -1;
    // The sensor is the one on a digital channel, and the result is the port of the timer behind
    // it. Both ends of the run are tested, so a channel past the last record gives -1 here,
    // although FindSensorOnChannel would still name a timer.
    for (const DigitalTimerRecord& record : m_records)
        if (channel->GetIndex() >= record.firstDigitalChannel && channel->GetIndex() <= record.LastDigitalChannel())
            return record.port;
    return -1;
}

// ---- Connection ----

bool QuadrinDigitalInterface::IsConnected() const
{
    // The first record alone is looked at, whatever the later ones hold.
    return !m_records.empty() && !m_records.front().IsFree();
}

bool QuadrinDigitalInterface::IsChannelPresent(const Drosk::IInterfaceChannel* channel) const
{
    const QuarvoSensor* timer = FindTimerOfChannel(channel);
    // The timer's state comes first: without a connected timer the channel is absent, whatever the
    // base would say.
    return timer && timer->IsConnected() && QuarvoInterface::IsChannelPresent(channel);
}

bool QuadrinDigitalInterface::IsChannelConnected(const Drosk::IInterfaceChannel* channel) const
{
    const QuarvoSensor* timer = FindTimerOfChannel(channel);
    if (!timer || !timer->IsConnected())
        return false;
    const auto* own = dynamic_cast<const QuarvoInterfaceChannel*>(channel);
    const QuarvoSensor* sensor = own ? own->GetSensor() : nullptr;
    // A sensor that spans several channels is connected on this one only if its later channels are
    // connected too. Looking only at later channels makes the recursion end: for a sensor on
    // inputs 0 and 1, asking about 0 also asks about 1, which asks no further.
    if (sensor && sensor->GetChannels().size() > 1) {
        bool later = false;
        for (const QuarvoInterfaceChannel* held : GetChannelsOfSensor(timer)) {
            if (later && held->GetSensor() == sensor) {
                const QuarvoInterface* owner = sensor->GetQuarvoInterface();
                if (!owner || !owner->IsChannelConnected(held))
                    return false;
            }
            // Updated after the test above, so that the channel itself is not asked again, which
            // would recurse without end.
            later = later || held == own;
        }
    }
    return QuarvoInterface::IsChannelConnected(channel);
}

bool QuadrinDigitalInterface::IsInUse() const
{
    for (const DigitalTimerRecord& record : m_records) {
        // Neither free records nor channels with just a probe make the adapter count as in use.
        if (record.IsFree() || !HasAllChannels(record))
            continue;
        for (int k = 0; k < record.InputCount(); ++k)
            if (SensorOnChannel(record.firstDigitalChannel + k))
                return true;
    }
    return false;
}

void QuadrinDigitalInterface::FollowProbeState(const DigitalTimerRecord& record, int& channelIndex)
{
    // Bit k stands for input k, so a mask of 5 means probes on inputs 0 and 2. A missing or
    // disconnected timer leaves 0, all unplugged; -1, also used when the timer has no interface,
    // means all present.
    int mask = 0;
    if (record.timer && record.timer->IsConnected()) {
        const QuarvoInterface* owner = record.timer->GetQuarvoInterface();
        mask = owner ? owner->GetProbeState(record.timer) : -1;
    }
    // The index is the caller's and moves on in the loop header, so channels skipped by continue
    // still count. After a two-input and a four-input record it goes from 0 to 2 to 6, and the
    // next record starts on its own channel.
    for (int k = 0; k < record.InputCount() && channelIndex < int(GetChannelList().size()); ++k, ++channelIndex) {
        QuarvoInterfaceChannel* channel = ChannelAt(channelIndex);
        if (!channel || !channel->IsPlugDetect())
            continue;
        const bool present = mask == -1 || (mask & (1 << k)) != 0;
        // Events are raised on a change alone; otherwise each poll would repeat them.
        if (present == channel->IsPlugged())
            continue;
        // The new state is stored before anyone is told, so that the timing service and the event
        // handlers already see it.
        channel->SetPlugged(present);
        if (m_timingService)
            m_timingService->UpdateDigitalChannels();
        if (QuarvoSensor* sensor = channel->GetSensor()) {
            sensor->RaiseMeasurementAvailability();
            RaiseDigitalSensorEvent(Hardware(),
                                    present ? &Drosk::IDrosk::SensorConnected : &Drosk::IDrosk::SensorDisconnected,
                                    sensor);
        }
        RaiseDigitalChannelEvent(Hardware(),
                                 present ? &Drosk::IDrosk::ChannelConnected : &Drosk::IDrosk::ChannelDisconnected,
                                 channel);
    }
}

void QuadrinDigitalInterface::PollForConnections()
{
    int channelIndex = 0;
    // Free records are walked as well: they still take up channels, and leaving one out would
    // shift the masks of the records after it.
    for (const DigitalTimerRecord& record : m_records) {
        if (channelIndex >= int(GetChannelList().size()))
            break;
        FollowProbeState(record, channelIndex);
    }
}

void QuadrinDigitalInterface::OnSensorSetChanged(QuarvoSensor* attached, QuarvoSensor* detached)
{
    // A null sensor, or one that is on no interface, counts as not on the adapter.
    const auto onAdapter = [](const QuarvoSensor* sensor) {
        return sensor && sensor->GetQuarvoInterface() && sensor->GetQuarvoInterface()->GetType() == kDigitalAdapterType;
    };
    if (onAdapter(attached) || onAdapter(detached))
        UpdateChannelNames();
    // Needed for a change on any interface, since the parameters sent to the timers depend on
    // which sensors sit on their channels.
    PrepareSampling();
}

// ---- IDigitalHub ----

void QuadrinDigitalInterface::ReadGateSpacing(QuarvoSensor* photogate, double* spacing)
{
    // Read into a local and copied on success, so the caller's value survives a failed reading.
    // The argument must be a timer that holds a record, as ReadBeamletSpacing looks it up as one.
    double read = 0.0;
    if (spacing && ReadBeamletSpacing(photogate, read))
        *spacing = read;
}

void QuadrinDigitalInterface::TakeSensor(QuarvoSensor* sensor)
{
    // The result is dropped: a sensor that is no timer, or that already holds a record, changes
    // nothing.
    AddDigitalSensor(sensor, -1);
}

bool QuadrinDigitalInterface::SetTimeOffsetOfMeasurement(const QuarvoMeasurement* measurement, double seconds)
{
    QuarvoSensor* sensor = measurement ? measurement->GetSensor() : nullptr;
    if (!FindChannelOfSensor(sensor))
        return false;
    // The offset belongs to the sensor, so it applies to all its measurements and not just to the
    // one passed in.
    sensor->SetTimeOffset(seconds);
    return true;
}

// ---- Reset ----

void QuadrinDigitalInterface::DetachAllSensors()
{
    // Cleared first, so that a lookup made while the base takes the sensors off finds no record
    // instead of one for a timer that is going away.
    m_records.clear();
    // The base takes each sensor off and parks those that may not be
    // deleted in the unconnected list, then drops the channels.
    QuarvoInterface::ResetInterface();
}

void QuadrinDigitalInterface::ResetInterface()
{
    DetachAllSensors();
}
