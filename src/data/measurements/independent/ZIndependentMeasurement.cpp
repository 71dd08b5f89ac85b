/*
 * Builds and maintains the data sets of a column whose rows come from other columns. Tokens become
 * associations, and changes to those end in SyncDataSets, which compares the data sets the sources
 * offer with the ones held, deletes the surplus, creates or updates the rest and refills them. For
 * each data set ChooseStorage decides between an evenly spaced grid and explicit values, and
 * MakeStorages builds the pair of storages. A column with a master takes its names, units, number
 * format and default accuracy from that master and writes nothing to XML. Write caches are keyed
 * by data-set id and must go before their data set does.
 */
#include "data/measurements/independent/ZIndependentMeasurement.h"

#include "core/support/NumberHelpers.h"
#include "core/support/XmlAttributes.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/MeasurementConstants.h"
#include "data/repository/IRepository.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZIntervalCache.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// SaveToXml writes this name and LoadFromXml looks for it. If the text changes, documents saved
// with the earlier text load without the flag.
const QString kUsingGlobalDefaultAccuracyAttribute = QStringLiteral("UsingGlobalDefaultAccuracy");

// Slack in ArePeriodsCompatible for the rounding error left when the smaller period is multiplied
// back up to the larger one.
constexpr double kPeriodTolerance = 1e-9;
// What ComputeResolution answers when it knows no constant interval.
constexpr double kDefaultResolution = 1e-8;
constexpr double kResolutionTolerance = 2.220446049250313e-16;
// The explicit storages made for still empty inputs reserve two seconds of
// values; no interval may ask for more than this.
constexpr double kLargestReservation = 50000000.0;

// NaN, infinity, zero and negative values all fail. Callers test this before they divide by an
// interval or space a grid with it, and they use 0.0 to mean that a data set has no uniform
// interval.
bool IsUsableInterval(double interval)
{
    return std::isfinite(interval) && interval > 0.0;
}

// Column kinds whose values an independent column can follow: video
// snapshots, sensors, calculations, video analysis, configurable and
// sense-and-control columns.
bool IsFollowedType(quint32 type, bool hasMaster)
{
    // The master matters only for Time and Snapshot sources: a column standing alone turns them
    // down, a column with a master follows them.
    switch (type) {
    case ZDataSourceType::VideoSnapshot:
    case ZDataSourceType::SensorMeasurement:
    case ZDataSourceType::Calculation:
    case ZDataSourceType::VideoAnalysis:
    case ZDataSourceType::Configurable:
    case ZDataSourceType::SenseAndControl:
        return true;
    case ZDataSourceType::Time:
    case ZDataSourceType::Snapshot:
        return hasMaster;
    default:
        return false;
    }
}

// SyncDataSets copies the source's name only for data sets in these groups. The others reach
// CreateOrUpdateDataSet with an empty name, which it does not set.
bool IsNamedSnapshotGroup(int groupType)
{
    return groupType == ZDataMeasurement::FftSnapshotGroupType || groupType == ZDataMeasurement::ScopeSnapshotGroupType ||
           groupType == 11;
}

}  // namespace

ZIndependentMeasurement::ZIndependentMeasurement(const QUuid& euid, int independentKind, bool defaultDriver,
                                                 ZIndependentMeasurement* master)
    : ZDataMeasurement(euid), m_independentKind(independentKind), m_defaultDriver(defaultDriver), m_master(master)
{
    // The base class is named on purpose: this class's GetNumberFormatter would answer with the
    // master's format, and its SetNumberFormatter would change the master's. The column's own
    // formatter is prepared here whether or not there is a master.
    ZNumberFormatter formatter = ZDataSource::GetNumberFormatter();
    formatter.SetOutputFormatMode(1);
    StoreNumberFormatter(formatter);
    // A column with a master is not persistent, in line with SaveToXml, which writes nothing for
    // it.
    SetPersistent(master == nullptr);
    // Copied once. A later change of the master's flag does not reach this column.
    if (master != nullptr)
        m_usingGlobalDefaultAccuracy = master->m_usingGlobalDefaultAccuracy;
}

ZIndependentMeasurement::~ZIndependentMeasurement()
{
    // The caches point at data sets, and the associations hold this column as their owner and
    // detach from their sources when destroyed. Both are cleared here while the column's own
    // members still exist.
    m_dataSetCaches.clear();
    m_associations.clear();
}

void ZIndependentMeasurement::Reset()
{
    // A column reset or destroyed inside a batch still announces that its
    // data sets go.
    StopDeferringEvents();
    // Caches first: each was built on a pointer to a data set that the next call deletes.
    ClearDataSetCaches();
    DeleteAllDataSets();
    // The batch keeps RemoveAssociationAt from synchronising after each removal. EndBatchUpdate
    // then finds no association left, so its SyncDataSets returns at once.
    BeginBatchUpdate();
    while (!m_associations.empty())
        RemoveAssociationAt(0, true);
    EndBatchUpdate();
}

// ---- Associations ----

ZDataAssociation* ZIndependentMeasurement::GetAssociation(int index) const
{
    return index >= 0 && index < GetAssociationCount() ? m_associations[static_cast<std::size_t>(index)].get()
                                                       : nullptr;
}

void ZIndependentMeasurement::AddAssociation(const ZDataToken& token)
{
    // A token is turned down silently at each test below, and nothing has been changed by then.
    // The tests cover the source's kind, its presence in the repository, the column following
    // itself, and the type of independent variable.
    if (!IsFollowedType(token.GetDataSourceType(), m_master != nullptr))
        return;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataMeasurement* source =
        repository != nullptr ? repository->GetSourceWithDataSets(token.GetEUID()) : nullptr;
    ZDataMeasurement* object = source != nullptr ? repository->GetDataMeasurementObject(source) : nullptr;
    if (object == nullptr || object == this)
        return;
    // Time and date-time columns must not follow each other, in either direction. A source that
    // does not offer the independent interface gets kind 0 here.
    if (IsIndependentSourceType(source->GetDataSourceType())) {
        const auto* independent = dynamic_cast<const ZData::IIndependentMeasurement*>(source);
        const int kind = independent != nullptr ? independent->GetIndependentKind() : 0;
        if ((m_independentKind == ZData::IIndependentMeasurement::TimeKind &&
             kind == ZData::IIndependentMeasurement::DateTimeKind) ||
            (m_independentKind == ZData::IIndependentMeasurement::DateTimeKind &&
             kind == ZData::IIndependentMeasurement::TimeKind))
            return;
    }
    // A bound token is judged by its data set, which may differ in type from its column. If the id
    // finds no data set, the source's own type decides.
    if (const ZDataSet* followed = object->GetDataSetByID(token.GetDataSetID())) {
        if (followed->GetIndependentVariableType() != GetIndependentVariableType())
            return;
    } else if (source->GetIndependentVariableType() != GetIndependentVariableType()) {
        return;
    }
    if (m_master == nullptr && source->KeepsOwnIndependentValues())
        return;
    // The driver flag comes first, as ZDataAssociation asks, then the source and the id. The
    // association joins the list only once it is complete.
    auto association = std::make_unique<ZDataAssociation>(this);
    association->SetDriver(m_defaultDriver);
    association->AttachDataSource(source);
    association->SetDataSetID(token.GetDataSetID());
    // Accuracy only grows here, to the longest sample period among the sources. On a column
    // without a master that stands at 0.05, a source with 0.1 raises it to 0.1, and a later one
    // with 0.02 leaves it there.
    if (!m_usingGlobalDefaultAccuracy && source->GetSamplePeriodForRate() > GetDefaultAccuracy())
        ApplyAssociatedAccuracy(source->GetSamplePeriodForRate());
    // Called while the new association is not yet in m_associations, so an override that walks the
    // list does not meet it.
    OnAssociationAdding(*association);
    m_associations.push_back(std::move(association));
    SyncDataSets();
}

// Both the source and the data-set id must match, so a source bound to two data sets gives two
// distinct entries. An unbound entry is found only by a token with the null id. With duplicates
// the first one is returned, and -1 means none.
int ZIndependentMeasurement::IndexOfAssociation(const ZDataToken& token) const
{
    for (int i = 0; i < GetAssociationCount(); ++i) {
        const ZDataAssociation& association = *m_associations[static_cast<std::size_t>(i)];
        const ZData::IDataMeasurement* source = association.GetDataSource();
        if (source != nullptr && source->GetEUID() == token.GetEUID() &&
            association.GetDataSetID() == token.GetDataSetID())
            return i;
    }
    return -1;
}

void ZIndependentMeasurement::RemoveAssociation(const ZDataToken& token)
{
    const int index = IndexOfAssociation(token);
    if (index >= 0)
        RemoveAssociationAt(index, false);
    // Recomputed from the remaining sources, because the removed one may have set the longest
    // period.
    UpdateAccuracyFromAssociations();
}

void ZIndependentMeasurement::RemoveAssociationAt(int index, bool final)
{
    if (index >= 0 && index < GetAssociationCount()) {
        // The association leaves the list before OnAssociationRemoved hears of it, yet lives until
        // this block ends. It is therefore destroyed, and detached from its source, before
        // SyncDataSets runs.
        std::unique_ptr<ZDataAssociation> removed = std::move(m_associations[static_cast<std::size_t>(index)]);
        m_associations.erase(m_associations.begin() + index);
        OnAssociationRemoved(*removed, final);
    }
    SyncDataSets();
}

void ZIndependentMeasurement::UpdateAssociationDataSet(const ZDataToken& token, const QUuid& dataSetId)
{
    const int index = IndexOfAssociation(token);
    if (index < 0)
        return;
    m_associations[static_cast<std::size_t>(index)]->SetDataSetID(dataSetId);
    SyncDataSets();
}

void ZIndependentMeasurement::EndBatchUpdate()
{
    // A plain flag and not a counter, so a single call ends the batch. The synchronisation held
    // back since its start is made up for here.
    m_batchUpdate = false;
    SyncDataSets();
}

void ZIndependentMeasurement::SuspendDataSets(bool suspend)
{
    if (suspend == m_suspended)
        return;
    // Suspending makes SyncDataSets want nothing, which deletes the data sets held; resuming
    // builds them again from the associations.
    m_suspended = suspend;
    SyncDataSets();
}

bool ZIndependentMeasurement::FollowsDataSet(const QUuid& id) const
{
    // An unbound association answers true for any id, even one its source does not hold. Without
    // associations the answer is false.
    return std::any_of(m_associations.begin(), m_associations.end(), [&](const auto& association) {
        return association->GetDataSetID().isNull() || association->GetDataSetID() == id;
    });
}

bool ZIndependentMeasurement::AllAssociationsRefilled() const
{
    // True when there are no associations.
    return std::all_of(m_associations.begin(), m_associations.end(),
                       [](const auto& association) { return association->IsRefilled(); });
}

// ---- Synchronisation ----

void ZIndependentMeasurement::SyncDataSets()
{
    // Changes made during a batch wait for EndBatchUpdate. During teardown no data set may be
    // created or refilled any more.
    if (m_batchUpdate || IsTearingDown() || m_associations.empty())
        return;
    // Group type, then group number, then the id of the data set wanted there. While the column is
    // suspended the map stays empty, so the loop over the current sets finds none of them wanted.
    QMap<int, QMap<int, QUuid>> wanted;
    QMap<QUuid, QString> names;
    if (!m_suspended) {
        for (const auto& association : m_associations) {
            const QList<QUuid> ids = association->GetDataSetID().isNull()
                                         ? association->GetSourceDataSetIDs(NotMonitorFilter)
                                         : QList<QUuid>{association->GetDataSetID()};
            for (const QUuid& id : ids) {
                const ZDataSet* source = association->GetSourceDataSetByID(id);
                if (source == nullptr)
                    continue;
                QMap<int, QUuid>& numbers = wanted[source->GetDataGroupType()];
                // The first association to offer a group number wins. If two sources both hold run
                // 3 under different ids, the earlier association's id is kept and the later one is
                // ignored.
                if (numbers.contains(source->GetDataGroupNumber()))
                    continue;
                numbers.insert(source->GetDataGroupNumber(), id);
                if (IsNamedSnapshotGroup(source->GetDataGroupType()))
                    names.insert(id, source->GetName());
            }
        }
        // Written after the loop, so the live group's id replaces whatever a source offered for
        // the same run number. Only a column with a master gets this entry.
        if (!m_liveDataGroupId.isNull() && m_master != nullptr)
            wanted[RunGroupType][m_liveDataGroupNumber] = m_liveDataGroupId;
    }

    // A copy, because DeleteDataSet changes the column's own map while this loop runs.
    const QMap<QUuid, ZDataSet*> current = DataSets();
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        const ZDataSet& set = *it.value();
        if (!m_suspended && set.GetDataGroupNumber() == m_liveDataGroupNumber)
            continue;
        const auto type = wanted.constFind(set.GetDataGroupType());
        // Type and number are not enough; the id must match as well. A number missing from the map
        // yields the null id, which matches no real data set, so the set counts as surplus.
        const bool isWanted = type != wanted.cend() && type->value(set.GetDataGroupNumber()) == it.key();
        if (isWanted)
            continue;
        // The cache holds a pointer to the data set and has to be dropped before the set is
        // deleted.
        RemoveDataSetCache(it.key());
        DeleteDataSet(it.key(), m_master == nullptr);
    }

    // Storages are not kept here: a data set with explicit values gets new ones, which the refill
    // below fills again.
    for (auto type = wanted.cbegin(); type != wanted.cend(); ++type) {
        for (auto number = type->cbegin(); number != type->cend(); ++number)
            CreateOrUpdateDataSet(number.value(), type.key(), number.key(), names.value(number.value()), false);
    }
    // Computed after the sets are created or updated, since ComputeResolution reads their
    // intervals, and before the refill. With a smallest interval of 0.02 the candidate is 0.002,
    // used unless DefaultMergeTolerance is smaller.
    m_mergeTolerance = std::min(ComputeResolution() / 10.0, DefaultMergeTolerance);

    // The ids are copied, and the replayed set is looked up again by id after its refill instead
    // of keeping a pointer across that call.
    const QList<QUuid> ids = DataSets().keys();
    for (const QUuid& id : ids) {
        RefillDataSet(id);
        if (id == m_replayDataSetId && m_replayTimer != nullptr) {
            if (ZDataSet* set = GetDataSetByID(id))
                set->RefreshReplayLimit();
        }
    }
}

// ---- One data set ----

QList<QUuid> ZIndependentMeasurement::CandidateIds(const ZDataAssociation& association, const QUuid& id) const
{
    // Apart from the live group, a data set here has the same id as the source data set it
    // follows.
    if (id != m_liveDataGroupId)
        return {id};
    // The live group has an id of its own, so its sources are found through the bindings. With
    // live id L and an association bound to A, the answer is A; an unbound association, or a
    // column without a master, contributes nothing.
    if (m_master != nullptr && !association.GetDataSetID().isNull())
        return {association.GetDataSetID()};
    return {};
}

ZIndependentMeasurement::StorageChoice ZIndependentMeasurement::ChooseStorage(const QUuid& id)
{
    // Starts as None and stays so when no candidate exists with the right variable type; the
    // caller then creates nothing. Interval needs every candidate to be evenly spaced, live and
    // compatible. The first candidate that fails settles on Explicit and ends the scan, so the
    // largest count and smallest interval cover only the sources visited until then.
    StorageChoice choice;
    const bool live = id == m_liveDataGroupId;
    for (const auto& association : m_associations) {
        association->SetDriver(m_defaultDriver);
        bool stop = false;
        for (const QUuid& candidate : CandidateIds(*association, id)) {
            ZDataSet* source = association->GetSourceDataSetByID(candidate);
            if (source == nullptr || source->GetIndependentVariableType() != GetIndependentVariableType())
                continue;
            choice.largestCount = std::max(choice.largestCount, source->GetSampleCount());
            const double interval = source->HasUniformIndependentInterval() ? source->GetIndependentInterval() : 0.0;
            if (IsUsableInterval(interval) && (choice.smallestInterval == 0.0 || interval < choice.smallestInterval))
                choice.smallestInterval = interval;
            // Run mode 2 forces explicit values even when the source reports a usable interval,
            // and it asks the caller to choose a single driver through ApplyEventRule.
            if (source->GetRunMode() == 2) {
                choice.kind = StorageChoice::Explicit;
                choice.eventRule = true;
                stop = true;
                break;
            }
            // An interval that is not finite and above 0 cannot space a grid.
            if (!IsUsableInterval(interval)) {
                choice.kind = StorageChoice::Explicit;
                stop = true;
                break;
            }
            // Only the live group needs a start time, and it takes the earliest valid one among
            // the sources that reach this point.
            if (live && source->GetStartTime().isValid() &&
                (!choice.startTime.isValid() || source->GetStartTime() < choice.startTime))
                choice.startTime = source->GetStartTime();
            // A grid is used only while the source data set is live. Comparing with the smallest
            // period so far is enough, because the intervals accepted earlier are multiples of it:
            // 0.4, then 0.2, then 0.1 leaves a period of 0.1, while 0.1 and 0.25 end in explicit
            // values.
            const ZDataMeasurement* owner = association->GetSourceObject();
            if (owner == nullptr || !owner->IsDataSetLive(candidate) ||
                (choice.kind == StorageChoice::Interval && !ArePeriodsCompatible(interval, choice.period))) {
                choice.kind = StorageChoice::Explicit;
                choice.period = 0.0;
                stop = true;
                break;
            }
            choice.kind = StorageChoice::Interval;
            if (!(choice.period > 0.0 && choice.period <= interval))
                choice.period = interval;
        }
        if (stop)
            break;
    }
    return choice;
}

void ZIndependentMeasurement::ApplyEventRule(const QUuid& id)
{
    if (m_associations.empty())
        return;
    // When the first association follows the master itself, the driver flags stay as ChooseStorage
    // left them.
    const ZDataMeasurement* first = m_associations.front()->GetSourceObject();
    if (m_master != nullptr && first == m_master)
        return;
    ZDataAssociation* driver = nullptr;
    double smallest = std::numeric_limits<double>::infinity();
    for (const auto& association : m_associations) {
        association->SetDriver(false);
        for (const QUuid& candidate : CandidateIds(*association, id)) {
            const ZDataSet* source = association->GetSourceDataSetByID(candidate);
            const ZDataMeasurement* owner = association->GetSourceObject();
            if (source == nullptr || owner == nullptr || source->GetRunMode() != 2)
                continue;
            const double period = owner->GetDataSetSampleRate(candidate);
            // The smallest value wins and a tie keeps the earlier association: 0.5, 0.1, 0.1 picks
            // the second. The null test lets the first candidate in whatever its value.
            if (driver == nullptr || period < smallest) {
                driver = association.get();
                smallest = period;
            }
        }
    }
    // All flags were cleared in the loop, so at most one association drives afterwards, and none
    // if no source is in run mode 2.
    if (driver != nullptr)
        driver->SetDriver(true);
}

int ZIndependentMeasurement::DataSetIndependentVariableType() const
{
    // Time and date-time columns share one value, so a data set's type alone cannot tell them
    // apart.
    switch (m_independentKind) {
    case ZData::IIndependentMeasurement::TimeKind:
    case ZData::IIndependentMeasurement::DateTimeKind:
        return 1;
    case ZData::IIndependentMeasurement::IndexKind:
        return 2;
    case ZData::IIndependentMeasurement::WavelengthKind:
        return 6;
    default:
        return 0;
    }
}

bool ZIndependentMeasurement::MakeStorages(const StorageChoice& choice, ZDataSet* existing, bool keepStorages,
                                           std::unique_ptr<IDataStorage>& independent,
                                           std::unique_ptr<IDataStorage>& dependent)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (choice.kind == StorageChoice::Explicit) {
        // Set on each call, even if the storages stay, so m_currentPeriod describes the data set
        // handled last; 0.0 stands for explicit values.
        m_currentPeriod = 0.0;
        if (existing != nullptr && keepStorages)
            return true;
        // True with both pointers still null means that the existing storages stay. For new ones
        // an interval of 0.01 reserves 200 values; 1e-9 would ask for 2,000,000,000 and is cut to
        // 50,000,000. Cutting before the cast also keeps the number within the range of unsigned.
        unsigned capacity = choice.largestCount;
        // The guard keeps a tiny interval from asking for a huge reservation;
        // an unusable one was never taken as the smallest.
        if (capacity == 0 && choice.smallestInterval > 0.0)
            capacity = static_cast<unsigned>(std::min(std::trunc(2.0 / choice.smallestInterval), kLargestReservation));
        if (repository == nullptr)
            return false;
        const int kind = GetNaturalIndependentVariableType(0);
        independent.reset(repository->CreateDataCache(kind, capacity, kCacheEpsilon, false, true));
        dependent.reset(repository->CreateDataCache(kind, capacity, kCacheEpsilon, false, true));
    } else {
        m_currentPeriod = choice.period;
        // An exact comparison: a grid with the same period is kept whatever keepStorages says,
        // while the slightest difference builds new interval caches.
        if (existing != nullptr && existing->HasUniformIndependentInterval() &&
            existing->GetIndependentInterval() == choice.period)
            return true;
        if (repository == nullptr)
            return false;
        independent.reset(repository->CreateIntervalCache(choice.period));
        dependent.reset(repository->CreateIntervalCache(choice.period));
    }
    return independent != nullptr && dependent != nullptr;
}

void ZIndependentMeasurement::CreateOrUpdateDataSet(const QUuid& id, int groupType, int groupNumber,
                                                    const QString& name, bool keepStorages)
{
    if (m_associations.empty() || id.isNull())
        return;
    // Decided before anything is changed, so a data set without a usable source is neither
    // undeleted nor created.
    const StorageChoice choice = ChooseStorage(id);
    if (choice.kind == StorageChoice::None)
        return;
    if (choice.eventRule)
        ApplyEventRule(id);

    // A deleted data set with this id is brought back and then treated as an existing one, so a
    // second set with the same id is not created.
    if (GetDeletedDataSet(id) != nullptr)
        ZDataMeasurement::UndeleteDataSet(id);
    ZDataSet* set = GetDataSetByID(id);
    std::unique_ptr<IDataStorage> independent;
    std::unique_ptr<IDataStorage> dependent;
    // A failure matters only for a new data set. An existing one carries on with the storages it
    // has.
    if (!MakeStorages(choice, set, keepStorages, independent, dependent) && set == nullptr)
        return;

    // Remembered now, because set is no longer null once the new data set has been made.
    const bool created = set == nullptr;
    if (set != nullptr) {
        // Mind the order: ReplaceStorages takes the dependent storage first, the ZDataSet
        // constructor below the independent one. Swapping them would compile without complaint.
        if (independent && dependent)
            set->ReplaceStorages(std::move(dependent), std::move(independent));
        // Done after the replacement, so that the cache starts again from the storages the set now
        // has.
        if (DataSetCache* cache = FindDataSetCache(id))
            cache->ResetToDataSet();
    } else {
        // release() gives up both storages, so from here the unique pointers no longer free them.
        set = new ZDataSet(id, groupNumber, groupType, true, DataSetIndependentVariableType(), independent.release(),
                           dependent.release(), this);
        OnDataSetCreated(*set, groupNumber);
        if (!name.isEmpty())
            set->SetName(name);
    }

    if (m_master != nullptr) {
        if (ZDataSet* masterSet = m_master->GetDataSetByID(id))
            set->SetSymbol(*masterSet->GetSymbol());
    }
    if (id == m_liveDataGroupId && choice.startTime.isValid())
        set->SetStartTime(choice.startTime);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    const bool collecting = m_master != nullptr && repository != nullptr && repository->IsCollecting();
    // Marked before the set is added, so it is already live when it becomes part of the column.
    if (collecting)
        set->SetLive(true);

    // A new set joins only after its name, symbol, start time and live mark are in place. The
    // recording and replay calls that follow find it by id and need it to be there.
    if (created)
        AddDataSetInternal(set);
    // A follower made during the run records into it, so that the run's
    // stop also ends its mark.
    if (collecting && id == repository->GetCurrentRunId())
        ZDataMeasurement::SetRecordingDataSet(id, GetRecordingState());
    // Applies to existing sets as well as new ones, so a replay running on this id goes on after
    // its storages were exchanged.
    if (id == m_replayDataSetId && m_replayTimer != nullptr)
        ZDataMeasurement::AttachReplayTimer(id, m_replayTimer);
}

bool ZIndependentMeasurement::ArePeriodsCompatible(double a, double b)
{
    // Rules out NaN and a division by zero further down.
    if (!IsUsableInterval(a) || !IsUsableInterval(b))
        return false;
    if (a == b)
        return true;
    // Ordering the two makes the result the same whichever argument is larger. For 0.1 and 0.3 the
    // ratio rounds to 3, and 3 times 0.1 lies within the tolerance of 0.3. For 0.1 and 0.25 the
    // ratio 2.5 rounds to 3, which gives 0.3 and no match.
    const double smaller = std::min(a, b);
    const double larger = std::max(a, b);
    // Rounded, not truncated: 0.3 / 0.1 is 2.9999999999999996.
    const double multiple = std::round(larger / smaller);
    return multiple >= 1.0 && CompareWithTolerance(multiple * smaller, larger, kPeriodTolerance) == 0;
}

double ZIndependentMeasurement::ComputeResolution() const
{
    // Starts above every interval, so that the answer is the smallest
    // interval held rather than never more than the default.
    double result = std::numeric_limits<double>::infinity();
    const QMap<QUuid, ZDataSet*>& sets = DataSets();
    for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
        // Without a master the live group is left out, so its interval, or its lack of one, has no
        // effect on the result.
        if (m_master == nullptr && it.key() == m_liveDataGroupId)
            continue;
        const ZDataSet& set = *it.value();
        const double interval = set.HasUniformIndependentInterval() ? set.GetIndependentInterval() : 0.0;
        // One data set without a uniform interval settles the answer for the whole column, however
        // coarse the others are.
        if (!IsUsableInterval(interval))
            return kDefaultResolution;
        if (CompareWithTolerance(interval, result, kResolutionTolerance) < 0)
            result = interval;
    }
    // Infinity survives only when no data set was counted, as in an empty column.
    return std::isfinite(result) ? result : kDefaultResolution;
}

// ---- Accuracy ----

void ZIndependentMeasurement::UpdateAccuracyFromAssociations()
{
    // Back to 0 first, so that the loop can end on the longest period still present even if that
    // is shorter than before. With 0.1 removed and 0.02 and 0.05 left, a column without a master
    // goes from 0 to 0.02 to 0.05.
    ApplyAssociatedAccuracy(0.0);
    for (const auto& association : m_associations) {
        const ZData::IDataMeasurement* source = association->GetDataSource();
        if (source != nullptr && source->GetSamplePeriodForRate() > GetDefaultAccuracy())
            ApplyAssociatedAccuracy(source->GetSamplePeriodForRate());
    }
}

void ZIndependentMeasurement::ApplyAssociatedAccuracy(double accuracy)
{
    // An accuracy set through SetDefaultAccuracy outranks the sources: while the flag is true,
    // adding or removing them changes nothing.
    if (!m_usingGlobalDefaultAccuracy)
        ZDataSource::SetDefaultAccuracy(accuracy);
}

void ZIndependentMeasurement::SetDefaultAccuracy(double accuracy)
{
    // From here on the sources no longer influence the accuracy, until ResetAccuracyDefaults
    // clears the flag.
    m_usingGlobalDefaultAccuracy = true;
    ZDataSource::SetDefaultAccuracy(accuracy);
}

void ZIndependentMeasurement::ResetAccuracyDefaults()
{
    ZDataSource::ResetAccuracyDefaults();
    // Has to be cleared before the next call; with the flag still true, ApplyAssociatedAccuracy
    // would ignore the sources.
    m_usingGlobalDefaultAccuracy = false;
    UpdateAccuracyFromAssociations();
}

double ZIndependentMeasurement::GetDefaultAccuracy() const
{
    return m_master != nullptr ? m_master->GetDefaultAccuracy() : ZDataSource::GetDefaultAccuracy();
}

// ---- Write windows ----

DataSetCache* ZIndependentMeasurement::FindDataSetCache(const QUuid& id) const
{
    // Null when no cache has been made for this id. The column owns the cache, and the pointer is
    // good only until that cache is removed.
    const auto it = m_dataSetCaches.find(id);
    return it != m_dataSetCaches.end() ? it->second.get() : nullptr;
}

DataSetCache& ZIndependentMeasurement::CacheFor(ZDataSet& set)
{
    // Indexing adds an empty entry for a new id, which is filled just below. The cache remains
    // tied to the data set it was first made for, hence the rule that it is removed before that
    // set is deleted.
    std::unique_ptr<DataSetCache>& cache = m_dataSetCaches[set.GetDataSetID()];
    if (!cache)
        cache = std::make_unique<DataSetCache>(&set);
    return *cache;
}

void ZIndependentMeasurement::ClearDataSetCaches()
{
    while (!m_dataSetCaches.empty())
        RemoveDataSetCache(m_dataSetCaches.begin()->first);
}

void ZIndependentMeasurement::RemoveDataSetCache(const QUuid& id)
{
    // An id without a cache is ignored. References obtained from CacheFor for this id are invalid
    // afterwards.
    m_dataSetCaches.erase(id);
}

// ---- Names, units and format: the master's when there is one ----

QString ZIndependentMeasurement::GetName(int kind, uint flags) const
{
    // With a master the question goes to it, and on to its own master if it has one. Without one
    // the ZDataSource version is called directly. The getters below follow the same pattern.
    return m_master != nullptr ? m_master->GetName(kind, flags) : ZDataSource::GetName(kind, flags);
}

QString ZIndependentMeasurement::GetGenericTypeName() const
{
    return m_master != nullptr ? m_master->GetGenericTypeName() : ZDataSource::GetGenericTypeName();
}

QString ZIndependentMeasurement::GetMeasurementName() const
{
    return m_master != nullptr ? m_master->GetMeasurementName() : ZDataSource::GetMeasurementName();
}

QString ZIndependentMeasurement::GetLongName() const
{
    return m_master != nullptr ? m_master->GetLongName() : ZDataSource::GetLongName();
}

bool ZIndependentMeasurement::HasLongName(const QString& text) const
{
    return m_master != nullptr ? m_master->HasLongName(text) : ZDataSource::HasLongName(text);
}

QString ZIndependentMeasurement::GetDefaultLongName() const
{
    return m_master != nullptr ? m_master->GetDefaultLongName() : ZDataSource::GetDefaultLongName();
}

void ZIndependentMeasurement::SetLongName(const QString& name)
{
    // A rename here lands on the master and so shows on every column that shares it; this column's
    // own name is not touched. The other setters in this section work alike.
    if (m_master != nullptr)
        m_master->SetLongName(name);
    else
        ZDataSource::SetLongName(name);
}

QString ZIndependentMeasurement::GetShortName() const
{
    return m_master != nullptr ? m_master->GetShortName() : ZDataSource::GetShortName();
}

QString ZIndependentMeasurement::GetDefaultShortName() const
{
    return m_master != nullptr ? m_master->GetDefaultShortName() : ZDataSource::GetDefaultShortName();
}

void ZIndependentMeasurement::SetShortName(const QString& name)
{
    if (m_master != nullptr)
        m_master->SetShortName(name);
    else
        ZDataSource::SetShortName(name);
}

QString ZIndependentMeasurement::GetSymbolName() const
{
    return m_master != nullptr ? m_master->GetSymbolName() : ZDataSource::GetSymbolName();
}

void ZIndependentMeasurement::SetSymbolName(const QString& name)
{
    if (m_master != nullptr)
        m_master->SetSymbolName(name);
    else
        ZDataSource::SetSymbolName(name);
}

void ZIndependentMeasurement::SetShowMeasurementSymbol(bool show)
{
    if (m_master != nullptr)
        m_master->SetShowMeasurementSymbol(show);
    else
        ZDataSource::SetShowMeasurementSymbol(show);
}

bool ZIndependentMeasurement::GetShowMeasurementSymbol() const
{
    return m_master != nullptr ? m_master->GetShowMeasurementSymbol() : ZDataSource::GetShowMeasurementSymbol();
}

QString ZIndependentMeasurement::GetUnitName() const
{
    return m_master != nullptr ? m_master->GetUnitName() : ZDataSource::GetUnitName();
}

int ZIndependentMeasurement::GetBaseUnit() const
{
    return m_master != nullptr ? m_master->GetBaseUnit() : ZDataSource::GetBaseUnit();
}

int ZIndependentMeasurement::GetDefaultUnit() const
{
    return m_master != nullptr ? m_master->GetDefaultUnit() : ZDataSource::GetDefaultUnit();
}

void ZIndependentMeasurement::SetDefaultUnit(int unit)
{
    if (m_master != nullptr)
        m_master->SetDefaultUnit(unit);
    else
        ZDataSource::SetDefaultUnit(unit);
}

QList<UnitWithName> ZIndependentMeasurement::GetCompatibleUnits() const
{
    return m_master != nullptr ? m_master->GetCompatibleUnits() : ZDataSource::GetCompatibleUnits();
}

int ZIndependentMeasurement::SetNumberFormatter(const ZNumberFormatter& formatter)
{
    // The result comes from whichever object took the format.
    return m_master != nullptr ? m_master->SetNumberFormatter(formatter) : ZDataSource::SetNumberFormatter(formatter);
}

ZNumberFormatter ZIndependentMeasurement::GetNumberFormatter() const
{
    return m_master != nullptr ? m_master->GetNumberFormatter() : ZDataSource::GetNumberFormatter();
}

// ---- XML ----

void ZIndependentMeasurement::SaveToXml(QDomElement& element) const
{
    // Leaves the element untouched, with not even the base attributes written.
    if (m_master != nullptr)
        return;
    ZDataSource::SaveToXml(element);
    element.setAttribute(kUsingGlobalDefaultAccuracyAttribute, m_usingGlobalDefaultAccuracy ? 1 : 0);
}

bool ZIndependentMeasurement::LoadFromXml(const QDomElement& element)
{
    // If the base part fails, the accuracy flag keeps its value.
    if (!ZDataSource::LoadFromXml(element))
        return false;
    // Without the attribute the current flag stays, so its absence does not count as false.
    if (element.hasAttribute(kUsingGlobalDefaultAccuracyAttribute))
        ReadBoolAttribute(element, kUsingGlobalDefaultAccuracyAttribute, m_usingGlobalDefaultAccuracy);
    return true;
}

bool ZIndependentMeasurement::IsLive() const
{
    // The recording data set goes before the live one, which is asked for only when nothing
    // records. Either counts only with a uniform interval, so a column recording explicit values
    // answers false.
    const ZDataSet* set = GetRecordingDataSet();
    if (set == nullptr)
        set = GetLiveDataSet();
    return set != nullptr && set->HasUniformIndependentInterval();
}

bool ZIndependentMeasurement::IsLiveDataSet(const ZDataSet* set) const
{
    // The null test matters: with no live group, a data set with a null id would otherwise match.
    return set != nullptr && !m_liveDataGroupId.isNull() && set->GetDataSetID() == m_liveDataGroupId;
}
