#pragma once

#include "data/calculator/expressions/ICalculationExpression.h"

class ZCrossRunMeasurement;

// The fixed "formula" of a cross-run column: row by row the mean or the
// sample standard deviation of the source's participating runs, each run one
// bundle input. It has no text, no symbols and nothing to check, so it
// answers the calculator's questions with fixed answers; where such an
// answer has output arguments they are set to "none".
class ZCrossRunCalculationExpression final : public ZCalculationSupport::ICalculationExpression {
public:
    // Reads the column's data group now: 14 the mean, 15 the deviation.
    explicit ZCrossRunCalculationExpression(ZCrossRunMeasurement& column);

    bool IsValid(bool) const override { return true; }
    bool IsPlainReference() const override { return true; }
    bool GetConstantValue(bool& valid, ZDataValue& value) const override;
    bool GetRangeForm(bool& withoutStep, bool& unbounded) const override;
    bool GetReferencedRangeForm(bool& withoutStep, bool& unbounded) const override;
    bool HasDependencies() const override { return false; }
    bool IsCalculable() const override { return false; }
    bool GetSmoothingWidth(int& width) const override;
    bool HasDataGroupReference() const override { return false; }
    bool AllReferencesSelectDataGroup() const override { return true; }
    // Raises the use count of a sensor source.
    bool ReferencesSensorData() const override { return true; }
    bool GetWindowExtent(bool& wholeSeries, int& reach, int& halfWidth) const override;
    bool IsSingleValue() const override { return false; }
    // Accumulating, so the column is never live.
    bool GetAccumulationForm(bool& running, bool& sequence) const override;
    bool GetRestartRow(const QUuid&, int, int& restart) override;
    bool UsesTM() const override { return false; }
    bool GetModelRange(bool& byStep, double& from, double& to, double& step, int& count) const override;
    bool GetPrecisionFormatter(ZNumberFormatter&) const override { return false; }
    QUuid GetTargetEUID() const override;
    // The column's data group.
    int GetIndependentVariableType() const override { return m_dataGroup; }
    bool HasReferenceFlags(int) const override { return false; }
    // The whole source without run groups; else one named data set per run
    // group that has one, in the order of the groups.
    void GetDependencies(CalcInputList& out) const override;
    void CollectUsesOfTarget(QList<QUuid>&) override {}
    // Remembers the bundle input of the independent variable.
    void AddIndependentDependency(int, const QUuid&, int inputIndex) override { m_independentInput = inputIndex; }
    void RemoveIndependentDependency(int, const QUuid&, int) override {}
    void ReplaceDependencyDataSet(int, const QUuid&, const QUuid&, const QUuid&) override {}
    void SetDependencyInputIndices(const CalcInputList&) override {}
    void SetLiveUpdate(const QUuid&, bool) override {}
    void ChangeReferenceUnit(int, const QUuid&, int, int, int) override {}
    bool Recheck() override { return true; }
    int EvaluateAt(ZDataValue, ZDataValue&) override { return NotEvaluable; }
    int EvaluateWithParameters(ZDataValue, const QVector<double>&, ZDataValue&) override { return NotEvaluable; }
    // The mean or deviation over the runs' aligned values at the row; time
    // columns and the cross-run data sets themselves do not take part, nor
    // does a run too short to reach the row. Always 0.
    int EvaluateRow(const QUuid& dataSet, int row, ZData::IAlignedRowSource* bundle, const QVector<ZDataValue>* fixed,
                    bool rowIndexed, ZDataValue results[2],
                    const std::atomic<bool>* stopRequested = nullptr) override;

    int GetIndependentInput() const { return m_independentInput; }

private:
    static constexpr int NotEvaluable = 3;

    // The mean, or the sample deviation, of n values of sum s and sum of
    // squares q; 0 where it is not defined.
    double Combine(int n, double s, double q) const;

    ZCrossRunMeasurement& m_column;
    int m_dataGroup;
    int m_independentInput = -1;
};
