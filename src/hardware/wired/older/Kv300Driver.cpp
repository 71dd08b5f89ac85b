#include "hardware/wired/older/Kv300Driver.h"

#include <QtCore/QDebug>

#include <cstring>

#include "core/firmware/FirmwareImage.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/wired/older/LinkPause.h"
#include "hardware/wired/ISerialPort.h"
#include "hardware/wired/usb/USBToSerialDriver.h"

namespace {

enum Kv300Command : std::uint8_t {
    kIdentify = 0x01,
    kWriteMemory = 0x02,
    kExecute = 0x03,
    kSetChannels = 0x11,
    kSetTiming = 0x12,
    kSetTrigger = 0x13,
    kSetRotary = 0x14,
    kStartStreaming = 0x21,
    kStopStreaming = 0x22,
    kRequestReading = 0x27,
};

constexpr int kReplyTimeoutMs = 500;
constexpr int kBridgeBaud = 125000;
constexpr int kSerialBaud = 19200;
constexpr int kPatchSettleMs = 100;
constexpr int kFirmwareSettleMs = 1000;
const char* const kFirmwareFileName = "Kv300Ram.S28";
const char* const kConnected = "Kv300 successfully connected.";

// ASCII up to the first zero, trimmed.
QString ReplyText(const std::uint8_t* bytes, int length)
{
    int end = 0;
    while (end < length && bytes[end] != 0)
        ++end;
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes), end).trimmed();
}

void Log(const QString& text)
{
    qDebug().noquote() << text;
}

}  // namespace

Kv300Driver::Kv300Driver(ISerialPort* port)
    : m_port(port),
      m_overBridge(dynamic_cast<USBToSerialDriver*>(port) != nullptr)
{
}

bool Kv300Driver::ConnectPort(ISerialPort& port)
{
    return Kv300Driver(&port).Connect();
}

bool Kv300Driver::Send(const std::uint8_t* bytes, int length)
{
    return m_port != nullptr && m_port->WriteData(reinterpret_cast<const char*>(bytes), unsigned(length));
}

bool Kv300Driver::Identify(bool* runsFromRam)
{
    if (m_port == nullptr)
        return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_port->PurgeReceive();
        if (!Command(kIdentify))
            continue;
        std::uint8_t reply[kIdentifyLength] = {};
        int got = 0;
        const bool read = m_port->ReadData(reinterpret_cast<char*>(reply), kIdentifyLength, &got, kReplyTimeoutMs);
        if (!read && got < 12)
            continue;
        if (ReplyText(reply, 8) != QLatin1String("Kv300i"))
            continue;
        if (runsFromRam != nullptr)
            *runsFromRam = ReplyText(reply + 12, kIdentifyLength - 12) == QLatin1String("RAM");
        return true;
    }
    return false;
}

std::uint8_t Kv300Driver::RecordChecksum(const std::uint8_t* record, int length)
{
    std::uint8_t sum = 0;
    for (int i = 1; i < length; ++i)
        sum = std::uint8_t(sum + record[i]);
    return std::uint8_t(~sum);
}

bool Kv300Driver::WriteMemory(std::uint32_t address, const std::uint8_t* data, int length)
{
    if (m_port == nullptr)
        return false;
    m_port->PurgeReceive();
    std::uint8_t record[5 + kRecordData + 1];
    for (int done = 0; done < length;) {
        const int size = std::min(kRecordData, length - done);
        const std::uint32_t at = address + std::uint32_t(done);
        record[0] = kWriteMemory;
        record[1] = std::uint8_t(size + 4);
        record[2] = std::uint8_t(at >> 16);
        record[3] = std::uint8_t(at >> 8);
        record[4] = std::uint8_t(at);
        std::memcpy(record + 5, data + done, std::size_t(size));
        const std::uint8_t checksum = RecordChecksum(record, 5 + size);
        record[5 + size] = checksum;
        if (!Send(record, 6 + size))
            return false;
        char echo = 0;
        int got = 0;
        if (!m_port->ReadData(&echo, 1, &got, kReplyTimeoutMs) || got != 1 || std::uint8_t(echo) != checksum)
            return false;
        done += size;
    }
    return true;
}

bool Kv300Driver::Execute()
{
    return Command(kExecute);
}

Kv300Driver::RamPatch Kv300Driver::BuildRamPatch(bool overBridge)
{
    // Thirteen byte stores (value, absolute address) that set up the serial
    // line the main firmware is loaded over.
    static constexpr std::uint8_t kStores[13][2] = {{0x4C, 0x19}, {0x10, 0x05}, {0xE0, 0x09}, {0x00, 0x0D},
                                                    {0x19, 0x0F}, {0x02, 0x0B}, {0x13, 0x01}, {0x17, 0x01},
                                                    {0xDD, 0x03}, {0x20, 0x05}, {0x30, 0x05}, {0x01, 0x05},
                                                    {0x04, 0x05}};
    RamPatch patch{};
    std::size_t at = 0;
    for (const auto& store : kStores) {
        const std::uint8_t instruction[8] = {0x13, 0xFC, 0x00, store[0], 0x00, 0xFF, 0xF1, store[1]};
        std::memcpy(patch.data() + at, instruction, sizeof instruction);
        at += sizeof instruction;
    }
    // Address register 3 := 0, address register 0 := 0x000809CA, jump there.
    static constexpr std::uint8_t kTail[14] = {0x26, 0x7C, 0x00, 0x00, 0x00, 0x00, 0x20,
                                               0x7C, 0x00, 0x08, 0x09, 0xCA, 0x4E, 0xD0};
    std::memcpy(patch.data() + at, kTail, sizeof kTail);
    patch[kPatchValueOffset] = overBridge ? 3 : 25;
    return patch;
}

bool Kv300Driver::Configure(bool overBridge)
{
    return m_port != nullptr && m_port->Configure(overBridge ? kBridgeBaud : kSerialBaud, 0, 8, 1);
}

bool Kv300Driver::ReadMainFirmware(QByteArray& image)
{
    const QString path = ZHWResourceInfo::Instance().GetFirmwareFolder() + QLatin1String(kFirmwareFileName);
    // The image reader checks every record's checksum, so a damaged file
    // never reaches the device.
    FirmwareImage reader;
    image = QByteArray(kFirmwareCapacity, '\0');
    if (!reader.ReadFile(path, image, kLoadAddress, kFirmwareCapacity)) {
        Log(QString::asprintf("Failed to read Kv300 firmware at %s: err=%d", qPrintable(path), reader.error));
        return false;
    }
    if (image.isEmpty()) {
        Log(QStringLiteral("Failed: Kv300 firmware contains no data"));
        return false;
    }
    return true;
}

bool Kv300Driver::Connect()
{
    Log(QStringLiteral("Connecting to Kv300..."));
    if (m_port == nullptr)
        return false;
    if (m_overBridge && Configure(true) && Identify()) {
        Log(QLatin1String(kConnected));
        return true;
    }
    Configure(false);
    bool fromRam = false;
    if (!Identify(&fromRam))
        return false;
    if (fromRam) {
        Log(QLatin1String(kConnected));
        return true;
    }
    const RamPatch patch = BuildRamPatch(m_overBridge);
    if (!WriteMemory(kLoadAddress, patch.data(), int(patch.size()))) {
        Log(QStringLiteral("Failed to download Kv300 patch code"));
        return false;
    }
    if (!Execute()) {
        Log(QStringLiteral("Failed to execute Kv300 patch code"));
        return false;
    }
    LinkPause::For(kPatchSettleMs);
    Configure(m_overBridge);
    if (!Identify()) {
        Log(QStringLiteral("Failed to detect Kv300 after patch code was loaded"));
        return false;
    }
    QByteArray image;
    if (!ReadMainFirmware(image))
        return false;
    if (!WriteMemory(kLoadAddress, reinterpret_cast<const std::uint8_t*>(image.constData()), int(image.size()))) {
        Log(QStringLiteral("Failed to download Kv300 firmware"));
        return false;
    }
    if (!Execute()) {
        Log(QStringLiteral("Failed to execute Kv300 firmware"));
        return false;
    }
    LinkPause::For(kFirmwareSettleMs);
    if (!Identify(&fromRam) || !fromRam) {
        Log(QStringLiteral("Failed to detect Kv300 after loading main firmware"));
        return false;
    }
    Log(QLatin1String(kConnected));
    return true;
}

bool Kv300Driver::SetChannels(std::uint8_t analogBits, std::uint8_t digitalBits)
{
    const std::uint8_t command[3] = {kSetChannels, analogBits, digitalBits};
    return Send(command, sizeof command);
}

bool Kv300Driver::SetTiming(std::uint32_t tick, std::uint32_t ticksPerSample, std::uint16_t pairedPeriod)
{
    const std::uint8_t command[12] = {kSetTiming,
                                      std::uint8_t(tick >> 24),
                                      std::uint8_t(tick >> 16),
                                      std::uint8_t(tick >> 8),
                                      std::uint8_t(tick),
                                      std::uint8_t(ticksPerSample >> 24),
                                      std::uint8_t(ticksPerSample >> 16),
                                      std::uint8_t(ticksPerSample >> 8),
                                      std::uint8_t(ticksPerSample),
                                      std::uint8_t(pairedPeriod >> 8),
                                      std::uint8_t(pairedPeriod),
                                      0};
    return Send(command, sizeof command);
}

bool Kv300Driver::SetTrigger(std::uint8_t entryIndex, std::uint8_t edge, std::int16_t level)
{
    const auto code = std::uint16_t(level);
    const std::uint8_t command[5] = {kSetTrigger, entryIndex, edge, std::uint8_t(code >> 8), std::uint8_t(code)};
    return Send(command, sizeof command);
}

bool Kv300Driver::SetRotaryResolution(std::uint8_t resolution)
{
    const std::uint8_t command[2] = {kSetRotary, resolution};
    return Send(command, sizeof command);
}

bool Kv300Driver::StartSampling()
{
    if (m_port == nullptr)
        return false;
    m_port->PurgeReceive();
    return Command(kStartStreaming);
}

bool Kv300Driver::StopSampling()
{
    return Command(kStopStreaming);
}

bool Kv300Driver::RequestReading()
{
    return Command(kRequestReading);
}

bool Kv300Driver::ReadSamples(std::uint8_t* buffer, int size, int* delivered)
{
    int got = 0;
    const bool read = m_port != nullptr && m_port->ReadData(reinterpret_cast<char*>(buffer), unsigned(size), &got, 0);
    if (delivered != nullptr)
        *delivered = got;
    return read;
}
