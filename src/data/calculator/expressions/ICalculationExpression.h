#pragma once

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <atomic>

#include "core/events/ZEvent.h"
#include "core/text/ZNumberFormatter.h"
#include "data/calculator/evaluation/EvaluationResult.h"
#include "data/calculator/expressions/ZCalculationExpressionEventArgs.h"
#include "data/calculator/tree/CalcInput.h"
#include "data/values/ZDataValue.h"

namespace ZData {
class IAlignedRowSource;
}

namespace ZCalculationSupport {

// A formula as the columns it drives see it. The calculator owns the
// formula; a column only borrows it, so the face announces its own
// destruction and every column that keeps the pointer lets go of it then.
class ICalculationExpression {
public:
    // Referenced-column bit of a user-entered column: a calculation over
    // entered values counts every existing row as holding a value.
    static constexpr int UserEnteredReference = 0x800000;

    // What EvaluateAt answers: a number, and a single value standing for
    // the whole column.
    static constexpr int EvaluationOk = 0;
    static constexpr int EvaluationSingleValue = 2;

    // Raises ExpressionDestroyed, with this face as sender, before the
    // events go; the derived parts are already gone by then, so a handler
    // uses the sender only to know which formula it was.
    virtual ~ICalculationExpression()
    {
        if (ExpressionDestroyed.HandlerCount() > 0)
            ExpressionDestroyed.Raise(*this);
    }

    ICalculationExpression(const ICalculationExpression&) = delete;
    ICalculationExpression& operator=(const ICalculationExpression&) = delete;

    // The operations below stand in the face's slot order.

    // The formula checked valid (check code 0 or 1); flag does not change
    // the answer.
    virtual bool IsValid(bool flag) const = 0;
    // The whole formula is one column reference.
    virtual bool IsPlainReference() const = 0;
    // For a formula that reads no data: true, with valid telling whether
    // the formula checked valid and value its folded result (empty when it
    // is not folded). False for every other formula.
    virtual bool GetConstantValue(bool& valid, ZDataValue& value) const = 0;
    // The formula defines a model range: true, with whether the range lacks
    // a count or step and whether it is unbounded. Both outputs false first.
    virtual bool GetRangeForm(bool& withoutStep, bool& unbounded) const = 0;
    // The formula reads one model-range column and nothing else: true, with
    // that range's form. Both outputs false first.
    virtual bool GetReferencedRangeForm(bool& withoutStep, bool& unbounded) const = 0;
    // The formula's result depends on columns or on other formulas' symbols.
    virtual bool HasDependencies() const = 0;
    // The target column may compute the formula now.
    virtual bool IsCalculable() const = 0;
    // The widest smoothing window of the formula; false when it smooths
    // nothing, width then untouched.
    virtual bool GetSmoothingWidth(int& width) const = 0;
    // Some reference, or every measurement reference, selects a data group.
    virtual bool HasDataGroupReference() const = 0;
    virtual bool AllReferencesSelectDataGroup() const = 0;
    virtual bool ReferencesSensorData() const = 0;
    // How far a row's value reaches into its neighbours: the whole series,
    // or reach points on one side and a derivative half width. False when a
    // row needs only itself.
    virtual bool GetWindowExtent(bool& wholeSeries, int& reach, int& halfWidth) const = 0;
    // The formula yields one value for the whole column.
    virtual bool IsSingleValue() const = 0;
    // The formula accumulates over the rows (a running sum or a sequence
    // function); a and b tell the two accumulation classes apart.
    virtual bool GetAccumulationForm(bool& a, bool& b) const = 0;
    // A column statistic of the data set that changed at row: true when its
    // values must be computed again from restart on.
    virtual bool GetRestartRow(const QUuid& dataSet, int row, int& restart) = 0;
    // The row index is the independent variable, whatever the inputs are.
    virtual bool UsesTM() const = 0;
    // The model range the formula defines, by step (from, to, step) or by
    // count (from, to, count); false when it defines none.
    virtual bool GetModelRange(bool& byStep, double& from, double& to, double& step, int& count) const = 0;
    // The number-format settings that suit the formula's result; false when
    // it has none, out then untouched.
    virtual bool GetPrecisionFormatter(ZNumberFormatter& out) const = 0;
    // The column that receives the formula's values; null while unbound.
    virtual QUuid GetTargetEUID() const = 0;
    // What the target column takes as its independent variable (10: none
    // known).
    virtual int GetIndependentVariableType() const = 0;
    // All bits of the mask are among the formula's reference flags.
    virtual bool HasReferenceFlags(int mask) const = 0;
    // A copy of the formula's inputs; out is emptied first.
    virtual void GetDependencies(CalcInputList& out) const = 0;
    // Adds the target columns of the other formulas that read this one's
    // target.
    virtual void CollectUsesOfTarget(QList<QUuid>& out) = 0;
    // The target column's own input for its independent variable, at
    // bundle input inputIndex; appended when index is past the inputs.
    virtual void AddIndependentDependency(int index, const QUuid& source, int inputIndex) = 0;
    virtual void RemoveIndependentDependency(int index, const QUuid& source, int inputIndex) = 0;
    // Input index of column source moves from data set oldDataSet to
    // newDataSet.
    virtual void ReplaceDependencyDataSet(int index, const QUuid& source, const QUuid& oldDataSet,
                                          const QUuid& newDataSet) = 0;
    // The bundle input indices the target column gave the inputs, by
    // position.
    virtual void SetDependencyInputIndices(const CalcInputList& from) = 0;
    // Column source starts or ends a live update of the formulas that read
    // it.
    virtual void SetLiveUpdate(const QUuid& source, bool active) = 0;
    // The unit in which input index of column source is shown changed.
    virtual void ChangeReferenceUnit(int index, const QUuid& source, int shownUnit, int oldUnit, int newUnit) = 0;
    // Checks the formula again without parsing; true when that changed it.
    virtual bool Recheck() = 0;
    // Evaluates the formula at the independent value x. On EvaluationOk and
    // EvaluationSingleValue result holds the value (NaN for an imaginary
    // one); any other status leaves result untouched.
    virtual int EvaluateAt(ZDataValue x, ZDataValue& result) = 0;
    // As EvaluateAt, with a curve fit's parameter values.
    virtual int EvaluateWithParameters(ZDataValue x, const QVector<double>& parameters, ZDataValue& result) = 0;
    // Evaluates one aligned row of the target column's bundle for data set
    // dataSet: results[0] the independent value, results[1] the value. fixed
    // holds the values of inputs that are no bundle input (may be null);
    // rowIndexed makes the row number the independent value. A long row
    // ends early once stopRequested (may be null) is set.
    virtual int EvaluateRow(const QUuid& dataSet, int row, ZData::IAlignedRowSource* bundle,
                            const QVector<ZDataValue>* fixed, bool rowIndexed, ZDataValue results[2],
                            const std::atomic<bool>* stopRequested = nullptr) = 0;
    // Rows firstRow..firstRow + count - 1 as EvaluateRow answers each, into
    // results (status, independent and dependent value; the values only
    // where the status carries them). Ends after the first row whose status
    // is above EvaluationSingleValue, or after a row once stopRequested is
    // set: the rows answered, at least one when count is positive. Row by
    // row here; a formula that can do better evaluates the rows together.
    virtual int EvaluateRows(const QUuid& dataSet, int firstRow, int count, ZData::IAlignedRowSource* bundle,
                             const QVector<ZDataValue>* fixed, bool rowIndexed, EvaluationResult* results,
                             const std::atomic<bool>* stopRequested = nullptr)
    {
        for (int answered = 0; answered < count;) {
            EvaluationResult& result = results[answered++];
            ZDataValue values[2] = {ZDataValue(0.0), ZDataValue(0.0)};
            result.status = EvaluateRow(dataSet, firstRow + answered - 1, bundle, fixed, rowIndexed, values,
                                        stopRequested);
            result.independentValue = values[0];
            result.value = values[1];
            if (result.status > EvaluationSingleValue || (stopRequested && stopRequested->load()))
                return answered;
        }
        return count;
    }

    ZEvent<ICalculationExpression&, ZExpressionChangedEventArgs&> ExpressionChanged;
    // Raised whenever the result of a single-number formula is computed
    // again.
    ZEvent<ICalculationExpression&, ZImmediateCalculationValueChangedEventArgs&> ImmediateCalculationValueChanged;
    ZEvent<ICalculationExpression&, ZNullTypelist> ExpressionDestroyed;

protected:
    ICalculationExpression() = default;
};

}  // namespace ZCalculationSupport
