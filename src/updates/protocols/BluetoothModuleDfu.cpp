#include "updates/protocols/BluetoothModuleDfu.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "platform/clock/IMonotonicClock.h"
#include "updates/protocols/DeviceTextLog.h"
#include "updates/protocols/DfuFileSuffix.h"

namespace {

constexpr std::int64_t kNanosecondsPerMillisecond = 1000000;

enum DfuRequestCode { kDfuDetach = 0, kDfuDownload = 1, kDfuGetStatus = 3, kDfuClearStatus = 4, kDfuAbort = 6 };
constexpr int kDfuVendorReset = 7;
constexpr int kDetachTimeoutMilliseconds = 5000;
constexpr int kParityNone = 0;
constexpr int kParityEven = 2;
constexpr char kBootCommand[] = "BOOT 0001\r\n";

const quint8 kLinkSync[4] = {0xDA, 0xDC, 0xED, 0xED};
const quint8 kLinkSyncResponse[4] = {0xAC, 0xAF, 0xEF, 0xEE};
const quint8 kLinkConf[4] = {0xAD, 0xEF, 0xAC, 0xED};
const quint8 kLinkConfResponse[4] = {0xDE, 0xAD, 0xD0, 0xD0};

bool PayloadStartsWith(const BcspPacket& packet, const quint8 (&message)[4])
{
    return packet.length >= 4 && std::memcmp(packet.payload.data(), message, 4) == 0;
}

std::int64_t NowMilliseconds()
{
    return Platform::CurrentClock().Nanoseconds() / kNanosecondsPerMillisecond;
}

void SleepMilliseconds(int milliseconds)
{
    Platform::CurrentClock().Sleep(std::int64_t(milliseconds) * kNanosecondsPerMillisecond);
}

// The C library's error text and number, as the module tool's messages show.
void LogDfuFailure(const char* format)
{
    const int error = errno;
    LogDeviceText(QString::asprintf(format, std::strerror(error), error));
}

}  // namespace

void BluetoothModuleDfu::SetDriver(QuadrinDriver* link)
{
    m_link = link;
    m_received = 0;
    m_readPos = 0;
    m_decoder.Reset();
    m_txSeq = 0;
    m_ackToSend = 0;
    m_lastRxSeq = -1;
    m_state = kStart;
    m_block = 0;
    m_length = 0;
    m_sent = 0;
    m_lastProgress = 0;
    m_image.clear();
    m_hasFile = false;
    Drain();
}

bool BluetoothModuleDfu::OpenFile(const QString& path)
{
    m_image.clear();
    m_hasFile = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LogDeviceText(QStringLiteral("BluetoothModuleDfu::OpenFile: cannot open %1").arg(path));
        return false;
    }
    QByteArray bytes = file.readAll();
    const QString problem = DfuFileSuffix::Problem(bytes);
    if (!problem.isEmpty()) {
        LogDeviceText(QStringLiteral("BluetoothModuleDfu::OpenFile: %1 is no DFU file: %2").arg(path, problem));
        return false;
    }
    bytes.chop(DfuFileSuffix::kBytes);
    m_image = bytes;
    m_length = int(m_image.size());
    m_sent = 0;
    m_hasFile = true;
    return true;
}

void BluetoothModuleDfu::Drain()
{
    if (m_link) {
        std::array<quint8, kReceiveBytes> discard;
        for (int i = 0; i < 3; ++i)
            m_link->ReadPassThrough(discard.data(), kReceiveBytes);
    }
    m_received = 0;
    m_readPos = 0;
}

bool BluetoothModuleDfu::ReadPacket(BcspPacket& packet)
{
    while (m_link) {
        if (m_readPos >= m_received) {
            m_readPos = 0;
            m_received = 0;
            int actual = 0;
            if (!m_link->ReadPassThrough(m_receiveBuffer.data(), kReceiveBytes, &actual) || actual <= 0) {
                SleepMilliseconds(10);
                return false;
            }
            m_received = std::min(actual, kReceiveBytes);
        }
        switch (m_decoder.Feed(m_receiveBuffer[std::size_t(m_readPos++)], packet)) {
        case BcspDecoder::Result::Packet:
            return true;
        case BcspDecoder::Result::BadCrc:
            LogDeviceText(QString::asprintf("Pkt Failed CRC: %04x/%04x\r\n", m_decoder.ReceivedCrc(),
                                            m_decoder.ComputedCrc()));
            break;
        case BcspDecoder::Result::Pending:
            break;
        }
    }
    return false;
}

bool BluetoothModuleDfu::WritePacket(const BcspPacket& packet)
{
    if (!m_link || !Bcsp::EncodeFrame(packet, m_frame))
        return false;
    return m_link->WritePassThrough(m_frame.data(), int(m_frame.size()));
}

bool BluetoothModuleDfu::SendRequest(bool toHost, bool classRequest, int code, int value, int index,
                                     const quint8* data, int count)
{
    BcspPacket request;
    request.reliable = true;
    request.crcPresent = true;
    request.channel = BcspPacket::kDfuChannel;
    request.seq = m_txSeq;
    request.ack = m_ackToSend;
    const int dataBytes = toHost ? 0 : count;
    if (dataBytes < 0 || 8 + dataBytes > BcspPacket::kMaxPayload)
        return false;
    quint8* setup = request.payload.data();
    setup[0] = quint8(0x01 | (classRequest ? 0x20 : 0x40) | (toHost ? 0x80 : 0));
    setup[1] = quint8(code);
    qToLittleEndian<quint16>(quint16(value), setup + 2);
    qToLittleEndian<quint16>(quint16(index), setup + 4);
    qToLittleEndian<quint16>(quint16(count), setup + 6);
    if (dataBytes > 0)
        std::memcpy(setup + 8, data, std::size_t(dataBytes));
    request.length = 8 + dataBytes;
    return WritePacket(request);
}

bool BluetoothModuleDfu::Acknowledge(const BcspPacket& packet)
{
    BcspPacket ack;
    ack.reliable = false;
    ack.crcPresent = true;
    ack.channel = BcspPacket::kAckChannel;
    ack.seq = 0;
    ack.ack = (packet.seq + 1) % 8;
    m_ackToSend = ack.ack;
    return WritePacket(ack);
}

bool BluetoothModuleDfu::DfuRequest(bool toHost, bool classRequest, int code, int value, int index, quint8* data,
                                    int count, int* received)
{
    const std::int64_t deadline = NowMilliseconds() + kRequestMilliseconds;
    bool sent = false;
    BcspPacket packet;
    while (NowMilliseconds() < deadline) {
        if (!ReadPacket(packet)) {
            if (!sent) {
                if (!SendRequest(toHost, classRequest, code, value, index, data, count)) {
                    LogDeviceText(QStringLiteral("!!! Error: Failed to write packet\r\n"));
                    return false;
                }
                sent = true;
            }
            continue;
        }
        m_txSeq = packet.ack;
        if (packet.channel == BcspPacket::kAckChannel)
            continue;
        if (packet.reliable)
            Acknowledge(packet);
        if (packet.seq == m_lastRxSeq)
            continue;
        m_lastRxSeq = packet.seq;
        if (packet.channel != BcspPacket::kDfuChannel || !sent)
            continue;
        if (!toHost)
            return true;
        if (packet.length < 4)
            continue;
        const int replyBytes = qFromLittleEndian<quint16>(packet.payload.data() + 2);
        // A reply larger than the buffer, or than the packet, is not taken.
        if (replyBytes <= count && 4 + replyBytes <= packet.length) {
            std::memcpy(data, packet.payload.data() + 4, std::size_t(replyBytes));
            if (received)
                *received = replyBytes;
            return true;
        }
    }
    LogDeviceText(QStringLiteral("!!! Error: Packet response timeout\r\n"));
    return false;
}

bool BluetoothModuleDfu::DfuGetStatus(DfuStatus& status)
{
    quint8 reply[6] = {};
    int received = 0;
    if (!DfuRequest(true, true, kDfuGetStatus, 0, 0, reply, 6, &received) || received != 6)
        return false;
    status.status = reply[0];
    status.pollTimeout = reply[1] | reply[2] << 8 | reply[3] << 16;
    status.state = reply[4];
    status.stringIndex = reply[5];
    return true;
}

bool BluetoothModuleDfu::DfuDownload(int block, const quint8* data, int count)
{
    return DfuRequest(false, true, kDfuDownload, block, 0, const_cast<quint8*>(data), count, nullptr);
}

bool BluetoothModuleDfu::EnterDfuMode()
{
    DfuStatus status;
    if (!DfuGetStatus(status)) {
        LogDfuFailure("Can't get status: %s (%d)\r\n");
        return false;
    }
    if (status.state == kDfuError) {
        if (!DfuRequest(false, true, kDfuClearStatus, 0, 0, nullptr, 0, nullptr)) {
            LogDfuFailure("Can't clear status: %s (%d)\r\n");
            return false;
        }
        if (!DfuRequest(false, true, kDfuAbort, 0, 0, nullptr, 0, nullptr)) {
            LogDfuFailure("Can't abort previous action: %s (%d)\r\n");
            return false;
        }
        if (!DfuGetStatus(status)) {
            LogDfuFailure("Can't get status: %s (%d)\r\n");
            return false;
        }
    }
    if (status.state == kDfuIdle)
        return true;
    if (status.state != kAppIdle) {
        LogDeviceText(QString::asprintf("Device is not idle, can't detach it (state %d)\r\n", status.state));
        return false;
    }
    LogDeviceText(QStringLiteral("Switching device into DFU mode ...\r\n"));
    if (!DfuRequest(false, true, kDfuDetach, kDetachTimeoutMilliseconds, 0, nullptr, 0, nullptr)) {
        LogDfuFailure("Can't detach device: %s (%d)\r\n");
        return false;
    }
    if (!DfuGetStatus(status)) {
        LogDfuFailure("Can't get status: %s (%d)\r\n");
        return false;
    }
    if (status.state != kAppDetach) {
        LogDeviceText(QStringLiteral("Device is not in detach mode, try again\r\n"));
        return false;
    }
    // The module restarts in DFU mode and sets the link up again; this
    // set-up ends here either way.
    if (!DfuRequest(false, false, kDfuVendorReset, 0, 0, nullptr, 0, nullptr))
        LogDeviceText(QStringLiteral("Can't reset device\r\n"));
    return false;
}

bool BluetoothModuleDfu::EchoLinkMessage(const BcspPacket& packet)
{
    const bool confResponse = PayloadStartsWith(packet, kLinkConfResponse);
    if (!confResponse && !PayloadStartsWith(packet, kLinkSync) && !PayloadStartsWith(packet, kLinkSyncResponse) &&
        !PayloadStartsWith(packet, kLinkConf))
        return true;
    WritePacket(packet);
    if (!confResponse)
        return true;
    m_lastRxSeq = 7;
    m_txSeq = 0;
    m_ackToSend = 0;
    if (EnterDfuMode()) {
        m_state = kDownloading;
        LogDeviceText(QStringLiteral("Link established, beginning download\r\n"));
    }
    return true;
}

bool BluetoothModuleDfu::DownloadNextBlock()
{
    if (!m_hasFile)
        return true;
    if (m_sent >= m_length) {
        m_state = kFinishing;
        LogDeviceText(QStringLiteral("Download complete, storing...\r\n"));
        return true;
    }
    const int left = m_length - m_sent;
    const int chunk = left < 1024 ? left : kBlockBytes;
    DfuStatus status;
    if (!DfuGetStatus(status)) {
        LogDeviceText(QStringLiteral("Error!!!: Status failed while downloading\r\n"));
        return false;
    }
    if (status.state != kDfuIdle && status.state != kDfuDownloadIdle) {
        LogDeviceText(QString::asprintf("Error!!!: Invalid state %d while downloading\r\n", status.state));
        return false;
    }
    if (!DfuDownload(m_block, reinterpret_cast<const quint8*>(m_image.constData()) + m_sent, chunk)) {
        LogDeviceText(QStringLiteral("Error!!!: Download failed\r\n"));
        return false;
    }
    const int progress = int(qint64(m_sent) * 50 / m_length);
    if (progress != m_lastProgress) {
        m_lastProgress = progress;
        RaiseProgress(progress);
    }
    m_sent += chunk;
    ++m_block;
    return true;
}

bool BluetoothModuleDfu::Finish()
{
    DfuStatus status;
    if (!DfuGetStatus(status)) {
        LogDeviceText(QStringLiteral("Error!!!: Status1 failed while finishing\r\n"));
        return false;
    }
    for (int i = 0; i < 60; ++i) {
        RaiseProgress(50 + i / 2);
        SleepMilliseconds(1000);
    }
    if (!DfuDownload(m_block, nullptr, 0)) {
        LogDeviceText(QStringLiteral("Error!!!: Download failed while finishing\r\n"));
        return false;
    }
    for (int i = 0; i < 40; ++i) {
        RaiseProgress(80 + i / 2);
        SleepMilliseconds(1000);
    }
    m_link->SetPassThroughParity(kParityNone);
    m_link->SetBleBootPin(1);
    m_state = kComplete;
    LogDeviceText(QStringLiteral("BT Upgrade Complete!\r\n"));
    return true;
}

bool BluetoothModuleDfu::ProcessPackets()
{
    if (!m_link)
        return false;
    switch (m_state) {
    case kStart:
        if (!m_link->SetPassThroughParity(kParityNone)) {
            LogDeviceText(QStringLiteral("Error!!!: Set Parity off failed\r\n"));
            return false;
        }
        Drain();
        m_link->WritePassThrough(kBootCommand, int(sizeof kBootCommand - 1));
        if (!m_link->SetPassThroughParity(kParityEven)) {
            LogDeviceText(QStringLiteral("Error!!!: Set Parity even failed\r\n"));
            return false;
        }
        if (!m_link->SetBleBootPin(0)) {
            LogDeviceText(QStringLiteral("Error!!!: Set iAP state failed\r\n"));
            return false;
        }
        m_state = kLinkSetUp;
        return true;
    case kLinkSetUp: {
        BcspPacket packet;
        if (!ReadPacket(packet))
            return true;
        return EchoLinkMessage(packet);
    }
    case kDownloading:
        return DownloadNextBlock();
    case kFinishing:
        return Finish();
    default:
        return true;
    }
}

bool BluetoothModuleDfu::Run()
{
    // Without a file the download state would never end.
    if (!m_hasFile || !m_link) {
        LogDeviceText(QStringLiteral("BluetoothModuleDfu::Run: no file or no link"));
        return false;
    }
    RaiseProgress(0);
    Drain();
    const std::int64_t start = NowMilliseconds();
    for (;;) {
        if (m_state == kComplete) {
            RaiseProgress(100);
            return true;
        }
        if (m_state == kLinkSetUp && NowMilliseconds() - start > kLinkSetUpMilliseconds) {
            LogDeviceText(QStringLiteral("Error!!!: Init failed\r\n"));
            return false;
        }
        if (!ProcessPackets()) {
            LogDeviceText(QStringLiteral("Error!!!: ProcessPackets failed\r\n"));
            return false;
        }
    }
}
