/*
 * Each command block is written to the serial port, and its data phase is completed in the same
 * call, so ExecuteCommand returns after the reply or the caller's time-out. Start and stop
 * commands also switch the base class's streaming flag, which ReadSamples consults. Samples and
 * command replies share one receive stream, so bytes left over from sampling have to be purged
 * before a reply is expected. Probe sets up the line and leaves the verdict to Inquiry.
 */
#include "hardware/wired/older/Kv710SerialDriver.h"

#include <QtCore/QDebug>

#include "hardware/wired/older/LinkPause.h"
#include "hardware/wired/ISerialPort.h"

namespace {

// The serial link takes one byte in place of the inquiry block.
constexpr char kSerialInquiryByte = 0x01;
// Time the device needs to digest a command.
constexpr int kCommandDigestMs = 5;

}  // namespace

Kv710SerialDriver::Kv710SerialDriver(ISerialPort* port) : m_port(port) {}

bool Kv710SerialDriver::ExecuteCommand(const Cdb& cdb, bool toDevice, std::uint8_t* data, int length,
                                       int* received, int timeoutMs)
{
    if (m_port == nullptr)
        return false;
    // Stale stream bytes must not be taken for the status byte.
    if (cdb[0] == kWriteConfiguration && cdb[1] == 0x80)
        m_port->PurgeReceive();
    const bool inquiry = cdb[0] == kInquiry;
    const char* command = inquiry ? &kSerialInquiryByte : reinterpret_cast<const char*>(cdb.data());
    if (!m_port->WriteData(command, inquiry ? 1 : unsigned(cdb.size()))) {
        // For an inquiry this logs 0x01, the byte sent, not the block's first byte.
        qDebug().noquote() << QString::asprintf("Failed to write CDB 0x%02x\n", unsigned(std::uint8_t(command[0])));
        return false;
    }
    m_port->Flush();
    if (toDevice && data != nullptr && length > 0) {
        if (!m_port->WriteData(reinterpret_cast<const char*>(data), unsigned(length))) {
            qDebug().noquote() << QString::asprintf("Failed to write 710 data: CDB=0x%02x\n", unsigned(cdb[0]));
            return false;
        }
        m_port->Flush();
        char status = 0;
        int got = 0;
        // A read that fails and a non-zero status both fail the command, before the streaming flag
        // or the digest pause is reached.
        if (!m_port->ReadData(&status, 1, &got, timeoutMs) || status != 0) {
            qDebug().noquote() << QString::asprintf("Failed to read 710 cmd status: CDB=0x%02x, status=%d\n",
                                                    unsigned(cdb[0]), int(std::uint8_t(status)));
            return false;
        }
    } else if (!toDevice && data != nullptr && length > 0) {
        int got = 0;
        if (!m_port->ReadData(reinterpret_cast<char*>(data), unsigned(length), &got, timeoutMs)) {
            qDebug().noquote() << QString::asprintf("Failed to read 710 data: CDB=0x%02x\n", unsigned(cdb[0]));
            return false;
        }
        // The count is written only after a successful read to the host; on every other path the
        // caller's variable keeps its old value.
        if (received != nullptr)
            *received = got;
    }
    // The flag changes only once the command has been written. After a stop, samples still queued
    // are dropped, or the next command would read them as its reply.
    if (cdb[0] == kStartStreaming) {
        SetStreaming(true);
    } else if (cdb[0] == kStopStreaming) {
        SetStreaming(false);
        m_port->PurgeReceive();
    }
    LinkPause::For(kCommandDigestMs);
    return true;
}

bool Kv710SerialDriver::ReadSamples(std::uint8_t* buffer, int size, int* delivered)
{
    int got = 0;
    // Time-out 0 takes what is there. The byte count is reported even when the result is false, as
    // it is once streaming has stopped.
    const bool read = m_port != nullptr && m_port->ReadData(reinterpret_cast<char*>(buffer), unsigned(size), &got, 0);
    if (delivered != nullptr)
        *delivered = got;
    return IsStreaming() && read;
}

bool Kv710SerialDriver::Probe()
{
    if (m_port == nullptr)
        return false;
    // A line that refuses the settings simply gives no valid inquiry reply.
    m_port->Configure(19200, 0, 8, 1);
    QString vendor;
    QString product;
    QString revision;
    return Inquiry(vendor, product, revision);
}

bool Kv710SerialDriver::ProbePort(ISerialPort& port)
{
    // The temporary driver lives for this one call and leaves the port with its owner.
    return Kv710SerialDriver(&port).Probe();
}
