// A timer's raw sample bytes come from the device. The first byte picks the
// timer (266, 2055, 1128, 1129), which inputs count, the special-sensor
// flag and how many bytes each call takes; the rest is decoded in calls of
// that size on one record. The decoder must stay inside the bytes it is
// handed and keep its inputs' state sane.
//
// Input: a control byte, then raw timer bytes.
#include "hardware/wired/sensorbus/digital/DigitalTimerDecoder.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <cstdlib>
#include <vector>

namespace {

class CheckingTimerOutput final : public IDigitalTimerOutput {
public:
    explicit CheckingTimerOutput(int inputs) : m_inputs(inputs) {}
    void OnTransition(double, std::int32_t, int input, std::int32_t kind) override
    {
        if (input < 0 || input >= m_inputs || (kind != 1 && kind != 2))
            std::abort();
    }
    void OnCountSample(int input, const std::uint8_t*) override
    {
        if (input < 0 || input >= m_inputs)
            std::abort();
    }
    void OnOverflow() override {}
    void OnSpecialRecord(const std::uint8_t*) override {}

private:
    int m_inputs;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    if (size == 0)
        return 0;
    constexpr int kTimers[4] = {266, 2055, 1128, 1129};
    const int id = kTimers[data[0] & 3];
    const int countingMask = (data[0] >> 2) & 0x0F;
    const bool special = (data[0] & 0x40) != 0;
    const int chunk = 1 + (data[0] >> 7) * 40;
    DigitalTimerRecord record;
    record.inputs.resize(std::size_t(DigitalTimerId::InputsOf(id)));
    for (int k = 0; k < record.InputCount(); ++k) {
        record.inputs[std::size_t(k)].counting = (countingMask & (1 << k)) != 0;
        record.inputs[std::size_t(k)].samplesPerDelivery = k;
    }
    record.ResetDecoding();
    CheckingTimerOutput output(record.InputCount());
    const int length = int(size - 1);
    for (int at = 0; at < length; at += chunk) {
        // Each call gets a copy of exactly its bytes, so a read past them is
        // caught by the sanitizer.
        const std::vector<std::uint8_t> piece(data + 1 + at, data + 1 + std::min(length, at + chunk));
        DigitalTimerDecoder::Decode(record, id, piece.data(), int(piece.size()), special, output);
    }
    return 0;
}
