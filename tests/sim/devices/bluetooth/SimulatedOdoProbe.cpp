/*
 * Answers request frames as a probe would. Write gathers the parts of a frame until one is not
 * deferred, Answer then picks the reply, and Finish adds the checksum and keeps it for the next
 * Read.
 */
#include "sim/devices/bluetooth/SimulatedOdoProbe.h"

#include <algorithm>

#include "hardware/bluetooth/Crc16Modbus.h"

namespace Sim {

void SimulatedOdoProbe::Write(const quint8* bytes, int count, bool deferred)
{
    parts.emplace_back(count, deferred);
    m_partial.insert(m_partial.end(), bytes, bytes + count);
    if (deferred)
        return;
    frames.push_back(m_partial);
    Answer(m_partial);
    m_partial.clear();
}

std::vector<quint8> SimulatedOdoProbe::Read(int maximum)
{
    // An answer is handed out once: bytes beyond maximum are dropped, not kept for another Read.
    std::vector<quint8> answer = std::move(m_answer);
    m_answer.clear();
    if (int(answer.size()) > maximum)
        answer.resize(size_t(maximum));
    return answer;
}

void SimulatedOdoProbe::Answer(const std::vector<quint8>& frame)
{
    if (frame.size() < 8)
        return;
    const quint8 function = frame[1];
    const quint8 startHigh = frame[2];
    if (function == 0x03 && startHigh == 0x07) {
        Finish({0x01, 0x03, 0x04, quint8(version1 >> 8), quint8(version1), quint8(version2 >> 8), quint8(version2)});
    } else if (function == 0x03 && startHigh == 0x09) {
        // 0x0E announces 14 data bytes, a zero and 13 characters, so a shorter serial is padded
        // with zeros.
        std::vector<quint8> answer = {0x01, 0x03, 0x0E, 0x00};
        for (size_t i = 0; i < 13; ++i)
            answer.push_back(i < serial.size() ? quint8(serial[i]) : 0);
        Finish(answer);
    } else if (function == 0x10) {
        // A negative wrongRegister echoes the requested high byte.
        const quint8 reported = wrongRegister >= 0 ? quint8(wrongRegister) : startHigh;
        Finish({0x01, 0x10, reported, frame[3], frame[4], frame[5]});
    }
}

void SimulatedOdoProbe::Finish(std::vector<quint8> answer)
{
    quint16 crc = Crc16Modbus(answer.data(), int(answer.size()));
    if (corruptCrc)
        crc ^= 0x5A5A;
    answer.push_back(quint8(crc));
    answer.push_back(quint8(crc >> 8));
    // Added after the checksum was computed, so the extra zero is not covered by it.
    if (leadingZero)
        answer.insert(answer.begin(), 0);
    m_answer = std::move(answer);
}

}  // namespace Sim
