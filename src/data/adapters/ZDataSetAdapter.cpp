#include "data/adapters/ZDataSetAdapter.h"

#include "core/events/ZDelegate.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/datasets/IFullReplayDataReadAccess.h"
#include "data/datasets/ZDataSet.h"

namespace {

using ZData::IDataRead;
using ZData::ZDataChangedEventArgs;

// What the adapter answers without an access.
constexpr ZDataResultCode NoAccess = ZDataResultCode::NoDataConnection;

const IDataRead& Reader(const ZDataSet& dataSet)
{
    return dataSet;
}

ZData::IFullReplayDataReadAccess& FullReplay(ZDataSet& dataSet)
{
    return *dataSet.GetFullReplayAccess();
}

}  // namespace

// ---- Live access: the data set's own reader ----

ZData::IDataInfo* ZDataSetReadAccess::GetDataInfo()
{
    return m_dataSet != nullptr ? static_cast<IDataRead&>(*m_dataSet).GetDataInfo() : nullptr;
}

unsigned ZDataSetReadAccess::GetSampleCount() const
{
    return m_dataSet != nullptr ? Reader(*m_dataSet).GetSampleCount() : 0;
}

unsigned ZDataSetReadAccess::GetCommittedSampleCount() const
{
    return m_dataSet != nullptr ? Reader(*m_dataSet).GetCommittedSampleCount() : 0;
}

void ZDataSetReadAccess::GetSampleCounts(unsigned& visible, unsigned& committed) const
{
    visible = 0;
    committed = 0;
    if (m_dataSet != nullptr)
        Reader(*m_dataSet).GetSampleCounts(visible, committed);
}

ZDataResultCode ZDataSetReadAccess::GetDependentValueText(unsigned index, ZStringDataValue& text) const
{
    return Ask([&](ZDataSet& set) { return Reader(set).GetDependentValueText(index, text); });
}

ZDataResultCode ZDataSetReadAccess::GetDependentValue(unsigned index, ZDataValue& value) const
{
    return Ask([&](ZDataSet& set) { return Reader(set).GetDependentValue(index, value); });
}

ZDataResultCode ZDataSetReadAccess::GetDependentValueTexts(unsigned first, unsigned& count,
                                                           QVector<ZStringDataValue>& texts) const
{
    return Ask([&](ZDataSet& set) { return Reader(set).GetDependentValueTexts(first, count, texts); });
}

ZDataResultCode ZDataSetReadAccess::GetDependentValues(unsigned first, unsigned& count,
                                                       QVector<ZDataValue>& values) const
{
    return Ask([&](ZDataSet& set) { return Reader(set).GetDependentValues(first, count, values); });
}

ZDataResultCode ZDataSetReadAccess::FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                                          ZStringDataValue& dependent) const
{
    return Ask([&](ZDataSet& set) { return Reader(set).FindIndexForValueText(independent, index, dependent); });
}

ZDataResultCode ZDataSetReadAccess::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                      ZDataValue& dependent) const
{
    return Ask([&](ZDataSet& set) { return Reader(set).FindIndexForValue(independent, index, dependent); });
}

ZDataResultCode ZDataSetReadAccess::GetLastDependentValueText(ZStringDataValue& text) const
{
    return Ask([&](ZDataSet& set) { return Reader(set).GetLastDependentValueText(text); });
}

ZDataResultCode ZDataSetReadAccess::GetLastDependentValue(ZDataValue& value) const
{
    return Ask([&](ZDataSet& set) { return Reader(set).GetLastDependentValue(value); });
}

ZDataResultCode ZDataSetReadAccess::GetLastStoredValueText(ZStringDataValue& text) const
{
    return Ask([&](ZDataSet& set) { return Reader(set).GetLastStoredValueText(text); });
}

ZDataResultCode ZDataSetReadAccess::GetLastStoredValue(ZDataValue& value) const
{
    return Ask([&](ZDataSet& set) { return Reader(set).GetLastStoredValue(value); });
}

ZDataResultCode ZDataSetReadAccess::LookUpValue(const ZDataValue& key, ZDataValue& value) const
{
    return Ask([&](ZDataSet& set) { return Reader(set).LookUpValue(key, value); });
}

ZDataResultCode ZDataSetReadAccess::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    return Ask([&](ZDataSet& set) { return Reader(set).GetIndependentValue(index, value); });
}

ZDataResultCode ZDataSetReadAccess::GetIndependentValues(unsigned first, unsigned& count,
                                                         QVector<ZDataValue>& values) const
{
    return Ask([&](ZDataSet& set) { return Reader(set).GetIndependentValues(first, count, values); });
}

unsigned ZDataSetReadAccess::FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const
{
    return m_dataSet != nullptr ? Reader(*m_dataSet).FindNearestIndex(value, roundUp, mustBeInside)
                                : IDataRead::NoIndex;
}

unsigned ZDataSetReadAccess::FindValue(const ZDataValue& value) const
{
    return m_dataSet != nullptr ? Reader(*m_dataSet).FindValue(value) : IDataRead::NoIndex;
}

ZDataResultCode ZDataSetReadAccess::GetOffsetTimeValue(unsigned index, ZDataValue& value) const
{
    return Ask([&](ZDataSet& set) { return Reader(set).GetOffsetTimeValue(index, value); });
}

// ---- Completed buffer ----

unsigned ZCompletedBufferAccess::GetSampleCount() const
{
    return m_dataSet != nullptr ? m_dataSet->GetEndIndex() : 0;
}

ZDataResultCode ZCompletedBufferAccess::GetDependentValue(unsigned index, ZDataValue& value) const
{
    return Ask([&](ZDataSet& set) { return set.GetCompletedDependentValue(index, value); });
}

ZDataResultCode ZCompletedBufferAccess::GetDependentValues(unsigned first, unsigned& count,
                                                           QVector<ZDataValue>& values) const
{
    return Ask([&](ZDataSet& set) {
        if (count == 0) {
            values.clear();
            return ZDataResultCode::NoError;
        }
        return set.GetCompletedDependentValues(first, count, values);
    });
}

ZDataResultCode ZCompletedBufferAccess::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                          ZDataValue& dependent) const
{
    return Ask([&](ZDataSet& set) { return set.FindCompletedIndexForValue(independent, index, dependent); });
}

ZDataResultCode ZCompletedBufferAccess::GetLastDependentValue(ZDataValue& value) const
{
    return Ask([&](ZDataSet& set) { return set.GetCompletedLastValue(value); });
}

ZDataResultCode ZCompletedBufferAccess::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    return Ask([&](ZDataSet& set) { return set.GetCompletedIndependentValue(index, value); });
}

ZDataResultCode ZCompletedBufferAccess::GetIndependentValues(unsigned first, unsigned& count,
                                                             QVector<ZDataValue>& values) const
{
    return Ask([&](ZDataSet& set) {
        const ZDataResultCode code = set.GetCompletedIndependentValues(first, count, values);
        count = code == ZDataResultCode::NoError ? static_cast<unsigned>(values.size()) : 0;
        return code;
    });
}

// ---- Full replay ----

unsigned ZFullReplayDataAccess::GetSampleCount() const
{
    return m_dataSet != nullptr ? FullReplay(*m_dataSet).GetSampleCount() : 0;
}

ZDataResultCode ZFullReplayDataAccess::GetDependentValue(unsigned index, ZDataValue& value) const
{
    return Ask([&](ZDataSet& set) { return FullReplay(set).GetDependentValue(index, value); });
}

ZDataResultCode ZFullReplayDataAccess::GetDependentValues(unsigned first, unsigned& count,
                                                          QVector<ZDataValue>& values) const
{
    return Ask([&](ZDataSet& set) { return FullReplay(set).GetDependentValues(first, count, values); });
}

ZDataResultCode ZFullReplayDataAccess::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                         ZDataValue& dependent) const
{
    return Ask([&](ZDataSet& set) { return FullReplay(set).FindIndexForValue(independent, index, dependent); });
}

ZDataResultCode ZFullReplayDataAccess::GetLastDependentValue(ZDataValue& value) const
{
    return Ask([&](ZDataSet& set) {
        ZData::IFullReplayDataReadAccess& full = FullReplay(set);
        const unsigned count = full.GetSampleCount();
        return count == 0 ? ZDataResultCode::InvalidIndex : full.GetDependentValue(count - 1, value);
    });
}

ZDataResultCode ZFullReplayDataAccess::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    return Ask([&](ZDataSet& set) { return FullReplay(set).GetIndependentValue(index, value); });
}

ZDataResultCode ZFullReplayDataAccess::GetIndependentValues(unsigned first, unsigned& count,
                                                            QVector<ZDataValue>& values) const
{
    return Ask([&](ZDataSet& set) { return FullReplay(set).GetIndependentValues(first, count, values); });
}

// ---- The adapter ----

ZDataSetAdapter::ZDataSetAdapter(ZDataSet* dataSet)
    : ZDataAdapter(ZDataAdapterRank::Source),
      m_dataSet(dataSet)
{
    if (m_dataSet != nullptr)
        Subscribe();
    SetAccessMode(0);
}

ZDataSetAdapter::~ZDataSetAdapter()
{
    if (m_dataSet != nullptr)
        Unsubscribe();
}

void ZDataSetAdapter::SetAccessMode(qint32 kind)
{
    const ZDataSetReadAccess* current = CurrentAccess();
    if (current != nullptr && current->GetAccessKind() == kind)
        return;
    auto found = m_accesses.find(kind);
    if (found == m_accesses.end()) {
        std::unique_ptr<ZDataSetReadAccess> access;
        if (kind == 0)
            access = std::make_unique<ZDataSetReadAccess>(m_dataSet);
        else if (kind == 1)
            access = std::make_unique<ZCompletedBufferAccess>(m_dataSet);
        else if (kind == 2)
            access = std::make_unique<ZFullReplayDataAccess>(m_dataSet);
        found = m_accesses.emplace(kind, std::move(access)).first;
    }
    m_access.store(found->second.get(), std::memory_order_release);
}

qint32 ZDataSetAdapter::GetAccessMode() const
{
    const ZDataSetReadAccess* access = CurrentAccess();
    return access != nullptr ? access->GetAccessKind() : -1;
}

ZData::IDataInfo* ZDataSetAdapter::GetDataInfo()
{
    ZDataSetReadAccess* access = CurrentAccess();
    return access != nullptr ? access->GetDataInfo() : nullptr;
}

unsigned ZDataSetAdapter::GetSampleCount() const
{
    return Read(0u, [](const ZDataSetReadAccess& a) { return a.GetSampleCount(); });
}

unsigned ZDataSetAdapter::GetCommittedSampleCount() const
{
    return Read(0u, [](const ZDataSetReadAccess& a) { return a.GetCommittedSampleCount(); });
}

void ZDataSetAdapter::GetSampleCounts(unsigned& visible, unsigned& committed) const
{
    if (const ZDataSetReadAccess* access = CurrentAccess())
        access->GetSampleCounts(visible, committed);
}

ZDataResultCode ZDataSetAdapter::GetDependentValueText(unsigned index, ZStringDataValue& text) const
{
    return Read(NoAccess, [&](const ZDataSetReadAccess& a) { return a.GetDependentValueText(index, text); });
}

ZDataResultCode ZDataSetAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    return Read(NoAccess, [&](const ZDataSetReadAccess& a) { return a.GetDependentValue(index, value); });
}

ZDataResultCode ZDataSetAdapter::GetDependentValueTexts(unsigned first, unsigned& count,
                                                        QVector<ZStringDataValue>& texts) const
{
    return Read(NoAccess, [&](const ZDataSetReadAccess& a) { return a.GetDependentValueTexts(first, count, texts); });
}

ZDataResultCode ZDataSetAdapter::GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const
{
    return Read(NoAccess, [&](const ZDataSetReadAccess& a) { return a.GetDependentValues(first, count, values); });
}

ZDataResultCode ZDataSetAdapter::IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const
{
    return m_dataSet != nullptr ? Reader(*m_dataSet).IsBlockEmpty(first, count, allEmpty) : NoAccess;
}

ZDataResultCode ZDataSetAdapter::FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                                       ZStringDataValue& dependent) const
{
    return Read(NoAccess, [&](const ZDataSetReadAccess& a) {
        return a.FindIndexForValueText(independent, index, dependent);
    });
}

ZDataResultCode ZDataSetAdapter::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                   ZDataValue& dependent) const
{
    return Read(NoAccess,
                [&](const ZDataSetReadAccess& a) { return a.FindIndexForValue(independent, index, dependent); });
}

ZDataResultCode ZDataSetAdapter::GetLastDependentValueText(ZStringDataValue& text) const
{
    return Read(NoAccess, [&](const ZDataSetReadAccess& a) { return a.GetLastDependentValueText(text); });
}

ZDataResultCode ZDataSetAdapter::GetLastDependentValue(ZDataValue& value) const
{
    return Read(NoAccess, [&](const ZDataSetReadAccess& a) { return a.GetLastDependentValue(value); });
}

ZDataResultCode ZDataSetAdapter::GetLastStoredValueText(ZStringDataValue& text) const
{
    return Read(NoAccess, [&](const ZDataSetReadAccess& a) { return a.GetLastStoredValueText(text); });
}

ZDataResultCode ZDataSetAdapter::GetLastStoredValue(ZDataValue& value) const
{
    return Read(NoAccess, [&](const ZDataSetReadAccess& a) { return a.GetLastStoredValue(value); });
}

ZDataResultCode ZDataSetAdapter::LookUpValue(const ZDataValue& key, ZDataValue& value) const
{
    return Read(NoAccess, [&](const ZDataSetReadAccess& a) { return a.LookUpValue(key, value); });
}

ZDataResultCode ZDataSetAdapter::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    return Read(NoAccess, [&](const ZDataSetReadAccess& a) { return a.GetIndependentValue(index, value); });
}

ZDataResultCode ZDataSetAdapter::GetIndependentValues(unsigned first, unsigned& count,
                                                      QVector<ZDataValue>& values) const
{
    return Read(NoAccess, [&](const ZDataSetReadAccess& a) { return a.GetIndependentValues(first, count, values); });
}

unsigned ZDataSetAdapter::FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const
{
    return Read(NoIndex,
                [&](const ZDataSetReadAccess& a) { return a.FindNearestIndex(value, roundUp, mustBeInside); });
}

unsigned ZDataSetAdapter::FindValue(const ZDataValue& value) const
{
    return Read(NoIndex, [&](const ZDataSetReadAccess& a) { return a.FindValue(value); });
}

ZDataResultCode ZDataSetAdapter::GetOffsetTimeValue(unsigned index, ZDataValue& value) const
{
    return Read(NoAccess, [&](const ZDataSetReadAccess& a) { return a.GetOffsetTimeValue(index, value); });
}

// ---- The chain and the data set's events ----

void ZDataSetAdapter::AddUpstreamAdapter(ZDataAdapter*) {}

void ZDataSetAdapter::RemoveFromChain()
{
    if (GetDownstream() != nullptr)
        GetDownstream()->DetachUpstream();
}

qint32 ZDataSetAdapter::GetAdapterType() const
{
    return ZDataAdapterType::DataSet;
}

ZData::IDataEdit* ZDataSetAdapter::GetUpstreamEditor() const
{
    // Null once the data set is deleted: edits then answer 8.
    return m_dataSet;
}

using DataSetChangedDelegate = ZTwoArgDelegate<ZDataSetAdapter, ZDataSetAdapter, ZDataSet&, ZDataChangedEventArgs&>;
using DataSetStartTimeDelegate =
    ZTwoArgDelegate<ZDataSetAdapter, ZDataSetAdapter, ZDataSet&, ZData::ZDataStartTimeChangedEventArgs&>;
using DataSetFillDelegate = ZOneArgDelegate<ZDataSetAdapter, ZDataSetAdapter, ZDataSet&>;
using DataSetDeletedDelegate =
    ZTwoArgDelegate<ZDataSetAdapter, ZDataSetAdapter, ZDataSet&, ZData::ZDataSetDeletedEventArgs&>;

void ZDataSetAdapter::Subscribe()
{
    m_dataSet->DataSetChanged.AddHandler(DataSetChangedDelegate(this, &ZDataSetAdapter::OnDataSetChanged));
    m_dataSet->DataSetCleared.AddHandler(DataSetChangedDelegate(this, &ZDataSetAdapter::OnDataSetChanged));
    m_dataSet->DataSetStartTimeChanged.AddHandler(
        DataSetStartTimeDelegate(this, &ZDataSetAdapter::OnDataSetStartTimeChanged));
    m_dataSet->DataSetFillStarted.AddHandler(DataSetFillDelegate(this, &ZDataSetAdapter::OnDataSetFillStarted));
    m_dataSet->DataSetFillCompleted.AddHandler(DataSetFillDelegate(this, &ZDataSetAdapter::OnDataSetFillCompleted));
    m_dataSet->DataSetDeleted.AddHandler(DataSetDeletedDelegate(this, &ZDataSetAdapter::OnDataSetDeleted));
}

void ZDataSetAdapter::Unsubscribe()
{
    m_dataSet->DataSetChanged.RemoveHandler(DataSetChangedDelegate(this, &ZDataSetAdapter::OnDataSetChanged));
    m_dataSet->DataSetCleared.RemoveHandler(DataSetChangedDelegate(this, &ZDataSetAdapter::OnDataSetChanged));
    m_dataSet->DataSetStartTimeChanged.RemoveHandler(
        DataSetStartTimeDelegate(this, &ZDataSetAdapter::OnDataSetStartTimeChanged));
    m_dataSet->DataSetFillStarted.RemoveHandler(DataSetFillDelegate(this, &ZDataSetAdapter::OnDataSetFillStarted));
    m_dataSet->DataSetFillCompleted.RemoveHandler(DataSetFillDelegate(this, &ZDataSetAdapter::OnDataSetFillCompleted));
    m_dataSet->DataSetDeleted.RemoveHandler(DataSetDeletedDelegate(this, &ZDataSetAdapter::OnDataSetDeleted));
}

void ZDataSetAdapter::OnDataSetChanged(ZDataSet&, ZDataChangedEventArgs& args)
{
    RaiseDataChanged(args);
}

void ZDataSetAdapter::OnDataSetStartTimeChanged(ZDataSet&, ZData::ZDataStartTimeChangedEventArgs& args)
{
    RaiseDataStartTimeChanged(args);
}

void ZDataSetAdapter::OnDataSetFillStarted(ZDataSet&)
{
    RaiseFillStarted();
}

void ZDataSetAdapter::OnDataSetFillCompleted(ZDataSet&)
{
    RaiseFillCompleted();
}

void ZDataSetAdapter::OnDataSetDeleted(ZDataSet&, ZData::ZDataSetDeletedEventArgs&)
{
    Unsubscribe();
    m_dataSet = nullptr;
    for (auto& [kind, access] : m_accesses) {
        if (access != nullptr)
            access->ForgetDataSet();
    }
}
