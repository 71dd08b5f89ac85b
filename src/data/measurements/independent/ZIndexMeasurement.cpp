/*
 * Offers a column whose length follows its associated data sets: it has as many rows as the
 * longest of them, or one row if only single-value sources supply data. A single row object,
 * m_rows, serves as its only data set, and the lookups by id or group lead to it. Names come from
 * the repository's master index when another index holds that role. Associations are owned here;
 * each is taken out of the list before it is detached, and the destructor removes them all before
 * announcing the deletion.
 */
#include "data/measurements/independent/ZIndexMeasurement.h"

#include "core/text/ZNumberFormatter.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/independent/ZDataAssociation.h"
#include "data/measurements/independent/ZIndexDataSetAdapter.h"
#include "data/repository/IRepository.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/DataSourceTypes.h"
#include "hardware/manager/IHWResourceInfo.h"

#include <algorithm>

namespace {

// The key of the resource registry's translation.
const QString kIndexName = QStringLiteral("Index");
constexpr int kIndexGenericType = 2;

}  // namespace

ZIndexMeasurement::ZIndexMeasurement(const QUuid& euid) : ZDataSourceFace(euid), m_rows(*this)
{
    SetGenericTypeAndUnits(kIndexGenericType, 0, true, false, 0);
    const QString name = IHWResourceInfo::MeasurementNameOrKey(kIndexName);
    SetMeasurementName(name);
    ZDataSource::SetLongName(name);
    ZDataSource::SetShortName(name);
    ZDataSource::SetSymbolName(name);
    // This is a local copy, so the change to zero decimals takes effect only through
    // StoreNumberFormatter.
    ZNumberFormatter formatter = ZDataSource::GetNumberFormatter();
    formatter.SetFixedDecimals(0);
    StoreNumberFormatter(formatter);
    // Also decides the naming: NameMaster looks for a master only while the column is not
    // persistent.
    SetPersistent(false);
}

ZIndexMeasurement::~ZIndexMeasurement()
{
    // Each call shortens the list by one, so index 0 is valid until the loop ends.
    while (!m_associations.empty())
        RemoveAssociationAt(0);
    // Raised in the destructor body, while m_rows and the other members are still alive. Adapters
    // drop their pointer to this column here, before it would dangle.
    ZData::ZDataSourceDeletedEventArgs args(this, false);
    RaiseDataSourceDeleted(args);
}

int ZIndexMeasurement::GetDataSourceType() const
{
    return ZDataSourceType::Index;
}

// ---- Rows ----

template <class Count>
unsigned ZIndexMeasurement::CountRows(Count count) const
{
    // Takes the maximum, not the sum: associations with 100 and 250 samples give 250 rows. One
    // without a data read is skipped. If the maximum is 0, any single-value source still provides
    // one row.
    unsigned rows = 0;
    for (const auto& association : m_associations) {
        if (const ZData::IDataRead* read = association->GetDataRead())
            rows = std::max(rows, count(*read));
    }
    if (rows > 0)
        return rows;
    return m_singleValueSources.isEmpty() ? 0 : 1;
}

unsigned ZIndexMeasurement::GetRowCount() const
{
    return CountRows([](const ZData::IDataRead& read) { return read.GetSampleCount(); });
}

unsigned ZIndexMeasurement::GetSettledRowCount() const
{
    // The fallback applies here too: with samples present but none committed, a single-value
    // source makes this 1.
    return CountRows([](const ZData::IDataRead& read) { return read.GetCommittedSampleCount(); });
}

// ---- Names ----

const ZData::IDataSource* ZIndexMeasurement::NameMaster() const
{
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    // A persistent column keeps its own names, as does one without a repository.
    if (IsPersistent() || repository == nullptr)
        return nullptr;
    const ZData::IDataSource* master = repository->GetDataSource(repository->GetMasterIndexToken().GetEUID());
    // The comparison with this matters: a master that took itself as master would call its own
    // name getters without end. The type check rejects a source that is not an index.
    return master != nullptr && master != this && master->GetDataSourceType() == ZDataSourceType::Index ? master
                                                                                                          : nullptr;
}

QString ZIndexMeasurement::GetName(int kind, uint flags) const
{
    const ZData::IDataSource* master = NameMaster();
    return master != nullptr ? master->GetName(kind, flags) : ZDataSource::GetName(kind, flags);
}

template <class Answer>
Answer ZIndexMeasurement::AnswerFromMaster(Answer (ZData::IDataSource::*question)() const, Answer own) const
{
    // The own answer is passed by value and has therefore been computed already, even when the
    // master's is used. The member pointer still calls the master's virtual override.
    const ZData::IDataSource* master = NameMaster();
    return master != nullptr ? (master->*question)() : own;
}

QString ZIndexMeasurement::GetGenericTypeName() const
{
    return AnswerFromMaster(&ZData::IDataSource::GetGenericTypeName, ZDataSource::GetGenericTypeName());
}

QString ZIndexMeasurement::GetMeasurementName() const
{
    return AnswerFromMaster(&ZData::IDataSource::GetMeasurementName, ZDataSource::GetMeasurementName());
}

QString ZIndexMeasurement::GetLongName() const
{
    return AnswerFromMaster(&ZData::IDataSource::GetLongName, ZDataSource::GetLongName());
}

QString ZIndexMeasurement::GetShortName() const
{
    return AnswerFromMaster(&ZData::IDataSource::GetShortName, ZDataSource::GetShortName());
}

QString ZIndexMeasurement::GetSymbolName() const
{
    return AnswerFromMaster(&ZData::IDataSource::GetSymbolName, ZDataSource::GetSymbolName());
}

QString ZIndexMeasurement::GetChannelIDName() const
{
    // Without a master there is no channel name to fall back on: the answer is empty, and
    // GetShowChannelIDName says false to match.
    return AnswerFromMaster(&ZData::IDataSource::GetChannelIDName, QString());
}

bool ZIndexMeasurement::GetShowChannelIDName() const
{
    return AnswerFromMaster(&ZData::IDataSource::GetShowChannelIDName, false);
}

bool ZIndexMeasurement::GetShowMeasurementSymbol() const
{
    return AnswerFromMaster(&ZData::IDataSource::GetShowMeasurementSymbol, ZDataSource::GetShowMeasurementSymbol());
}

// ---- The own data set ----

ZData::IDataRead* ZIndexMeasurement::GetDataRead(const QUuid& dataSetId)
{
    return IsOwnDataSet(dataSetId) ? &m_rows : nullptr;
}

ZData::IDataRead* ZIndexMeasurement::GetDataReadForDataGroup(int dataGroupType)
{
    return dataGroupType == ZIndexRows::IndexGroupType ? &m_rows : nullptr;
}

QUuid ZIndexMeasurement::GetDataSetIDForDataGroup(int dataGroupType) const
{
    return dataGroupType == ZIndexRows::IndexGroupType ? IndexDataSetID : QUuid();
}

QUuid ZIndexMeasurement::GetCurrentDataSetID() const
{
    return IndexDataSetID;
}

ZData::IDataInfo* ZIndexMeasurement::GetDataSet(const QUuid& dataSetId)
{
    return IsOwnDataSet(dataSetId) ? &m_rows : nullptr;
}

ZData::IDataInfo* ZIndexMeasurement::FindDataSetByGroup(int dataGroupType, int dataGroupNumber)
{
    // Stricter than GetDataReadForDataGroup: besides the type, the group number has to be 1.
    return dataGroupType == ZIndexRows::IndexGroupType && dataGroupNumber == 1 ? &m_rows : nullptr;
}

void ZIndexMeasurement::GetDataSetsOfGroupType(QList<ZData::IDataInfo*>& dataSets, int)
{
    // Replaces what the caller's list held instead of appending, and ignores the requested type.
    // GetDataSetIDsOfGroupType does the same for ids.
    dataSets = {&m_rows};
}

void ZIndexMeasurement::GetDataSetIDsOfGroupType(QList<QUuid>& ids, int) const
{
    ids = {IndexDataSetID};
}

ZDataAdapter* ZIndexMeasurement::CreateDataSetAdapter(const QUuid& dataSetId)
{
    // Each call makes a new adapter that is not kept here.
    return IsOwnDataSet(dataSetId) ? new ZIndexDataSetAdapter(this) : nullptr;
}

ZDataResultCode ZIndexMeasurement::GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const
{
    // A fixed range of 0 to 10, whatever the row count.
    minimum = ZDataValue(0.0);
    maximum = ZDataValue(10.0);
    return ZDataResultCode::NoError;
}

// ---- Associations ----

void ZIndexMeasurement::AddAssociation(const ZDataToken& token)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataMeasurement* source =
        repository != nullptr ? repository->GetSourceWithDataSets(token.GetEUID()) : nullptr;
    // The column itself is refused as a source, as its length would otherwise depend on itself.
    if (source != nullptr && IsMeasurementSourceType(source->GetDataSourceType()) && source != this) {
        auto association = std::make_unique<ZDataAssociation>(this);
        association->SetDriver(true);
        association->AttachDataSource(source);
        association->SetDataSetID(token.GetDataSetID());
        // Duplicates are not checked: adding a token twice gives two entries, and
        // RemoveAssociation takes away one at a time.
        m_associations.push_back(std::move(association));
        return;
    }
    // Reached when the token led to no usable measurement. Only its id is kept, and a token of any
    // other type is dropped silently.
    if (IsSingleValueSourceType(token.GetDataSourceType()))
        m_singleValueSources.insert(token.GetEUID());
}

void ZIndexMeasurement::RemoveAssociation(const ZDataToken& token)
{
    if (IsSingleValueSourceType(token.GetDataSourceType())) {
        m_singleValueSources.remove(token.GetEUID());
        return;
    }
    for (std::size_t i = 0; i < m_associations.size(); ++i) {
        const ZData::IDataMeasurement* source = m_associations[i]->GetDataSource();
        // Compares the source only, not the data set, so with two associations to one source the
        // first is removed.
        if (source != nullptr && source->GetEUID() == token.GetEUID()) {
            RemoveAssociationAt(i);
            return;
        }
    }
}

void ZIndexMeasurement::UpdateAssociationDataSet(const ZDataToken& token, const QUuid& dataSetId)
{
    for (const auto& association : m_associations) {
        const ZData::IDataMeasurement* source = association->GetDataSource();
        // The old data set id must match as well, which tells apart associations that share a
        // source. Only the first match is switched.
        if (source != nullptr && source->GetEUID() == token.GetEUID() &&
            association->GetDataSetID() == token.GetDataSetID()) {
            association->SetDataSetID(dataSetId);
            return;
        }
    }
}

void ZIndexMeasurement::OnAssociationReleased(ZDataAssociation& association, ZData::IDataMeasurement&,
                                              ZData::ZDataSourceDeletedEventArgs&)
{
    for (std::size_t i = 0; i < m_associations.size(); ++i) {
        if (m_associations[i].get() == &association) {
            // Destroys the association, so the reference must not be used after this call.
            RemoveAssociationAt(i);
            return;
        }
    }
}

void ZIndexMeasurement::RemoveAssociationAt(std::size_t index)
{
    // Moved out of the list before detaching, so code that runs during the detach no longer finds
    // it there. The object lives until the end of this function. The index must be below the
    // list's size.
    std::unique_ptr<ZDataAssociation> removed = std::move(m_associations[index]);
    m_associations.erase(m_associations.begin() + static_cast<std::ptrdiff_t>(index));
    removed->DetachDataSource();
}
