/*
 * Answers reads by run number from the data set itself at the moment of the call, so the
 * measurement's id is the only state this class adds. Both number reads clear their output, ask
 * RunDataRead for the reader of that run, and pass on either the reader's own result or the code
 * that tells why there is none. The id travels with the cache through XML and into the empty
 * caches made from it.
 */
#include "data/parameters/ZRunReferenceCache.h"

#include <QtXml/QDomElement>

#include "core/support/XmlAttributes.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/parameters/ReferenceCacheNames.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/IRepository.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

namespace {

// The reader of the measurement's data set of that run; code says why not.
ZData::IDataRead* RunDataRead(const QUuid& measurementID, int runNumber, ZDataResultCode& code)
{
    // Set before the look-ups because both callers pass an uninitialised code and the early return
    // below leaves it as it is.
    code = ZDataResultCode::UndefinedResult;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    const ZDataParameterManager* manager = ZDataParameterManager::Current();
    ZData::IDataMeasurement* measurement =
        repository != nullptr ? repository->GetSourceWithDataSets(measurementID) : nullptr;
    if (measurement == nullptr || manager == nullptr)
        return nullptr;
    // The look-up is given an unsigned number, so a negative one wraps: -4 is asked for as
    // 4294967292.
    ZData::IDataRead* read = measurement->GetDataRead(manager->GetRunIDForRunNumber(static_cast<uint>(runNumber)));
    code = read != nullptr ? ZDataResultCode::NoError : ZDataResultCode::AggregateDataSetNotFound;
    return read;
}

}  // namespace

ZRunReferenceCache::ZRunReferenceCache() = default;

ZRunReferenceCache::ZRunReferenceCache(const QUuid& measurementID) : m_measurementID(measurementID) {}

void ZRunReferenceCache::SaveToXml(QDomElement& element) const
{
    // The qualified call goes past ZBaseReferenceCache, so nothing that class might write itself
    // reaches the element.
    ZStorageCacheBase::SaveToXml(element);
    element.setAttribute(ReferenceCacheNames::Euid, m_measurementID.toString());
    WriteBoolAttribute(element, ReferenceCacheNames::RunDataReference, true);
}

bool ZRunReferenceCache::LoadFromXml(const QDomElement& element)
{
    const bool loaded = ZBaseReferenceCache::LoadFromXml(element);
    // Read even when the base load failed; a missing attribute gives a null id, which replaces the
    // one held before.
    m_measurementID = QUuid(element.attribute(ReferenceCacheNames::Euid));
    return loaded;
}

QUuid ZRunReferenceCache::GetReferencedID() const
{
    return m_measurementID;
}

bool ZRunReferenceCache::ReadsStoredReferences() const
{
    return false;
}

bool ZRunReferenceCache::IsRunDataReference() const
{
    return true;
}

ZDataResultCode ZRunReferenceCache::GetValueForNumber(int number, ZDataValue& out) const
{
    // Cleared first, so that a failed look-up cannot leave an earlier value in out.
    out.Clear();
    ZDataResultCode code;
    const ZData::IDataRead* read = RunDataRead(m_measurementID, number, code);
    // The code counts only without a reader; with one, its NoError gives way to the result of the
    // read.
    return read != nullptr ? read->GetLastDependentValue(out) : code;
}

ZDataResultCode ZRunReferenceCache::GetTextForNumber(int number, ZStringDataValue& out) const
{
    out.Clear();
    ZDataResultCode code;
    const ZData::IDataRead* read = RunDataRead(m_measurementID, number, code);
    return read != nullptr ? read->GetLastDependentValueText(out) : code;
}

ZDataResultCode ZRunReferenceCache::GetValueForTrial(int, ZDataValue& out) const
{
    out.Clear();
    return ZDataResultCode::TextReadNotSupported;
}

ZDataResultCode ZRunReferenceCache::GetTextForTrial(int, ZStringDataValue& out) const
{
    out.Clear();
    return ZDataResultCode::TextReadNotSupported;
}

ZDataResultCode ZRunReferenceCache::SetValueForNumber(int, const ZDataValue&)
{
    return ZDataResultCode::TextReadNotSupported;
}

ZDataResultCode ZRunReferenceCache::SetTextForNumber(int, const ZStringDataValue&)
{
    return ZDataResultCode::TextReadNotSupported;
}

ZDataResultCode ZRunReferenceCache::SetValueForTrial(int, const ZDataValue&)
{
    return ZDataResultCode::TextReadNotSupported;
}

ZDataResultCode ZRunReferenceCache::SetTextForTrial(int, const ZStringDataValue&)
{
    return ZDataResultCode::TextReadNotSupported;
}

std::unique_ptr<ZStorageCacheBase> ZRunReferenceCache::CreateEmpty() const
{
    // Hands on the measurement but no elements, so numbers put into the new cache refer to runs of
    // the same measurement.
    return std::make_unique<ZRunReferenceCache>(m_measurementID);
}
