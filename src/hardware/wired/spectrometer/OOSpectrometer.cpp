#include "hardware/wired/spectrometer/OOSpectrometer.h"

#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "hardware/wired/spectrometer/SpectrometerWire.h"
#include "hardware/wired/usb/UsbDriver.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Vendor requests and single-byte commands share their codes.
constexpr std::uint8_t InitialiseCode = 0x01;
constexpr std::uint8_t IntegrationTimeCode = 0x02;
constexpr std::uint8_t OutputCode = 0x03;
constexpr std::uint8_t InfoStringCode = 0x05;
constexpr std::uint8_t SerialNumberCode = 0x08;
constexpr std::uint8_t SpectrumCode = 0x09;
constexpr std::uint8_t Control32Code = 0x20;
constexpr std::uint8_t Control33Code = 0x21;
constexpr std::uint8_t IndexedControlCode = 0x22;
constexpr std::uint8_t StatusCode = 0xFE;
constexpr std::uint16_t CalibrationBlockIndex = 0xA500;

// Packet types of the framed protocol.
constexpr std::uint8_t SerialPacket = 1;
constexpr std::uint8_t IntegrationPacket = 3;
constexpr std::uint8_t SpectrumPacket = 4;
constexpr std::uint8_t InfoPacket = 7;
constexpr std::uint8_t OutputPacket = 0x31;
constexpr int FramedOutputIndex = 7;

constexpr int InfoAnswerSize = 128;
constexpr int InfoTextOffset = 2;
constexpr int InfoTextLength = 16;
constexpr int SerialAnswerSize = 64;
constexpr int FramedSpectrumHeader = 5;
constexpr int FirstSpectrumBytes = 2048;

}  // namespace

OOSpectrometer::OOSpectrometer() : m_frame(SpectrometerWire::FrameBufferSize)
{
}

bool OOSpectrometer::Attach(UsbDriver* driver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_driver = driver;
    if (!driver)
        return true;
    const SpectrometerModel* model = SpectrometerModels::Find(driver->GetProductId());
    if (!model) {
        m_driver = nullptr;
        return false;
    }
    m_productId = model->productId;
    m_commandEndpoint = model->commandOut;
    m_responseEndpoint = model->responseIn;
    m_spectrumEndpoint = model->spectrumIn;
    m_firstSpectrumEndpoint = model->firstSpectrumIn;
    m_pixelCount = model->pixelCount;
    m_lowerLimit = model->lowerLimitNm;
    m_upperLimit = model->upperLimitNm;
    m_modelName = QString::fromLatin1(model->name);
    m_protocol = SpectrometerModels::ProtocolOf(model->productId);
    m_wireless = driver->GetConnectionType() == 2;
    m_spectrumBytes.assign(static_cast<size_t>(m_pixelCount + 5) * 2, 0);
    if (m_protocol == 3)
        driver->SetPipeTimeout(m_responseEndpoint, 1100);
    if (!QueryStatusLocked())
        return false;
    return Initialise();
}

UsbDriver* OOSpectrometer::GetDriver() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_driver;
}

bool OOSpectrometer::Initialise()
{
    switch (m_protocol) {
    case 1:
        return m_driver->VendorRequestOut(InitialiseCode, 0, 0, nullptr, 0);
    case 2:
        return SendCommand({InitialiseCode});
    default:
        return true;
    }
}

bool OOSpectrometer::QueryStatus()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return QueryStatusLocked();
}

bool OOSpectrometer::QueryStatusLocked()
{
    if (!m_driver)
        return false;
    std::array<std::uint8_t, SpectrometerWire::StatusSize> bytes{};
    int actual = 0;
    bool read = false;
    switch (m_protocol) {
    case 1:
        read = m_driver->VendorRequestIn(StatusCode, 0, 0, bytes.data(), int(bytes.size()), &actual);
        break;
    case 2:
        read = SendCommand({StatusCode}) && ReadAnswer(bytes.data(), int(bytes.size()), actual);
        break;
    default:
        m_highSpeed = false;
        return true;
    }
    if (!read || actual != int(bytes.size()))
        return false;
    m_highSpeed = SpectrometerWire::ParseStatus(m_productId, bytes.data()).highSpeed;
    return true;
}

bool OOSpectrometer::ReadInfoString(int slot, QString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_driver)
        return false;
    std::array<std::uint8_t, InfoAnswerSize + 1> bytes{};
    int actual = 0;
    switch (m_protocol) {
    case 1:
        if (!m_driver->VendorRequestIn(InfoStringCode, static_cast<std::uint16_t>(slot), 0, bytes.data(),
                                       InfoAnswerSize, &actual))
            return false;
        break;
    case 2:
        if (!SendCommand({InfoStringCode, static_cast<std::uint8_t>(slot)})
            || !ReadAnswer(bytes.data(), InfoAnswerSize, actual))
            return false;
        break;
    default:
        if (!SendFramedRequest(InfoPacket, true, bytes.data(), InfoAnswerSize, actual))
            return false;
        text = SpectrometerWire::AsciiText(bytes.data(), actual);
        return true;
    }
    text = SpectrometerWire::AsciiText(bytes.data() + InfoTextOffset, InfoTextLength);
    return true;
}

bool OOSpectrometer::ReadSerialNumber(QString& serial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_driver)
        return false;
    std::array<std::uint8_t, SerialAnswerSize + 1> bytes{};
    int actual = 0;
    switch (m_protocol) {
    case 1:
        if (!m_driver->VendorRequestIn(SerialNumberCode, 0, 0, bytes.data(), SerialAnswerSize, &actual))
            return false;
        serial = SpectrometerWire::AsciiText(bytes.data(), std::min(actual, SerialAnswerSize - 1));
        return true;
    case 2:
        if (!SendCommand({SerialNumberCode}) || !ReadAnswer(bytes.data(), SerialAnswerSize, actual))
            return false;
        serial = actual > 1 ? SpectrometerWire::AsciiText(bytes.data() + 1, std::min(actual, SerialAnswerSize) - 1)
                            : QString();
        return true;
    default:
        if (!SendFramedRequest(SerialPacket, true, bytes.data(), SerialAnswerSize, actual))
            return false;
        serial = SpectrometerWire::SerialNumberFromText(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), actual));
        return true;
    }
}

bool OOSpectrometer::ReadCalibrationBlock(std::uint8_t* buffer, int size, int& count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    count = 0;
    if (!m_driver || m_protocol != 1)
        return false;
    return m_driver->VendorRequestIn(InfoStringCode, 0, CalibrationBlockIndex, buffer, size, &count);
}

int OOSpectrometer::DeviceIntegrationTime(int microseconds) const
{
    return SpectrometerModels::IsMillisecondModel(m_productId) ? microseconds / 1000 : microseconds;
}

bool OOSpectrometer::SetIntegrationTime(int microseconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_driver)
        return false;
    const auto time = static_cast<std::uint32_t>(DeviceIntegrationTime(microseconds));
    switch (m_protocol) {
    case 1:
        return m_driver->VendorRequestOut(IntegrationTimeCode, static_cast<std::uint16_t>(time & 0xFFFF),
                                          static_cast<std::uint16_t>(time >> 16), nullptr, 0);
    case 2: {
        const std::uint8_t bytes[5] = {IntegrationTimeCode, static_cast<std::uint8_t>(time),
                                       static_cast<std::uint8_t>(time >> 8), static_cast<std::uint8_t>(time >> 16),
                                       static_cast<std::uint8_t>(time >> 24)};
        const int length = SpectrometerModels::IsMillisecondModel(m_productId) ? 3 : 5;
        int written = 0;
        return m_driver->WritePipe(m_commandEndpoint, bytes, length, &written);
    }
    default: {
        std::array<std::uint8_t, 5> payload = SpectrometerWire::IntegrationTimePayload(static_cast<int>(time));
        int answered = 0;
        return SendFramedRequest(IntegrationPacket, false, payload.data(), int(payload.size()), answered);
    }
    }
}

bool OOSpectrometer::SetOutput(int index, bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_driver)
        return false;
    switch (m_protocol) {
    case 1:
        return m_driver->VendorRequestOut(OutputCode, on ? 1 : 0, static_cast<std::uint16_t>(index), nullptr, 0);
    case 2: {
        const std::uint8_t bytes[3] = {OutputCode, static_cast<std::uint8_t>(on ? 2 : 0),
                                       static_cast<std::uint8_t>(index)};
        int written = 0;
        return m_driver->WritePipe(m_commandEndpoint, bytes, index == 0 ? 2 : 3, &written);
    }
    default: {
        if (index != FramedOutputIndex)
            return false;
        std::uint8_t payload = on ? 0 : 1;
        int answered = 0;
        return SendFramedRequest(OutputPacket, false, &payload, 1, answered);
    }
    }
}

bool OOSpectrometer::SetControl32(int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_driver && m_protocol == 1
           && m_driver->VendorRequestOut(Control32Code, static_cast<std::uint16_t>(value), 0, nullptr, 0);
}

bool OOSpectrometer::SetControl33(int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_driver && m_protocol == 1
           && m_driver->VendorRequestOut(Control33Code, static_cast<std::uint16_t>(value), 0, nullptr, 0);
}

bool OOSpectrometer::SetIndexedControl34(int index, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_driver && m_protocol == 1
           && m_driver->VendorRequestOut(IndexedControlCode, static_cast<std::uint16_t>(value),
                                         static_cast<std::uint16_t>(index), nullptr, 0);
}

bool OOSpectrometer::ReadSpectrum(QVector<double>& values)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_driver)
        return false;
    int byteCount = 0;
    if (!ReadRawSpectrum(byteCount))
        return false;
    const std::uint8_t* data = m_spectrumBytes.data() + (m_protocol == 3 ? FramedSpectrumHeader : 0);
    return SpectrometerWire::ScaleSpectrum(m_productId, data, byteCount, values);
}

bool OOSpectrometer::ReadRawSpectrum(int& byteCount)
{
    std::fill(m_spectrumBytes.begin(), m_spectrumBytes.end(), 0);
    std::uint8_t* buffer = m_spectrumBytes.data();
    const int wanted = m_pixelCount * 2;
    int first = 0;
    int second = 0;
    switch (m_protocol) {
    case 1:
        if (m_wireless) {
            if (!m_driver->VendorRequestIn(SpectrumCode, 0, 0, buffer, wanted, &first))
                return false;
            if (first < wanted
                && !m_driver->VendorRequestIn(SpectrumCode, static_cast<std::uint16_t>(first / 2), 0, buffer + first,
                                              wanted - first, &second))
                return false;
        } else if (!m_driver->VendorRequestOut(SpectrumCode, 0, 0, nullptr, 0)
                   || !m_driver->ReadPipe(m_spectrumEndpoint, buffer, wanted, &first)) {
            return false;
        }
        break;
    case 2:
        if (!SendCommand({SpectrumCode, 0x00}))
            return false;
        if (m_firstSpectrumEndpoint != 0 && m_highSpeed) {
            if (!m_driver->ReadPipe(m_firstSpectrumEndpoint, buffer, FirstSpectrumBytes, &first)
                || !m_driver->ReadPipe(m_spectrumEndpoint, buffer + first, wanted - (FirstSpectrumBytes - 1),
                                       &second))
                return false;
        } else if (!m_driver->ReadPipe(m_spectrumEndpoint, buffer, wanted + 1, &first)) {
            return false;
        }
        break;
    default: {
        int answered = 0;
        if (!SendFramedRequest(SpectrumPacket, true, buffer, wanted + FramedSpectrumHeader, answered)
            && !SendFramedRequest(SpectrumPacket, true, buffer, wanted + FramedSpectrumHeader, answered))
            return false;
        byteCount = answered - FramedSpectrumHeader;
        return byteCount >= 2;
    }
    }
    byteCount = first + second;
    return byteCount >= 2;
}

bool OOSpectrometer::SendCommand(std::initializer_list<std::uint8_t> bytes)
{
    int written = 0;
    return m_driver->WritePipe(m_commandEndpoint, bytes.begin(), int(bytes.size()), &written);
}

bool OOSpectrometer::ReadAnswer(std::uint8_t* buffer, int length, int& actual)
{
    actual = 0;
    return m_driver->ReadPipe(m_responseEndpoint, buffer, length, &actual);
}

bool OOSpectrometer::SendFramedRequest(std::uint8_t packetType, bool answerWanted, std::uint8_t* buffer, int n,
                                       int& answered)
{
    answered = 0;
    std::uint8_t* frame = m_frame.data();
    const int payloadSize = answerWanted ? 0 : n;
    if (payloadSize + SpectrometerWire::FrameOverhead > SpectrometerWire::FrameBufferSize)
        return false;
    const int length = SpectrometerWire::BuildFrame(packetType, buffer, payloadSize, frame);
    int written = 0;
    if (!m_driver->WritePipe(m_commandEndpoint, frame, length, &written)) {
        qDebug().noquote() << QString::asprintf("Failed to write Vexilume request packet: 0x%02x", packetType);
        return false;
    }
    int received = 0;
    if (!m_driver->ReadPipe(m_responseEndpoint, frame, SpectrometerWire::FrameBufferSize, &received)
        || received < SpectrometerWire::FrameOverhead) {
        qDebug().noquote() << QString::asprintf("Failed to read Vexilume response packet: 0x%02x", packetType);
        return false;
    }
    if (answerWanted) {
        answered = std::min(received - SpectrometerWire::FrameOverhead, n);
        std::memcpy(buffer, frame + 5, static_cast<size_t>(answered));
    }
    return true;
}

QString OOSpectrometer::GetModelName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_modelName;
}

int OOSpectrometer::GetPixelCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pixelCount;
}

int OOSpectrometer::GetProtocol() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_protocol;
}

bool OOSpectrometer::IsHighSpeed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_highSpeed;
}

bool OOSpectrometer::IsWireless() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_wireless;
}

double OOSpectrometer::GetLowerLimit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lowerLimit;
}

double OOSpectrometer::GetUpperLimit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_upperLimit;
}
