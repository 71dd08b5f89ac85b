#pragma once

#include "data/bundles/base/IDataBundleOwner.h"
#include "experiment/triggers/ZTrigger.h"

#include <memory>

class ConditionTester;
class ZFrameControl;
class ZTriggerManager;

// The software trigger of one trigger manager: it tests the trigger input's
// values as they arrive (the frame control's soft-trigger adapter asks it)
// and frames the data around each firing through the frame control. It
// takes every setting from its manager when made; a one-shot trigger stops
// passing values after its firing until a new behaviour makes a new tester.
class ZSoftTrigger final : public ZTrigger, public ZData::IDataBundleOwner {
public:
    // Neither is owned. Copies the manager's settings and gives the
    // manager's handler its firings.
    ZSoftTrigger(ZTriggerManager& manager, ZFrameControl* frameControl);
    ~ZSoftTrigger() override;

    // ---- Conditions::ICondition ----
    int SetBurstMode(int mode) override;
    int SetThreshold(const ZPhysicalQuantity& threshold) override;
    // 0 a test that passes everything; 2 and 3 the edge tests, 4 and 5 the
    // level tests against the threshold's number; other codes keep the
    // tester.
    int SetBehavior(int behavior) override;
    int AddDataBundle(ZData::IDataBundle* bundle) override;
    int RemoveDataBundle(ZData::IDataBundle* bundle) override;
    // Frames the bundle and watches its input; 5 for a null bundle.
    int SetDataBundle(ZData::IDataBundle* bundle, int input) override;
    int SetSamplingRate(const SamplingRate& rate) override;
    // Everything passes while inactive; active, only what the tester passes.
    bool Test(const ZDataValue& value) override;
    int FindFirstPassing(const ZDataValue* values, int count) override;
    int SetDataLengths(const ZConditionDataLengths& lengths) override;
    // Raises Triggered, resets the tester, and disarms a one-shot trigger.
    void Fire(double value) override;

    // ---- ZCondition ----
    void CopyFrom(const ZCondition& other) override;

    virtual void Arm() {}
    // Drops the tester: an active trigger then passes nothing.
    virtual void Disarm();
    ConditionTester* GetTester() const { return m_tester.get(); }

    // ---- ZData::IDataBundleOwner ----
    QString GetOwnerName() override;
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return true; }

private:
    ZFrameControl* m_frameControl;
    std::unique_ptr<ConditionTester> m_tester;
    ZTriggerManager& m_manager;
};
