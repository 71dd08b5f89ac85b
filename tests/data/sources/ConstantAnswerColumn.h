#pragma once

namespace TestSupport {

// The answers a test column leaves fixed, over any column face: a plain
// column of kind and value type 0 that may change its generic type and base
// unit, holds no data, tracks no runs and has no expression. A test column
// overrides the answers its case is about.
template <class Face>
class ConstantAnswerColumn : public Face {
public:
    using Face::Face;

    int GetSourceKind() const override { return 0; }
    int GetValueType() const override { return 0; }
    bool AllowsCustomUnits() const override { return false; }
    bool CanChangeGenericType(int, int, bool) const override { return true; }
    bool CanChangeBaseUnit() const override { return true; }
    bool IsValid() const override { return true; }
    bool QueryErrorState(bool&) const override { return false; }
    bool HasDataSets() const override { return false; }
    bool HasRecordedValues() const override { return false; }
    bool DependsOnParameters() const override { return false; }
    bool TracksRuns() const override { return false; }
    bool HasExpression() const override { return false; }
    double GetResolution() const override { return 0.0; }
};

}  // namespace TestSupport
