#include "hardware/sensors/QuarvoSensor.h"

#include "hardware/api/IInterfaceChannel.h"
#include "hardware/bluetooth/Crc16Modbus.h"
#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>
#include <QtCore/QtEndian>

#include <array>
#include <algorithm>
#include <cstring>

namespace {

constexpr quint8 OdoCommandMark = 0x37;
constexpr int OdoMaxDataLength = 32;
constexpr int OdoResponseHeaderLength = 3;
constexpr int OdoAcceptedResponseCode = 1;

constexpr int OzoneSensorId = 2084;
constexpr int WirelessOdoSensorId = 2049;
constexpr int SensitivityRecordTag = 34;
constexpr int SensitivityRecordLength = 6;
constexpr float LeastOzoneSensitivity = -75.0f;
constexpr float GreatestOzoneSensitivity = -25.0f;
constexpr int GreatestOzoneDateCode = 9912;
constexpr int FirstOzoneDateYear = 20;

constexpr int CapCoefficientItemCount = 10;
constexpr int WiredCapBlockLength = 21;
constexpr int WiredCapDataLength = 16;
constexpr int WiredCapHexLength = 2 * WiredCapBlockLength;
constexpr quint8 WiredCapCoefficientsCommand = 0x34;
// The serial text has six digits for the serial number.
constexpr quint32 GreatestWiredCapSerial = 999999;
// Month 0 stays a digit; I is not used.
constexpr char WiredCapMonthLetters[] = "0ABCDEFGHJKLM";

bool IsWiredOdoSensor(int id)
{
    return id == 236 || id == 267;
}

void SetProbeError(int* error, int code)
{
    if (error)
        *error = code;
}

std::array<quint8, SensitivityRecordLength> EncodeSensitivityRecord(float sensitivity, quint16 dateCode)
{
    std::array<quint8, SensitivityRecordLength> record{};
    quint32 bits;
    std::memcpy(&bits, &sensitivity, sizeof bits);
    qToLittleEndian(bits, record.data());
    qToLittleEndian(dateCode, record.data() + 4);
    return record;
}

bool AreHexDigits(const QByteArray& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
}

// The nine coefficients' single-precision bit patterns as upper-case
// hexadecimal text: what the probe's check value covers.
QByteArray CapCoefficientCheckText(const QuarvoBLEDriver::OdoCapCoefficients& values)
{
    QByteArray text;
    for (int i = 0; i < CapCoefficientItemCount - 1; ++i) {
        const float single = float(values[size_t(i)]);
        quint32 bits;
        std::memcpy(&bits, &single, sizeof bits);
        text += QByteArray::number(bits, 16).rightJustified(8, '0').toUpper();
    }
    return text;
}

}  // namespace

bool QuarvoSensor::ExecuteODOWriteCmd(int commandCode, quint8* data, int length, int* outLength)
{
    if (!m_interface || m_channels.empty()) {
        qDebug() << "ExecuteODOWriteCmd: No interface detected";
        return false;
    }
    const int channel = FirstChannelIndex();
    if (length > OdoMaxDataLength || length < 0) {
        qDebug("ExecuteODOWriteCmd: Request data length is too large: %d", length);
        return false;
    }
    const quint8 header[4] = {OdoCommandMark, quint8(outLength ? 0 : length), quint8(commandCode & 0xFF),
                              quint8((commandCode >> 8) & 0xFF)};
    if (!m_interface->WriteSensorBytes(channel, sizeof header, header)) {
        qDebug() << "ExecuteODOWriteCmd: Failed to write command";
        return false;
    }
    if (data && length != 0 && !outLength && !m_interface->WriteSensorBytes(channel, length, data)) {
        qDebug() << "ExecuteODOWriteCmd: Failed to write data";
        return false;
    }
    quint8 response[OdoResponseHeaderLength];
    if (!m_interface->ReadSensorBytes(channel, OdoResponseHeaderLength, response)) {
        qDebug() << "ExecuteODOWriteCmd: Failed to read response header";
        return false;
    }
    const int responseLength = response[0];
    if (responseLength > OdoMaxDataLength) {
        qDebug("ExecuteODOWriteCmd: Response data length is too large: %d", responseLength);
        return false;
    }
    quint8 responseData[OdoMaxDataLength];
    if (responseLength > 0 && !m_interface->ReadSensorBytes(channel, responseLength, responseData)) {
        qDebug() << "ExecuteODOWriteCmd: Failed to read response data";
        return false;
    }
    const int responseCode = qFromLittleEndian<quint16>(response + 1);
    if (responseCode != OdoAcceptedResponseCode && responseCode != commandCode) {
        qDebug("ExecuteODOWriteCmd: Unexpected response code 0x%x", unsigned(responseCode));
        return false;
    }
    if (outLength && data) {
        const int copied = std::min(length, responseLength);
        *outLength = copied;
        std::memcpy(data, responseData, size_t(copied));
    }
    return true;
}

bool QuarvoSensor::ReadSensitivity(QString& text)
{
    QuarvoBLEDriver* driver = m_interface ? m_interface->GetBLEDriver() : nullptr;
    quint8 record[SensitivityRecordLength] = {};
    int count = 0;
    if (!driver || !driver->ReadNvr(SensitivityRecordTag, record, SensitivityRecordLength, &count) ||
        (count != 4 && count != SensitivityRecordLength)) {
        qDebug() << "Failed to read sensitivity from sensor";
        return false;
    }
    float sensitivity;
    const quint32 bits = qFromLittleEndian<quint32>(record);
    std::memcpy(&sensitivity, &bits, sizeof sensitivity);
    const int dateCode = count == SensitivityRecordLength ? qFromLittleEndian<quint16>(record + 4) : 0;
    text = QString::asprintf("%.02f %04d", double(sensitivity), dateCode);
    return true;
}

bool QuarvoSensor::WriteO3Calibration(const QString& text, int* error)
{
    SetProbeError(error, ProbeWriteDone);
    if (m_id != OzoneSensorId) {
        SetProbeError(error, WrongCheckValue);
        return false;
    }
    QuarvoBLEDriver* driver = m_interface ? m_interface->GetBLEDriver() : nullptr;
    if (!driver) {
        SetProbeError(error, ProbeNotReached);
        return false;
    }
    const QStringList items = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (items.size() != 3) {
        qDebug() << "Error: O3 cal data must contain three items";
        SetProbeError(error, WrongItemCount);
        return false;
    }
    const float sensitivity = items[0].toFloat();
    const int dateCode = items[1].toInt();
    const int check = items[2].toInt();
    if (!(sensitivity >= LeastOzoneSensitivity && sensitivity <= GreatestOzoneSensitivity)) {
        qDebug("Error: O3 sensitivity %.02f must be between -75 and -25", double(sensitivity));
        SetProbeError(error, InvalidProbeInput);
        return false;
    }
    const int month = dateCode % 100;
    if (dateCode > GreatestOzoneDateCode || dateCode / 100 < FirstOzoneDateYear || month < 1 || month > 12) {
        qDebug("Error: O3 date code %04d must be a valid YYMM format", dateCode);
        SetProbeError(error, FieldOutOfRange);
        return false;
    }
    // The sensitivity's magnitude in hundredths, rounded half up.
    const int hundredths = int(0.5 - 100.0 * double(sensitivity));
    if (check != 3 * (dateCode + hundredths)) {
        qDebug() << "Error: O3 cal checksum is invalid";
        SetProbeError(error, WrongCheckValue);
        return false;
    }
    const auto record = EncodeSensitivityRecord(sensitivity, quint16(dateCode));
    if (!driver->WriteNvr(SensitivityRecordTag, record.data(), SensitivityRecordLength)) {
        qDebug() << "Error: O3 cal data failed to write";
        SetProbeError(error, ProbeNotReached);
        return false;
    }
    std::array<quint8, SensitivityRecordLength> readBack{};
    int count = 0;
    if (!driver->ReadNvr(SensitivityRecordTag, readBack.data(), SensitivityRecordLength, &count) ||
        count != SensitivityRecordLength) {
        qDebug() << "Error: O3 cal data failed to read back";
        SetProbeError(error, ProbeNotReached);
        return false;
    }
    if (readBack != record) {
        qDebug() << "Error: O3 cal data failed to verify";
        SetProbeError(error, ProbeNotReached);
        return false;
    }
    return true;
}

bool QuarvoSensor::WriteCapCoefficients(const QByteArray& data, int* error)
{
    if (m_id == WirelessOdoSensorId)
        return WriteWirelessCapCoefficients(data, error);
    if (IsWiredOdoSensor(m_id))
        return WriteWiredCapCoefficients(data, error);
    qDebug() << "Not an ODO-type sensor";
    SetProbeError(error, NotAnOdoSensor);
    return false;
}

bool QuarvoSensor::WriteWirelessCapCoefficients(const QByteArray& data, int* error)
{
    const QList<QByteArray> items = data.split(' ');
    QuarvoBLEDriver::OdoCapCoefficients values{};
    int count = 0;
    quint32 check = 0;
    for (const QByteArray& item : items) {
        if (item.isEmpty())
            continue;
        if (count == CapCoefficientItemCount) {
            SetProbeError(error, WrongItemCount);
            return false;
        }
        bool ok = false;
        if (count < CapCoefficientItemCount - 1)
            values[size_t(count)] = item.toDouble(&ok);
        else
            check = item.toUInt(&ok, 16);
        if (!ok) {
            SetProbeError(error, WrongItemCount);
            return false;
        }
        ++count;
    }
    if (count != CapCoefficientItemCount) {
        SetProbeError(error, WrongItemCount);
        return false;
    }
    const QByteArray checkText = CapCoefficientCheckText(values);
    const quint16 crc = Crc16Modbus(reinterpret_cast<const quint8*>(checkText.constData()), int(checkText.size()));
    const quint16 swapped = quint16((crc >> 8) | (crc << 8));
    // A check value wider than 16 bits can never be the probe's.
    if (check != swapped) {
        qDebug("Cap coefficient checksum failure: %d/%d", int(swapped), int(check));
        SetProbeError(error, WrongCheckValue);
        return false;
    }
    values[CapCoefficientItemCount - 1] = check;
    QuarvoBLEDriver* driver = m_interface ? m_interface->GetBLEDriver() : nullptr;
    if (!driver || !driver->WriteOdoCapCoefficients(values)) {
        SetProbeError(error, ProbeNotReached);
        return false;
    }
    return true;
}

bool QuarvoSensor::WriteWiredCapCoefficients(const QByteArray& data, int* error)
{
    QByteArray block = data;
    if (data.size() >= WiredCapHexLength) {
        // A line end may follow the 42 digits.
        const QByteArray digits = data.size() == WiredCapHexLength + 1 ? data.left(WiredCapHexLength) : data;
        // Every character is checked: a decoder that skips other characters
        // would send a block the user never typed.
        if (!AreHexDigits(digits)) {
            qDebug() << "Invalid hex digits found.";
            SetProbeError(error, InvalidProbeInput);
            return false;
        }
        block = QByteArray::fromHex(digits);
    }
    if (block.size() != WiredCapBlockLength) {
        qDebug("Coefficient data must be %d bytes: Attempted %d bytes.", WiredCapBlockLength, int(block.size()));
        SetProbeError(error, WrongBlockLength);
        return false;
    }
    quint8 sum = 0;
    for (char byte : block)
        sum = quint8(sum + quint8(byte));
    if (sum != 0) {
        qDebug() << "Invalid checksum in cap coefficients";
        SetProbeError(error, WrongCheckValue);
        return false;
    }
    const quint32 serialField = qFromBigEndian<quint32>(block.constData() + WiredCapDataLength);
    const int month = int(serialField >> 28);
    const int year = int((serialField >> 20) & 0xFF);
    const quint32 serial = serialField & 0xFFFFF;
    if (month > 12 || year > 99) {
        qDebug("Serial number month or year is invalid in cap coefficients: m=%d, y=%d", month, year);
        SetProbeError(error, FieldOutOfRange);
        return false;
    }
    if (serial > GreatestWiredCapSerial) {
        qDebug("Serial number is invalid in cap coefficients: %u", unsigned(serial));
        SetProbeError(error, FieldOutOfRange);
        return false;
    }
    const QByteArray serialText =
        QString::asprintf("%02d%c%06u", year, WiredCapMonthLetters[month], unsigned(serial)).toLatin1();
    const QByteArray sent = block.left(WiredCapDataLength) + serialText;
    if (!m_interface || m_channels.empty()) {
        qDebug() << "No interface found to set ODO cap coefficients.";
        SetProbeError(error, ProbeNotReached);
        return false;
    }
    const int channel = FirstChannelIndex();
    const quint8 command = WiredCapCoefficientsCommand;
    if (!m_interface->WriteSensorBytes(channel, 1, &command) ||
        !m_interface->WriteSensorBytes(channel, int(sent.size()), reinterpret_cast<const quint8*>(sent.constData()))) {
        qDebug() << "Failed to send cap coefficient";
        SetProbeError(error, ProbeNotReached);
        return false;
    }
    SetProbeError(error, ProbeWriteDone);
    return true;
}

QuarvoMeasurement* QuarvoSensor::FindMeasurementNamed(const QString& text, int position, bool simpleCalOnly) const
{
    for (int i = std::max(position, 0); i < GetMeasurementCount(); ++i) {
        QuarvoMeasurement* measurement = GetMeasurementAt(i);
        if (!measurement->GetName().contains(text))
            continue;
        if (simpleCalOnly && !dynamic_cast<const QuarvoMacroSimpleCal*>(measurement->GetMacro()))
            continue;
        return measurement;
    }
    return nullptr;
}

namespace {

// The range measurement's tag for a gain index: 1 for x10, 2 for x100,
// anything else x1.
QString VoltageRangeTag(int gainIndex, const char* x1, const char* x10, const char* x100)
{
    return QLatin1String(gainIndex == 1 ? x10 : gainIndex == 2 ? x100 : x1);
}

void WireVoltageToRange(QuarvoMeasurement* voltage, QuarvoMeasurement* range)
{
    if (!voltage || !range || !voltage->GetMacro() || !range->GetMacro() || voltage->GetMacro()->GetInputs().empty())
        return;
    voltage->GetMacro()->ReplaceInput(0, range->GetMacro());
}

}  // namespace

bool QuarvoSensor::UpdateVoltageRange()
{
    if (IsInGroup(VoltageRangeGroup)) {
        WireVoltageToRange(FindMeasurementNamed(QStringLiteral("Voltage")),
                           FindMeasurementNamed(VoltageRangeTag(m_gainIndex1, "V1X", "V10X", "V100X")));
    } else if (IsDualInputVoltageSensor()) {
        for (int input = 1; input <= 2; ++input) {
            const int gainIndex = input == 1 ? m_gainIndex1 : m_gainIndex2;
            const QString tag = QString::number(input) + VoltageRangeTag(gainIndex, "1x", "10x", "100x");
            const int firstPosition = (input - 1) * (GetMeasurementCount() / 2);
            WireVoltageToRange(FindMeasurementNamed(QStringLiteral("Voltage %1").arg(input), firstPosition, true),
                               FindMeasurementNamed(tag));
        }
    }
    return true;
}
