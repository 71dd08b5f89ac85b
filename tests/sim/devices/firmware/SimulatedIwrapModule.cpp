#include "sim/devices/firmware/SimulatedIwrapModule.h"

#include <QtCore/QList>
#include <QtCore/QtEndian>

#include <algorithm>

namespace FirmwareSim {

namespace {

constexpr std::uint8_t kIwrapSimCommandRequest = 0xFB;
constexpr std::uint16_t kIwrapSimPassThrough = 0x1400;
constexpr std::uint16_t kIwrapSimParity = 0x2700;
constexpr std::uint16_t kIwrapSimBootPin = 0x2800;
constexpr int kIwrapSimLinkChannel = 1;
constexpr int kIwrapSimDfuChannel = 12;

const std::vector<std::uint8_t> kIwrapSimSync = {0xDA, 0xDC, 0xED, 0xED};
const std::vector<std::uint8_t> kIwrapSimSyncResponse = {0xAC, 0xAF, 0xEF, 0xEE};
const std::vector<std::uint8_t> kIwrapSimConf = {0xAD, 0xEF, 0xAC, 0xED};
const std::vector<std::uint8_t> kIwrapSimConfResponse = {0xDE, 0xAD, 0xD0, 0xD0};

// Bit by bit, byte by byte: the same CRC as the nibble table's, reached
// another way.
std::uint16_t IwrapSimCrc(const QByteArray& bytes)
{
    std::uint16_t crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= std::uint8_t(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0x8408) : std::uint16_t(crc >> 1);
    }
    std::uint16_t reversed = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (crc & (1u << bit))
            reversed |= std::uint16_t(1u << (15 - bit));
    return reversed;
}

QByteArray IwrapSimSlip(const QByteArray& bytes)
{
    QByteArray frame(1, char(0xC0));
    for (char c : bytes) {
        if (std::uint8_t(c) == 0xC0)
            frame.append("\xDB\xDC", 2);
        else if (std::uint8_t(c) == 0xDB)
            frame.append("\xDB\xDD", 2);
        else
            frame.append(c);
    }
    frame.append(char(0xC0));
    return frame;
}

bool IwrapSimStartsWith(const std::vector<std::uint8_t>& payload, const std::vector<std::uint8_t>& message)
{
    return payload.size() >= message.size() && std::equal(message.begin(), message.end(), payload.begin());
}

}  // namespace

SimulatedIwrapModule::SimulatedIwrapModule(int productId) : m_productId(productId) {}

std::array<std::uint8_t, 18> SimulatedIwrapModule::Descriptor() const
{
    std::array<std::uint8_t, 18> descriptor{18, 1};
    qToLittleEndian<quint16>(quint16(kVendorId), descriptor.data() + 8);
    qToLittleEndian<quint16>(quint16(m_productId), descriptor.data() + 10);
    return descriptor;
}

bool SimulatedIwrapModule::OnControlIn(std::uint8_t request, std::uint16_t, std::uint16_t index,
                                       std::uint8_t* buffer, int length, int& actual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    actual = 0;
    if (request != kIwrapSimCommandRequest)
        return false;
    if (index != kIwrapSimPassThrough || m_silent)
        return true;
    actual = std::min(length, int(m_output.size()));
    std::copy_n(m_output.constData(), actual, buffer);
    m_output.remove(0, actual);
    return true;
}

bool SimulatedIwrapModule::OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                        const std::uint8_t* data, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (request != kIwrapSimCommandRequest)
        return false;
    switch (index) {
    case kIwrapSimPassThrough:
        TakeHostBytes(data, length);
        return true;
    case kIwrapSimParity:
        m_parity = value;
        m_parityChanges.push_back(value);
        if (m_parity == 2 && m_bootAsked && !m_bcsp)
            StartLink();
        if (m_parity == 0)
            m_bcsp = false;
        return true;
    case kIwrapSimBootPin:
        m_bootPinChanges.push_back(value);
        return true;
    default:
        return true;
    }
}

void SimulatedIwrapModule::StartLink()
{
    m_bcsp = true;
    m_seq = 0;
    m_lastHostSeq = -1;
    Packet sync;
    sync.channel = kIwrapSimLinkChannel;
    sync.payload = kIwrapSimSync;
    Send(sync);
}

void SimulatedIwrapModule::TakeHostBytes(const std::uint8_t* data, int length)
{
    if (!m_bcsp) {
        m_text.append(reinterpret_cast<const char*>(data), length);
        for (int i = 0; i < length; ++i) {
            if (data[i] == '\n') {
                TakeTextLine(m_line);
                m_line.clear();
            } else if (data[i] != '\r') {
                m_line.append(char(data[i]));
            }
        }
        return;
    }
    for (int i = 0; i < length; ++i) {
        const std::uint8_t byte = data[i];
        if (byte == 0xC0) {
            if (m_inFrame && !m_frame.isEmpty())
                TakeFrame(m_frame);
            m_inFrame = true;
            m_frame.clear();
        } else if (m_inFrame) {
            m_frame.append(char(byte));
        }
    }
}

void SimulatedIwrapModule::TakeTextLine(const QByteArray& line)
{
    if (line == "BOOT 0001") {
        m_bootAsked = true;
    } else if (line == "INFO") {
        m_output.append(m_infoAnswer);
    } else if (line == "SET") {
        for (const QByteArray& setting : m_settings)
            m_output.append(setting + "\r\n");
    } else if (line == "SET BT PAIR *") {
        ++m_pairingClears;
    } else if (line.startsWith("SET ") && (m_ignoredPrefix.isEmpty() || !line.startsWith(m_ignoredPrefix))) {
        const QByteArray key = line.split(' ').mid(0, 3).join(' ');
        const auto same = std::find_if(m_settings.begin(), m_settings.end(), [&key](const QByteArray& setting) {
            return setting.split(' ').mid(0, 3).join(' ') == key;
        });
        if (same != m_settings.end())
            *same = line;
        else
            m_settings.push_back(line);
    }
}

void SimulatedIwrapModule::TakeFrame(const QByteArray& escaped)
{
    QByteArray bytes;
    for (int i = 0; i < escaped.size(); ++i) {
        if (std::uint8_t(escaped[i]) == 0xDB && i + 1 < escaped.size())
            bytes.append(std::uint8_t(escaped[++i]) == 0xDC ? char(0xC0) : char(0xDB));
        else
            bytes.append(escaped[i]);
    }
    if (bytes.size() < 6)
        return;
    const auto at = [&bytes](int i) { return std::uint8_t(bytes[i]); };
    if (std::uint8_t(at(0) + at(1) + at(2) + at(3)) != 0xFF)
        return;
    const int length = at(1) >> 4 | at(2) << 4;
    if (bytes.size() != 4 + length + 2)
        return;
    const std::uint16_t crc = std::uint16_t(at(4 + length) << 8 | at(5 + length));
    if (!(at(0) & 0x40) || crc != IwrapSimCrc(bytes.left(4 + length)))
        return;
    Packet packet;
    packet.seq = at(0) & 7;
    packet.ack = at(0) >> 3 & 7;
    packet.reliable = (at(0) & 0x80) != 0;
    packet.channel = at(1) & 0xF;
    packet.payload.assign(bytes.begin() + 4, bytes.begin() + 4 + length);
    if (packet.channel == 0) {
        ++m_acks;
        return;
    }
    if (packet.channel == kIwrapSimLinkChannel) {
        m_linkReceived.push_back(IwrapSimSlip(bytes));
        Packet answer;
        answer.channel = kIwrapSimLinkChannel;
        if (IwrapSimStartsWith(packet.payload, kIwrapSimSync)) {
            answer.payload = kIwrapSimSyncResponse;
            Send(answer);
            answer.payload = kIwrapSimConf;
            Send(answer);
        } else if (IwrapSimStartsWith(packet.payload, kIwrapSimConf)) {
            answer.payload = kIwrapSimConfResponse;
            Send(answer);
            m_seq = 0;
            m_lastHostSeq = -1;
        }
        return;
    }
    if (packet.channel == kIwrapSimDfuChannel && packet.reliable && packet.payload.size() >= 8) {
        if (packet.seq == m_lastHostSeq) {
            // A repeated request: its reply again, under the same number.
            Send(m_lastReply);
            return;
        }
        m_lastHostSeq = packet.seq;
        TakeDfuRequest(packet);
    }
}

void SimulatedIwrapModule::TakeDfuRequest(const Packet& packet)
{
    const std::vector<std::uint8_t>& setup = packet.payload;
    const bool vendor = (setup[0] & 0x40) != 0;
    const int code = setup[1];
    const int length = setup[6] | setup[7] << 8;
    m_requestCodes.push_back(vendor ? 0x100 + code : code);
    std::vector<std::uint8_t> reply = {setup[0], setup[1], 0, 0};
    if (vendor && code == 7) {
        Reply(packet, reply);
        if (m_dfuState == 1) {
            // The module restarts in DFU mode and sets its link up again.
            ++m_restarts;
            m_inDfuMode = true;
            m_dfuState = 2;
            StartLink();
        }
        return;
    }
    switch (code) {
    case 0:
        if (m_dfuState == 0)
            m_dfuState = 1;
        break;
    case 1:
        if (length == 0) {
            m_manifested = true;
            m_dfuState = 2;
        } else {
            m_blockSizes.push_back(length);
            m_downloaded.append(reinterpret_cast<const char*>(setup.data() + 8), int(setup.size()) - 8);
            m_dfuState = 5;
        }
        break;
    case 3: {
        const std::uint8_t status[7] = {0, 0, 0, 0, std::uint8_t(m_dfuState), 0, 0};
        const int announced = m_oversizedStatus ? 7 : 6;
        reply[2] = std::uint8_t(announced);
        reply.insert(reply.end(), status, status + announced);
        break;
    }
    case 4:
    case 6:
        if (m_dfuState == 10 || code == 6)
            m_dfuState = m_inDfuMode ? 2 : 0;
        break;
    default:
        break;
    }
    Reply(packet, reply);
}

void SimulatedIwrapModule::Reply(const Packet& request, const std::vector<std::uint8_t>& payload)
{
    Packet reply;
    reply.channel = kIwrapSimDfuChannel;
    reply.reliable = true;
    reply.ack = (request.seq + 1) % 8;
    reply.payload = payload;
    reply.seq = m_seq;
    m_seq = (m_seq + 1) % 8;
    m_lastReply = reply;
    if (m_corruptReplies > 0) {
        --m_corruptReplies;
        Send(reply, true);
    }
    Send(reply);
    if (m_duplicates)
        Send(reply);
}

void SimulatedIwrapModule::Send(const Packet& packet, bool corrupt)
{
    QByteArray bytes;
    const int length = int(packet.payload.size());
    bytes.append(char((packet.seq & 7) | (packet.ack & 7) << 3 | 0x40 | (packet.reliable ? 0x80 : 0)));
    bytes.append(char((packet.channel & 0xF) | (length & 0xF) << 4));
    bytes.append(char(length >> 4));
    bytes.append(char(~(bytes[0] + bytes[1] + bytes[2])));
    bytes.append(reinterpret_cast<const char*>(packet.payload.data()), length);
    const std::uint16_t crc = std::uint16_t(IwrapSimCrc(bytes) ^ (corrupt ? 0x0100 : 0));
    bytes.append(char(crc >> 8));
    bytes.append(char(crc));
    const QByteArray frame = IwrapSimSlip(bytes);
    if (packet.channel == kIwrapSimLinkChannel)
        m_linkSent.push_back(frame);
    m_output.append(frame);
}

void SimulatedIwrapModule::SetInfoAnswer(const QByteArray& answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_infoAnswer = answer;
}

void SimulatedIwrapModule::SetSettingLines(const QByteArray& lines)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.clear();
    for (const QByteArray& line : lines.split('\n'))
        if (!line.trimmed().isEmpty())
            m_settings.push_back(line.trimmed());
}

void SimulatedIwrapModule::IgnoreSettingsStartingWith(const QByteArray& prefix)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ignoredPrefix = prefix;
}

QByteArray SimulatedIwrapModule::SettingLines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QByteArray lines;
    for (const QByteArray& setting : m_settings)
        lines.append(setting + "\r\n");
    return lines;
}

int SimulatedIwrapModule::PairingClears() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pairingClears;
}

void SimulatedIwrapModule::SetInitialDfuState(int state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dfuState = state;
}

void SimulatedIwrapModule::CorruptNextReplies(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_corruptReplies = n;
}

void SimulatedIwrapModule::SetDuplicateReplies(bool duplicate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_duplicates = duplicate;
}

void SimulatedIwrapModule::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent = silent;
}

void SimulatedIwrapModule::SetOversizedStatus(bool oversized)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_oversizedStatus = oversized;
}

std::vector<int> SimulatedIwrapModule::BlockSizes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blockSizes;
}

QByteArray SimulatedIwrapModule::Downloaded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_downloaded;
}

bool SimulatedIwrapModule::IsManifested() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_manifested;
}

std::vector<int> SimulatedIwrapModule::RequestCodes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requestCodes;
}

int SimulatedIwrapModule::AcknowledgementsReceived() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_acks;
}

int SimulatedIwrapModule::Restarts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_restarts;
}

std::vector<QByteArray> SimulatedIwrapModule::LinkFramesSent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_linkSent;
}

std::vector<QByteArray> SimulatedIwrapModule::LinkFramesReceived() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_linkReceived;
}

std::vector<int> SimulatedIwrapModule::ParityChanges() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_parityChanges;
}

std::vector<int> SimulatedIwrapModule::BootPinChanges() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bootPinChanges;
}

QByteArray SimulatedIwrapModule::TextReceived() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
}

}  // namespace FirmwareSim
