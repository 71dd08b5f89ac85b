#pragma once

#include "core/events/ZEvent.h"
#include "data/adapters/ZDataAdapter.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

namespace Conditions {
class ICondition;
}

// The chain adapter of the one input a soft trigger watches. While armed it
// tests each newly arrived usable sample (valid and not excluded) with the
// trigger, and fires the trigger with the time of the first that passes.
// Change notices are held back from arming until that notice, which passes
// with every later one until the adapter is armed again. Reads are never
// filtered.
class SoftTriggerAdapter final : public ZDataAdapter {
public:
    static constexpr qint32 Rank = 45;

    // The trigger is not owned.
    explicit SoftTriggerAdapter(Conditions::ICondition* trigger);
    // Raises Destroyed first.
    ~SoftTriggerAdapter() override;

    ZEvent<SoftTriggerAdapter&, ZNullTypelist> Destroyed;

    // Waits for the next trigger: tests new samples, holds notices back.
    void Arm();
    // Forgets a trigger that is going away: later notices test nothing.
    void DetachTrigger() { m_trigger = nullptr; }
    bool IsArmed() const { return m_armed; }
    bool IsPassing() const { return m_passing; }

    qint32 GetAdapterType() const override;
    void RaiseDataChanged(ZData::ZDataChangedEventArgs& args) override;

private:
    // Tests the samples first to last and fires at the first that passes.
    void FireAtFirstPass(unsigned first, unsigned last);

    Conditions::ICondition* m_trigger;
    bool m_armed = false;
    bool m_passing = false;
    // Reused from notice to notice.
    QVector<ZDataValue> m_values;
};
