#include "data/measurements/video/ZVideoAnalysisMeasurement.h"

#include "core/support/XmlAttributes.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/MeasurementConstants.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/storage/ZIntervalCache.h"
#include "hardware/api/IVideoSensor.h"
#include "hardware/api/IVideoSensorList.h"

#include <cmath>

namespace {

const QString kObjectNameAttribute = QStringLiteral("VideoAnalysisObjectName");
const QString kSensorAttribute = QStringLiteral("VideoAnalysisSensorEUID");

constexpr uint kJoinObjectFlag = 1;
constexpr int kReplayDataMode = 4;

Drosk::IVideoSensor* FindCamera(const QUuid& id)
{
    for (Drosk::IVideoSensor* sensor : Drosk::IVideoSensorList::CurrentVideoSensors()) {
        if (sensor != nullptr && sensor->GetUuid() == id)
            return sensor;
    }
    return nullptr;
}

}  // namespace

ZVideoAnalysisMeasurement::ZVideoAnalysisMeasurement(const QUuid& euid, int genericType, int independentVariableType)
    : ZComputedColumnFace(euid), m_independentVariableType(independentVariableType), m_valueStorageKind(kNumberKind)
{
    SetGenericTypeAndUnits(genericType, GetBaseUnit(), true, false, 0);
    SetDataGroup(RunGroupType);
}

ZVideoAnalysisMeasurement::ZVideoAnalysisMeasurement()
    : ZComputedColumnFace(QUuid()), m_independentVariableType(0), m_valueStorageKind(0)
{
    SetDataGroup(RunGroupType);
}

ZVideoAnalysisMeasurement::~ZVideoAnalysisMeasurement() = default;

void ZVideoAnalysisMeasurement::CreateRunDataSet(QUuid& dataSetId, int runNumber, double interval)
{
    dataSetId = QUuid();
    ZData::IDataParameterControl* manager = ZData::IRepository::GetDataParameterManager();
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (manager == nullptr || repository == nullptr || runNumber < 0 ||
        !manager->RunNumberExists(static_cast<unsigned>(runNumber)))
        return;
    const QUuid runId = manager->GetRunIDForRunNumber(static_cast<uint>(runNumber));
    IDataStorage* dependent = repository->CreateDataCache(m_valueStorageKind, 0, kEpsilon, false, false);
    IDataStorage* independent = interval != 0.0 || std::isnan(interval)
                                    ? static_cast<IDataStorage*>(repository->CreateIntervalCache(interval))
                                    : repository->CreateDataCache(kNumberKind, 0, kEpsilon, false, false);
    auto* dataSet = new ZDataSet(runId, runNumber, RunGroupType, false, m_independentVariableType, independent,
                                 dependent, this);
    AddDataSetInternal(dataSet);
    dataSetId = runId;
    if (runId == GetReplayDataSetID())
        AttachReplayTimer(runId, GetReplayTimer());
}

void ZVideoAnalysisMeasurement::DeleteRunDataSet(const QUuid& dataSetId, bool keepForUndelete)
{
    if (IsReplayTimerAttached() && dataSetId == GetReplayDataSetID())
        DetachReplayTimer();
    DeleteDataSet(dataSetId, keepForUndelete);
}

void ZVideoAnalysisMeasurement::UndeleteDataSet(const QUuid& dataSetId)
{
    ZDataMeasurement::UndeleteDataSet(dataSetId);
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository != nullptr && repository->GetDataMode() == kReplayDataMode &&
        dataSetId == repository->GetCurrentRunId())
        AttachReplayTimer(dataSetId, GetReplayTimer());
}

void ZVideoAnalysisMeasurement::SetObjectName(const QString& name)
{
    if (name == m_objectName)
        return;
    m_objectName = name;
    RaiseChannelNameChanged();
}

ZData::IFullReplayDataReadAccess* ZVideoAnalysisMeasurement::GetRunReplayAccess(const QUuid& dataSetId)
{
    ZDataSet* dataSet = GetDataSetByID(dataSetId);
    return dataSet != nullptr ? dataSet->GetFullReplayAccess() : nullptr;
}

bool ZVideoAnalysisMeasurement::IsDataSetLive(const QUuid& dataSetId) const
{
    const ZDataSet* dataSet = GetDataSetByID(dataSetId);
    return dataSet != nullptr && dataSet->HasUniformIndependentInterval();
}

QString ZVideoAnalysisMeasurement::GetName(int kind, uint flags) const
{
    QString name = GetNameByKind(kind);
    if ((flags & kJoinObjectFlag) != 0)
        name = FormatTwoPartText(name, m_objectName);
    if ((flags & kAppendUnitsFlag) != 0)
        name = AppendUnitsToName(name, GetUnitName(), kind == kSymbolKind);
    return name;
}

void ZVideoAnalysisMeasurement::SaveToXml(QDomElement& element) const
{
    ZDataMeasurement::SaveToXml(element);
    WriteIntAttribute(element, kStorageKindAttribute, m_valueStorageKind);
    WriteIntAttribute(element, kIndependentTypeAttribute, m_independentVariableType);
    element.setAttribute(kObjectNameAttribute, m_objectName);
    if (m_videoSensor != nullptr)
        element.setAttribute(kSensorAttribute, m_videoSensor->GetUuid().toString());
}

bool ZVideoAnalysisMeasurement::LoadFromXml(const QDomElement& element)
{
    if (!ZDataMeasurement::LoadFromXml(element))
        return false;
    ReadIntAttribute(element, kStorageKindAttribute, m_valueStorageKind);
    ReadIntAttribute(element, kIndependentTypeAttribute, m_independentVariableType);
    m_objectName = element.attribute(kObjectNameAttribute);
    if (element.hasAttribute(kSensorAttribute))
        m_videoSensor = FindCamera(QUuid(element.attribute(kSensorAttribute)));
    return true;
}
