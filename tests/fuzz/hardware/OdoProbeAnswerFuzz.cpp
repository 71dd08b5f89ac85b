// The optical dissolved-oxygen probe's answers are outside input: any bytes
// are read as the answer to "Get Versions", to "Get Serial Number" and to
// "Write Cap Coefficient" of one group; no field may be read past the answer,
// and what is accepted must have held the fields it was read from.
//
// Input: byte 0 picks the group (modulo 3), the rest is the answer.
#include "hardware/bluetooth/protocol/OdoProbeFrames.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int group = data[0] % OdoProbe::CapGroupCount;
    // A copy of exactly the answer's length, so a read past it is caught by
    // the sanitizers.
    const std::vector<quint8> answer(data + 1, data + size);
    const int length = int(answer.size());
    const bool leadingZero = length > 0 && answer[0] == 0;
    const int fields = length - (leadingZero ? 1 : 0);

    int version1 = 0, version2 = 0;
    if (OdoProbe::ParseVersionsAnswer(answer.data(), length, version1, version2) &&
        (fields < 7 || version1 < 0 || version1 > 0xFFFF || version2 < 0 || version2 > 0xFFFF))
        std::abort();
    QString serial;
    if (OdoProbe::ParseSerialNumberAnswer(answer.data(), length, serial) && (fields < 16 || serial.size() > 12))
        std::abort();
    int received = 0, expected = 0;
    const OdoProbe::CapAnswer verdict =
        OdoProbe::CheckCapCoefficientAnswer(group, answer.data(), length, received, expected);
    if (verdict != OdoProbe::CapAnswer::Unreadable && (length < 4 || length > 14))
        std::abort();
    return 0;
}
