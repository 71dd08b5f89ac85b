#pragma once

#include "data/measurements/video/IVideoAnalysisMeasurement.h"
#include "data/measurements/base/ZComputedColumnFace.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurementFace.h"

#include "core/text/LabelTemplates.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtXml/QDomElement>

namespace Drosk {
class IVideoSensor;
}

// The column of one object analysed in a video: run data sets made on
// request, holding what the analysis writes, against time kept as an even
// interval or as explicit values. It names the analysed object and refers
// to a camera of the hardware manager, which it looks up again by id when
// loaded.
class ZVideoAnalysisMeasurement final
    : public ZComputedColumnFace<ZDataMeasurementFace<ZDataMeasurement, ZData::IVideoAnalysisMeasurement>> {
public:
    ZVideoAnalysisMeasurement(const QUuid& euid, int genericType, int independentVariableType);
    // Before LoadFromXml.
    ZVideoAnalysisMeasurement();
    ~ZVideoAnalysisMeasurement() override;

    // ---- ZData::IVideoAnalysisMeasurement ----
    void CreateRunDataSet(QUuid& dataSetId, int runNumber, double interval) override;
    void DeleteRunDataSet(const QUuid& dataSetId, bool keepForUndelete) override;
    void UndeleteRunDataSet(const QUuid& dataSetId) override { UndeleteDataSet(dataSetId); }
    void SetVideoSensor(Drosk::IVideoSensor* sensor) override { m_videoSensor = sensor; }
    Drosk::IVideoSensor* GetVideoSensor() const override { return m_videoSensor; }
    void SetCallerContext(void* context) override { m_callerContext = context; }
    void* GetCallerContext() const override { return m_callerContext; }
    // The object name is the column's channel text: a change raises
    // ChannelNameChanged.
    void SetObjectName(const QString& name) override;
    ZData::IFullReplayDataReadAccess* GetRunReplayAccess(const QUuid& dataSetId) override;

    // During a replay, the replayed run's data set is bound to the replay
    // clock again.
    void UndeleteDataSet(const QUuid& dataSetId) override;

    // ---- Names ----
    QString GetDisplayLongName() const { return FormatTwoPartText(GetLongName(), m_objectName); }
    QString GetDisplayShortName() const { return FormatTwoPartText(GetShortName(), m_objectName); }
    QString GetDisplaySymbolName() const { return FormatTwoPartText(GetSymbolName(), m_objectName); }
    // Flag 1 joins the object name, flag 8 the units.
    QString GetName(int kind, uint flags) const override;

    // ---- Answers ----
    int GetDataSourceType() const override { return 1009; }
    bool HasRecordedValues() const override { return true; }
    bool TracksRuns() const override { return true; }
    double GetResolution() const override { return 0.0; }
    QString GetChannelIDName() const override { return m_objectName; }
    bool GetShowChannelIDName() const override { return true; }
    void SetShowChannelIDName(bool) override {}
    int GetIndependentVariableType() const override { return m_independentVariableType; }
    int GetDataSetIndependentVariable(const QUuid&, QUuid&) const override { return m_independentVariableType; }
    int GetIndependentVariable(QUuid&) const override { return m_independentVariableType; }
    // Whether the data set's times are evenly spaced.
    bool IsDataSetLive(const QUuid& dataSetId) const override;
    double GetDataSetSampleRate(const QUuid&) const override { return 0.0; }
    // Made as by every measurement.
    void CreateDataSet(QUuid& dataSetId, const QString& name, int dataGroupNumber, int independentVariableType) override
    {
        ZDataMeasurement::CreateDataSet(dataSetId, name, dataGroupNumber, independentVariableType);
    }
    void GetOrCreateDataSet(int dataGroupType, int dataGroupNumber, const QUuid& dataSetId) override
    {
        ZDataMeasurement::GetOrCreateDataSet(dataGroupType, dataGroupNumber, dataSetId);
    }
    QString GetObjectName() const { return m_objectName; }
    int GetValueStorageKind() const { return m_valueStorageKind; }

    // ---- XML ----
    // The measurement element, "UserBuffStorageType", "MeasurementIndVarType",
    // "VideoAnalysisObjectName" and, with a camera, "VideoAnalysisSensorEUID".
    void SaveToXml(QDomElement& element) const override;
    // The camera is looked up among the hardware manager's cameras.
    bool LoadFromXml(const QDomElement& element) override;

private:
    int m_independentVariableType;
    int m_valueStorageKind;
    Drosk::IVideoSensor* m_videoSensor = nullptr;
    void* m_callerContext = nullptr;
    QString m_objectName;
};
