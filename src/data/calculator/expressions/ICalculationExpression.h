#pragma once

#include "core/events/ZEvent.h"
#include "core/text/ZNumberFormatter.h"
#include "data/calculator/expressions/ZCalculationExpressionEventArgs.h"
#include "data/values/ZDataValue.h"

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

    // For a formula that reads no data: true, with valid telling whether
    // the formula checked valid and value its folded result (empty when it
    // is not folded). False for every other formula.
    virtual bool GetConstantValue(bool& valid, ZDataValue& value) const = 0;
    // The number-format settings that suit the formula's result; false when
    // it has none, out then untouched.
    virtual bool GetPrecisionFormatter(ZNumberFormatter& out) const = 0;
    // All bits of the mask are among the formula's reference flags.
    virtual bool HasReferenceFlags(int mask) const = 0;
    // Evaluates the formula at the independent value x. On EvaluationOk and
    // EvaluationSingleValue result holds the value (NaN for an imaginary
    // one); any other status leaves result untouched.
    virtual int EvaluateAt(ZDataValue x, ZDataValue& result) = 0;

    ZEvent<ICalculationExpression&, ZExpressionChangedEventArgs&> ExpressionChanged;
    // Raised whenever the result of a single-number formula is computed
    // again.
    ZEvent<ICalculationExpression&, ZImmediateCalculationValueChangedEventArgs&> ImmediateCalculationValueChanged;
    ZEvent<ICalculationExpression&, ZNullTypelist> ExpressionDestroyed;

protected:
    ICalculationExpression() = default;
};

}  // namespace ZCalculationSupport
