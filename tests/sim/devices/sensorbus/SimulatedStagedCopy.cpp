#include "sim/devices/sensorbus/SimulatedStagedCopy.h"

#include <QtCore/QtEndian>

#include <algorithm>

namespace SensorBusSim {

namespace {

constexpr std::uint8_t kStagedCopyMemoryRequest = 0xA0;
constexpr std::uint8_t kStagedCopyCommandRequest = 0xFB;
constexpr int kStagedCopyStartCode = 0x18;
constexpr int kStagedCopyStatusWord = 0x19;
constexpr int kStagedCopyWindows[] = {0x11, 0x17, 0x1B};

std::uint32_t StagedCopyWordAt(const QByteArray& data, int word)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(data.constData()) + 4 * word);
}

bool IsStagedCopyWindow(int command)
{
    for (int window : kStagedCopyWindows)
        if (command == window)
            return true;
    return false;
}

}  // namespace

void SimulatedStagedCopy::ScriptStatus(const std::vector<std::int32_t>& words)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script = words;
}

void SimulatedStagedCopy::FailStatusRead(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failStatusRead = n;
}

void SimulatedStagedCopy::FailMemoryWrite(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failMemoryWrite = n;
}

void SimulatedStagedCopy::FailMemoryRead(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failMemoryRead = n;
}

void SimulatedStagedCopy::FailCopyCommands(bool fail)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failCopies = fail;
}

void SimulatedStagedCopy::FlipReadBack(std::uint32_t address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flipPending = true;
    m_flipAddress = address;
}

QByteArray SimulatedStagedCopy::Bytes(std::uint32_t address, int length) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_memory.Bytes(address, length);
}

std::vector<SimulatedStagedCopy::CopyCommand> SimulatedStagedCopy::Copies() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_copies;
}

int SimulatedStagedCopy::StatusReads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statusReads;
}

std::uint32_t SimulatedStagedCopy::StartedAt() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_startedAt;
}

bool SimulatedStagedCopy::Strikes(int& countdown)
{
    return countdown > 0 && --countdown == 0;
}

bool SimulatedStagedCopy::AnswerIn(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                   std::uint8_t* buffer, int length, int& actual, bool& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    actual = 0;
    if (request == kStagedCopyCommandRequest && index >> 8 == kStagedCopyStatusWord) {
        result = ReadStatus(buffer, length, actual);
        return true;
    }
    if (request != kStagedCopyMemoryRequest)
        return false;
    result = !Strikes(m_failMemoryRead);
    if (!result)
        return true;
    const std::uint32_t address = std::uint32_t(index) << 16 | value;
    m_memory.Read(address, buffer, length);
    if (m_flipPending && m_flipAddress >= address && m_flipAddress < address + std::uint32_t(length)) {
        m_flipPending = false;
        buffer[m_flipAddress - address] ^= 0x01;
    }
    actual = length;
    return true;
}

bool SimulatedStagedCopy::TakeOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                  const QByteArray& data, bool& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (request == kStagedCopyMemoryRequest) {
        result = !Strikes(m_failMemoryWrite);
        if (result)
            m_memory.Write(std::uint32_t(index) << 16 | value, reinterpret_cast<const std::uint8_t*>(data.constData()),
                           data.size());
        return true;
    }
    if (request != kStagedCopyCommandRequest)
        return false;
    const int command = index >> 8;
    if (command == kStagedCopyStartCode && data.size() == 4) {
        m_startedAt = StagedCopyWordAt(data, 0);
        result = true;
        return true;
    }
    if (!IsStagedCopyWindow(command))
        return false;
    result = TakeCopy(index, data);
    return true;
}

bool SimulatedStagedCopy::TakeCopy(int index, const QByteArray& data)
{
    if (m_failCopies || data.size() != 12)
        return false;
    m_copies.push_back({index, StagedCopyWordAt(data, 0), StagedCopyWordAt(data, 1), StagedCopyWordAt(data, 2)});
    m_pendingWords.assign(m_script.begin(), m_script.end());
    m_copyRunning = true;
    return true;
}

bool SimulatedStagedCopy::ReadStatus(std::uint8_t* buffer, int length, int& actual)
{
    ++m_statusReads;
    if (Strikes(m_failStatusRead) || length < 4)
        return false;
    std::int32_t word = 0;
    if (!m_pendingWords.empty()) {
        word = m_pendingWords.front();
        m_pendingWords.pop_front();
    }
    if (word == 0 && m_copyRunning)
        FinishCopy();
    qToLittleEndian<qint32>(word, buffer);
    actual = 4;
    return true;
}

// The length word counts four bytes beyond the image.
void SimulatedStagedCopy::FinishCopy()
{
    m_copyRunning = false;
    const CopyCommand& copy = m_copies.back();
    const QByteArray bytes = m_memory.Bytes(copy.source, std::max(0, int(copy.length) - 4));
    m_memory.Write(copy.destination, reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
}

}  // namespace SensorBusSim
