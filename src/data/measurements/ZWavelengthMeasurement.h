#pragma once

#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/ZDataMeasurementFace.h"
#include "data/measurements/ZIndependentMeasurement.h"

#include <QtCore/QVector>

// The wavelength column: an independent column whose values are the
// wavelengths, in nanometres, of the spectra of the columns it follows.
// The repository's master one is hidden and never written to a workbook.
class ZWavelengthMeasurement final : public ZDataMeasurementFace<ZIndependentMeasurement>,
                                     public ZData::IIndependentMeasurement {
public:
    // The master wavelength column's fixed EUID.
    static constexpr QUuid MasterEUID{0xe84ffdb8, 0xb59b, 0x4345, 0xa4, 0x3f, 0xf3, 0xe6, 0x0d, 0xef, 0xb1, 0x6a};
    static constexpr double Resolution = 1e-8;

    // A null master for the repository's master wavelength column.
    ZWavelengthMeasurement(const QUuid& euid, ZWavelengthMeasurement* master);
    ~ZWavelengthMeasurement() override;

    // ---- IIndependentMeasurement ----
    int GetIndependentKind() const override { return ZIndependentMeasurement::GetIndependentKind(); }
    void AddAssociation(const ZDataToken& token) override { ZIndependentMeasurement::AddAssociation(token); }
    void RemoveAssociation(const ZDataToken& token) override { ZIndependentMeasurement::RemoveAssociation(token); }
    void UpdateAssociationDataSet(const ZDataToken& token, const QUuid& dataSetId) override
    {
        ZIndependentMeasurement::UpdateAssociationDataSet(token, dataSetId);
    }

    // ---- Answers ----
    int GetDataSourceType() const override;
    int GetSourceKind() const override { return 1; }
    int GetValueType() const override { return 1; }
    int GetIndependentVariableTypes() const override { return 1; }
    QString GetMeasurementName() const override { return GetLongName(); }
    bool IsUserEditable() const override { return false; }
    bool QueryErrorState(bool&) const override { return false; }
    bool DependsOnParameters() const override { return false; }
    bool HasExpression() const override { return false; }
    bool AllowsCustomUnits() const override { return false; }
    bool CanChangeGenericType(int, int, bool) const override { return false; }
    bool CanChangeBaseUnit() const override { return false; }
    bool IsValid() const override { return true; }
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return true; }
    bool TracksRuns() const override { return true; }
    int GetIndependentVariableType() const override { return 6; }
    int GetNaturalIndependentVariableType(int) const override { return 1; }
    int GetDataSetIndependentVariable(const QUuid&, QUuid&) const override { return 2; }
    int GetIndependentVariable(QUuid&) const override { return 2; }
    bool IsDataSetLive(const QUuid&) const override { return true; }
    double GetSamplePeriodForRate() const override { return 0.0; }
    ZDataResultCode GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const override
    {
        return ZDataMeasurement::GetTypicalRange(minimum, maximum);
    }
    // Fixed, not computed from the data sets.
    double GetResolution() const override { return Resolution; }
    double ComputeResolution() const override { return Resolution; }
    // Not written to or read from the workbook.
    void SaveToXml(QDomElement&) const override {}
    bool LoadFromXml(const QDomElement&) override { return true; }
    void SetCrossRunGroups(const QVector<int>&) override {}
    void CreateDataSet(QUuid&, const QString&, int, int) override {}
    void GetOrCreateDataSet(int, int, const QUuid&) override {}
    void UpdateCrossRunOptions(int, bool) override {}
    void AddDataSet(ZDataSet*) override {}
    void EnsureSpecialDataSets() override {}
};
