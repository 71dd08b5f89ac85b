/*
 * Tests the values of one trigger input and passes bundles, frame lengths and burst mode on to a
 * frame control, which may be absent. Arriving values go to Test or FindFirstPassing, which ask
 * the current tester; Fire then raises the event that the manager's OnTriggered receives.
 * SetBehavior replaces the tester and Disarm drops it, so the methods that use it first check for
 * null.
 */
#include "experiment/triggers/ZSoftTrigger.h"

#include "experiment/ExperimentControlResult.h"
#include "experiment/conditions/ConditionBehavior.h"
#include "experiment/conditions/ConditionTesters.h"
#include "experiment/triggers/ZFrameControl.h"
#include "experiment/triggers/ZTriggerManager.h"

#include <QtCore/QTextStream>

using namespace ExperimentControls;

// The tester exists before CopyFrom runs, because the copied behaviour may be one that makes none.
// The class is final, so the virtual setters called from here are its own.
ZSoftTrigger::ZSoftTrigger(ZTriggerManager& manager, ZFrameControl* frameControl)
    : m_frameControl(frameControl), m_tester(std::make_unique<NoTest>()), m_manager(manager)
{
    CopyFrom(manager);
    Triggered.AddHandler(ZTwoArgDelegate<ZTriggerManager, ZTriggerManager, Conditions::ICondition&,
                                         Conditions::ZConditionTriggeredEventArgs&>(&manager,
                                                                                    &ZTriggerManager::OnTriggered));
}

ZSoftTrigger::~ZSoftTrigger() = default;

void ZSoftTrigger::CopyFrom(const ZCondition& other)
{
    ZCondition::CopyFrom(other);
    // The copied values reach the tester and the frame control; the
    // condition part finds each unchanged and raises nothing.
    SetOneShot(IsOneShot());
    SetThreshold(GetThreshold());
    SetDataLengths(GetDataLengths());
    SetBurstMode(GetBurstMode());
    ZData::IDataBundle* primary = nullptr;
    int input = 0;
    GetDataBundle(primary, input);
    SetDataBundle(primary, 1);
    const QList<ZData::IDataBundle*> bundles = GetDataBundles();
    for (ZData::IDataBundle* bundle : bundles) {
        if (bundle != primary)
            AddDataBundle(bundle);
    }
    // An inactive manager's behaviour is replaced by Immediate, which keeps the present tester, so
    // no edge or level test is built for it.
    SetBehavior(IsActive() ? GetBehavior() : Conditions::BehaviorImmediate);
}

int ZSoftTrigger::SetBurstMode(int mode)
{
    ZCondition::SetBurstMode(mode);
    if (m_frameControl != nullptr)
        m_frameControl->SetBurstMode(mode);
    return Ok;
}

int ZSoftTrigger::SetThreshold(const ZPhysicalQuantity& threshold)
{
    ZCondition::SetThreshold(threshold);
    // After Disarm there is no tester to update; the stored number is then read by SetBehavior
    // when it makes the next one.
    if (m_tester)
        m_tester->SetLevel(ZDataValue(GetThreshold().ToDouble()));
    return Ok;
}

int ZSoftTrigger::SetBehavior(int behavior)
{
    ZCondition::SetBehavior(behavior);
    switch (behavior) {
    case Conditions::BehaviorNone:
    case Conditions::BehaviorPositiveEdge:
    case Conditions::BehaviorNegativeEdge:
    case Conditions::BehaviorIsAbove:
    case Conditions::BehaviorIsBelow:
        m_tester = ConditionTester::Make(behavior, ZDataValue(GetThreshold().ToDouble()));
        break;
    default:
        // "Immediate", "Equals" and unknown codes keep the tester.
        break;
    }
    return Ok;
}

int ZSoftTrigger::AddDataBundle(ZData::IDataBundle* bundle)
{
    if (m_frameControl != nullptr)
        m_frameControl->AddDataBundle(bundle);
    return Ok;
}

int ZSoftTrigger::RemoveDataBundle(ZData::IDataBundle* bundle)
{
    if (m_frameControl != nullptr)
        m_frameControl->RemoveDataBundle(bundle);
    return Ok;
}

int ZSoftTrigger::SetDataBundle(ZData::IDataBundle* bundle, int input)
{
    if (bundle == nullptr)
        return Ignored;
    if (m_frameControl != nullptr) {
        // Registered first, because the frame control looks up the trigger's bundle among its
        // registered ones.
        m_frameControl->AddDataBundle(bundle);
        m_frameControl->SetTrigger(bundle, input, this);
    }
    return Ok;
}

int ZSoftTrigger::SetSamplingRate(const SamplingRate& rate)
{
    SetRateForTriggerSensors(rate, m_manager.GetSettingsId(), false);
    return Ok;
}

bool ZSoftTrigger::Test(const ZDataValue& value)
{
    if (!IsActive())
        return true;
    return m_tester && m_tester->Test(value);
}

// A disarmed active trigger answers -1, no passing value, without reading the values; an inactive
// one leaves the answer to the base class.
int ZSoftTrigger::FindFirstPassing(const ZDataValue* values, int count)
{
    if (IsActive() && !m_tester)
        return -1;
    if (IsActive())
        return m_tester->FindFirstPass(values, count);
    return ZCondition::FindFirstPassing(values, count);
}

int ZSoftTrigger::SetDataLengths(const ZConditionDataLengths& lengths)
{
    ZCondition::SetDataLengths(lengths);
    if (m_frameControl != nullptr)
        m_frameControl->SetFrameLengths(lengths.preDataLength.ToDouble(), lengths.postDataLength.ToDouble());
    return Ok;
}

// The event goes out while the tester still exists. Only afterwards is the tester reset, and for a
// one-shot trigger dropped, so Test then returns false as long as the trigger stays active.
void ZSoftTrigger::Fire(double value)
{
    ZCondition::Fire(value);
    if (m_tester)
        m_tester->Reset();
    if (IsOneShot())
        Disarm();
}

void ZSoftTrigger::Disarm()
{
    m_tester.reset();
}

// The address in the name tells apart the soft triggers of several managers.
QString ZSoftTrigger::GetOwnerName()
{
    QString name;
    QTextStream stream(&name);
    stream << "Soft trigger( " << static_cast<const void*>(this) << " )";
    return name;
}
