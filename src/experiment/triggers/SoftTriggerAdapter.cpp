/*
 * Holds one input's change notices back until a sample passes the trigger; the search and the
 * firing both run inside RaiseDataChanged.
 */
#include "experiment/triggers/SoftTriggerAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "experiment/conditions/ConditionSampleTest.h"

SoftTriggerAdapter::SoftTriggerAdapter(Conditions::ICondition* trigger) : ZDataAdapter(Rank), m_trigger(trigger) {}

SoftTriggerAdapter::~SoftTriggerAdapter()
{
    if (Destroyed.HandlerCount() > 0)
        Destroyed.Raise(*this);
}

qint32 SoftTriggerAdapter::GetAdapterType() const
{
    return ZDataAdapterType::SoftTrigger;
}

void SoftTriggerAdapter::Arm()
{
    m_armed = true;
    m_passing = false;
}

void SoftTriggerAdapter::RaiseDataChanged(ZData::ZDataChangedEventArgs& args)
{
    // A negative or reversed range is not searched, so the casts to unsigned below never turn -1
    // into a huge index.
    if (m_armed && m_trigger != nullptr && args.firstIndex >= 0 && args.firstIndex <= args.lastIndex)
        FireAtFirstPass(static_cast<unsigned>(args.firstIndex), static_cast<unsigned>(args.lastIndex));
    // Read after the search, because a pass sets it during this very call and the notice that
    // fired can then go on.
    if (m_passing)
        ZDataAdapter::RaiseDataChanged(args);
}

void SoftTriggerAdapter::FireAtFirstPass(unsigned first, unsigned last)
{
    const unsigned passed = ConditionSampleTest::FindFirstPassing(*this, *m_trigger, first, last, m_values);
    if (passed == NoIndex)
        return;
    // Passing before the firing: what the trigger's handlers start reads
    // the notice that carried the trigger.
    m_armed = false;
    m_passing = true;
    ConditionSampleTest::FireAt(*this, *m_trigger, passed);
}
