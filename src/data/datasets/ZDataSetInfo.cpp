/*
 * Answers questions about a data set: its name, times, symbol, identity, intervals, offsets and
 * exclusions. Names, times and modes of runs come from the parameter manager, sampling facts from
 * the owning container, and value facts from the segments. Interval and offset queries share
 * templates that take a function choosing the dependent or independent storage, so one body serves
 * both sides. Most setters end by raising the matching event, and a missing owner, manager or
 * storage gives a neutral answer instead of an error.
 */
#include "data/datasets/ZDataSet.h"

#include "core/support/NumberHelpers.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/IDataSetContainer.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZDataSegment.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/FixedIdentifiers.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {
constexpr qint32 RunGroup = 1;
constexpr qint32 CalibrationRunGroup = 1536;

// The two sides of a segment, for the queries that ask either.
IDataStorage* DependentSide(const ZDataSegment& segment)
{
    return segment.GetDependentStorage();
}

IDataStorage* IndependentSide(const ZDataSegment& segment)
{
    return segment.GetIndependentStorage();
}

bool SupportsDataOffset(const IDataStorage& storage)
{
    return storage.SupportsDataOffset();
}

double DataOffset(const IDataStorage& storage)
{
    return storage.GetDataOffset();
}

// Data-set indices first..last as positions in the segment's storages.
bool PositionsIn(const ZDataSegment& segment, unsigned first, unsigned last, unsigned& from, unsigned& to)
{
    // Clips the range to the segment and then makes it relative to its start. For a segment
    // holding 100..199, the range 150..250 gives 50..99. An end of NoIndex means the segment holds
    // nothing.
    const unsigned start = segment.GetStartIndex();
    const unsigned end = segment.GetEndIndex();
    if (end == ZData::IDataRead::NoIndex || last < start || first > end)
        return false;
    from = std::max(first, start) - start;
    to = std::min(last, end) - start;
    return true;
}
}  // namespace

QUuid ZDataSet::GetDataSetID() const
{
    return m_dataSetId;
}

// Without a manager the variant stays invalid, which callers read as an empty string or an invalid
// date.
QVariant ZDataSet::RunParameter(const QUuid& parameterID) const
{
    QVariant value;
    if (ZData::IDataParameterControl* manager = ParameterControl())
        manager->GetRunParameterDisplayText(value, static_cast<unsigned>(m_dataGroupNumber), parameterID);
    return value;
}

// For a run, a non-empty run name parameter replaces the stored name. For a calibration run the
// repository's name replaces it, with the group number filled in: "Run %1" and group 3 give "Run
// 3".
QString ZDataSet::GetName() const
{
    QString name = m_name;
    if (m_dataGroupType == RunGroup) {
        const QString runName = RunParameter(RunNameParameterID).toString();
        if (!runName.isEmpty())
            name = runName;
    }
    if (m_dataGroupType == CalibrationRunGroup) {
        if (ZData::IRepository* repository = ZData::IRepository::Instance()) {
            name = repository->GetCalibrationRunName();
            // QString::arg warns when the text holds no place marker, so the name is tested first.
            // The static pattern is compiled once.
            static const QRegularExpression placeMarker(QStringLiteral("%\\d"));
            if (name.contains(placeMarker))
                name = name.arg(m_dataGroupNumber);
        }
    }
    return name;
}

// A data set outside the run group is renamed directly. A run known to the manager is renamed
// through its parameter, and an unknown run only if its data is user-entered and the measurement
// permits it; otherwise the call changes nothing.
void ZDataSet::SetName(const QString& name)
{
    if (m_dataGroupType != RunGroup) {
        Rename(name);
        return;
    }
    ZData::IDataParameterControl* manager = ParameterControl();
    const unsigned runNumber = static_cast<unsigned>(m_dataGroupNumber);
    if (manager != nullptr && manager->RunNumberExists(runNumber)) {
        // The manager's change notice renames the data set.
        manager->SetRunParameterValueByRunNumber(runNumber, RunNameParameterID, name);
        return;
    }
    const ZData::IDataMeasurement* measurement = m_owner != nullptr ? m_owner->GetSourceInterface() : nullptr;
    if (measurement != nullptr && measurement->GetDataSourceType() == ZDataSourceType::UserEnteredData &&
        measurement->PermitsDataSetRenaming())
        Rename(name);
}

void ZDataSet::Rename(const QString& newName)
{
    // An unchanged name raises no event.
    if (newName == m_name)
        return;
    m_name = newName;
    RaiseRenamed(newName);
}

// Raises the event on each call, even when the time is the same as before.
void ZDataSet::SetStartTime(const QDateTime& startTime)
{
    m_startTime = startTime;
    ZData::ZDataStartTimeChangedEventArgs changed(startTime);
    DataSetStartTimeChanged.Raise(*this, changed);
}

// A valid stored time wins over the run parameter. Outside the run group the stored time is
// returned even if invalid.
QDateTime ZDataSet::GetStartTime() const
{
    if (m_startTime.isValid() || m_dataGroupType != RunGroup)
        return m_startTime;
    const QVariant start = RunParameter(StartTimeParameterID);
    return start.isValid() ? start.toDateTime() : QDateTime();
}

QDateTime ZDataSet::GetStopTime() const
{
    if (m_dataGroupType != RunGroup)
        return QDateTime();
    return RunParameter(StopTimeParameterID).toDateTime();
}

bool ZDataSet::IsReadOnly() const
{
    return m_readOnly;
}

bool ZDataSet::IsRunDataSet() const
{
    return GetDataGroupType() == RunGroup;
}

bool ZDataSet::IsDataAvailable() const
{
    return true;
}

ZData::IDataMeasurement* ZDataSet::GetDataMeasurement()
{
    return m_owner != nullptr ? m_owner->GetSourceInterface() : nullptr;
}

ZData::IDataRead* ZDataSet::GetDataRead()
{
    return this;
}

ZData::IDataReadFilter* ZDataSet::GetDataReadFilter()
{
    return this;
}

// Starts from the owner's token and adds the data set's id; without an owner only that id is
// filled in.
ZDataToken ZDataSet::GetDataToken() const
{
    ZDataToken token = m_owner != nullptr ? m_owner->GetDataToken() : ZDataToken();
    token.SetDataSetID(m_dataSetId);
    return token;
}

// The data set id alone doesn't suffice: the owner must match too, so a data set without an owner
// matches no token.
bool ZDataSet::MatchesToken(const ZDataToken& token) const
{
    return m_owner != nullptr && token.GetEUID() == m_owner->GetEUID() && token.GetDataSetID() == m_dataSetId;
}

// Creates the symbol, with its default shape and colour, if none has been set yet.
ColorValue ZDataSet::GetSymbolColor()
{
    return GetSymbol()->GetColor();
}

void ZDataSet::SetSymbol(const ZDataSymbol& symbol)
{
    // An equal symbol is ignored, so no event is raised for it.
    if (m_symbol && !(*m_symbol != symbol))
        return;
    // Created bare and not through GetSymbol, which would ask for a next shape and colour only to
    // have them overwritten.
    if (!m_symbol)
        m_symbol = std::make_unique<ZDataSymbol>();
    *m_symbol = symbol;
    ZData::ZDataSymbolChangedEventArgs changed(*m_symbol);
    DataSymbolChanged.Raise(*this, changed);
}

// Makes the symbol on first use. The data set keeps ownership, and SetSymbol assigns into the
// existing object, so a pointer handed out here survives a later SetSymbol.
ZDataSymbol* ZDataSet::GetSymbol()
{
    if (!m_symbol) {
        m_symbol = std::make_unique<ZDataSymbol>();
        m_symbol->SetShape(ZDataSymbol::NextShape());
        // The palette moves on only for columns without a colour of their own.
        if (m_owner != nullptr && m_owner->GetUsePreferredColor())
            m_symbol->SetColor(m_owner->GetNewDataSetColor());
        else
            m_symbol->SetColor(ZDataSymbol::NextPaletteColor());
    }
    return m_symbol.get();
}

qint32 ZDataSet::GetIndependentVariableType() const
{
    return m_independentVariableType;
}

// True when the first segment's storage has a fixed interval and the storages of the other
// segments report exactly the same one. The comparison has no tolerance: intervals 0.1, 0.1 and
// 0.2 give false, and so does a data set without segments.
template <class Side>
bool ZDataSet::HasUniformInterval(Side side) const
{
    ZDataSetReadLocker locker(m_lock);
    const ZDataSegment* first = FirstSegment();
    const IDataStorage* firstStorage = first != nullptr ? side(*first) : nullptr;
    if (firstStorage == nullptr || !firstStorage->HasFixedInterval())
        return false;
    const double interval = firstStorage->GetInterval();
    return std::all_of(m_segments.begin(), m_segments.end(), [&](const auto& segment) {
        const IDataStorage* storage = side(*segment);
        return storage != nullptr && storage->GetInterval() == interval;
    });
}

// Returns 0.0 when there is no common interval. FirstSegment is dereferenced only after
// HasUniformInterval has found it with a storage. That call takes the read lock again, so m_lock
// has to allow nested reads on one thread.
template <class Side>
double ZDataSet::UniformInterval(Side side) const
{
    ZDataSetReadLocker locker(m_lock);
    return HasUniformInterval(side) ? side(*FirstSegment())->GetInterval() : 0.0;
}

bool ZDataSet::HasUniformIndependentInterval() const
{
    return HasUniformInterval(IndependentSide);
}

bool ZDataSet::HasOrderedIndependentValues() const
{
    // GetRunMode gives 0 outside the run group, so there the variable type alone decides.
    return (m_independentVariableType == 1 || m_independentVariableType == 2) && GetRunMode() != 2;
}

double ZDataSet::GetIndependentInterval() const
{
    return UniformInterval(IndependentSide);
}

// Each segment must be ascending in itself and must start above the end of the one before by more
// than the tolerance. If one segment ends at 5.0 and the next starts at 5.0, the answer is false.
// No segments at all count as ascending.
bool ZDataSet::AreDependentValuesAscending() const
{
    ZDataSetReadLocker locker(m_lock);
    double previousLast = 0.0;
    for (std::size_t position = 0; position < m_segments.size(); ++position) {
        const ZDataSegment& segment = *m_segments[position];
        const IDataStorage* storage = segment.GetDependentStorage();
        const bool isFirst = position == 0;
        // An empty last segment, such as one not yet filled, has no values to compare and doesn't
        // spoil the order. This doesn't apply to a sole segment.
        if (!isFirst && position + 1 == m_segments.size() && storage != nullptr && storage->GetCount() == 0)
            return true;
        if (storage == nullptr || !storage->IsAscending())
            return false;
        ZDataValue value;
        if (!isFirst) {
            if (segment.GetDependentValue(segment.GetStartIndex(), value) != ZDataResultCode::NoError ||
                CompareWithTolerance(value.ToDouble(), previousLast, ZDataValue::Tolerance) != 1)
                return false;
        }
        if (segment.GetDependentValue(segment.GetEndIndex(), value) != ZDataResultCode::NoError)
            return false;
        previousLast = value.ToDouble();
    }
    return true;
}

bool ZDataSet::HasUniformDependentInterval() const
{
    return HasUniformInterval(DependentSide);
}

double ZDataSet::GetDependentInterval() const
{
    return UniformInterval(DependentSide);
}

bool ZDataSet::QueryOwnerFlag() const
{
    return m_owner != nullptr && m_owner->UsesRecordedSampleRates();
}

double ZDataSet::GetOwnerValue() const
{
    return m_owner != nullptr ? m_owner->GetDataSetSampleRate(m_dataSetId) : 0.0;
}

bool ZDataSet::IsLive() const
{
    return m_isLive;
}

bool ZDataSet::IsMonitoring() const
{
    return m_isMonitoring;
}

bool ZDataSet::IsReplayLimited() const
{
    return m_replayLimited;
}

// Holds only while the owner is replaying and this data set is live.
bool ZDataSet::IsCollectingPending() const
{
    return m_owner != nullptr && m_owner->IsReplaying() && m_isLive;
}

qint32 ZDataSet::GetDataGroupType() const
{
    return m_dataGroupType;
}

qint32 ZDataSet::GetDataGroupNumber() const
{
    return m_dataGroupNumber;
}

quint64 ZDataSet::GetFillCount() const
{
    return m_fillCount;
}

bool ZDataSet::HasData() const
{
    ZDataSetReadLocker locker(m_lock);
    // A framed data set's last complete frame counts while the next one
    // refills the live segment.
    const bool completedFrame = m_completedSegment != nullptr && m_completedSegment->GetEndIndex() != NoIndex;
    return VisibleCount() != 0 || completedFrame;
}

// Judged by the recorded transactions, so values cut off without a record, as SetEndLimit does,
// don't count.
bool ZDataSet::HasDeletedBlocks() const
{
    return std::any_of(m_transactions.begin(), m_transactions.end(), [](const auto& transaction) {
        return transaction->GetType() == ZDataSetTransaction::Deletion;
    });
}

// Asks the segments and not the transactions, so exclusions made without a record count too.
bool ZDataSet::HasExcludedValues() const
{
    ZDataSetWriteLocker locker(m_lock);
    return std::any_of(m_segments.begin(), m_segments.end(),
                       [](const auto& segment) { return segment->HasExcludedValues(); });
}

// Translates the range into each covering segment's own positions and stops at the first segment
// for which the query holds. With segments 0..99 and 100..199, the range 90..110 is asked as
// 90..99 and then as 0..10.
template <class Query>
bool ZDataSet::AnyCoveringSegment(unsigned first, unsigned last, Query query) const
{
    ZDataSetWriteLocker locker(m_lock);
    const SegmentSpan span = CoveringSegments(first, last);
    for (int position = span.first; !span.IsEmpty() && position <= span.last; ++position) {
        const ZDataSegment& segment = *m_segments[position];
        unsigned from = 0;
        unsigned to = 0;
        if (PositionsIn(segment, first, last, from, to) && query(segment, from, to))
            return true;
    }
    return false;
}

bool ZDataSet::HasExcludedInRange(unsigned first, unsigned last) const
{
    return AnyCoveringSegment(first, last, [](const ZDataSegment& segment, unsigned from, unsigned to) {
        return segment.HasExcludedInRange(from, to);
    });
}

bool ZDataSet::HasIncludedInRange(unsigned first, unsigned last) const
{
    return AnyCoveringSegment(first, last, [](const ZDataSegment& segment, unsigned from, unsigned to) {
        return segment.HasIncludedInRange(from, to);
    });
}

bool ZDataSet::HasTransactions() const
{
    return !m_transactions.empty();
}

bool ZDataSet::HasOffsetTransactions() const
{
    return std::any_of(m_transactions.begin(), m_transactions.end(), [](const auto& transaction) {
        return transaction->GetType() == ZDataSetTransaction::Offset;
    });
}

// Gives 0 outside the run group, without a manager and when the parameter has no value, since an
// invalid variant converts to 0.
qint32 ZDataSet::GetRunMode() const
{
    if (m_dataGroupType != RunGroup)
        return 0;
    ZData::IDataParameterControl* manager = ZData::IRepository::GetDataParameterManager();
    QVariant mode;
    if (manager != nullptr)
        manager->GetRunParameterValue(mode, m_dataSetId, ModeParameterID);
    return mode.toInt();
}

// The first segment's storage speaks for the whole data set; none is returned when there is no
// segment or no storage on that side.
template <class Answer, class Side, class Query>
Answer ZDataSet::AskFirstStorage(Side side, Query query, Answer none) const
{
    ZDataSetReadLocker locker(m_lock);
    const ZDataSegment* first = FirstSegment();
    const IDataStorage* storage = first != nullptr ? side(*first) : nullptr;
    return storage != nullptr ? query(*storage) : none;
}

bool ZDataSet::IndependentSupportsDataOffset() const
{
    return AskFirstStorage(IndependentSide, SupportsDataOffset, false);
}

bool ZDataSet::DependentSupportsDataOffset() const
{
    return AskFirstStorage(DependentSide, SupportsDataOffset, false);
}

double ZDataSet::GetIndependentDataOffset() const
{
    return AskFirstStorage(IndependentSide, DataOffset, 0.0);
}

double ZDataSet::GetDependentDataOffset() const
{
    return AskFirstStorage(DependentSide, DataOffset, 0.0);
}

bool ZDataSet::IsRegularDataSet() const
{
    return m_dataSetId != MonitorDataSetID && m_dataGroupType != CalibrationRunGroup;
}

ZAggregateDataSet* ZDataSet::AsAggregateDataSet()
{
    return nullptr;
}

// The data set's own interval and the owner's view must agree, so without an owner the answer is
// false.
bool ZDataSet::HasUniformSampling() const
{
    return HasUniformIndependentInterval() && m_owner != nullptr && m_owner->HasUniformInterval(m_dataSetId);
}

// Gives 0 without segments, -1 for text storage and 1 otherwise, including a segment that has no
// dependent storage.
qint32 ZDataSet::GetDependentValueKind() const
{
    const ZDataSegment* first = FirstSegment();
    if (first == nullptr)
        return 0;
    const IDataStorage* storage = first->GetDependentStorage();
    return storage != nullptr && storage->IsTextStorage() ? -1 : 1;
}
