#pragma once

#include "experiment/conditions/ICondition.h"

// The condition that holds back the start of a recording (ZStartCondition)
// or ends it (ZStopCondition). Every settings set and the controller hold
// one of each by value. What is here is what the settings sets and the state
// machine use of it: its kind, the hardware-triggering flag, its active mark
// with Disarm, copying and its attribute in a saved set.
class ZStartStopCondition : public Conditions::ICondition {
public:
    explicit ZStartStopCondition(bool isStartCondition) : m_isStartCondition(isStartCondition) {}
    ZStartStopCondition(const ZStartStopCondition&) = delete;
    ZStartStopCondition& operator=(const ZStartStopCondition&) = delete;

    bool IsStartCondition() const { return m_isStartCondition; }
    bool IsActive() const { return m_active; }
    // Marks the condition as taking part; a change raises Changed.
    void SetActive(bool active);
    bool GetUseHardwareTriggering() const { return m_useHardwareTriggering; }
    // Stored without an event; true.
    bool SetUseHardwareTriggering(bool use);

    // Takes an armed condition down: inactive afterwards (raising Changed);
    // nothing when it is not active.
    void Disarm();

    // Copies the settings of the other condition without an event; the kind
    // stays.
    void CopyFrom(const ZStartStopCondition& other);

    // "UseHardwareTriggering" as 0 or 1.
    void SaveToXml(QDomElement& element) const override;
    // False for a null element, which changes nothing.
    bool LoadFromXml(const QDomElement& element) override;

private:
    void RaiseChanged();

    bool m_isStartCondition;
    bool m_active = false;
    bool m_useHardwareTriggering = false;
};

class ZStartCondition : public ZStartStopCondition {
public:
    ZStartCondition() : ZStartStopCondition(true) {}
};

class ZStopCondition : public ZStartStopCondition {
public:
    ZStopCondition() : ZStartStopCondition(false) {}
};
