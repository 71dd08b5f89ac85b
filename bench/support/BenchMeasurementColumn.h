/*
 * Answers the measurement interface's queries with constants, so a query costs no more than a
 * virtual call; only the source type varies between instances. Derived columns override what
 * differs, as RecordedColumn does with TracksRuns.
 */
#pragma once

#include <QtCore/QUuid>

#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurementFace.h"

namespace BenchData {

// A recorded, run-tracking measurement column of a given type with fixed
// answers: the repository benchmarks weigh the registry, not the column.
class BenchMeasurementColumn : public ZDataMeasurementFace<ZDataMeasurement> {
public:
    // Each column gets a fresh random id, so many of one type can exist side by side without
    // sharing an id.
    explicit BenchMeasurementColumn(int type) : ZDataMeasurementFace(QUuid::createUuid()), m_type(type) {}

    int GetDataSourceType() const override { return m_type; }
    int GetSourceKind() const override { return 0; }
    int GetValueType() const override { return 1; }
    bool AllowsCustomUnits() const override { return false; }
    bool CanChangeGenericType(int, int, bool) const override { return false; }
    bool CanChangeBaseUnit() const override { return false; }
    bool IsValid() const override { return true; }
    // Returns false without writing the reference argument, so a caller must not read a state from
    // it.
    bool QueryErrorState(bool&) const override { return false; }
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return true; }
    bool DependsOnParameters() const override { return false; }
    bool TracksRuns() const override { return true; }
    bool HasExpression() const override { return false; }
    double GetResolution() const override { return 0.0; }

private:
    int m_type;
};

}  // namespace BenchData
