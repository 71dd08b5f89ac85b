/*
 * Answers what a data input is bound to and empties what it has cached. The identity queries
 * combine the bound source, its data set and the adapter chain, where a unit converter takes
 * precedence over the source's default unit. The public cache methods take the write lock and
 * share helpers that take no input lock themselves. The statistics handler is added and removed
 * here as a matching pair.
 */
#include "data/inputs/ZDataInput.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/analysis/IDataStats.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/sources/IDataSource.h"
#include "data/storage/ZReferenceCache.h"
#include "data/values/DataSourceTypes.h"

#include "core/events/ZDelegate.h"

namespace {

using StatsDelegate = ZTwoArgDelegate<ZDataInput, ZDataInput, ZData::IDataRead&, ZData::ZDataStatsEventArgs&>;

}  // namespace

ZDataInput::ZDataInput(IInputOwner* owner) : ZDataAdapter(Rank), m_owner(owner) {}

ZDataInput::~ZDataInput()
{
    ReleaseStatistics();
    m_maxErrorInput.reset();
    m_minErrorInput.reset();
    DetachDataSet();
    DetachSource(false);
    m_interpolationHint = -1;
    m_fillComplete = true;
}

// ---- Identity ----

bool ZDataInput::HasDataSetSource() const
{
    // The cast is needed because the chain walk is not const. A result equal to this input means
    // that no adapter sits above it.
    const ZDataAdapter* top = const_cast<ZDataInput*>(this)->GetChainEnd(true);
    if (top != this && top->GetAdapterType() == ZDataAdapterType::DataSet)
        return true;
    // A bound video snapshot counts through its data set even when no data-set adapter tops the
    // chain.
    return m_source != nullptr && m_source->GetDataSourceType() == ZDataSourceType::VideoSnapshot &&
           m_dataSet != nullptr;
}

ZData::IDataSource* ZDataInput::IsSourceMeasurement() const
{
    return m_source != nullptr && IsSourceTypeWithDataSets(m_source->GetDataSourceType()) ? m_source : nullptr;
}

bool ZDataInput::IsSourceReady() const
{
    return m_source == nullptr || m_source->IsValid();
}

QUuid ZDataInput::GetCurrentDataSetId() const
{
    return m_measurement != nullptr ? m_measurement->GetCurrentDataSetID() : QUuid();
}

int ZDataInput::GetUnitID() const
{
    if (const ZUnitConverterAdapter* converter = FindUnitConverter())
        return converter->GetConverter().GetConverterUnit();
    return m_source != nullptr ? m_source->GetDefaultUnit() : -1;
}

ZDataToken ZDataInput::GetSourceToken() const
{
    return ZDataToken(m_source != nullptr ? m_source->GetEUID() : QUuid(),
                      m_dataSet != nullptr ? m_dataSet->GetDataSetID() : QUuid(),
                      m_source != nullptr ? static_cast<quint32>(m_source->GetDataSourceType()) : 0, GetUnitID());
}

bool ZDataInput::MatchesSourceToken(const ZDataToken& token) const
{
    const QUuid& euid = token.GetEUID();
    // Tested before the any-source EUID, so an unbound input matches a null EUID and not the
    // wildcard.
    if (m_source == nullptr)
        return euid.isNull();
    return euid == ZData::AnySourceEUID() || euid == m_source->GetEUID();
}

void ZDataInput::SetIndependentSources(const QList<ZData::IIndependentMeasurement*>& sources)
{
    if (sources != m_independentSources)
        m_independentSources = sources;
}

ZUnitConverterAdapter* ZDataInput::FindUnitConverter() const
{
    return dynamic_cast<ZUnitConverterAdapter*>(
        const_cast<ZDataInput*>(this)->FindAdapterOfType(ZDataAdapterType::UnitConverter, true));
}

// ---- Caches ----

void ZDataInput::ResetCaches()
{
    ZDataSetWriteLocker locker(m_lock);
    m_writeCache.clear();
    ClearReadCaches();
}

void ZDataInput::ClearReadCaches()
{
    // The read caches lock themselves but the cursor does not, so call this on the owner's thread.
    m_readCaches.Clear();
    m_alignmentCursor.Reset(nullptr, -1);
}

void ZDataInput::ForgetIndependentBounds()
{
    ZDataSetWriteLocker locker(m_lock);
    ClearReadCaches();
}

void ZDataInput::ClearOutput()
{
    ZDataSetWriteLocker locker(m_lock);
    _ClearOutput();
}

void ZDataInput::_ClearOutput()
{
    // Empties the output being filled. When double-buffered that is the separate back cache, so
    // readers keep the front cache's rows until the buffers are swapped.
    if (m_backCache != nullptr)
        m_backCache->Clear();
    m_flushErrorLogged = false;
    m_lastOutputIndex = -1;
    // Rows still queued belong to the old output and would otherwise be flushed into the emptied
    // one.
    m_writeCache.clear();
    ClearReadCaches();
}

void ZDataInput::ReleaseStatistics()
{
    if (m_statistics == nullptr)
        return;
    // Removal relies on a new delegate with the same object and method as the one
    // SubscribeStatisticsDelegate added, so change both together.
    DataStats.RemoveHandler(StatsDelegate(this, &ZDataInput::RaiseDataStats));
    m_statistics.reset();
}

void ZDataInput::SubscribeStatisticsDelegate()
{
    DataStats.AddHandler(StatsDelegate(this, &ZDataInput::RaiseDataStats));
}

// ---- Fixed answers as an adapter ----

qint32 ZDataInput::GetAdapterType() const
{
    return ZDataAdapterType::DataInput;
}

bool ZDataInput::IsOwnedByChain() const
{
    return false;
}

void ZDataInput::AddDownstreamAdapter(ZDataAdapter*) {}

void ZDataInput::RemoveFromChain() {}
