#pragma once

#include "hardware/api/IHardwareAsset.h"
#include "hardware/api/IOutput.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <map>

namespace Drosk {
class IDrosk;
}  // namespace Drosk

class QDomElement;
class QuarvoInterface;
class ZDatasheetDatabase;

// One signal-generator or power output of an interface: its settings, the
// limits the output datasheet gives each of them, and its on/off state.
// Every change is handed to the interface, which sends it to the device
// while the output is on. Owned by its channel's interface.
class QuarvoOutput final : public Drosk::IOutput, public Drosk::IHardwareAccessory, public Drosk::IHardwareAsset {
public:
    // Wave codes.
    enum WaveType {
        Sine = 1,
        Square,
        Triangle,
        RampUp,
        RampDown,
        PosSquare,
        PosRampUp,
        PosRampDown,
        DC,
        External,
        ModSine,
        ModTriangle,
        ModRampUp,
        ModRampDown,
    };

    struct ParameterLimits {
        double min = 0.0;
        double max = 0.0;
        double step = 0.0;
        // Decimal exponent of the step.
        int exponent = 0;
        int digits = 5;
    };

    // Reads the output datasheet of the type from the database (null: the
    // process-wide one); hardware null: the current hardware root.
    explicit QuarvoOutput(int outputType, const ZDatasheetDatabase* datasheets = nullptr,
                          Drosk::IDrosk* hardware = nullptr);
    QuarvoOutput(const QuarvoOutput&) = delete;
    QuarvoOutput& operator=(const QuarvoOutput&) = delete;

    // The Outputs/Output element of the type; false, with no parameters and
    // no waves, when there is none.
    bool LoadOutputDatasheet(int outputType, const ZDatasheetDatabase& datasheets);
    bool SaveSettings(QDomElement& element) const;
    bool LoadSettings(const QDomElement& element);
    // The voltage limit parameter's maximum; false without that parameter.
    bool SetVoltageLimit(double limit, bool notify);
    // Keeps amplitude and offset inside the voltage limit.
    void LimitVoltage();

    void SetInterface(QuarvoInterface* interface) { m_interface = interface; }
    // Whether the output is there to use: an accessory output is once its
    // accessory is reported plugged in.
    void SetAttached(bool attached) { m_attached = attached; }
    QuarvoInterface* GetQuarvoInterface() const { return m_interface; }
    int GetOrdinal() const { return m_ordinal; }
    void SetOrdinal(int ordinal) { m_ordinal = ordinal; }
    double GetDCOffset() const { return m_dcOffset; }
    double GetDCLimit() const { return m_dcLimit; }
    int GetWaveType() const { return m_waveType; }
    // Percent, whether or not the datasheet lists the parameter.
    double GetDutyCycle() const { return m_dutyCycle; }
    double GetScale() const { return m_scale; }
    int GetCurrentLimitType() const { return m_currentLimitType; }
    int GetSweepType() const { return m_sweepType; }
    double GetSweepInitFrequency() const { return m_sweepInitFrequency; }
    double GetSweepFinalFrequency() const { return m_sweepFinalFrequency; }
    double GetSweepStepFrequency() const { return m_sweepStepFrequency; }
    double GetSweepDuration() const { return m_sweepDuration; }
    const ParameterLimits* FindLimits(int id) const;

    // ---- Drosk::IOutput ----
    Drosk::IHardwareAsset* GetHardwareAsset() override { return this; }
    Drosk::IInterface* GetInterface() const override;
    QUuid GetUuid() const override { return m_uuid; }
    int GetType() const override { return m_type; }
    QString GetName() const override { return m_name; }
    QString GetDisplayName() const override;
    bool HasInterfaceLabel() const override;
    bool IsAttached() const override { return m_attached; }
    bool IsEnabled() const override { return m_enabled; }
    int GetOutputMode() const override { return m_outputMode; }
    double GetDCVoltage() const override { return m_dcVoltage; }
    double GetFrequency() const override { return m_frequency; }
    bool GetWaveTypes(QVector<int>& waveTypes, int& defaultIndex) const override;
    bool HasParameter(int id) const override { return m_limits.count(id) != 0; }
    bool GetParameterLimits(int id, double& min, double& max, int& exponent, int& digits) const override;
    bool GetParameterValue(int id, double& value) const override;
    bool GetParameterState(int id, int& state) const override;
    bool GetParameterScaling(int id, double& factor, int& offsetKind) const override;
    bool GetStatus(int statusKind, double& value) const override;
    void SetName(const QString& name) override;
    bool SetEnabled(bool on) override;
    bool SetOutputMode(int mode) override;
    bool SetWaveType(int waveType) override;
    bool SetFrequency(double frequency) override;
    bool SetScale(double scale) override;
    bool SetPhase(double phase) override;
    bool SetDutyCycle(double dutyCycle) override;
    bool SetDCVoltage(double voltage) override;
    bool SetDCOffset(double offset) override;
    bool SetDCLimit(double limit) override;
    bool SetCurrentLimitType(int type) override;
    bool SetSweepType(int type) override;
    bool SetSweepInitFrequency(double frequency) override;
    bool SetSweepFinalFrequency(double frequency) override;
    bool SetSweepStepFrequency(double frequency) override;
    bool SetSweepDuration(double seconds) override;
    void SetZeroOnStart(bool zero) override { m_zeroOnStart = zero; }
    bool GetZeroOnStart() const override { return m_zeroOnStart; }

    // ---- Drosk::IHardwareAccessory ----
    int GetAccessoryType() const override;
    Drosk::IOutput* GetOutput() override { return this; }

    // ---- Drosk::IHardwareAsset ----
    unsigned AddRef() override { return ++m_useCount; }
    unsigned Release() override { return m_useCount > 0 ? --m_useCount : 0; }
    unsigned GetUseCount() const override { return m_useCount; }

private:
    using DeviceSetter = bool (QuarvoInterface::*)(QuarvoOutput*);
    // Stores through the field, keeps the voltage limit when asked, and
    // sends the setting while the output is on.
    template <class Value>
    bool Apply(Value& field, Value value, DeviceSetter send, bool limitVoltage);
    void ReadParameterElement(int id, const QDomElement& element);
    void ReadWaves(const QDomElement& waveform);
    void RaiseOutputSwitched();
    Drosk::IDrosk* Hardware() const;

    QuarvoInterface* m_interface = nullptr;
    QString m_name;
    QUuid m_uuid;
    int m_type;
    QVector<int> m_waveTypes;
    std::map<int, ParameterLimits> m_limits;
    int m_waveIndex = 0;
    bool m_zeroOnStart = false;
    bool m_attached;
    bool m_enabled = false;
    int m_ordinal = 0;
    int m_outputMode = 0;
    int m_waveType = 0;
    double m_frequency = 1000.0;
    double m_dutyCycle = 50.0;
    double m_phase = 0.0;
    double m_scale = 0.0;
    double m_dcVoltage = 0.0;
    double m_dcOffset = 0.0;
    double m_dcLimit = 1000.0;
    int m_currentLimitType = 0;
    int m_sweepType = 0;
    double m_sweepInitFrequency = 10.0;
    double m_sweepFinalFrequency = 100.0;
    double m_sweepStepFrequency = 0.0;
    double m_sweepDuration = 5.0;
    unsigned m_useCount = 0;
    Drosk::IDrosk* m_hardware;
};
