/*
 * Gives tests a measurement column that answers nearly every query with a constant. The type and
 * the renaming permission come from public fields read at call time, so a test can change them
 * between calls.
 */
#pragma once

#include "data/measurements/IDataMeasurement.h"
#include "data/sources/ZDataSourceFace.h"
#include "data/values/DataSourceTypes.h"

namespace TestSupport {

// A measurement column whose type and renaming permission the test sets.
class FakeDataMeasurement final : public ZDataSourceFace<ZDataSource, ZData::IDataMeasurement> {
public:
    int GetDataSourceType() const override { return type; }
    int GetSourceKind() const override { return 0; }
    int GetValueType() const override { return 0; }
    bool AllowsCustomUnits() const override { return false; }
    bool CanChangeGenericType(int, int, bool) const override { return false; }
    bool CanChangeBaseUnit() const override { return false; }
    bool IsValid() const override { return true; }
    // Reports no error and leaves the reference argument unwritten, so a caller that reads it must
    // give it a value beforehand.
    bool QueryErrorState(bool&) const override { return false; }
    int GetIndependentVariableTypes() const override { return 0; }
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return true; }
    bool DependsOnParameters() const override { return false; }
    bool TracksRuns() const override { return true; }
    bool HasExpression() const override { return false; }
    double GetResolution() const override { return 0.0; }

    bool PermitsDataSetRenaming() const override { return permitsRenaming; }

    int type = ZDataSourceType::SensorMeasurement;
    // Renaming starts out refused; a test of the permitted case has to set this first.
    bool permitsRenaming = false;
};

}  // namespace TestSupport
