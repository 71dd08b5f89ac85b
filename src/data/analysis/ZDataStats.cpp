/*
 * Keeps the statistics of one data input current by driving a calculation worker and passing its
 * reports on to the input's listeners. Events from the input and its bundle end in Restart, which
 * hands the worker its sources and begins anew, or in Continue, which lets it go on with added
 * points. The worker reports through OnCalculationComplete to PublishResults, which stores the
 * values and raises the input's DataStats event. Restart reads the input, bundle and selection set
 * stored here, so these must be set before it is called. A second list of earlier values bridges
 * the time after a restart for live inputs.
 */
#include "data/analysis/ZDataStats.h"

#include "core/events/ZDelegate.h"
#include "core/text/ZNumberFormatter.h"
#include "core/threads/ZCallbackWithOutput1.h"
#include "core/threads/ZThreadCompletionCallback.h"
#include "data/analysis/ZDataStatsCalculation.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/bundles/recovery/ZBundleRecoveryEventArgs.h"
#include "data/repository/IRepository.h"
#include "data/repository/ZDataRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"

#include <QtXml/QDomNamedNodeMap>

#include <limits>
#include <utility>

namespace {

// Place in the quantity list whose validity decides whether ClearResults keeps the list and
// whether GetResults falls back to the kept one.
constexpr int StatsExaminedPosition = 8;
constexpr int StatsAppended = 1;
constexpr int StatsRemoved = 4;
constexpr int StatsPendingCommitted = 7;
constexpr int StatsGroupedDataType = 2;
constexpr int StatsSameColumn = 16;
constexpr int StatsSameDataSet = 48;

template <class Args>
using StatsBundleDelegate = ZTwoArgDelegate<ZDataStats, ZDataStats, ZData::IDataBundle&, Args&>;

template <class Args>
void HookStats(bool subscribe, ZEvent<ZData::IDataBundle&, Args&>& event, const StatsBundleDelegate<Args>& delegate)
{
    if (subscribe) {
        // Removing first keeps a repeated subscription from registering the handler twice.
        // SetBundle relies on this when it is given the bundle it already has.
        event.RemoveHandler(delegate);
        event.AddHandler(delegate);
    } else {
        event.RemoveHandler(delegate);
    }
}

using StatsChangedDelegate =
    ZTwoArgDelegate<ZDataStats, ZDataStats, ZData::IDataRead&, ZData::ZDataChangedEventArgs&>;
using StatsNoticeDelegate = ZOneArgDelegate<ZDataStats, ZDataStats, ZData::IDataRead&>;

}  // namespace

// Installs the factory through which the maker creates this class, so it has to run before the
// maker is asked for one.
void ZDataStats::Register()
{
    ZDataStatsMaker::Install([] { return std::make_unique<ZDataStats>(); });
}

// m_lastComplete is copied from m_current, so the class must declare m_current first: members are
// initialised in the order of their declaration.
ZDataStats::ZDataStats() : m_current(ZDataStatsResult::DefaultQuantities()), m_lastComplete(m_current) {}

// The input and the bundle are dereferenced here unless null, so both must outlive this object or
// be given up earlier through ReleaseFromBundle, SetInput or SetBundle.
ZDataStats::~ZDataStats()
{
    SubscribeInput(m_input, false);
    SubscribeBundle(m_bundle, false);
    DeleteCalculationThread();
}

void ZDataStats::SubscribeInput(ZData::IDataRead* input, bool subscribe)
{
    if (input == nullptr)
        return;
    const StatsChangedDelegate changed(this, &ZDataStats::OnInputDataChanged);
    const StatsNoticeDelegate refreshed(this, &ZDataStats::OnInputRefreshed);
    // The handlers are removed in both cases, so unsubscribing needs no branch of its own and
    // subscribing again leaves one of each.
    input->DataChanged.RemoveHandler(changed);
    input->FillCompleted.RemoveHandler(refreshed);
    if (subscribe) {
        input->DataChanged.AddHandler(changed);
        input->FillCompleted.AddHandler(refreshed);
    }
}

void ZDataStats::SubscribeBundle(ZData::IDataBundle* bundle, bool subscribe)
{
    if (bundle == nullptr)
        return;
    using namespace ZData;
    HookStats(subscribe, bundle->InputDisplayUnitChanged,
              StatsBundleDelegate<ZInputUnitChangedEventArgs>(this, &ZDataStats::OnInputUnitChanged));
    HookStats(subscribe, bundle->InputSourceUnitChanged,
              StatsBundleDelegate<ZInputUnitChangedEventArgs>(this, &ZDataStats::OnInputUnitChanged));
    HookStats(subscribe, bundle->DataChanged,
              StatsBundleDelegate<ZBundleDataChangedEventArgs>(this, &ZDataStats::OnBundleDataChanged));
    HookStats(subscribe, bundle->InputDataSetDeleted,
              StatsBundleDelegate<ZInputDataSetDeletedEventArgs>(this, &ZDataStats::OnInputDataSetDeleted));
    HookStats(subscribe, bundle->InputAdapterChanged,
              StatsBundleDelegate<ZInputAdapterChangedEventArgs>(this, &ZDataStats::OnInputAdapterChanged));
    HookStats(subscribe, bundle->SelectionAdded,
              StatsBundleDelegate<ZSelectionEventArgs>(this, &ZDataStats::OnSelectionEventAny));
    HookStats(subscribe, bundle->SelectionUpdated,
              StatsBundleDelegate<ZSelectionUpdatedEventArgs>(this, &ZDataStats::OnSelectionUpdated));
    HookStats(subscribe, bundle->SelectionActivated,
              StatsBundleDelegate<ZSelectionEventArgs>(this, &ZDataStats::OnSelectionEventForInput));
    HookStats(subscribe, bundle->SelectionDeactivated,
              StatsBundleDelegate<ZSelectionEventArgs>(this, &ZDataStats::OnSelectionResetForInput));
    HookStats(subscribe, bundle->SelectionRemoved,
              StatsBundleDelegate<ZSelectionEventArgs>(this, &ZDataStats::OnSelectionResetAny));
}

// The old input is unsubscribed while m_input still points to it. Nothing is calculated yet: a
// worker that already exists keeps its previous sources until Restart hands over the new ones.
void ZDataStats::SetInput(ZData::IDataRead* input, int index, ZData::IDataRead* companion)
{
    SubscribeInput(m_input, false);
    m_input = input;
    m_inputIndex = index;
    m_companion = companion;
    SubscribeInput(m_input, true);
}

void ZDataStats::SetBundle(ZData::IDataBundle* bundle)
{
    if (bundle != m_bundle)
        SubscribeBundle(m_bundle, false);
    m_bundle = bundle;
    SubscribeBundle(m_bundle, true);
}

// Kind 0 is treated like a restart, and kinds other than these and Continue are ignored. The name
// matters only if Restart has to create the worker.
void ZDataStats::HandleInputChange(int kind, const QString& name)
{
    if (kind == 0 || kind == ZDataStatsCalculation::Restart)
        Restart(kind, name);
    else if (kind == ZDataStatsCalculation::Continue)
        Continue();
}

void ZDataStats::EnsureCalculationThread(const QString& name)
{
    // An existing worker is reused and keeps the name it was created with. While calculation is
    // disabled none is created, so callers must check m_worker afterwards.
    if (m_worker == nullptr && !m_disabled) {
        m_worker = std::make_unique<ZDataStatsCalculation>(name);
        using Target = ZCallbackWithOutput1<ZDataStats, ZDataStats, ZDataStatsCompleteArgs>;
        // The callback holds a plain pointer to this object, which is why DeleteCalculationThread
        // resets it before the worker goes.
        m_worker->Completion().Reset(std::make_unique<ZThreadCompletionCallback<ZDataStatsCompleteArgs>>(
            std::make_unique<Target>(this, &ZDataStats::OnCalculationComplete), false));
        m_worker->SetStatistics(m_current);
        m_worker->SetIncludePending(m_includePending);
    }
    // Cleared even if no worker was made: a restart ends an earlier request to suspend.
    m_suspendedWhenComplete = false;
}

void ZDataStats::Restart(int kind, const QString& name)
{
    // An input with neither data information nor samples has nothing to calculate, and the results
    // shown so far stay. A null input is not stopped here and is handed to the worker as it is.
    if (m_input != nullptr && m_input->GetDataInfo() == nullptr && m_input->GetSampleCount() == 0)
        return;
    EnsureCalculationThread(name);
    if (m_worker == nullptr)
        return;
    // Sources and selections are handed over before the stop flag is cleared and the change
    // applied, so that the worker does not resume on the old ones.
    m_worker->SetSources(m_input, m_companion, m_inputIndex, SelectionsOfBundle(), m_selectionSetId);
    ZData::IDataInfo* info = m_input != nullptr ? m_input->GetDataInfo() : nullptr;
    m_groupedDataSet = info != nullptr && info->GetDataGroupType() == StatsGroupedDataType;
    m_worker->ClearStopAndSuspension();
    m_paused = false;
    m_worker->SetChangeKind(kind);
    m_worker->ApplyChange();
    ClearResults();
    // Makes the next append notice call Continue, while later ones do so only for grouped data.
    m_awaitingFirstAppend = true;
    m_showingLastComplete = true;
}

// Collects what the bundle says about selections for the worker. Without a bundle the default
// state is returned, with inBundle left unset by this code.
ZDataStatsCalculation::SelectionState ZDataStats::SelectionsOfBundle() const
{
    ZDataStatsCalculation::SelectionState state;
    if (m_bundle == nullptr)
        return state;
    state.inBundle = true;
    state.scoped = m_bundle->GetScopedSelections();
    state.scopeId = m_bundle->GetSelectionScopeId();
    state.token = m_bundle->GetInputToken(m_inputIndex);
    state.own = m_bundle->InputHasActiveSelection(m_inputIndex);
    state.second = m_bundle->InputHasActiveSelection(1);
    // The other input is input 0, or input 1 when this is input 0 itself. Index 2 is therefore
    // paired with 0.
    const int other = m_inputIndex != 0 ? 0 : 1;
    state.other = m_bundle->InputHasActiveSelection(other);
    const ZData::IDataSource* source = m_bundle->GetInputDataSource(other);
    // A missing source counts as an axis, just like a time or index column.
    state.otherIsAxis = source == nullptr || source->GetDataSourceType() == ZDataSourceType::Time ||
                        source->GetDataSourceType() == ZDataSourceType::Index;
    return state;
}

void ZDataStats::ReleaseFromBundle()
{
    // The worker goes first because it was given the input and its companion as plain pointers.
    // Setting the pointers to null afterwards keeps the destructor from touching them again.
    DeleteCalculationThread();
    SubscribeInput(m_input, false);
    SubscribeBundle(m_bundle, false);
    m_input = m_companion = nullptr;
    m_bundle = nullptr;
}

// Does not create a worker; only Restart does. A stop made by OnInputDataSetDeleted does not set
// m_paused, so it is not lifted here but by the next Restart.
void ZDataStats::Continue()
{
    if (m_worker == nullptr)
        return;
    // A paused worker goes on from the values it had read.
    if (std::exchange(m_paused, false))
        m_worker->ClearStopAndSuspension();
    m_worker->SetSuspended(false);
    m_worker->SetChangeKind(ZDataStatsCalculation::Continue);
    m_worker->ApplyChange();
}

void ZDataStats::ClearResults()
{
    // A list without a valid quantity at the examined position does not replace the kept one, so
    // several restarts in a row before a report do not lose the last usable values.
    if (m_current.size() == ZDataStatsResult::QuantityCount && m_current[StatsExaminedPosition].IsValid())
        m_lastComplete = m_current;
    m_current = ZDataStatsResult::DefaultQuantities();
    m_complete = false;
    m_progress = 0;
}

void ZDataStats::GetResults(ZDataStatsResult& result) const
{
    // After a restart of a live input, the kept values are handed out as finished until a report
    // brings a valid examined quantity. A display that reads them does not drop to blanks in
    // between. Other inputs get the current list and its real progress.
    if (m_showingLastComplete && IsLiveInput() && !m_current.isEmpty() &&
        !m_current[StatsExaminedPosition].IsValid()) {
        result.Quantities = m_lastComplete;
        result.State = 1;
        result.Progress = 100;
        return;
    }
    result.Quantities = m_current;
    result.State = m_complete ? 1 : 0;
    result.Progress = m_progress;
}

void ZDataStats::SuspendCalculation()
{
    // Set even when there is no worker. PublishResults uses it to stop showing the kept values
    // once the count matches the input, and EnsureCalculationThread clears it.
    m_suspendedWhenComplete = true;
    if (m_input != nullptr && m_worker != nullptr && !m_worker->IsStopping()) {
        QMutexLocker lock(&m_guard);
        m_worker->SetSuspended(true);
        m_showingLastComplete = false;
    }
}

// Disabling deletes the worker but leaves the last results readable. Enabling starts nothing by
// itself, and calculation resumes with the next Restart.
void ZDataStats::SetDisabled(bool disabled)
{
    m_disabled = disabled;
    if (disabled)
        DeleteCalculationThread();
}

void ZDataStats::SetIncludePending(bool include)
{
    // Stored as well as passed on, so that a worker created later gets the same setting.
    m_includePending = include;
    if (m_worker != nullptr)
        m_worker->SetIncludePending(include);
}

void ZDataStats::DeleteCalculationThread()
{
    if (m_worker == nullptr)
        return;
    // The worker's destructor stops the loop and waits for it; no report
    // is delivered afterwards.
    m_worker->Completion().Reset();
    m_worker.reset();
}

// Returns true only if a running worker was told to stop. m_paused then lets Continue lift the
// stop and go on, whereas Restart begins anew.
bool ZDataStats::PauseReading()
{
    if (m_worker == nullptr || !m_worker->isRunning())
        return false;
    m_worker->Stop();
    m_paused = true;
    return true;
}

// Updates m_current as well as the caller's list. Only minimum and maximum are read anew, and the
// other quantities are as last stored.
void ZDataStats::GetRefreshedStatistics(QList<ZPhysicalQuantity>& statistics)
{
    RefreshExtremes();
    statistics = m_current;
}

bool ZDataStats::IsLiveInput() const
{
    ZData::IDataInfo* info = m_input != nullptr ? m_input->GetDataInfo() : nullptr;
    return info != nullptr && info->IsLive();
}

// Reads all dependent values in the calling thread, without the worker, so the cost grows with the
// sample count. With no samples or a failed read, both extremes are stored as undefined.
void ZDataStats::RefreshExtremes()
{
    if (m_input == nullptr || m_current.size() != ZDataStatsResult::QuantityCount)
        return;
    unsigned count = m_input->GetSampleCount();
    QVector<ZDataValue> values;
    if (count == 0 || m_input->GetDependentValues(0, count, values) != ZDataResultCode::NoError)
        values.clear();
    double minimum = std::numeric_limits<double>::max();
    // The negative of the largest double, since numeric_limits::min is the smallest positive one
    // and would win over data that is negative throughout. For −5 and −2 the maximum comes out as
    // −2. NaN fails both comparisons and changes neither extreme.
    double maximum = -std::numeric_limits<double>::max();
    for (const ZDataValue& value : values) {
        const double v = value.ToDouble();
        if (v < minimum)
            minimum = v;
        if (v > maximum)
            maximum = v;
    }
    const bool read = !values.isEmpty();
    ZPhysicalQuantity low(minimum, 0);
    low.SetDefined(read);
    ZPhysicalQuantity high(maximum, 0);
    high.SetDefined(read);
    m_current[ZDataStatsResult::Minimum] = low;
    m_current[ZDataStatsResult::Maximum] = high;
}

void ZDataStats::OnCalculationComplete(ZDataStatsCompleteArgs args)
{
    PublishResults(args.statistics, args.complete, args.progress);
}

void ZDataStats::PublishResults(const QList<ZPhysicalQuantity>& statistics, bool complete, int progress)
{
    // Stored before the event is raised, so a listener that calls GetResults sees the same values.
    // Without an input they are stored but not announced.
    m_current = statistics;
    m_complete = complete;
    m_progress = progress;
    if (m_input == nullptr)
        return;
    ZData::ZDataStatsEventArgs args;
    args.result.State = complete ? 1 : 0;
    args.result.Progress = progress;
    args.result.Quantities = statistics;
    args.inputIndex = m_inputIndex;
    const bool selections = m_bundle != nullptr && m_bundle->GetInputSelectionCount(m_inputIndex) != 0;
    args.result.HasSelection = selections ? 1 : 0;

    const ZPhysicalQuantity& total = statistics.value(ZDataStatsResult::Total);
    const double countValue = total.IsImaginary() ? 0.0 : total.ToDouble();
    // Converting a double outside the range of int is undefined, so the range is checked first.
    // 1200.0 gives 1200, while NaN, −1 or anything from 2147483647 up gives 0.
    const int count = std::isfinite(countValue) && countValue >= 0 && countValue < 2147483647.0
                          ? static_cast<int>(countValue)
                          : 0;
    const bool noPoints = m_bundle == nullptr || m_bundle->GetAlignedCount() == 0;
    const bool extremes = statistics.value(ZDataStatsResult::Minimum).IsDefined() &&
                          statistics.value(ZDataStatsResult::Maximum).IsDefined();
    // The report is held back in one case only: the bundle has aligned points, the count is not 0,
    // this input has no selection and an extreme is still undefined.
    if (noPoints || count == 0 || selections || extremes)
        m_input->DataStats.Raise(*m_input, args);
    if (m_publishOnceMore) {
        // Cleared before the event is raised, so a listener that causes another publish does not
        // trigger the extra report again.
        m_publishOnceMore = false;
        m_input->DataStats.Raise(*m_input, args);
    }
    if (m_suspendedWhenComplete && total.IsDefined() && count == static_cast<int>(m_input->GetSampleCount()))
        m_showingLastComplete = false;
}

void ZDataStats::OnInputDataChanged(ZData::IDataRead&, ZData::ZDataChangedEventArgs& args)
{
    switch (args.changeKind) {
    case StatsAppended:
        // Later appends to ungrouped data are not acted on here. With a bundle,
        // OnBundleDataChanged decides whether to continue.
        if (m_awaitingFirstAppend || m_groupedDataSet)
            Continue();
        m_awaitingFirstAppend = false;
        break;
    case StatsRemoved:
        if (m_input == nullptr)
            return;
        if (m_input->GetSampleCount() == 0) {
            m_publishOnceMore = true;
            // Runs before the two quantities are marked, so that the old values can still be kept
            // as the last complete ones and the marks go into a fresh list.
            ClearResults();
            m_current[StatsExaminedPosition].SetDefined(true);
            m_current[ZDataStatsResult::Total].SetDefined(true);
            // Listeners hear of the emptied input at once, with 100 percent progress, before the
            // restart clears the state again.
            PublishResults(m_current, true, 100);
        }
        Restart(ZDataStatsCalculation::Restart, QString());
        break;
    case StatsPendingCommitted: break;
    default: Restart(ZDataStatsCalculation::Restart, QString()); break;
    }
}

void ZDataStats::OnInputRefreshed(ZData::IDataRead&)
{
    // Only the extremes are refreshed after a refill; the rest of the list goes out as it stands,
    // with the completion state unchanged.
    RefreshExtremes();
    PublishResults(m_current, m_complete, 100);
}

void ZDataStats::OnBundleDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args)
{
    const int kind = args.ChangeKind;
    const int secondary = args.ChangeSubKind;
    // With selections present, or for these kinds of change, values already counted may no longer
    // apply, so adding to the old totals would not do.
    if (bundle.HasSelections() || (kind >= 2 && kind <= 4) || kind == 6 || (secondary >= 2 && secondary <= 4)) {
        Restart(ZDataStatsCalculation::Restart, QString());
        return;
    }
    if (kind != 1)
        return;
    if (args.Reason == 5 || args.FirstIndex == 0) {
        Restart(ZDataStatsCalculation::Restart, QString());
        return;
    }
    const ZPhysicalQuantity& total = m_current.value(ZDataStatsResult::Total);
    // With a total of 100, points 0 to 99 have been counted. A last index of 120 brings new points
    // and the worker continues. A last index of 80 lies within the counted range and leads to a
    // restart only for reasons other than 0 and 1.
    if (!m_current.isEmpty() && static_cast<double>(args.LastIndex) >= total.ToDouble()) {
        Continue();
        return;
    }
    if (args.Reason != 0 && args.Reason != 1)
        Restart(ZDataStatsCalculation::Restart, QString());
}

void ZDataStats::OnInputUnitChanged(ZData::IDataBundle&, ZData::ZInputUnitChangedEventArgs&)
{
    Restart(ZDataStatsCalculation::Restart, QString());
}

void ZDataStats::OnInputAdapterChanged(ZData::IDataBundle&, ZData::ZInputAdapterChangedEventArgs&)
{
    Restart(ZDataStatsCalculation::Restart, QString());
}

void ZDataStats::OnInputDataSetDeleted(ZData::IDataBundle&, ZData::ZInputDataSetDeletedEventArgs&)
{
    // The worker is stopped but not deleted, and the results stay as they are. The next Restart
    // clears the stop.
    if (m_worker != nullptr && m_worker->isRunning())
        m_worker->Stop();
}

// False without a repository or a bundle, in which case the handlers that depend on it do not
// restart.
bool ZDataStats::IsInputToken(const ZDataToken& token) const
{
    const ZDataRepository* repository = ZDataRepository::Instance();
    return repository != nullptr && m_bundle != nullptr &&
           repository->TokensMatch(token, m_bundle->GetInputToken(m_inputIndex), StatsSameDataSet);
}

// False without a repository. The handlers that do not ask for this input's token then restart for
// any selection.
bool ZDataStats::IsMasterTimeToken(const ZDataToken& token)
{
    const ZDataRepository* repository = ZDataRepository::Instance();
    return repository != nullptr && repository->TokensMatch(token, repository->GetMasterTimeToken(), StatsSameColumn);
}

void ZDataStats::OnSelectionEventAny(ZData::IDataBundle& bundle, ZData::ZSelectionEventArgs& args)
{
    if (!bundle.HasSelections())
        return;
    // Stored before the restart, which passes it to the worker. It is kept even when the token is
    // the master time and no restart follows.
    m_selectionSetId = args.selection.GetParentId();
    if (!IsMasterTimeToken(args.selection.GetDataToken()))
        Restart(ZDataStatsCalculation::Restart, QString());
}

void ZDataStats::OnSelectionUpdated(ZData::IDataBundle& bundle, ZData::ZSelectionUpdatedEventArgs& args)
{
    const ZDataToken& token = args.selection.GetDataToken();
    // Updates for other inputs are dropped before the set id is stored, whereas
    // OnSelectionEventForInput stores the id first and tests the token afterwards.
    if (!bundle.HasSelections() || !IsInputToken(token))
        return;
    m_selectionSetId = args.selection.GetParentId();
    if (!IsMasterTimeToken(token))
        Restart(ZDataStatsCalculation::Restart, QString());
}

void ZDataStats::OnSelectionEventForInput(ZData::IDataBundle& bundle, ZData::ZSelectionEventArgs& args)
{
    if (!bundle.HasSelections())
        return;
    m_selectionSetId = args.selection.GetParentId();
    const ZDataToken& token = args.selection.GetDataToken();
    if (IsInputToken(token) && !IsMasterTimeToken(token))
        Restart(ZDataStatsCalculation::Restart, QString());
}

void ZDataStats::OnSelectionResetForInput(ZData::IDataBundle&, ZData::ZSelectionEventArgs& args)
{
    // The id is cleared whichever input the selection belongs to, and before the restart, so that
    // the worker gets a null id.
    m_selectionSetId = QUuid();
    const ZDataToken& token = args.selection.GetDataToken();
    if (IsInputToken(token) && !IsMasterTimeToken(token))
        Restart(ZDataStatsCalculation::Restart, QString());
}

void ZDataStats::OnSelectionResetAny(ZData::IDataBundle&, ZData::ZSelectionEventArgs& args)
{
    m_selectionSetId = QUuid();
    if (!IsMasterTimeToken(args.selection.GetDataToken()))
        Restart(ZDataStatsCalculation::Restart, QString());
}

// Writes back the element kept by LoadFromXml, not the current statistics. The target keeps its
// own tag name, and attributes of the same name are overwritten. Without a kept element nothing
// changes.
void ZDataStats::SaveToXml(QDomElement& element) const
{
    const QDomElement kept = m_kept.documentElement();
    if (kept.isNull() || element.isNull())
        return;
    const QDomNamedNodeMap attributes = kept.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        element.setAttribute(attribute.name(), attribute.value());
    }
    QDomDocument document = element.ownerDocument();
    // importNode makes a deep copy for the target document, so m_kept stays whole and can be saved
    // again.
    for (QDomNode child = kept.firstChild(); !child.isNull(); child = child.nextSibling())
        element.appendChild(document.importNode(child, true));
}

// Keeps a deep copy of the element for SaveToXml and marks the results as complete. No quantities
// are read from it, so m_current stays as it was. A null element drops what was kept earlier and
// returns false.
bool ZDataStats::LoadFromXml(const QDomElement& element)
{
    m_kept = QDomDocument();
    if (element.isNull())
        return false;
    m_kept.appendChild(m_kept.importNode(element, true));
    m_complete = true;
    m_progress = 100;
    return true;
}

void ConstructCountNumberFormatter(ZNumberFormatter& formatter)
{
    // Starting from a new formatter keeps the caller's earlier settings from carrying over into
    // the count format.
    formatter = ZNumberFormatter();
    formatter.SetOutputFormatMode(ZNumberFormatter::kFixedDecimals);
    formatter.SetFixedDecimals(0);
}
