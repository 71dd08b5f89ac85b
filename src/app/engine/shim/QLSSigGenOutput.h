#pragma once

#include <QtCore/QVector>

#include <functional>

namespace Drosk {
class IInterface;
class IOutput;
}  // namespace Drosk

// The abstract base of the library shim's output records.
class QLSBaseOutput {
public:
    virtual ~QLSBaseOutput() = default;
    // Back to the defaults; the bound output stays.
    virtual void Reset() {}
    virtual void RefreshFromOutput() {}
};

// The signal-generator output of a multi-port interface, kept so that the
// page's generator settings and the workbook's have a place while no output
// is connected. Bound to at most one output; a second generator is reported,
// never bound.
class QLSSigGenOutput final : public QLSBaseOutput {
public:
    static constexpr int kDefaultFirstParameter = 1;
    static constexpr double kDefaultSecondParameter = 1000.0;
    static constexpr double kDefaultThirdParameter = 1.0;
    static constexpr double kDefaultMaximumFrequency = 20000.0;

    // Output state 0, not connected, the default parameters and frequency,
    // voltage and current not recorded.
    void Reset() override;
    // From the bound output: enable mode, wave type and frequency (each kept
    // when the output lacks it), amplitude, the default maximum frequency and
    // the on state as connected; nothing when unbound.
    void RefreshFromOutput() override;

    bool IsBound() const { return output != nullptr; }
    // The bound output is among the interface's outputs.
    bool IsOnInterface(const Drosk::IInterface& interface) const;
    // The bound output is one of these; none is followed.
    bool IsAmong(const QVector<const Drosk::IOutput*>& outputs) const;
    // The interface's first output of that type: false when it has none;
    // bound and refreshed when nothing is bound; handed to reportIgnored when
    // another output is bound (true in both cases).
    bool BindOutputOfKind(const Drosk::IInterface& interface, int outputType,
                          const std::function<void(Drosk::IOutput&)>& reportIgnored);
    // Clears the binding and the connected flag.
    void Unbind();

    // The bound output is connected (the record's flag).
    bool IsOutputConnected() const { return connected; }

    Drosk::IOutput* output = nullptr;
    // 0 off, 1 on, 2 on while recording.
    int outputState = 0;
    bool connected = false;
    // Wave type, frequency and amplitude.
    int firstParameter = kDefaultFirstParameter;
    double secondParameter = kDefaultSecondParameter;
    double thirdParameter = kDefaultThirdParameter;
    double maximumFrequency = kDefaultMaximumFrequency;
    bool recordVoltage = false;
    bool recordCurrent = false;
};
