/*
 * Runs triggered frames over a set of registered bundles. Time-based inputs get a ZFrameAdapter,
 * and the one input that is watched gets a SoftTriggerAdapter. When a sample passes, the condition
 * raises Triggered and OnTriggered starts a frame in each listed adapter; once none is open any
 * more, the completion timer arms the trigger again and raises FrameComplete. The adapters sit in
 * the bundles' chains while this class keeps bare pointers to them, so the Destroyed events must
 * clear those pointers. To enable a set-up, register the bundles and set the trigger first:
 * SetEnabled attaches nothing without them.
 */
#include "experiment/triggers/ZFrameControl.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/bundles/base/IBundleDetail.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInput.h"
#include "data/repository/ZDataRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "experiment/conditions/ICondition.h"
#include "experiment/triggers/SoftTriggerAdapter.h"
#include "experiment/triggers/ZFrameAdapter.h"

namespace {

constexpr qint32 TimeIndependentVariable = 1;

using TriggeredDelegate = ZTwoArgDelegate<ZFrameControl, ZFrameControl, Conditions::ICondition&,
                                          Conditions::ZConditionTriggeredEventArgs&>;
using FrameClosedDelegate = ZOneArgDelegate<ZFrameControl, ZFrameControl, ZData::IDataRead&>;
using FrameDestroyedDelegate = ZOneArgDelegate<ZFrameControl, ZFrameControl, ZFrameAdapter&>;
using TriggerAdapterDestroyedDelegate = ZOneArgDelegate<ZFrameControl, ZFrameControl, SoftTriggerAdapter&>;
using BundleDestroyedDelegate = ZOneArgDelegate<ZFrameControl, ZFrameControl, IBundleDetail&>;

// Null for a null bundle and also when there is no repository, in which case adding, removing or
// setting a trigger by bundle does nothing.
IBundleDetail* DetailOf(ZData::IDataBundle* bundle)
{
    ZDataRepository* repository = ZDataRepository::Instance();
    return bundle != nullptr && repository != nullptr ? repository->GetBundleDetail(bundle) : nullptr;
}

bool IsTimeBased(ZDataInput& input)
{
    if (!input.HasDataSetSource())
        return false;
    const ZData::IDataInfo* info = input.GetDataInfo();
    return info != nullptr && info->GetIndependentVariableType() == TimeIndependentVariable;
}

// The time and index columns are shown measured from the trigger.
bool ShowsRelativeValues(const ZDataInput& input)
{
    const ZData::IDataSource* source = input.GetDataSource();
    if (source == nullptr)
        return false;
    const quint32 type = source->GetDataSourceType();
    return type == ZDataSourceType::Time || type == ZDataSourceType::Index;
}

}  // namespace

ZFrameControl::ZFrameControl()
{
    // An interval of 0 makes a Qt timer fire from the event loop, so the completion runs after the
    // change notice that closed the last frame has returned, not in the middle of it.
    m_completionTimer.QtTimer().setInterval(0);
    m_completionTimer.Elapsed.AddHandler(
        ZTwoArgDelegate<ZFrameControl, ZFrameControl, ZTimer&, ZTimerElapsedEventArgs&>(
            this, &ZFrameControl::OnCompletionTimer));
}

ZFrameControl::~ZFrameControl()
{
    // Stopped first, so that no completion arrives while the bundles and adapters are being taken
    // apart.
    m_completionTimer.Stop();
    m_completionTimer.Elapsed.RemoveHandler(
        ZTwoArgDelegate<ZFrameControl, ZFrameControl, ZTimer&, ZTimerElapsedEventArgs&>(
            this, &ZFrameControl::OnCompletionTimer));
    RemoveAllBundles();
    // Adapters left in chains of bundles already gone from the list stay
    // with their chains; they must not call back into this control.
    for (ZFrameAdapter* adapter : std::as_const(m_frameAdapters))
        UnsubscribeFrameAdapter(*adapter);
    if (m_triggerAdapter != nullptr) {
        m_triggerAdapter->Destroyed.RemoveHandler(
            TriggerAdapterDestroyedDelegate(this, &ZFrameControl::OnTriggerAdapterDestroyed));
        m_triggerAdapter->DetachTrigger();
    }
}

void ZFrameControl::AddDataBundle(ZData::IDataBundle* bundle)
{
    AddBundle(DetailOf(bundle));
}

void ZFrameControl::AddBundle(IBundleDetail* bundle)
{
    // A bundle that is already registered is left alone, so it carries the Destroyed handler once.
    if (bundle == nullptr || m_bundles.count(bundle->GetBundleId()) != 0)
        return;
    bundle->SetBurstMode(m_burstMode);
    bundle->Destroyed.AddHandler(BundleDestroyedDelegate(this, &ZFrameControl::OnBundleDestroyed));
    m_bundles.emplace(bundle->GetBundleId(), bundle);
    // While disabled the bundle is just recorded; SetEnabled attaches its adapters later.
    if (m_enabled)
        AttachFrameAdapters(*bundle);
}

void ZFrameControl::RemoveDataBundle(ZData::IDataBundle* bundle)
{
    RemoveBundle(DetailOf(bundle));
}

void ZFrameControl::RemoveBundle(IBundleDetail* bundle)
{
    if (bundle == nullptr)
        return;
    const auto registered = m_bundles.find(bundle->GetBundleId());
    if (registered == m_bundles.end())
        return;
    DetachFrameAdapters(*bundle);
    if (bundle->GetBundleId() == m_triggerBundleId) {
        // Before ForgetTrigger, which wipes the input index that the removal uses to find the
        // adapter.
        RemoveTriggerAdapter(bundle);
        ForgetTrigger();
    }
    bundle->SetBurstMode(0);
    bundle->Destroyed.RemoveHandler(BundleDestroyedDelegate(this, &ZFrameControl::OnBundleDestroyed));
    m_bundles.erase(registered);
}

void ZFrameControl::SetTrigger(ZData::IDataBundle* bundle, int input, Conditions::ICondition* trigger)
{
    IBundleDetail* detail = DetailOf(bundle);
    if (detail == nullptr)
        return;
    // Recorded even while disabled, for SetEnabled to pick up. The input index must be stored
    // before InstallTriggerAdapter, which reads it from the member.
    m_triggerBundleId = detail->GetBundleId();
    m_triggerInputIndex = input;
    m_trigger = trigger;
    if (m_enabled)
        InstallTriggerAdapter(*detail, trigger);
}

void ZFrameControl::ClearTrigger()
{
    // The order matters: TriggerBundle needs the id that ForgetTrigger clears.
    RemoveTriggerAdapter(TriggerBundle());
    ForgetTrigger();
}

IBundleDetail* ZFrameControl::TriggerBundle() const
{
    if (m_triggerBundleId.isNull())
        return nullptr;
    const auto registered = m_bundles.find(m_triggerBundleId);
    return registered != m_bundles.end() ? registered->second : nullptr;
}

void ZFrameControl::ForgetTrigger()
{
    m_triggerBundleId = QUuid();
    m_triggerInputIndex = -1;
    m_trigger = nullptr;
}

void ZFrameControl::SetFrameLengths(double preLength, double postLength)
{
    // Kept as well as applied, because adapters attached later take their lengths from here.
    m_preLength = preLength;
    m_postLength = postLength;
    ApplyFrameLengths();
}

void ZFrameControl::ApplyFrameLengths()
{
    // A shorter frame may already be full and close inside this loop. OnFrameClosed then runs in
    // mid-iteration, which works because it reads the list without changing it.
    for (ZFrameAdapter* adapter : std::as_const(m_frameAdapters))
        adapter->SetFrameLengths(m_preLength, m_postLength);
}

void ZFrameControl::SetBurstMode(int mode)
{
    if (mode == m_burstMode)
        return;
    m_burstMode = mode;
    for (const auto& [id, bundle] : m_bundles)
        bundle->SetBurstMode(mode);
}

void ZFrameControl::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    // Disabling keeps the bundles but forgets the trigger, so SetTrigger has to be called again
    // before the next enabling attaches anything.
    if (!on) {
        DetachAllFrameAdapters();
        RemoveTriggerAdapter(TriggerBundle());
        ForgetTrigger();
        return;
    }
    const auto registered = m_bundles.find(m_triggerBundleId);
    if (m_triggerBundleId.isNull() || registered == m_bundles.end() || m_triggerInputIndex == -1 || !m_trigger)
        return;
    // The frame adapters go in before the trigger adapter is armed, so that the first firing finds
    // frames to start.
    AttachAllFrameAdapters();
    // The bundle is looked up again: its detail may have been replaced.
    IBundleDetail* detail = DetailOf(registered->second->GetDataBundle());
    if (detail == nullptr)
        return;
    m_triggerBundleId = detail->GetBundleId();
    InstallTriggerAdapter(*detail, m_trigger);
}

void ZFrameControl::AttachFrameAdapters(IBundleDetail& bundle)
{
    for (int i = 0; i < bundle.GetInputCount(); ++i) {
        ZDataInput* input = bundle.GetInput(i);
        if (input == nullptr || !IsTimeBased(*input))
            continue;
        // An adapter already in the chain is used again instead of adding a second. The cast rests
        // on the type code alone: ZFrameAdapter answers Frame.
        auto* adapter = static_cast<ZFrameAdapter*>(input->FindAdapterOfType(ZDataAdapterType::Frame, true));
        if (adapter == nullptr) {
            adapter = new ZFrameAdapter(ShowsRelativeValues(*input));
            adapter->FillCompleted.AddHandler(FrameClosedDelegate(this, &ZFrameControl::OnFrameClosed));
            adapter->Destroyed.AddHandler(FrameDestroyedDelegate(this, &ZFrameControl::OnFrameAdapterDestroyed));
            bundle.ChangeAdapterChain(*input, [input, adapter] { input->AddUpstreamAdapter(adapter); });
            m_frameAdapters.append(adapter);
        }
        // Called after the insertion, since the adapter can look up its first and last index only
        // through an upstream. A new adapter has had no trigger yet and goes on showing nothing.
        adapter->SetFrameLengths(m_preLength, m_postLength);
    }
}

// Must name the same two handlers that AttachFrameAdapters adds.
void ZFrameControl::UnsubscribeFrameAdapter(ZFrameAdapter& adapter)
{
    adapter.FillCompleted.RemoveHandler(FrameClosedDelegate(this, &ZFrameControl::OnFrameClosed));
    adapter.Destroyed.RemoveHandler(FrameDestroyedDelegate(this, &ZFrameControl::OnFrameAdapterDestroyed));
}

void ZFrameControl::DetachFrameAdapters(IBundleDetail& bundle)
{
    for (int i = 0; i < bundle.GetInputCount(); ++i) {
        ZDataInput* input = bundle.GetInput(i);
        if (input == nullptr)
            continue;
        auto* adapter = static_cast<ZFrameAdapter*>(input->FindAdapterOfType(ZDataAdapterType::Frame, true));
        if (adapter == nullptr)
            continue;
        // Unsubscribed before the deletion, whose Destroyed event would otherwise come back to
        // this control; the list entry is therefore removed here by hand.
        UnsubscribeFrameAdapter(*adapter);
        m_frameAdapters.removeAll(adapter);
        bundle.ChangeAdapterChain(*input, [adapter] {
            adapter->RemoveFromChain();
            delete adapter;
        });
    }
}

void ZFrameControl::AttachAllFrameAdapters()
{
    // The ids are copied and each is looked up again, so that a bundle which leaves the map while
    // chains are being changed neither breaks the loop nor is used afterwards.
    std::vector<QUuid> ids;
    for (const auto& [id, bundle] : m_bundles)
        ids.push_back(id);
    for (const QUuid& id : ids) {
        const auto registered = m_bundles.find(id);
        if (registered != m_bundles.end())
            AttachFrameAdapters(*registered->second);
    }
}

void ZFrameControl::DetachAllFrameAdapters()
{
    std::vector<QUuid> ids;
    for (const auto& [id, bundle] : m_bundles)
        ids.push_back(id);
    for (const QUuid& id : ids) {
        const auto registered = m_bundles.find(id);
        if (registered != m_bundles.end())
            DetachFrameAdapters(*registered->second);
    }
}

void ZFrameControl::RemoveAllBundles()
{
    // Works on a copy because RemoveBundle erases from m_bundles, which would upset a loop running
    // over the map itself.
    std::vector<IBundleDetail*> bundles;
    for (const auto& [id, bundle] : m_bundles)
        bundles.push_back(bundle);
    for (IBundleDetail* bundle : bundles)
        RemoveBundle(bundle);
}

void ZFrameControl::RemoveTriggerAdapter(IBundleDetail* bundle)
{
    ZDataInput* input = bundle != nullptr ? bundle->GetInput(m_triggerInputIndex) : nullptr;
    if (input == nullptr)
        return;
    auto* adapter = static_cast<SoftTriggerAdapter*>(input->FindAdapterOfType(ZDataAdapterType::SoftTrigger, true));
    if (adapter == nullptr)
        return;
    // Unlike a frame adapter, this one keeps its Destroyed handler: the delete raises the event,
    // and OnTriggerAdapterDestroyed then takes the handler off the condition and clears both
    // pointers.
    bundle->ChangeAdapterChain(*input, [adapter] {
        adapter->RemoveFromChain();
        delete adapter;
    });
}

void ZFrameControl::InstallTriggerAdapter(IBundleDetail& bundle, Conditions::ICondition* trigger)
{
    ZDataInput* input = bundle.GetInput(m_triggerInputIndex);
    if (input == nullptr)
        return;
    // Must come before m_triggerAdapter is overwritten. OnTriggerAdapterDestroyed ignores an
    // adapter that is not the current one, so a later removal would leave the old Triggered
    // handler in place.
    RemoveTriggerAdapter(&bundle);
    m_triggerAdapter = new SoftTriggerAdapter(trigger);
    // Kept apart from m_trigger, which SetTrigger may already have replaced when the old adapter
    // goes; the handler has to come off the condition it was added to.
    m_adapterTrigger = trigger;
    if (trigger != nullptr)
        trigger->Triggered.AddHandler(TriggeredDelegate(this, &ZFrameControl::OnTriggered));
    m_triggerAdapter->Destroyed.AddHandler(
        TriggerAdapterDestroyedDelegate(this, &ZFrameControl::OnTriggerAdapterDestroyed));
    SoftTriggerAdapter* adapter = m_triggerAdapter;
    bundle.ChangeAdapterChain(*input, [input, adapter] { input->AddUpstreamAdapter(adapter); });
    // Armed last, when the handlers are in place and the adapter has been handed to the chain.
    m_triggerAdapter->Arm();
}

void ZFrameControl::OnTriggered(Conditions::ICondition&, Conditions::ZConditionTriggeredEventArgs& args)
{
    // Each adapter gets the same value and finds its own indices for it, so inputs with different
    // sampling still show the same stretch. A frame that is still open starts over.
    const double value = args.value.ToDouble();
    for (ZFrameAdapter* adapter : std::as_const(m_frameAdapters))
        adapter->SetTriggerValue(value);
}

void ZFrameControl::OnFrameClosed(ZData::IDataRead&)
{
    // With three adapters, the first two to close return here and the third starts the timer. An
    // adapter that was never triggered is not open and holds nothing up.
    for (const ZFrameAdapter* adapter : std::as_const(m_frameAdapters)) {
        if (adapter->IsOpen())
            return;
    }
    m_completionTimer.Start();
}

void ZFrameControl::OnCompletionTimer(ZTimer&, ZTimerElapsedEventArgs&)
{
    // Stopped first, so that each start leads to one completion.
    m_completionTimer.Stop();
    // From the firing until this point the trigger adapter tests no samples, so a second pass
    // during a frame does not restart it. Arming comes before the event, so handlers of
    // FrameComplete find the next trigger already awaited.
    if (m_triggerAdapter != nullptr)
        m_triggerAdapter->Arm();
    if (FrameComplete.HandlerCount() > 0)
        FrameComplete.Raise(*this);
}

void ZFrameControl::OnTriggerAdapterDestroyed(SoftTriggerAdapter& adapter)
{
    // An adapter that has been replaced must not clear the pointers of its successor.
    if (&adapter != m_triggerAdapter)
        return;
    if (m_adapterTrigger != nullptr)
        m_adapterTrigger->Triggered.RemoveHandler(TriggeredDelegate(this, &ZFrameControl::OnTriggered));
    m_triggerAdapter = nullptr;
    m_adapterTrigger = nullptr;
}

void ZFrameControl::OnFrameAdapterDestroyed(ZFrameAdapter& adapter)
{
    // Reached when a chain deletes its adapter by itself; a pointer left in the list would be
    // followed at the next trigger.
    m_frameAdapters.removeAll(&adapter);
}

void ZFrameControl::OnBundleDestroyed(IBundleDetail& bundle)
{
    // Just the records are dropped and no chain is touched: the adapters report their own end
    // through Destroyed.
    if (bundle.GetBundleId() == m_triggerBundleId)
        ForgetTrigger();
    m_bundles.erase(bundle.GetBundleId());
}
