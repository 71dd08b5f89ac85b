#pragma once

#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/ZComputedColumnFace.h"
#include "data/measurements/base/ZDataMeasurementFace.h"
#include "data/measurements/independent/ZIndependentColumnFace.h"
#include "data/measurements/independent/ZIndependentMeasurement.h"

#include <QtCore/QVector>

// The wavelength column: an independent column whose values are the
// wavelengths, in nanometres, of the spectra of the columns it follows.
// The repository's master one is hidden and never written to a workbook.
class ZWavelengthMeasurement final
    : public ZComputedColumnFace<ZIndependentColumnFace<ZDataMeasurementFace<ZIndependentMeasurement>>> {
public:
    // The master wavelength column's fixed EUID.
    static constexpr QUuid MasterEUID{0xe84ffdb8, 0xb59b, 0x4345, 0xa4, 0x3f, 0xf3, 0xe6, 0x0d, 0xef, 0xb1, 0x6a};
    static constexpr double Resolution = 1e-8;

    // A null master for the repository's master wavelength column.
    ZWavelengthMeasurement(const QUuid& euid, ZWavelengthMeasurement* master);
    ~ZWavelengthMeasurement() override;

    // ---- Answers ----
    int GetDataSourceType() const override;
    int GetIndependentVariableTypes() const override { return 1; }
    QString GetMeasurementName() const override { return GetLongName(); }
    bool HasRecordedValues() const override { return true; }
    bool TracksRuns() const override { return true; }
    int GetIndependentVariableType() const override { return 6; }
    int GetDataSetIndependentVariable(const QUuid&, QUuid&) const override { return 2; }
    int GetIndependentVariable(QUuid&) const override { return 2; }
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
    void UpdateCrossRunOptions(int, bool) override {}
    void AddDataSet(ZDataSet*) override {}
    void EnsureSpecialDataSets() override {}
};
