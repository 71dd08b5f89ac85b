#pragma once

#include "data/bundles/base/IDataBundleOwner.h"
#include "experiment/conditions/ConditionTesters.h"
#include "experiment/conditions/ZCondition.h"

#include <memory>

namespace ZData {
class IDataBundle;
class ZDataSourceReplacedEventArgs;
}  // namespace ZData

class ConditionTesterAdapter;
class ZStartStopCondition;

// The one link from the tester adapters a condition made to the condition:
// cut when the condition goes, so that an adapter in a bundle still waiting
// for its deferred deletion reaches nothing freed.
struct ConditionTesterLink {
    ZStartStopCondition* condition = nullptr;
};

// The condition that holds back the start of a recording (ZStartCondition)
// or ends it (ZStopCondition). Armed, it watches the current data set of its
// source through a private one-input bundle whose chain holds a
// ConditionTesterAdapter; the first passing sample disarms it and raises
// Triggered with the sample's time. It fires once per arming.
class ZStartStopCondition : public ZCondition, public ZData::IDataBundleOwner {
public:
    explicit ZStartStopCondition(bool isStartCondition);
    ~ZStartStopCondition() override;

    bool IsStartCondition() const { return m_isStartCondition; }

    // ---- What it changes of the condition ----
    // The condition's attributes, then "UseHardwareTriggering" (0 or 1).
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;
    // Refused with NotSupported: the condition is always one-shot.
    int SetOneShot(bool oneShot) override;
    // The tester's answer; false while no tester exists (Immediate, an
    // unknown behaviour, or never armed).
    bool Test(const ZDataValue& value) final;
    // -1 also when no tester exists.
    int FindFirstPassing(const ZDataValue* values, int count) final;
    bool GetUseHardwareTriggering() const override { return m_useHardwareTriggering; }
    // Stored without an event; true.
    bool SetUseHardwareTriggering(bool use) override;
    // Disarms, then raises Triggered.
    void Fire(double value) override;
    // Also the hardware-triggering flag and the kind, from another start or
    // stop condition.
    void CopyFrom(const ZCondition& other) override;
    // Converts the threshold from the source's unit when it was set to its
    // current default unit.
    void OnDataSourceUnitChanged() override;

    // ---- Arming ----
    // Nothing while inactive. Makes the tester for the level Threshold −
    // Offset (in the source's base unit) and, the first time, the private
    // bundle over the source's current data set.
    virtual void Arm();
    // Nothing while inactive; else inactive afterwards (raising Changed),
    // the tester deleted and the bundle handed back to the repository.
    virtual void Disarm();

    // A new adapter that tests for this condition; its chain owns it. The
    // condition's own bundle holds one.
    ConditionTesterAdapter* CreateTesterAdapter();

    // The bundle and tester while armed (null otherwise).
    ZData::IDataBundle* GetConditionBundle() const { return m_conditionBundle; }
    const ConditionTester* GetTester() const { return m_tester.get(); }

    // ---- ZData::IDataBundleOwner ----
    QString GetOwnerName() override { return QStringLiteral("Start/Stop condition."); }
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return true; }

private:
    void OnDataSourceReplaced(ZData::IRepository& repository, ZData::ZDataSourceReplacedEventArgs& args);
    void MakeConditionBundle();
    void ReleaseConditionBundle();

    ZData::IDataBundle* m_conditionBundle = nullptr;
    std::unique_ptr<ConditionTester> m_tester;
    bool m_useHardwareTriggering = false;
    bool m_isStartCondition;
    std::shared_ptr<ConditionTesterLink> m_link;
};

class ZStartCondition : public ZStartStopCondition {
public:
    ZStartCondition() : ZStartStopCondition(true) {}
};

class ZStopCondition : public ZStartStopCondition {
public:
    ZStopCondition() : ZStartStopCondition(false) {}
};
