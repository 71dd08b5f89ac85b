#pragma once

#include "data/values/ZUnitConverter.h"
#include "experiment/triggers/ZTrigger.h"

namespace Drosk {
class IFrameMode;
}  // namespace Drosk

class ZTriggerManager;

// The hardware trigger the trigger managers share: it hands the settings to
// the interface hardware through the hardware manager's frame mode, which
// applies the trigger to its own sampling. It never tests or fires itself.
// Copying a manager's settings in suspends hardware sampling around the
// changes. Destroying it switches the frame mode's trigger off.
class ZTriggerInTheBox final : public ZTrigger {
public:
    // The manager is not owned; its settings are copied at once.
    explicit ZTriggerInTheBox(ZTriggerManager& manager);
    ~ZTriggerInTheBox() override;

    // ---- Conditions::ICondition ----
    int SuspendSampling() override;
    int ResumeSampling() override;
    int SetActive(bool active) override;
    int SetOneShot(bool oneShot) override;
    // Passed to the watched bundles only; not stored.
    int SetBurstMode(int mode) override;
    // In the measurement's default unit to the frame mode; 7 when refused.
    int SetThreshold(const ZPhysicalQuantity& threshold) override;
    int SetBehavior(int behavior) override;
    int AddDataBundle(ZData::IDataBundle* bundle) override;
    int SetDataBundle(ZData::IDataBundle* bundle, int input) override;
    int SetSamplingRate(const SamplingRate& rate) override;
    // In seconds to the frame mode, else once more as given (3 when that is
    // taken, 7 when not); never stored in the condition.
    int SetDataLengths(const ZConditionDataLengths& lengths) override;

    // ---- ZCondition ----
    void CopyFrom(const ZCondition& other) override;

private:
    static Drosk::IFrameMode* FrameMode();
    // The hardware measurement behind the watched input; null without one.
    Drosk::IMeasurement* WatchedMeasurement() const;

    ZTriggerManager& m_manager;
    ZUnitConverter m_unitConverter;
    bool m_wasSampling = false;
};
