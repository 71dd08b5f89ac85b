/*
 * Plays an output that is absent: queries give zero or empty values, and each setter with a bool
 * result reports false without storing anything. Nothing links the methods, so SetEnabled(true)
 * leaves IsEnabled false and SetDCVoltage leaves GetDCVoltage at 0.0. A derived class that should
 * remember a setting must override the setter and its getter together.
 */
#pragma once

#include "hardware/api/IOutput.h"

namespace TestSupport {

// An output with no device: every operation gives its empty answer (null,
// false, 0, an empty text). Tests that need more derive from it.
class NullOutput : public Drosk::IOutput {
public:
    // Null here and in GetInterface, so neither an asset nor an owner can be reached through this
    // output.
    Drosk::IHardwareAsset* GetHardwareAsset() override { return nullptr; }
    Drosk::IInterface* GetInterface() const override { return nullptr; }
    QUuid GetUuid() const override { return {}; }
    int GetType() const override { return 0; }
    QString GetName() const override { return {}; }
    QString GetDisplayName() const override { return {}; }
    bool HasInterfaceLabel() const override { return false; }
    bool IsAttached() const override { return false; }
    bool IsEnabled() const override { return false; }
    int GetOutputMode() const override { return 0; }
    double GetDCVoltage() const override { return 0.0; }
    double GetFrequency() const override { return 0.0; }
    // Both references are left alone: a vector with old entries keeps them.
    bool GetWaveTypes(QVector<int>&, int&) const override { return false; }
    bool HasParameter(int) const override { return false; }
    // None of the four references is written, so a caller may read them only after a true. The
    // value, state, scaling and status queries below leave theirs untouched as well.
    bool GetParameterLimits(int, double&, double&, int&, int&) const override { return false; }
    bool GetParameterValue(int, double&) const override { return false; }
    bool GetParameterState(int, int&) const override { return false; }
    bool GetParameterScaling(int, double&, int&) const override { return false; }
    bool GetStatus(int, double&) const override { return false; }
    void SetName(const QString&) override {}
    bool SetEnabled(bool) override { return false; }
    bool SetOutputMode(int) override { return false; }
    bool SetWaveType(int) override { return false; }
    bool SetFrequency(double) override { return false; }
    bool SetScale(double) override { return false; }
    bool SetPhase(double) override { return false; }
    bool SetDutyCycle(double) override { return false; }
    bool SetDCVoltage(double) override { return false; }
    bool SetDCOffset(double) override { return false; }
    bool SetDCLimit(double) override { return false; }
    bool SetCurrentLimitType(int) override { return false; }
    bool SetSweepType(int) override { return false; }
    bool SetSweepInitFrequency(double) override { return false; }
    bool SetSweepFinalFrequency(double) override { return false; }
    bool SetSweepStepFrequency(double) override { return false; }
    bool SetSweepDuration(double) override { return false; }
    // Has no result to report, so the dropped value shows only in GetZeroOnStart, which still
    // answers false.
    void SetZeroOnStart(bool) override {}
    bool GetZeroOnStart() const override { return false; }
};

}  // namespace TestSupport
