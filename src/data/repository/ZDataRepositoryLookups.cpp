/*
 * Columns are looked up by EUID and handed out as interfaces, narrowed by a type test where the
 * caller needs one kind. The same look-up serves tokens, small values that name a column, a data
 * set and a unit: TokensMatch compares two of them as strictly as its flags ask, and the retain
 * and release calls use a token's EUID to find the column whose use count changes. A failed
 * look-up gives null, an empty token or no action, so callers must expect each of these.
 */
#include "data/repository/ZDataRepository.h"

#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/FixedIdentifiers.h"

#include <QtCore/QVariant>

namespace {

bool IsVideoSource(quint32 type)
{
    return type == ZDataSourceType::Video || type == ZDataSourceType::VideoSnapshot;
}

bool IsVideoAnalysisSource(quint32 type)
{
    return type == ZDataSourceType::VideoAnalysis;
}

// Lets the master token getters be called while a master column is not set: the answer is then a
// default token.
ZDataToken TokenOf(const ZDataSource* column)
{
    return column != nullptr ? column->GetDataToken() : ZDataToken();
}

}  // namespace

ZData::IDataSource* ZDataRepository::GetDataSource(const QUuid& euid) const
{
    ZDataSource* source = FindDataSource(euid);
    return source != nullptr ? source->GetDataSourceInterface() : nullptr;
}

ZData::IDataSource* ZDataRepository::GetDeletedDataSource(const QUuid& euid) const
{
    ZDataSource* source = FindDeletedDataSource(euid);
    return source != nullptr ? source->GetDataSourceInterface() : nullptr;
}

// The type test runs before the interface is handed out. An unknown EUID and a column of the wrong
// type both give null, so the caller cannot tell the two apart.
ZData::IDataSource* ZDataRepository::FindFaceOfType(const QUuid& euid, bool (*typeTest)(quint32)) const
{
    ZDataSource* source = FindDataSource(euid);
    if (source == nullptr || !typeTest(source->GetDataSourceType()))
        return nullptr;
    return source->GetDataSourceInterface();
}

ZData::IDataSource* ZDataRepository::GetVideoDataSource(const QUuid& euid) const
{
    return FindFaceOfType(euid, IsVideoSource);
}

ZData::IDataMeasurement* ZDataRepository::GetSourceWithDataSets(const QUuid& euid) const
{
    // A null from the type test passes through the cast as null and needs no check of its own.
    return dynamic_cast<ZData::IDataMeasurement*>(FindFaceOfType(euid, IsSourceTypeWithDataSets));
}

// Goes from an interface back to the object behind it. The type number is tested first and the
// cast second, and the result is null when either fails.
ZDataMeasurement* ZDataRepository::GetDataMeasurementObject(ZData::IDataSource* source) const
{
    ZDataSource* object = GetDataSourceObject(source);
    if (object == nullptr || !IsDataMeasurementType(object->GetDataSourceType()))
        return nullptr;
    return dynamic_cast<ZDataMeasurement*>(object);
}

ZData::IDataSource* ZDataRepository::GetSensorMeasurement(const QUuid& euid) const
{
    return FindFaceOfType(euid, IsSensorSourceType);
}

ZData::IDataSource* ZDataRepository::GetSingleValueSource(const QUuid& euid) const
{
    return FindFaceOfType(euid, IsSingleValueSourceType);
}

ZData::IDataSource* ZDataRepository::GetVideoAnalysisMeasurement(const QUuid& euid) const
{
    return FindFaceOfType(euid, IsVideoAnalysisSource);
}

int ZDataRepository::CountDataSourcesOfType(int type) const
{
    int count = 0;
    for (const ZDataSource* source : m_dataSources) {
        // Deleted columns can still be in the list, so they are passed over here, as are hidden
        // ones.
        if (!source->IsDeleted() && source->IsVisible() && source->GetDataSourceType() == type)
            ++count;
    }
    return count;
}

QString ZDataRepository::GetSourceNameForDisplay(ZData::IDataSource* source) const
{
    if (source == nullptr)
        return QString();
    // The column's own naming convention picks the name; a value outside 1 to 4 falls back on the
    // generic type name.
    switch (source->GetNamingConvention()) {
    case 1:
        return source->GetShortName();
    case 2:
        return source->GetLongName();
    case 3:
        return source->GetSymbolName();
    case 4:
        return source->GetMeasurementName();
    default:
        return source->GetGenericTypeName();
    }
}

// ---- Tokens ----

ZDataToken ZDataRepository::GetMasterTimeToken() const
{
    return TokenOf(m_masterTime);
}

ZDataToken ZDataRepository::GetMasterDateTimeToken() const
{
    return TokenOf(m_masterDateTime);
}

ZDataToken ZDataRepository::GetMasterIndexToken() const
{
    return TokenOf(m_masterIndex);
}

ZDataToken ZDataRepository::GetMasterWavelengthToken() const
{
    return TokenOf(m_masterWavelength);
}

ZDataToken ZDataRepository::GetIndependentSourceToken(int kind) const
{
    switch (kind) {
    case ZData::IIndependentMeasurement::TimeKind:
        return GetMasterTimeToken();
    case ZData::IIndependentMeasurement::DateTimeKind:
        return GetMasterDateTimeToken();
    case ZData::IIndependentMeasurement::IndexKind:
        return GetMasterIndexToken();
    case ZData::IIndependentMeasurement::WavelengthKind:
        return GetMasterWavelengthToken();
    default:
        return ZDataToken();
    }
}

// The EUID in this token is the wildcard that TokensMatch accepts in place of a differing one when
// it compares sources by EUID.
ZDataToken ZDataRepository::GetAnySourceToken() const
{
    return ZDataToken(ZData::AnySourceEUID(), QUuid(), 0, -1);
}

// The flags add conditions, so with flags 0 two tokens with non-null EUIDs match whatever they
// name. Within a pair the stricter flag wins: MatchSameSource hides MatchSameKind, and
// MatchSameDataSet hides MatchSameRunNumber. The unit test is separate and joins either.
bool ZDataRepository::TokensMatch(const ZDataToken& a, const ZDataToken& b, int flags) const
{
    const QUuid& euidA = a.GetEUID();
    const QUuid& euidB = b.GetEUID();
    // A null EUID matches only another null one. This is settled before the flags are read, so two
    // empty tokens match even if their units differ.
    if (euidA.isNull() || euidB.isNull())
        return euidA.isNull() && euidB.isNull();

    if (flags & MatchSameSource) {
        // Independent columns are compared by kind and not by EUID, so two different columns of
        // TimeKind count as the same source.
        if (IsIndependentSourceType(a.GetDataSourceType())) {
            if (!IsIndependentSourceType(b.GetDataSourceType()) || !HaveSameIndependentKind(euidA, euidB))
                return false;
        } else if (euidA != euidB && euidA != ZData::AnySourceEUID() && euidB != ZData::AnySourceEUID()) {
            return false;
        }
    } else if (flags & MatchSameKind) {
        // Both columns must be found for their kinds to be compared; a token whose column is not
        // found fails here.
        const ZData::IDataSource* sourceA = GetDataSource(euidA);
        const ZData::IDataSource* sourceB = GetDataSource(euidB);
        if (sourceA == nullptr || sourceB == nullptr || sourceA->GetGenericType() != sourceB->GetGenericType())
            return false;
    }

    if (flags & MatchSameDataSet) {
        if (a.GetDataSetID() != b.GetDataSetID())
            return false;
    } else if (flags & MatchSameRunNumber) {
        // Compares the numbers stored for the runs, so two data sets with different IDs can still
        // match.
        if (!HaveSameRunNumber(a.GetDataSetID(), b.GetDataSetID()))
            return false;
    }

    if ((flags & MatchSameUnit) && a.GetUnitType() != b.GetUnitType())
        return false;
    return true;
}

bool ZDataRepository::HaveSameIndependentKind(const QUuid& a, const QUuid& b) const
{
    const auto* independentA = dynamic_cast<const ZData::IIndependentMeasurement*>(GetDataSource(a));
    const auto* independentB = dynamic_cast<const ZData::IIndependentMeasurement*>(GetDataSource(b));
    return independentA != nullptr && independentB != nullptr &&
           independentA->GetIndependentKind() == independentB->GetIndependentKind();
}

bool ZDataRepository::HaveSameRunNumber(const QUuid& runA, const QUuid& runB) const
{
    const ZDataParameterManager* manager = GetDataParameterManager();
    if (manager == nullptr)
        return false;
    QVariant numberA;
    QVariant numberB;
    // A non-zero result counts as having no number. Without this test two runs that both lack one
    // would compare two empty variants and come out equal.
    if (manager->GetRunParameterValue(numberA, runA, RunNumberParameterID) != 0 ||
        manager->GetRunParameterValue(numberB, runB, RunNumberParameterID) != 0)
        return false;
    return numberA == numberB;
}

// ---- Use counts ----

void ZDataRepository::RetainDataSource(const ZDataToken& token)
{
    // An EUID that is not found is ignored. Nothing here records who retained a column, so each
    // caller has to pair its own retain and release.
    if (ZDataSource* source = FindDataSource(token.GetEUID()))
        source->IncrementUseCount();
}

void ZDataRepository::ReleaseDataSource(const ZDataToken& token)
{
    if (ZDataSource* source = FindDataSource(token.GetEUID()))
        source->DecrementUseCount();
}

void ZDataRepository::SetRetainSensorMeasurements(bool retain)
{
    // Keeps the counts balanced: setting true twice would otherwise add two uses per column, and
    // one later false would take off only one.
    if (retain == m_retainSensorMeasurements)
        return;
    m_retainSensorMeasurements = retain;
    for (ZDataSource* source : LiveSensorColumns()) {
        if (retain)
            source->IncrementUseCount();
        else
            source->DecrementUseCount();
    }
}
