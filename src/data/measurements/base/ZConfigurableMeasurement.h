#pragma once

#include "data/measurements/base/IConfigurableMeasurement.h"
#include "data/measurements/base/ZConfigurableMeasurementCommon.h"
#include "data/measurements/base/ZDataMeasurementFace.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

// An editable column whose nature its maker fixes; its values are edited
// through the data sets' edit faces.
class ZConfigurableMeasurement final
    : public ZDataMeasurementFace<ZConfigurableMeasurementCommon, ZData::IConfigurableMeasurement> {
public:
    ZConfigurableMeasurement(const QUuid& euid, int genericType, int dataGroup, const Settings& settings,
                             bool savedWithWorkbook);
    // Before LoadFromXml.
    ZConfigurableMeasurement();
    ~ZConfigurableMeasurement() override;

    // ---- IConfigurableMeasurement ----
    void CreateNamedDataSet(QUuid& dataSetId, const QString& nameTemplate, int number) override
    {
        ZConfigurableMeasurementCommon::CreateNamedDataSet(dataSetId, nameTemplate, number);
    }
    void CreateRunDataSet(QUuid& dataSetId, int runNumber) override
    {
        ZConfigurableMeasurementCommon::CreateRunDataSet(dataSetId, runNumber);
    }
    void CreateDataSetWithID(QUuid& dataSetId) override
    {
        ZConfigurableMeasurementCommon::CreateDataSetWithID(dataSetId);
    }
    void DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete) override
    {
        ZConfigurableMeasurementCommon::DeleteDataSet(dataSetId, keepForUndelete);
    }
    void UndeleteDataSet(const QUuid& dataSetId) override
    {
        ZConfigurableMeasurementCommon::UndeleteDataSet(dataSetId);
    }

    // ---- Answers ----
    int GetDataSourceType() const override;
    int GetSourceKind() const override { return 1; }
    QString GetMeasurementName() const override { return GetLongName(); }
    bool IsValid() const override { return true; }
    bool HasDataSets() const override { return true; }
    bool QueryErrorState(bool&) const override { return false; }
    bool DependsOnParameters() const override { return false; }
    bool HasExpression() const override { return false; }
    bool IsUserEditable() const override { return true; }
    bool AllowsCustomUnits() const override { return true; }
    bool CanChangeGenericType(int, int, bool) const override { return true; }
    bool CanChangeBaseUnit() const override { return true; }
    int GetValueType() const override { return GetSettings().valueType; }
    bool HasRecordedValues() const override { return !GetSettings().singleDataSet; }
    bool TracksRuns() const override { return GetSettings().tracksRuns; }
    double GetResolution() const override { return 0.0; }
    ZData::IDataEdit* GetDataEdit(const QUuid& dataSetId) override;
    int GetNaturalIndependentVariableType(int) const override { return GetSettings().valueKind; }
    int GetIndependentVariableType() const override { return GetSettings().independentVariableType; }
    int GetDataSetIndependentVariable(const QUuid&, QUuid&) const override
    {
        return GetSettings().independentVariable;
    }
    int GetIndependentVariable(QUuid&) const override { return GetSettings().independentVariable; }
    bool IsLive() const override { return false; }
    bool UsesRecordedSampleRates() const override { return false; }
    bool IsDataSetLive(const QUuid&) const override { return true; }
    double GetSamplePeriod() const override { return 0.0; }
    double GetSamplePeriodForRate() const override { return 0.0; }
    double GetDataSetSampleRate(const QUuid&) const override { return 0.0; }
    // Only the measurement element: the settings are rebuilt from the data
    // sets when loading.
    void SaveToXml(QDomElement& element) const override { ZDataMeasurement::SaveToXml(element); }
    bool LoadFromXml(const QDomElement& element) override
    {
        return ZConfigurableMeasurementCommon::LoadFromXml(element);
    }
    void CreateDataSet(QUuid& dataSetId, const QString& name, int dataGroupNumber,
                       int independentVariableType) override
    {
        ZConfigurableMeasurementCommon::CreateDataSet(dataSetId, name, dataGroupNumber, independentVariableType);
    }
};
