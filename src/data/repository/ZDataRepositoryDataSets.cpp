/*
 * Answers questions about the data sets inside columns: it resolves a column id together with a
 * data set id, a name or a group to tokens, interfaces and ids, and it sets data offsets. The
 * usual path goes from the id to the source, by a cast to its measurement interface, and from
 * there to the data set. A miss on the way is reported by an empty token, a null pointer, a null
 * id or a result code. The run selector is an exception, as its data set ids are run ids that are
 * checked against the parameter manager.
 */
#include "data/repository/ZDataRepository.h"

#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/measurements/video/IVideoDataSource.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataResultCode.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/IDatasheetDatabase.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QVariant>

#include <utility>

namespace {

// Columns of this kind keep their values in data sets.
constexpr int MeasurementSourceKind = 1;
constexpr int RunDataGroupType = 1;
// The datasheet group of sensors whose recorded data the caller asks about.
constexpr int Group24 = 24;

ZData::IDataMeasurement* DataSetsOf(ZData::IDataSource* face)
{
    // Crosses from one interface of the object to another; an object that does not implement the
    // measurement interface gives null, and so does a null face.
    return dynamic_cast<ZData::IDataMeasurement*>(face);
}

}  // namespace

ZDataToken ZDataRepository::GetDataSetToken(const QUuid& euid, const QUuid& dataSetId) const
{
    // An unknown run still gives a token for the run selector, but one that carries only the EUID.
    if (euid == RunSelectorEUID) {
        ZDataToken token;
        token.SetEUID(euid);
        if (HasRunRow(dataSetId))
            token.SetDataSetID(dataSetId);
        return token;
    }
    ZData::IDataSource* source = GetDataSource(euid);
    if (source == nullptr)
        return ZDataToken();
    // The column's own token is the starting point and also the fallback when no data set is
    // found.
    ZDataToken token = source->GetDataToken();
    const quint32 type = source->GetDataSourceType();
    // These columns make a data set when the token's id is first written to.
    if (type == ZDataSourceType::UserEnteredData || type == ZDataSourceType::SenseAndControl) {
        // This case has to come before the lookup below, which would drop an id that has no data
        // set yet.
        token.SetDataSetID(dataSetId);
        return token;
    }
    if (IsSourceTypeWithDataSets(type)) {
        if (ZData::IDataMeasurement* measurement = DataSetsOf(source)) {
            if (ZData::IDataInfo* dataSet = measurement->GetDataSet(dataSetId))
                return dataSet->GetDataToken();
        }
    }
    // Reached when the type has no data sets or the id is unknown. A caller that needs to know
    // whether the data set was found has to look at the token's data set id, not just at whether
    // the token is empty.
    return token;
}

ZDataToken ZDataRepository::GetDataSetTokenWithUnit(const QUuid& euid, const QUuid& dataSetId, int unitType) const
{
    // For an unknown column this is an empty token, and the result then carries nothing but the
    // requested unit.
    const ZDataToken token = GetDataSetToken(euid, dataSetId);
    // The unit is replaced as it is, convertible or not.
    return ZDataToken(token.GetEUID(), token.GetDataSetID(), token.GetDataSourceType(), unitType);
}

ZData::IDataInfo* ZDataRepository::GetDataSetOfMeasurement(const QUuid& euid, const QUuid& dataSetId) const
{
    ZData::IDataSource* source = GetDataSource(euid);
    // Unlike GetDataSetToken, there is no fallback to the column here: a source of another type
    // gives null.
    if (source == nullptr || !IsMeasurementSourceType(source->GetDataSourceType()))
        return nullptr;
    ZData::IDataMeasurement* measurement = DataSetsOf(source);
    return measurement != nullptr ? measurement->GetDataSet(dataSetId) : nullptr;
}

ZData::IDataRead* ZDataRepository::GetDataReadByToken(const ZDataToken& token) const
{
    // A token without a data set id names a whole column, which has no single data set to read
    // from.
    if (token.GetDataSetID().isNull())
        return nullptr;
    ZDataSource* source = FindDataMeasurement(token.GetEUID());
    ZData::IDataMeasurement* measurement = source != nullptr ? DataSetsOf(source->GetDataSourceInterface()) : nullptr;
    return measurement != nullptr ? measurement->GetDataRead(token.GetDataSetID()) : nullptr;
}

ZDataSet* ZDataRepository::FindMeasurementDataSet(const QUuid& euid, const QUuid& dataSetId) const
{
    ZDataSource* source = FindDataMeasurement(euid);
    ZData::IDataMeasurement* measurement = source != nullptr ? DataSetsOf(source->GetDataSourceInterface()) : nullptr;
    // The cast goes on to the concrete ZDataSet because the offset setters are members of that
    // class, not of the interface.
    return measurement != nullptr ? dynamic_cast<ZDataSet*>(measurement->GetDataSet(dataSetId)) : nullptr;
}

int ZDataRepository::SetDependentDataOffset(const QUuid& euid, const QUuid& dataSetId, double offset)
{
    return SetDataOffset(euid, dataSetId, offset, &ZDataSet::SetDependentDataOffset);
}

int ZDataRepository::SetIndependentDataOffset(const QUuid& euid, const QUuid& dataSetId, double offset)
{
    return SetDataOffset(euid, dataSetId, offset, &ZDataSet::SetIndependentDataOffset);
}

int ZDataRepository::SetDataOffset(const QUuid& euid, const QUuid& dataSetId, double offset, OffsetSetter setter)
{
    // Both offset methods end up here and differ only in the member function they pass as setter.
    // If the data set is not found, the setter is not called and InvalidValue is returned.
    ZDataSet* dataSet = FindMeasurementDataSet(euid, dataSetId);
    // Recorded, so that the change can be undone.
    const ZDataResultCode code = dataSet != nullptr ? (dataSet->*setter)(offset, false) : ZDataResultCode::InvalidValue;
    return static_cast<int>(code);
}

bool ZDataRepository::HasRunRow(const QUuid& runId) const
{
    // The manager answers 0 only for a run row of its run group.
    const ZDataParameterManager* manager = GetDataParameterManager();
    // Filled only because the call needs somewhere to put the number; what counts is its return
    // value.
    QVariant number;
    return manager != nullptr && !runId.isNull() &&
           manager->GetRunParameterValue(number, runId, RunNumberParameterID) == 0;
}

QUuid ZDataRepository::GetDataSetIdForGroup(const QUuid& euid, int dataGroupType, int dataGroupNumber) const
{
    if (ZDataSource* source = FindDataMeasurement(euid)) {
        if (auto* measurement = dynamic_cast<ZDataMeasurement*>(source)) {
            if (ZData::IDataInfo* dataSet = measurement->FindDataSetByGroup(dataGroupType, dataGroupNumber))
                return dataSet->GetDataSetID();
        }
        // A source found by FindDataMeasurement is answered for good here, with a null id if it
        // has no such group. Only other sources go on to the video search.
        return QUuid();
    }
    ZDataSource* source = FindDataSource(euid);
    auto* video = source != nullptr && source->GetDataSourceType() == ZDataSourceType::Video
                      ? dynamic_cast<ZData::IVideoDataSource*>(source)
                      : nullptr;
    if (video == nullptr)
        return QUuid();
    QList<ZData::IDataInfo*> videoSets;
    video->GetAllDataSets(videoSets);
    // Type and number must both match: a search for type 1, number 3 passes over a set with type
    // 1, number 2. The first match wins.
    for (ZData::IDataInfo* videoSet : std::as_const(videoSets)) {
        if (videoSet != nullptr && videoSet->GetDataGroupType() == dataGroupType &&
            videoSet->GetDataGroupNumber() == dataGroupNumber)
            return videoSet->GetDataSetID();
    }
    return QUuid();
}

void ZDataRepository::GetDataGroupOfToken(const ZDataToken& token, int& dataGroupType, int& dataGroupNumber) const
{
    // Set before the first return, so the caller gets defined values even for an unknown source or
    // data set.
    dataGroupType = ZDataSource::NoDataGroupType;
    dataGroupNumber = -1;
    ZDataSource* source = FindDataSource(token.GetEUID());
    if (source == nullptr)
        return;
    // Sources of other kinds have no data set to ask, so they report their default type, and the
    // number stays -1.
    if (source->GetSourceKind() != MeasurementSourceKind) {
        dataGroupType = source->GetDefaultDataGroupType();
        return;
    }
    auto* measurement = dynamic_cast<ZData::IDataMeasurement*>(source->GetDataSourceInterface());
    ZData::IDataInfo* dataSet = measurement != nullptr ? measurement->GetDataSet(token.GetDataSetID()) : nullptr;
    if (dataSet == nullptr)
        return;
    dataGroupType = dataSet->GetDataGroupType();
    dataGroupNumber = dataSet->GetDataGroupNumber();
}

void ZDataRepository::GetDataGroupsOfSource(const QUuid& euid, QList<int>& dataGroupTypes) const
{
    // Emptied first, so entries from an earlier call do not survive an early return.
    dataGroupTypes.clear();
    ZDataSource* source = FindDataSource(euid);
    if (source == nullptr)
        return;
    auto* measurement = dynamic_cast<ZDataMeasurement*>(FindDataMeasurement(euid));
    // A column with data sets that pass this filter reports the groups it really has; the default
    // type is used only when there are none.
    if (measurement != nullptr && measurement->GetDataSetCount(ZDataMeasurement::NotMonitorFilter) > 0) {
        QMap<int, bool> types;
        measurement->GetDataGroupTypes(types, 0);
        // The keys of a QMap are distinct and ascending, so groups entered as 3, 1 and 1 come out
        // as 1, 3.
        dataGroupTypes = types.keys();
        return;
    }
    if (source->GetDefaultDataGroupType() != ZDataSource::NoDataGroupType)
        dataGroupTypes.append(source->GetDefaultDataGroupType());
}

ZDataToken ZDataRepository::GetDataSetTokenByName(const QUuid& euid, const QString& dataSetName, int unitType) const
{
    // Tokens of the run selector are made from run ids in GetDataSetToken; a search by name is not
    // offered for it.
    if (euid == RunSelectorEUID)
        return ZDataToken();
    const auto* measurement = dynamic_cast<const ZDataMeasurement*>(FindDataMeasurement(euid));
    const ZDataSet* dataSet = measurement != nullptr ? measurement->FindDataSetByName(dataSetName) : nullptr;
    if (dataSet == nullptr)
        return ZDataToken();
    const ZDataToken token = dataSet->GetDataToken();
    return ZDataToken(token.GetEUID(), token.GetDataSetID(), token.GetDataSourceType(), unitType);
}

bool ZDataRepository::GetRunNameForToken(QString& name, const ZDataToken& token) const
{
    // Cleared at the start, so the name is empty whenever the result is false.
    name.clear();
    if (token.GetDataSetID().isNull())
        return false;
    QVariant runName;
    const ZDataParameterManager* manager = GetDataParameterManager();
    // The data set id is first tried as a run id, so the name in the run's row takes precedence
    // over the data set's own name. An invalid value counts as no name and leads to the fallback
    // below.
    if (manager != nullptr && manager->GetRunParameterValue(runName, token.GetDataSetID(), RunNameParameterID) == 0 &&
        runName.isValid()) {
        name = runName.toString();
        return true;
    }
    ZDataSource* source = FindDataSource(token.GetEUID());
    if (source == nullptr)
        return false;
    const ZDataMeasurement* measurement = GetDataMeasurementObject(source->GetDataSourceInterface());
    const ZDataSet* dataSet = measurement != nullptr ? measurement->GetDataSetByID(token.GetDataSetID()) : nullptr;
    if (dataSet == nullptr)
        return false;
    name = dataSet->GetName();
    return true;
}

QUuid ZDataRepository::GetMonitorRunId() const
{
    const ZDataParameterManager* manager = GetDataParameterManager();
    return manager != nullptr ? manager->GetRunIDForRunNumber(static_cast<uint>(MonitorRunNumber)) : QUuid();
}

bool ZDataRepository::IsSensorRunDataSet(const QUuid& dataSetId) const
{
    // Deleted columns are searched as well. A match in a group of another type does not end the
    // search, as a later column may hold the id as a run.
    for (ZDataSource* source : m_dataSources) {
        if (!IsSensorSourceType(source->GetDataSourceType()))
            continue;
        const auto* sensor = dynamic_cast<const ZDataMeasurement*>(source);
        const ZDataSet* dataSet = sensor != nullptr ? sensor->GetDataSetByID(dataSetId) : nullptr;
        if (dataSet != nullptr && dataSet->GetDataGroupType() == RunDataGroupType)
            return true;
    }
    return false;
}

bool ZDataRepository::HasRecordedGroup24SensorData() const
{
    const IDatasheetDatabase* datasheets = IDatasheetDatabase::Instance();
    if (datasheets == nullptr)
        return false;
    // Keeps the starting 0 in lastSensorId from being taken for a sensor already seen. With sensor
    // ids 0, 0 and 7, the first column is examined, the second is skipped and the third is
    // examined again.
    bool anySensor = false;
    int lastSensorId = 0;
    for (ZDataSource* source : LiveSensorColumns()) {
        const auto* column = dynamic_cast<const ZData::ISensorMeasurement*>(source);
        const Drosk::ISensor* sensor = column != nullptr ? column->GetHardwareSensor() : nullptr;
        if (sensor == nullptr)
            continue;
        // Columns of one sensor follow each other; the sensor is asked once.
        if (anySensor && sensor->GetId() == lastSensorId)
            continue;
        anySensor = true;
        lastSensorId = sensor->GetId();
        const auto* measurement = dynamic_cast<const ZDataMeasurement*>(source);
        if (datasheets->IsSensorInGroup(lastSensorId, Group24) && measurement != nullptr && measurement->HasData())
            return true;
    }
    return false;
}

ZData::IDataControl* ZDataRepository::GetDataControl(const QUuid& euid) const
{
    // Null for an unknown id as well as for a source that is not a ZDataMeasurement.
    auto* measurement = dynamic_cast<ZDataMeasurement*>(FindDataMeasurement(euid));
    return measurement != nullptr ? measurement->GetDataControl() : nullptr;
}
