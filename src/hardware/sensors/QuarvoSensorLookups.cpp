// The sensor's searches and selections over its measurements, and the
// forwarders to its macro list.
#include "hardware/sensors/QuarvoSensor.h"

#include "hardware/api/IInterfaceChannel.h"
#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include <algorithm>

namespace {

// The generic type of a measurement that stands for one of the sensor's
// channels.
constexpr int ChannelMeasurementGenericType = 76;

using SensorMeasurements = std::vector<std::unique_ptr<QuarvoMeasurement>>;

// The scan stops at the first hit in list order, so when several measurements pass the test, the
// earliest one wins. The returned pointer is a loan: the unique_ptr in the list keeps ownership,
// so the pointer is valid only as long as that list entry. An empty list gives null.
template <typename Test>
QuarvoMeasurement* SensorFirstMeasurementWhere(const SensorMeasurements& measurements, Test test)
{
    for (const auto& measurement : measurements)
        if (test(*measurement))
            return measurement.get();
    return nullptr;
}

// The result keeps list order and holds non-owning pointers. A caller that needs another
// container, or a container of interface pointers, names it as the first template argument;
// push_back then does the upcast. Without one the result is a QVector.
template <typename Found = QVector<QuarvoMeasurement*>, typename Test>
Found SensorMeasurementsWhere(const SensorMeasurements& measurements, Test test)
{
    Found found;
    for (const auto& measurement : measurements)
        if (test(*measurement))
            found.push_back(measurement.get());
    return found;
}

bool IsSensorConstant(const QuarvoMeasurement& measurement)
{
    // A dynamic_cast on a null pointer gives null, so a measurement without a macro counts as not
    // constant and needs no check of its own.
    return dynamic_cast<const QuarvoMacroConstant*>(measurement.GetMacro()) != nullptr;
}

// The measurement's position among those that pass the test; -1 when it is
// not among them.
template <typename Test>
int SensorPositionAmong(const SensorMeasurements& measurements, const QuarvoMeasurement* wanted, Test test)
{
    int position = 0;
    for (const auto& measurement : measurements) {
        // Skipped measurements do not advance the position. With a list of pass, fail, pass, the
        // third entry is at position 1.
        if (!test(*measurement))
            continue;
        if (measurement.get() == wanted)
            return position;
        ++position;
    }
    return -1;
}

// The n-th (from 0) measurement that passes the test, or null.
template <typename Test>
QuarvoMeasurement* SensorNthMeasurementWhere(const SensorMeasurements& measurements, int n, Test test)
{
    if (n < 0)
        return nullptr;
    // The test runs before the decrement, so n counts down only on measurements that pass. For n =
    // 1 and pass, fail, pass: the first leaves n at 0, the second leaves it alone, and the third
    // finds 0 and is returned.
    for (const auto& measurement : measurements)
        if (test(*measurement) && n-- == 0)
            return measurement.get();
    return nullptr;
}

bool IsRangeMeasurement(const QuarvoMeasurement& measurement)
{
    return measurement.IsRange();
}

// A measurement without a macro takes no bytes; the null check has to come before HasRawData.
bool TakesPacketBytes(const QuarvoMeasurement& measurement)
{
    const QuarvoMeasurementMacro* macro = measurement.GetMacro();
    return macro != nullptr && macro->HasRawData();
}

bool StandsForAChannel(const QuarvoMeasurement& measurement)
{
    return measurement.GetGenericType() == ChannelMeasurementGenericType;
}

}  // namespace

QuarvoMeasurement* QuarvoSensor::FindMeasurementById(int id) const
{
    return SensorFirstMeasurementWhere(m_measurements, [id](const QuarvoMeasurement& m) { return m.GetId() == id; });
}

QuarvoMeasurement* QuarvoSensor::FindMeasurementByUuid(const QUuid& uuid) const
{
    return SensorFirstMeasurementWhere(m_measurements,
                                       [&uuid](const QuarvoMeasurement& m) { return m.GetUuid() == uuid; });
}

// The tag is compared with the measurement's ordinal, not with the id that FindMeasurementById
// uses, so the two numbers are not interchangeable.
QuarvoMeasurement* QuarvoSensor::FindMeasurementByChannelId(int tag) const
{
    return SensorFirstMeasurementWhere(m_measurements,
                                       [tag](const QuarvoMeasurement& m) { return m.GetOrdinal() == tag; });
}

QuarvoMeasurement* QuarvoSensor::FindMeasurementByConstType(int constantType) const
{
    // 0 is refused before the search; otherwise the first measurement whose constant type is 0
    // would be returned as a match.
    if (constantType == 0)
        return nullptr;
    return SensorFirstMeasurementWhere(
        m_measurements, [constantType](const QuarvoMeasurement& m) { return m.GetConstantType() == constantType; });
}

// Pairs by order: the k-th measurement that stands for a channel belongs to m_channels[k]. If list
// entries 0, 2 and 3 stand for channels, the channel at index 1 gives entry 2. Reordering either
// list changes the pairing.
QuarvoMeasurement* QuarvoSensor::FindMeasurementForChannel(const Drosk::IInterfaceChannel* channel) const
{
    if (channel == nullptr)
        return nullptr;
    size_t k = 0;
    for (const auto& measurement : m_measurements) {
        if (!StandsForAChannel(*measurement))
            continue;
        // The bound check covers a sensor with more such measurements than channels. The surplus
        // ones match nothing and the search ends in null.
        if (k < m_channels.size() && m_channels[k] == channel)
            return measurement.get();
        ++k;
    }
    return nullptr;
}

// Constants are left out here even when they are not internal; GetConstantMeasurements delivers
// them, filtered by the hidden flag instead of the internal one.
std::vector<Drosk::IMeasurement*> QuarvoSensor::GetMeasurements() const
{
    return SensorMeasurementsWhere<std::vector<Drosk::IMeasurement*>>(
        m_measurements, [](const QuarvoMeasurement& m) { return !m.IsInternal() && !IsSensorConstant(m); });
}

std::vector<Drosk::IMeasurement*> QuarvoSensor::GetConstantMeasurements() const
{
    return SensorMeasurementsWhere<std::vector<Drosk::IMeasurement*>>(
        m_measurements, [](const QuarvoMeasurement& m) { return IsSensorConstant(m) && !m.IsHidden(); });
}

// Unlike GetMeasurements, this keeps constants in the list. With all set, internal measurements
// are included too.
std::vector<QuarvoMeasurement*> QuarvoSensor::GetMeasurementList(bool all) const
{
    return SensorMeasurementsWhere<std::vector<QuarvoMeasurement*>>(
        m_measurements, [all](const QuarvoMeasurement& m) { return all || !m.IsInternal(); });
}

void QuarvoSensor::GetPublicMeasurements(std::vector<QuarvoMeasurement*>& measurements) const
{
    // The assignment replaces whatever the caller's vector held; nothing is appended.
    measurements = GetMeasurementList(false);
}

QVector<QuarvoMeasurement*> QuarvoSensor::GetIsISEMeasurements() const
{
    return SensorMeasurementsWhere(m_measurements, [](const QuarvoMeasurement& m) { return m.IsISE(); });
}

QVector<QuarvoMeasurement*> QuarvoSensor::GetDefaultMeasurements() const
{
    return SensorMeasurementsWhere(m_measurements, [](const QuarvoMeasurement& m) { return m.IsDefault(); });
}

QVector<QuarvoMeasurement*> QuarvoSensor::GetPreferredMeasurements() const
{
    return SensorMeasurementsWhere(m_measurements, [](const QuarvoMeasurement& m) { return m.IsPreferred(); });
}

// The position counts range measurements only and is the inverse of GetRangeMeasurement. A
// measurement that is not a range of this sensor gives -1, which GetRangeMeasurement in turn
// answers with null.
int QuarvoSensor::FindRangeMeasurementPosition(const QuarvoMeasurement* measurement) const
{
    return SensorPositionAmong(m_measurements, measurement, IsRangeMeasurement);
}

QuarvoMeasurement* QuarvoSensor::GetRangeMeasurement(int n) const
{
    return SensorNthMeasurementWhere(m_measurements, n, IsRangeMeasurement);
}

int QuarvoSensor::CountRangeMeasurements() const
{
    return static_cast<int>(std::count_if(m_measurements.begin(), m_measurements.end(),
                                          [](const auto& measurement) { return measurement->IsRange(); }));
}

// Counts only measurements whose macro has raw data, so the index differs from the place in
// m_measurements as soon as a computed one comes earlier. A measurement without raw data gives -1.
int QuarvoSensor::IndexAmongRawMeasurements(const QuarvoMeasurement* measurement) const
{
    return SensorPositionAmong(m_measurements, measurement, TakesPacketBytes);
}

void QuarvoSensor::ClearDeliveredFlags()
{
    for (const auto& measurement : m_measurements)
        measurement->ClearDeliveredFlag();
}

// ---- Place ----

bool QuarvoSensor::IsOnSpecialPort() const
{
    // The first channel alone decides for the whole sensor. No channels, or a first channel of
    // another class, leaves the pointer null and the answer false.
    const auto* first = m_channels.empty() ? nullptr : dynamic_cast<const QuarvoInterfaceChannel*>(m_channels.front());
    return first != nullptr && first->IsOnSpecialPort();
}

bool QuarvoSensor::IsOnFirstSpecialPortRange() const
{
    const auto* first = m_channels.empty() ? nullptr : dynamic_cast<const QuarvoInterfaceChannel*>(m_channels.front());
    return first != nullptr && first->IsInFirstSpecialPortRange();
}

bool QuarvoSensor::IsInGroup3OnCapableInterface() const
{
    // The null check must stay ahead of GetType, since the interface is dereferenced there.
    return IsConnected() && IsInSensorGroup3() && m_interface != nullptr &&
           QuarvoInterface::IsSensorCapableType(m_interface->GetType());
}

// ---- Macro list ----

void QuarvoSensor::BroadcastToEquations(double x)
{
    ::BroadcastToEquations(m_macroList, x);
}

// The loop does not stop at a match: every select macro tied to this range index gets the input,
// so they stay in step. The result is false when no macro was tied to it, and then nothing has
// changed.
bool QuarvoSensor::SelectMacroInput(int input, int rangeIndex)
{
    bool matched = false;
    for (QuarvoMeasurementMacro* macro : m_macroList.Macros()) {
        auto* select = dynamic_cast<QuarvoMacroSelect*>(macro);
        if (select == nullptr || select->GetAssociatedRangeIndex() != rangeIndex)
            continue;
        select->SetSelection(input);
        matched = true;
    }
    return matched;
}
