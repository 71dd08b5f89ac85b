// Calibration and set-up data a wireless device keeps for its sensors in
// its non-volatile records: factory calibrations, the channels' user
// calibrations, the ranges and the selected measurement of an
// ion-selective electrode device, and the calibration stamp.

#include "hardware/bluetooth/interface/BLEInterface.h"

#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/bluetooth/interface/UserCalibrationBlock.h"
#include "hardware/bluetooth/interface/WirelessInterfaceTypes.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/wired/sensorbus/QuadrinSamplingRules.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

#include <cstring>
#include <map>

namespace {

using namespace WirelessInterfaceType;

// Storage area of the non-volatile records for XFER_BURST_RAM.
constexpr int RecordArea = 3;
// Factory, user and range record numbers are bases to which the channel index is added. With eight
// channels the user calibrations take records 12 to 19 and the ranges 20 to 27, directly below the
// stamp in 28, so moving a base or adding channels makes neighbouring records overlap.
constexpr int FactoryCalibrationRecord = 2;
constexpr int UserCalibrationRecord = 12;
constexpr int RangeRecord = 20;
constexpr int CalibrationStampRecord = 28;
constexpr int IseMeasurementRecord = 29;
// The restore asks for the most a record can hold; the answer is its length.
constexpr int UserCalibrationReadCount = 254;
// Loops over the per-channel records stop here. A ninth channel would put its user calibration in
// record 20, which holds the range of channel 0, and its range in record 28, which holds the
// stamp.
constexpr int RecordChannels = 8;
constexpr int MaxRangeValues = 4;
// One group is two points, x1, y1, x2, y2, as four 32-bit floats. The two-double device fills the
// same 16 bytes with two 64-bit values.
constexpr int FactoryGroupBytes = 16;
constexpr int PairedFactorySensorId = 266;
constexpr int TwoDoubleFactoryType = 1048;
// This device's second calibration group tells which voltage range its
// sensor has; measurement 100 names it.
constexpr int VoltageRangeType = 1031;
constexpr int VoltageRangeMeasurement = 100;
constexpr double NarrowRangeSlopeLow = 0.00074;
constexpr double NarrowRangeSlopeHigh = 0.00114;
// The user-calibration states a record is kept for.
constexpr int StoredCalibrationKinds = 0x387;
// SPI headers of the bus adapter's sensor.
constexpr quint8 SpiRead = 0xCB;
constexpr quint8 SpiWrite = 0xC3;
constexpr quint8 SpiFactoryArea = 0x01;
constexpr quint8 SpiUserArea = 0xC5;
constexpr quint8 SpiReadRegisters = 33;
constexpr int StampBytes = 8;
// The sensors whose measurement of this channel-id tag carries the stamp.
constexpr int StampChannelTag = 5;

bool IsStampedSensor(int id)
{
    return id == 2033 || id == 2090;
}

bool IsIseDevice(int type)
{
    return type == 1026 || type == 1069;
}

// Decodes little-endian 32-bit floats. The size division rounds down, so one to three trailing
// bytes are dropped. The bytes are first put together as an integer, which gives the same value on
// a host of either byte order, and the copy through memcpy reinterprets the bits without breaking
// the aliasing rules.
std::vector<float> FloatsOf(const std::vector<quint8>& bytes)
{
    std::vector<float> floats(bytes.size() / 4);
    for (size_t i = 0; i < floats.size(); ++i) {
        const quint32 bits = qFromLittleEndian<quint32>(bytes.data() + 4 * i);
        std::memcpy(&floats[i], &bits, sizeof bits);
    }
    return floats;
}

// Measurements a user of an ion-selective electrode device chooses among.
std::vector<QuarvoMeasurement*> SelectableMeasurements(const QuarvoSensor& sensor)
{
    // Keeps the order of the sensor's own list. That order matters: WriteIseMeasurementRecord
    // stores the first match and RestoreIseSelection falls back to the front element.
    std::vector<QuarvoMeasurement*> selectable;
    for (QuarvoMeasurement* measurement : sensor.GetMeasurementList(true))
        if (measurement->IsISE())
            selectable.push_back(measurement);
    return selectable;
}

// The probe the measurement's calibration belongs to: the one on the
// sensor channel its channel-id tag names (1 for the first), or on the
// first channel for a measurement that names none; 0 without a probe.
int ProbeOf(const QuarvoSensor& sensor, const QuarvoMeasurement& measurement)
{
    const auto& channels = sensor.GetChannels();
    if (channels.empty())
        return 0;
    const int ordinal = measurement.GetOrdinal();
    // With three channels, ordinal 2 gives position 1, while ordinals 0 and 4 both give position
    // 0. The list is known not to be empty here, so position 0 exists.
    const size_t position = ordinal >= 1 && size_t(ordinal) <= channels.size() ? size_t(ordinal - 1) : 0;
    // A channel of another class gives a null pointer from the cast and counts as having no probe.
    const auto* channel = dynamic_cast<const QuarvoInterfaceChannel*>(channels[position]);
    return channel ? channel->GetProbeId() : 0;
}

}  // namespace

// Appends to values without clearing it, and does so only after the transfers and checks have
// passed, so a false result leaves the caller's list unchanged. The device type picks one of three
// ways: an SPI transfer from the sensor, one record of two doubles, or one record of float groups
// per channel.
bool BLEInterface::ReadFactoryCalibration(int channel, int count, std::vector<double>& values)
{
    if (!m_driver || count <= 0)
        return false;
    const int size = FactoryGroupBytes * count;
    std::vector<quint8> bytes(size_t(size), 0);
    if (GetType() == BusAdapter) {
        const quint8 header[] = {SpiRead, SpiFactoryArea, quint8(size), 0};
        if (!m_driver->XferQuadrinSpiData(channel, header, 4, bytes.data(), size)) {
            qDebug("Failed to read factory calibration data from the sensor\n");
            return false;
        }
        // The sensor's id only selects how the bytes are decoded. With no sensor on the channel
        // they are decoded as for any sensor other than the paired one.
        const QuarvoSensor* sensor = SensorOn(channel);
        const auto decoded = QuadrinSamplingRules::DecodeFactoryCalibration(
            bytes.data(), size, sensor && sensor->GetId() == PairedFactorySensorId);
        values.insert(values.end(), decoded.begin(), decoded.end());
        return true;
    }
    const bool twoDoubles = GetType() == TwoDoubleFactoryType;
    // This device has a single 16-byte record, whatever count asks for: a count of 3 first sizes
    // the buffer at 48 bytes, and this brings it back to 16. The channel is left out of the record
    // number below for the same reason.
    if (twoDoubles)
        bytes.assign(FactoryGroupBytes, 0);
    const int record = twoDoubles ? FactoryCalibrationRecord : FactoryCalibrationRecord + channel;
    // Records are read in two steps: the device copies the record into its burst RAM, then
    // BurstRead fetches it from there. The second step without the first would return whatever the
    // burst RAM last held.
    if (!m_driver->TransferBurstRam(true, RecordArea, quint32(record), int(bytes.size()), nullptr)) {
        qDebug("Failed to transfer calibration data from non-volatile storage to burst RAM");
        return false;
    }
    if (!m_driver->BurstRead(bytes.data(), int(bytes.size()))) {
        qDebug("Failed to read cal data from the burst RAM");
        return false;
    }
    if (twoDoubles) {
        double pair[2];
        std::memcpy(pair, bytes.data(), sizeof pair);
        values.insert(values.end(), pair, pair + 2);
        return true;
    }
    const std::vector<float> floats = FloatsOf(bytes);
    // Two points with equal x would make a later slope divide by zero, and equal y would make a
    // flat line that cannot be inverted. The check covers all groups before anything is appended,
    // so one bad group rejects the whole record.
    for (size_t group = 0; group + 4 <= floats.size(); group += 4) {
        const float x1 = floats[group], y1 = floats[group + 1], x2 = floats[group + 2], y2 = floats[group + 3];
        if (x1 == x2 || y1 == y2) {
            qDebug("Invalid calibration values: %f->%f, %f->%f", double(x1), double(y1), double(x2), double(y2));
            return false;
        }
    }
    values.insert(values.end(), floats.begin(), floats.end());
    QuarvoSensor* first = SensorOn(0);
    QuarvoMeasurement* voltage = first ? first->FindMeasurementById(VoltageRangeMeasurement) : nullptr;
    // More than seven floats means that the second group, indexes 4 to 7, is present. The loop
    // above has already refused equal x values, so the division has a divisor other than zero.
    if (GetType() == VoltageRangeType && floats.size() > 7 && voltage) {
        // Slope of the second group, (y2 - y1) / (x2 - x1). Points (0, 0) and (10000, 10) give
        // 0.001, which lies between the two limits and selects "pm30v"; a slope of 0.002 selects
        // "pm15v". Both limits are exclusive.
        const double slope = double(floats[7] - floats[5]) / double(floats[6] - floats[4]);
        const bool narrow = slope > NarrowRangeSlopeLow && slope < NarrowRangeSlopeHigh;
        voltage->SetValueLabel(1, Datasheets().Resources().TranslateMeasurementName(
                                      narrow ? QStringLiteral("pm30v") : QStringLiteral("pm15v")));
    }
    return true;
}

bool BLEInterface::ReadUserCalibrationBytes(int channel, int count, quint8* buffer)
{
    // The length goes low byte first: a count of 300 is sent as 44 and 1. WriteUserCalibration
    // builds its header in the same layout, with the write code in front.
    const quint8 header[] = {SpiRead, SpiUserArea, quint8(count), quint8(count >> 8)};
    if (m_driver && buffer && count > 0 && m_driver->XferQuadrinSpiData(channel, header, 4, buffer, count))
        return true;
    qDebug("Failed to read user calibration data from the sensor\n");
    return false;
}

// Only the bus adapter takes the caller's bytes. For other devices they are ignored, and
// SaveUserCalibration builds the stored block from the current state of the channel's
// measurements.
bool BLEInterface::WriteUserCalibration(int channel, const quint8* bytes, int count)
{
    if (GetType() != BusAdapter) {
        SaveUserCalibration(channel);
        return true;
    }
    if (!m_driver || !bytes || count <= 0)
        return false;
    const quint8 header[] = {SpiWrite, SpiUserArea, quint8(count), quint8(count >> 8)};
    // The header goes out in a transfer of its own and announces the length of the data that
    // follows, so the two transfers must stay in this order with nothing between them on the
    // channel.
    if (!m_driver->XferQuadrinSpiData(channel, header, 4, nullptr, 0))
        return false;
    if (!m_driver->XferQuadrinSpiData(channel, bytes, count, nullptr, 0)) {
        qDebug("Failed to write user calibration data to the sensor\n");
        return false;
    }
    return true;
}

// Plain read with no header, for callers that follow the sensor's protocol themselves. Missing
// driver, null buffer and a count below one are refused before the bus is touched.
bool BLEInterface::ReadSensorBytes(int channel, int count, quint8* buffer)
{
    return m_driver && buffer && count > 0 && m_driver->XferQuadrinSpiData(channel, nullptr, 0, buffer, count);
}

bool BLEInterface::WriteSensorBytes(int channel, int count, const quint8* bytes)
{
    return m_driver && bytes && count > 0 && m_driver->XferQuadrinSpiData(channel, bytes, count, nullptr, 0);
}

bool BLEInterface::ReadSensorRegisters(int channel, int first, int count, quint8* buffer)
{
    // The sensor answers its registers from the first one only.
    if (!m_driver || first != 0 || !buffer || count <= 0)
        return false;
    // The command is sent first in a separate transfer, and the answer is fetched by the second.
    // The && keeps the read from being attempted when the command did not go out.
    const quint8 command = SpiReadRegisters;
    return m_driver->XferQuadrinSpiData(channel, &command, 1, nullptr, 0) &&
           m_driver->XferQuadrinSpiData(channel, nullptr, 0, buffer, count);
}

bool BLEInterface::ResetUserCalibration(int channel)
{
    // The channel is added to the record base, so an unchecked index would delete a different
    // record: channel 8 would address record 20, where channel 0 keeps its range.
    if (!m_driver || channel < 0 || channel >= int(GetChannelList().size()))
        return false;
    return m_driver->DeleteNvr(UserCalibrationRecord + channel);
}

// Clears the zero of each channel's sensor and, if asked, then saves the channels. The clearing
// loop is finished before the first save, so the blocks are built from the measurements as they
// stand afterwards. The result is that of the saves when save is set and that of the clearing
// otherwise; one successful channel is enough for true.
bool BLEInterface::SaveUserCalibrations(bool save)
{
    // In both loops the call stands left of the ||. The other way round, the first success would
    // short-circuit the call for the remaining channels.
    bool zeroed = false;
    bool saved = false;
    for (int channel = 0; channel < int(GetChannelList().size()); ++channel)
        if (QuarvoSensor* sensor = SensorOn(channel))
            zeroed = sensor->ClearZero() || zeroed;
    if (save)
        for (int channel = 0; channel < int(GetChannelList().size()); ++channel)
            saved = SaveUserCalibration(channel) || saved;
    return save ? saved : zeroed;
}

// Collects the channel's calibrations in one block, writes it to burst RAM and has the device copy
// it into the channel's record. RestoreUserCalibration reads the same record back.
bool BLEInterface::SaveUserCalibration(int channel)
{
    const QuarvoSensor* sensor = channel >= 0 && channel < int(GetChannelList().size()) ? SensorOn(channel) : nullptr;
    if (!sensor || !m_driver)
        return false;
    UserCalibrationBlock block;
    for (const QuarvoMeasurement* measurement : sensor->GetMeasurementList(true)) {
        const int probe = ProbeOf(*sensor, *measurement);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Both points are needed; a measurement that can supply only one, or whose calibration
        // kind is outside the stored states, adds no points record. Its zero offset is looked at
        // separately below.
        if ((measurement->GetCalibrationKind() & StoredCalibrationKinds) != 0 &&
            measurement->GetCalibrationPoint1(x1, y1) && measurement->GetCalibrationPoint2(x2, y2)) {
            UserCalibrationBlock::Record record;
            record.measurementId = measurement->GetId();
            // The probe goes into a record of its own with the same measurement id. The restore
            // compares it with the probe then attached to tell whether the points still apply.
            if (probe != 0) {
                record.kind = UserCalibrationBlock::Probe;
                record.probeId = probe;
                block.Append(record);
            }
            record.kind = UserCalibrationBlock::Points;
            record.points = {float(x1), float(y1), float(x2), float(y2)};
            block.Append(record);
        }
        // An offset of exactly zero is not stored, which saves space in the block. A measurement
        // can add both points and an offset.
        if (measurement->IsOffsetZero() && measurement->GetZeroOffset() != 0.0) {
            UserCalibrationBlock::Record record;
            record.kind = UserCalibrationBlock::Offset;
            record.measurementId = measurement->GetId();
            record.offset = float(measurement->GetZeroOffset());
            block.Append(record);
        }
    }
    // With nothing to store, no transfer is made and the call counts as a success.
    if (block.IsEmpty())
        return true;
    const std::vector<quint8>& bytes = block.Bytes();
    // Burst RAM has to be filled before the copy below, which takes its bytes from there and uses
    // the same length.
    if (!m_driver->BurstWrite(bytes.data(), int(bytes.size()))) {
        qDebug("Failed to write user cal data to the burst RAM");
        return false;
    }
    if (!m_driver->TransferBurstRam(false, RecordArea, quint32(UserCalibrationRecord + channel), int(bytes.size()),
                                    nullptr)) {
        qDebug("Failed to transfer user calibration data to the non-volatile storage");
        return false;
    }
    return true;
}

// Reads the channel's record, applies the points and offsets, and last puts default points on
// measurements whose stored calibration came with a different probe. The probe check waits until
// all records have been read, so the relative order of probe and points records does not matter.
bool BLEInterface::RestoreUserCalibration(int channel)
{
    QuarvoSensor* sensor = channel >= 0 && channel < int(GetChannelList().size()) ? SensorOn(channel) : nullptr;
    if (!sensor || !m_driver)
        return false;
    // The transfer reports the record's real length here. It is checked before it sizes the buffer
    // and the read, so a length of zero or one above the block's maximum is refused.
    int stored = 0;
    if (!m_driver->TransferBurstRam(true, RecordArea, quint32(UserCalibrationRecord + channel),
                                    UserCalibrationReadCount, &stored) ||
        stored < 1 || stored > UserCalibrationBlock::MaxBytes) {
        qDebug("Failed to Read burst RAM");
        return false;
    }
    std::vector<quint8> bytes(size_t(stored), 0);
    if (!m_driver->BurstRead(bytes.data(), stored)) {
        qDebug("Failed to read user cal data from the burst RAM");
        return false;
    }
    const UserCalibrationBlock::Parsed parsed = UserCalibrationBlock::Parse(bytes.data(), stored);
    // Measurements that received points and have a probe attached now. They are gathered here and
    // judged after the loop.
    std::vector<QuarvoMeasurement*> probeBound;
    std::map<int, int> probeOfMeasurement;
    for (const UserCalibrationBlock::Record& record : parsed.records) {
        // An id the sensor does not have ends the restore with false. Records applied before it
        // keep their effect.
        QuarvoMeasurement* measurement = sensor->FindMeasurementById(record.measurementId);
        if (!measurement) {
            qDebug("Warning: Unexpected user cal measurement restore ID: chan=%d, id=%d", channel,
                   record.measurementId);
            return false;
        }
        if (record.kind == UserCalibrationBlock::Points) {
            measurement->SetCalibrationPoint1(record.points[0], record.points[1]);
            measurement->SetCalibrationPoint2(record.points[2], record.points[3]);
            if (ProbeOf(*sensor, *measurement) != 0)
                probeBound.push_back(measurement);
        } else if (record.kind == UserCalibrationBlock::Offset) {
            measurement->SetZeroOffset(record.offset);
        } else {
            // Assignment through the map means that the last probe record wins if a measurement
            // has several.
            probeOfMeasurement[record.measurementId] = record.probeId;
        }
    }
    // An unknown kind makes the restore fail, although the parsed records have been applied by
    // now. A block that is merely cut short is logged and the restore goes on to the probe check.
    if (parsed.end == UserCalibrationBlock::End::UnknownKind) {
        qDebug("Warning: Unexpected user cal data restore: chan=%d, type=0x%02x", channel, parsed.stoppedKind);
        return false;
    }
    if (parsed.end == UserCalibrationBlock::End::CutShort)
        qDebug("BLEInterface::RestoreUserCalibration: record of kind %d at byte %d of %d is cut short, skipped",
               parsed.stoppedKind, parsed.stoppedOffset, stored);
    // A calibration made with another probe does not fit the one attached.
    for (QuarvoMeasurement* measurement : probeBound) {
        // Only the low byte of the attached probe's id is compared: probe 0x123 matches a stored
        // 0x23. Points without a probe record count as made with another probe. If the measurement
        // has no default points, the restored ones stay in place.
        const auto pair = probeOfMeasurement.find(measurement->GetId());
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        const int probe = ProbeOf(*sensor, *measurement);
        if ((pair == probeOfMeasurement.end() || pair->second != (probe & 0xFF)) &&
            measurement->GetDefaultCalibrationPoints(x1, y1, x2, y2)) {
            measurement->SetCalibrationPoint1(x1, y1);
            measurement->SetCalibrationPoint2(x2, y2);
        }
    }
    return true;
}

// Stores user calibration and ranges channel by channel, then the measurement choice of an
// ion-selective device. A failed range write ends the run at once, so later channels and the
// choice are not written.
bool BLEInterface::SaveCalibrationInfo()
{
    const int channels = std::min(int(GetChannelList().size()), RecordChannels);
    for (int channel = 0; channel < channels; ++channel) {
        // The ranges below are written even when this save fails or the block was empty.
        SaveUserCalibration(channel);
        const QuarvoSensor* sensor = SensorOn(channel);
        if (!sensor)
            continue;
        std::vector<quint8> ranges;
        for (int position = 0; position < sensor->GetMeasurementCount(); ++position)
            if (sensor->GetMeasurementAt(position)->IsEnabled())
                ranges.push_back(quint8(GetRangeIndex(channel, position)));
        // One byte is stored per enabled measurement, up to four. With none, or with five and
        // more, the channel's range record is left as it is.
        if (ranges.empty() || ranges.size() > size_t(MaxRangeValues))
            continue;
        if (!m_driver || !m_driver->WriteNvr(RangeRecord + channel, ranges.data(), int(ranges.size()))) {
            qDebug("Failed to write the current range to the non-volatile storage");
            return false;
        }
    }
    // The flag false accepts the first visible selectable measurement even if it is disabled.
    // SaveIseMeasurementId passes true and needs it enabled as well.
    if (IsIseDevice(GetType()) && SensorOn(0) && !WriteIseMeasurementRecord(false)) {
        qDebug("Failed to write the ISE meas ID to the non-volatile storage");
        return false;
    }
    return true;
}

// Succeeds without writing on devices of other types, so callers need not check the type first.
bool BLEInterface::SaveIseMeasurementId(int /*measurementId*/)
{
    // The device keeps the sensor's current choice, which the caller has made.
    if (!IsIseDevice(GetType()) || WriteIseMeasurementRecord(true))
        return true;
    qDebug("Failed to write the ISE meas ID to the non-volatile storage");
    return false;
}

// Stores the id, as one byte, of the first selectable measurement that passes the visibility and
// enabled tests. If none passes, the old record stays and the result is still true; false means a
// missing sensor or driver, or a failed write.
bool BLEInterface::WriteIseMeasurementRecord(bool mustBeEnabled)
{
    const QuarvoSensor* sensor = SensorOn(0);
    if (!sensor || !m_driver)
        return false;
    for (const QuarvoMeasurement* measurement : SelectableMeasurements(*sensor)) {
        if (!measurement->IsVisible() || (mustBeEnabled && !measurement->IsEnabled()))
            continue;
        const quint8 id = quint8(measurement->GetId());
        return m_driver->WriteNvr(IseMeasurementRecord, &id, 1);
    }
    return true;
}

// Counterpart of SaveCalibrationInfo. Problems with single records do not change the result: a
// channel without a readable range or calibration keeps its present state and the loop moves on,
// so false means only that there is no driver.
bool BLEInterface::RestoreCalibrationInfo()
{
    if (!m_driver)
        return false;
    const int channels = std::min(int(GetChannelList().size()), RecordChannels);
    for (int channel = 0; channel < channels; ++channel) {
        const QuarvoSensor* sensor = SensorOn(channel);
        if (sensor && sensor->SupportsRange()) {
            quint8 ranges[MaxRangeValues] = {};
            int count = 0;
            // The count set by the read limits the loop, so a record with two bytes sets two
            // ranges and the zeros left in the buffer are not applied.
            if (m_driver->ReadNvr(RangeRecord + channel, ranges, MaxRangeValues, &count))
                for (int position = 0; position < count; ++position)
                    SetChannelRange(channel, position, ranges[position]);
            else
                qDebug("Warning: Failed to read the current range from the non-volatile storage");
        }
        RestoreUserCalibration(channel);
    }
    if (IsIseDevice(GetType()))
        RestoreIseSelection();
    return true;
}

// Makes the stored measurement the one shown and hides or disables the others. It uses m_driver
// unchecked, relying on RestoreCalibrationInfo having tested it. Without a readable one-byte
// record the current selection stays untouched.
void BLEInterface::RestoreIseSelection()
{
    QuarvoSensor* sensor = SensorOn(0);
    quint8 stored = 0;
    int count = 0;
    if (!sensor || !m_driver->ReadNvr(IseMeasurementRecord, &stored, 1, &count) || count != 1)
        return;
    const std::vector<QuarvoMeasurement*> selectable = SelectableMeasurements(*sensor);
    bool anySelected = false;
    for (QuarvoMeasurement* measurement : selectable) {
        // Listeners of the event can set the answer for this measurement. It matters only for one
        // that is not the stored choice: an answer of true turns the third argument below to
        // false. The stored choice gets true either way.
        Drosk::MeasurementQueryEventArgs query(measurement);
        if (Hardware())
            Hardware()->MeasurementQuery.Raise(*Hardware(), query);
        const bool selected = measurement->GetId() == stored;
        anySelected = anySelected || selected;
        // A measurement whose enabled and visible states both already match is skipped, which
        // avoids needless changes on the sensor.
        if (measurement->IsEnabled() != selected || measurement->IsVisible() != selected)
            sensor->SetMeasurementShown(measurement->GetId(), selected, selected || !query.answer, true, false);
    }
    // The stored id may belong to none of this sensor's measurements, for instance after another
    // sensor was attached. The first selectable one is then shown, so the device is not left
    // without a choice.
    if (!anySelected && !selectable.empty()) {
        QuarvoMeasurement* first = selectable.front();
        if (!first->IsEnabled() || !first->IsVisible())
            sensor->SetMeasurementShown(first->GetId(), true, true, true, false);
    }
}

// Writes the present choice only if the record cannot be read, so an existing one is not
// overwritten. The -1 is a filler, since SaveIseMeasurementId ignores its argument.
void BLEInterface::StoreMissingIseChoice()
{
    quint8 stored = 0;
    int count = 0;
    if (m_driver && IsIseDevice(GetType()) && SensorOn(0) &&
        !m_driver->ReadNvr(IseMeasurementRecord, &stored, 1, &count))
        SaveIseMeasurementId(-1);
}

// On failure stamp keeps the caller's value, because it is assigned only after the length check
// and both transfers succeeded.
bool BLEInterface::ReadCalibrationStamp(double& stamp)
{
    quint8 bytes[StampBytes] = {};
    int stored = 0;
    // A record shorter than the stamp leaves burst RAM bytes it never wrote.
    if (!m_driver || !m_driver->TransferBurstRam(true, RecordArea, CalibrationStampRecord, StampBytes, &stored) ||
        stored < StampBytes || !m_driver->BurstRead(bytes, StampBytes))
        return false;
    const quint64 bits = qFromLittleEndian<quint64>(bytes);
    std::memcpy(&stamp, &bits, sizeof stamp);
    return true;
}

bool BLEInterface::WriteCalibrationStamp(double stamp)
{
    // Mirror of ReadCalibrationStamp: the bits of the double are taken as a 64-bit integer and
    // laid out low byte first, so the stored form does not depend on the host's byte order.
    quint64 bits = 0;
    std::memcpy(&bits, &stamp, sizeof bits);
    quint8 bytes[StampBytes] = {};
    qToLittleEndian<quint64>(bits, bytes);
    return m_driver && m_driver->BurstWrite(bytes, StampBytes) &&
           m_driver->TransferBurstRam(false, RecordArea, CalibrationStampRecord, StampBytes, nullptr);
}

bool BLEInterface::ClearCalibrationStamp()
{
    return m_driver && m_driver->DeleteNvr(CalibrationStampRecord);
}

// The device has one stamp record for all channels, so the search ends at the first channel whose
// sensor has the stamped measurement. True means that a driver was there, not that a stamp was
// found.
bool BLEInterface::LoadCalibrationStamp()
{
    if (!m_driver)
        return false;
    const int channels = std::min(int(GetChannelList().size()), RecordChannels);
    for (int channel = 0; channel < channels; ++channel) {
        const QuarvoSensor* sensor = SensorOn(channel);
        QuarvoMeasurement* stamped =
            sensor && IsStampedSensor(sensor->GetId()) ? sensor->FindMeasurementByChannelId(StampChannelTag) : nullptr;
        if (!stamped)
            continue;
        double stamp = 0.0;
        // If the record is missing or too short, the measurement keeps the stamp it has.
        if (ReadCalibrationStamp(stamp))
            stamped->SetCalibrationStamp(stamp);
        break;
    }
    return true;
}
