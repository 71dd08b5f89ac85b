/*
 * A data source with fixed answers in which only the editability can vary, and which can announce
 * its deletion while it stays alive.
 */
#pragma once

#include "data/measurements/single/ZSingleValueDataSourceFace.h"
#include "data/values/DataSourceTypes.h"

namespace TestSupport {

// An experimental constant whose editability the test sets.
class FakeSingleValueSource final : public ZSingleValueDataSourceFace<> {
public:
    // A fresh id for each instance keeps two sources in one test distinct.
    FakeSingleValueSource() : ZSingleValueDataSourceFace<>(QUuid::createUuid()) {}

    // Announces the deletion as the repository does before deleting a column.
    void AnnounceDeletion()
    {
        // Nothing is destroyed here, so handlers receive a usable source and the test can inspect
        // it afterwards.
        ZData::ZDataSourceDeletedEventArgs args(this, false);
        RaiseDataSourceDeleted(args);
    }

    // Read on each call, so a test may flip editable halfway.
    bool IsUserEditable() const override { return editable; }
    int GetDataSourceType() const override { return ZDataSourceType::ExperimentalConstant; }
    int GetSourceKind() const override { return 0; }
    int GetValueType() const override { return 1; }
    bool AllowsCustomUnits() const override { return false; }
    bool CanChangeGenericType(int, int, bool) const override { return false; }
    bool CanChangeBaseUnit() const override { return false; }
    bool IsValid() const override { return true; }
    bool QueryErrorState(bool&) const override { return false; }
    // The 5 here and the 1e-8 below equal what ZExperimentalConstant is tested to answer.
    int GetIndependentVariableTypes() const override { return 5; }
    bool HasDataSets() const override { return false; }
    bool HasRecordedValues() const override { return false; }
    bool DependsOnParameters() const override { return false; }
    bool TracksRuns() const override { return false; }
    bool HasExpression() const override { return false; }
    double GetResolution() const override { return 1e-8; }

    bool editable = true;
};

}  // namespace TestSupport
