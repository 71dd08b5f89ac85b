#include "experiment/triggers/SoftTriggerAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "experiment/conditions/ICondition.h"

#include <algorithm>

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
    if (m_armed && m_trigger != nullptr && args.firstIndex >= 0 && args.firstIndex <= args.lastIndex)
        FireAtFirstPass(static_cast<unsigned>(args.firstIndex), static_cast<unsigned>(args.lastIndex));
    if (m_passing)
        ZDataAdapter::RaiseDataChanged(args);
}

void SoftTriggerAdapter::FireAtFirstPass(unsigned first, unsigned last)
{
    // One block read in place of a read per sample: the same values, without
    // a call up the chain for each.
    unsigned count = last - first + 1;
    if (GetDependentValues(first, count, m_values) != ZDataResultCode::NoError)
        return;
    const int passed =
        m_trigger->FindFirstPassing(m_values.constData(), std::min(static_cast<int>(count), m_values.size()));
    if (passed < 0)
        return;
    m_armed = false;
    m_passing = true;
    ZDataValue time;
    GetIndependentValue(first + static_cast<unsigned>(passed), time);
    // An imaginary time reads as NaN.
    m_trigger->Fire(time.ToDouble());
}
