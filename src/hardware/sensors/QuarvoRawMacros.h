#pragma once

#include "hardware/sensors/QuarvoMacroStep.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include <QtCore/QtEndian>

#include <cstring>

// The kinds at the bottom of a chain: each takes its bytes of the sample
// from the packet (little-endian) at its byte offset and yields the decoded
// value at the sample time. A packet too short for the bytes yields nothing.
namespace RawSampleDecoding {

// 2^30 / 10: a full-scale signed 32-bit reading is 10 V.
constexpr double AnalogCountsPerVolt = 107374182.4;

inline double Direct4(const quint8* bytes)
{
    return qFromLittleEndian<qint32>(bytes) * (1.0 / 65536.0);
}
// The 1- and 2-byte readings are shifted to the 32-bit scale; they never
// reach its sign bit.
inline double Analog1(const quint8* bytes)
{
    return static_cast<qint32>(static_cast<quint32>(bytes[0]) << 21) / AnalogCountsPerVolt;
}
inline double Analog2(const quint8* bytes)
{
    return static_cast<qint32>(static_cast<quint32>(qFromLittleEndian<quint16>(bytes)) << 15) / AnalogCountsPerVolt;
}
inline double Analog4(const quint8* bytes)
{
    return qFromLittleEndian<qint32>(bytes) / AnalogCountsPerVolt;
}
inline double Zero(const quint8*)
{
    return 0.0;
}
inline double Unsigned1(const quint8* bytes)
{
    return bytes[0];
}
inline double Unsigned2(const quint8* bytes)
{
    return qFromLittleEndian<quint16>(bytes);
}
inline double Signed2(const quint8* bytes)
{
    return qFromLittleEndian<qint16>(bytes);
}
inline double Signed4(const quint8* bytes)
{
    return qFromLittleEndian<qint32>(bytes);
}
inline double Float4(const quint8* bytes)
{
    const quint32 bits = qFromLittleEndian<quint32>(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline double Float8(const quint8* bytes)
{
    const quint64 bits = qFromLittleEndian<quint64>(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace RawSampleDecoding

template <int Size, double (*Decode)(const quint8*)>
class QuarvoRawMacro : public QuarvoMeasurementMacro {
public:
    static constexpr int SampleBytes = Size;

    void Process(MacroProcessingContext& context) override
    {
        RunStep(context, [this](MacroProcessingContext& c) { QuarvoRawMacro::Evaluate(c); });
    }
    void ProcessBlock(MacroProcessingContext& context, const MacroSampleBlock& block) override
    {
        RunRawBlock(context, block, Size, Decode, [this](MacroProcessingContext& c) { QuarvoRawMacro::Evaluate(c); });
    }
    void Evaluate(MacroProcessingContext& context) override
    {
        // The pair is written whole: the step reads it back whole right
        // away, which two separate stores would make wait.
        if constexpr (Size == 0) {
            m_valid = true;
            m_pair = MacroSamplePair{context.sampleTime, Decode(nullptr)};
        } else {
            const quint8* bytes = context.SampleBytes(GetByteOffset(), Size);
            m_valid = bytes != nullptr;
            m_pair = MacroSamplePair{context.sampleTime, m_valid ? Decode(bytes) : m_pair.value};
        }
    }

protected:
    bool HasBlockStep() const override { return true; }
};

// Signed 16.16 fixed point.
class QuarvoMacroDirect4 final : public QuarvoRawMacro<4, RawSampleDecoding::Direct4> {};
// u * 10/512 V.
class QuarvoMacroRawAnalog1 final : public QuarvoRawMacro<1, RawSampleDecoding::Analog1> {};
// u * 10/32768 V.
class QuarvoMacroRawAnalog2 final : public QuarvoRawMacro<2, RawSampleDecoding::Analog2> {};
// i * 10/2^30 V.
class QuarvoMacroRawAnalog4 final : public QuarvoRawMacro<4, RawSampleDecoding::Analog4> {};
// Always 0; takes no bytes.
class QuarvoMacroRawDigital0 final : public QuarvoRawMacro<0, RawSampleDecoding::Zero> {};
class QuarvoMacroRawDigital1 final : public QuarvoRawMacro<1, RawSampleDecoding::Unsigned1> {};
class QuarvoMacroRawDigital2 final : public QuarvoRawMacro<2, RawSampleDecoding::Unsigned2> {};
class QuarvoMacroRaw2sComp2 final : public QuarvoRawMacro<2, RawSampleDecoding::Signed2> {};
class QuarvoMacroRawDigital4 final : public QuarvoRawMacro<4, RawSampleDecoding::Signed4> {};
// IEEE 754 single, widened.
class QuarvoMacroRawFloat4 final : public QuarvoRawMacro<4, RawSampleDecoding::Float4> {};
// IEEE 754 double, bit for bit.
class QuarvoMacroRawFloat8 final : public QuarvoRawMacro<8, RawSampleDecoding::Float8> {};
