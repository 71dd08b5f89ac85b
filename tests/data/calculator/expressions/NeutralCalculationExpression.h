/*
 * Supplies a complete, stateless implementation of the calculation interface in which queries
 * answer negatively, modifiers do nothing and evaluations report a fixed status. A derived test
 * formula can therefore override a single method and leave the rest alone. Some output parameters
 * are written and others are left as the caller set them, so a caller has to look at the returned
 * value first.
 */
#pragma once

#include "data/calculator/expressions/ICalculationExpression.h"

namespace TestSupport {

// A formula face answering what a formula without an expression object
// answers: not valid, no dependencies, no independent variable (10), every
// evaluation status 3. Test formulas derive from it and override what their
// test needs.
class NeutralCalculationExpression : public ZCalculationSupport::ICalculationExpression {
public:
    bool IsValid(bool) const override { return false; }
    bool IsPlainReference() const override { return false; }
    bool GetConstantValue(bool&, ZDataValue&) const override { return false; }
    // Both flags are cleared although the answer is false, so a caller that presets them to true
    // reads false afterwards.
    bool GetRangeForm(bool& withoutStep, bool& unbounded) const override
    {
        withoutStep = false;
        unbounded = false;
        return false;
    }
    // Goes through the virtual GetRangeForm, so a derived class that overrides that method changes
    // this answer too unless it overrides both.
    bool GetReferencedRangeForm(bool& withoutStep, bool& unbounded) const override
    {
        return GetRangeForm(withoutStep, unbounded);
    }
    bool HasDependencies() const override { return false; }
    bool IsCalculable() const override { return false; }
    bool GetSmoothingWidth(int&) const override { return false; }
    bool HasDataGroupReference() const override { return false; }
    bool AllReferencesSelectDataGroup() const override { return false; }
    bool ReferencesSensorData() const override { return false; }
    bool GetWindowExtent(bool&, int&, int&) const override { return false; }
    bool IsSingleValue() const override { return false; }
    bool GetAccumulationForm(bool& a, bool& b) const override
    {
        a = false;
        b = false;
        return false;
    }
    bool GetRestartRow(const QUuid&, int, int&) override { return false; }
    bool UsesTM() const override { return false; }
    // The range outputs keep the caller's values; only the false result tells that there is no
    // range.
    bool GetModelRange(bool&, double&, double&, double&, int&) const override { return false; }
    bool GetPrecisionFormatter(ZNumberFormatter&) const override { return false; }
    QUuid GetTargetEUID() const override { return {}; }
    int GetIndependentVariableType() const override { return 10; }
    bool HasReferenceFlags(int) const override { return false; }
    // Empties a list that already holds entries, unlike CollectUsesOfTarget, which leaves its list
    // as it was.
    void GetDependencies(CalcInputList& out) const override { out.clear(); }
    void CollectUsesOfTarget(QList<QUuid>&) override {}
    void AddIndependentDependency(int, const QUuid&, int) override {}
    void RemoveIndependentDependency(int, const QUuid&, int) override {}
    void ReplaceDependencyDataSet(int, const QUuid&, const QUuid&, const QUuid&) override {}
    void SetDependencyInputIndices(const CalcInputList&) override {}
    void SetLiveUpdate(const QUuid&, bool) override {}
    void ChangeReferenceUnit(int, const QUuid&, int, int, int) override {}
    bool Recheck() override { return false; }
    // The value parameter is not written, so a result preset by the caller survives the call.
    int EvaluateAt(ZDataValue, ZDataValue&) override { return NoExpressionObject; }
    int EvaluateWithParameters(ZDataValue, const QVector<double>&, ZDataValue&) override
    {
        return NoExpressionObject;
    }
    int EvaluateRow(const QUuid&, int, ZData::IAlignedRowSource*, const QVector<ZDataValue>*, bool, ZDataValue[2],
                    const std::atomic<bool>*) override
    {
        return NoExpressionObject;
    }

    // The status of a formula face without an expression object.
    static constexpr int NoExpressionObject = 3;
};

}  // namespace TestSupport
