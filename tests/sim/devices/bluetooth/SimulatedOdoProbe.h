#pragma once

#include <QtCore/QtGlobal>

#include <string>
#include <vector>

namespace Sim {

// The optical dissolved-oxygen probe behind a wireless sensor's serial
// module: takes Modbus RTU frames (slave 1) in parts and prepares the answer
// the next read returns, with a CRC-16/MODBUS the host can check.
class SimulatedOdoProbe {
public:
    // Bytes written to the module; a deferred part waits for the rest.
    void Write(const quint8* bytes, int count, bool deferred);
    // The prepared answer, at most maximum bytes; empty when none.
    std::vector<quint8> Read(int maximum);

    int version1 = 0x0102;
    int version2 = 0x0304;
    std::string serial = "ODO-123456";
    // Put a zero byte in front of every answer, as some modules do.
    bool leadingZero = false;
    // Answer writes with this start register byte instead of the frame's.
    int wrongRegister = -1;
    bool corruptCrc = false;
    // The frames taken whole, in order.
    std::vector<std::vector<quint8>> frames;
    // How the frames arrived: the length of every part, deferred or not.
    std::vector<std::pair<int, bool>> parts;

private:
    void Answer(const std::vector<quint8>& frame);
    void Finish(std::vector<quint8> answer);

    std::vector<quint8> m_partial;
    std::vector<quint8> m_answer;
};

}  // namespace Sim
