/*
 * Models a sensor that measures nothing, with fixed answers a derived test class can replace one
 * at a time. Sample rates, gain, zeroing and sign are not stored, so a getter gives the same
 * answer before and after its setter. Two methods break the pattern of `{}` answers: SetSampleRate
 * gives 1, and GetChannels returns a reference to a private empty vector. No method depends on
 * another, so they can be called in any order.
 */
#pragma once

#include "hardware/api/ISensorInfo.h"

namespace TestSupport {

// A sensor with no hardware: every operation gives its empty answer (null,
// false, 0, an empty text or list) and every setter does nothing. Tests
// that need more derive from it.
class NullSensor : public Drosk::ISensor {
public:
    void Rename(const QString&) override {}
    QString GetName() const override { return {}; }
    QString GetLongName() const override { return {}; }
    // 0 for every instance, so ids do not tell two of these sensors apart; the null uuid does not
    // either.
    int GetId() const override { return {}; }
    QUuid GetUuid() const override { return {}; }
    QString GetIconPath() const override { return {}; }
    QString GetChannelText() const override { return {}; }
    QString GetModel() const override { return {}; }
    std::vector<Drosk::IMeasurement*> GetMeasurements() const override { return {}; }
    std::vector<Drosk::IMeasurement*> GetConstantMeasurements() const override { return {}; }
    QVector<Drosk::ISensor*> GetRateLinkedSensors() const override { return {}; }
    int GetSampleIndex() const override { return {}; }
    QList<double> GetAuxiliaryList() const override { return {}; }
    bool GetGroup3Flag() const override { return {}; }
    double GetMinSampleRate() const override { return {}; }
    // The maximum equals the minimum at 0.0 whatever the flags, so code that divides by a rate or
    // clamps to this range needs an override.
    double GetMaxSampleRate(bool, bool) const override { return {}; }
    double GetSampleRate(bool) const override { return {}; }
    double GetDefaultSampleRate() const override { return {}; }
    // Answers 1 whatever the rate, where `{}` would give 0. The rate is not kept: GetSampleRate
    // still gives 0.0.
    int SetSampleRate(double) override { return 1; }
    bool IsPrimarySensor() const override { return {}; }
    bool IsConnected() const override { return {}; }
    bool IsDetached() const override { return {}; }
    bool IsPowerEnabled() const override { return {}; }
    bool IsUserTurnedOn() const override { return {}; }
    bool IsSwitchedOn() const override { return {}; }
    bool IsInterfaceReady() const override { return {}; }
    bool HasCalibratableMeasurement() const override { return {}; }
    bool HasKind16Calibration() const override { return {}; }
    // The caller gets a reference, so a member is returned; a temporary made by `{}` would be gone
    // before the caller could use it.
    const std::vector<Drosk::IInterfaceChannel*>& GetChannels() const override { return m_noChannels; }
    bool SupportsGain() const override { return {}; }
    void SetGain(int) override {}
    int GetGain() const override { return {}; }
    void SetGain2(int) override {}
    int GetGain2() const override { return {}; }
    int GetMaxGain() const override { return {}; }
    int GetGainInputCount() const override { return {}; }
    bool SupportsResolution() const override { return {}; }
    int GetSensorResolution() const override { return {}; }
    void SetSensorResolution(int) override {}
    // Stays 0.0 after SetDistanceForFullRotation, so code that divides by it needs an override
    // with a real distance.
    double GetDistanceForFullRotation() const override { return {}; }
    void SetDistanceForFullRotation(double) override {}
    int GetWheelIndex() const override { return {}; }
    bool HasWheelChoices() const override { return {}; }
    int GetUKTimingConfigurationType() const override { return {}; }
    int GetUKTimingConfigurationMeasMask() const override { return {}; }
    void SetUKTimingConfiguration(int, int) override {}
    bool SupportsZeroOnStart() const override { return {}; }
    void SetZeroOnStart(bool) override {}
    bool GetZeroOnStart() const override { return {}; }
    bool CanChangeSign() const override { return {}; }
    void SetSignChanged(bool) override {}
    bool IsSignChanged() const override { return {}; }
    bool ZeroByReading() override { return {}; }
    bool Zero() override { return {}; }
    bool ClearZero() override { return {}; }
    bool IsDigitalSensor() const override { return {}; }
    bool IsScopeCapable() const override { return {}; }
    bool IsPhotogateTimer() const override { return {}; }
    bool IsInSensorGroup6() const override { return {}; }
    bool IsInSensorGroup3() const override { return {}; }
    bool IsInSensorGroup22() const override { return {}; }
    bool IsPlainAnalogSensor() const override { return {}; }
    int GetNumInputs() const override { return {}; }
    int GetChannelOrder() const override { return {}; }
    bool IsLeadSensor() const override { return {}; }
    bool SupportsTrigger() const override { return {}; }

    Drosk::IInterface* GetInterface() const override { return {}; }
    // False for any rate, even for the 0.0 that GetSampleRate gives.
    bool SharesSampleRate(double, bool) const override { return {}; }
    bool ResetForStart() override { return {}; }

private:
    // Stays empty, as nothing here writes to it. References from GetChannels are good for the
    // sensor's lifetime.
    std::vector<Drosk::IInterfaceChannel*> m_noChannels;
};

}  // namespace TestSupport
