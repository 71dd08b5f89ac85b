/*
 * Plays the calculator's part for a column under test. The public fields are the answers that the
 * overridden queries give, so a test sets them before the column asks. Writing a field raises no
 * event, whereas SetValue stores and announces.
 */
#pragma once

#include "data/calculator/expressions/NeutralCalculationExpression.h"

namespace TestSupport {

// A formula whose value, suggested format and evaluation status the test
// sets; SetValue announces the new result as the calculator does.
class FakeCalculationExpression final : public NeutralCalculationExpression {
public:
    bool GetConstantValue(bool& valid, ZDataValue& out) const override
    {
        valid = evaluable;
        if (!evaluable)
            return false;
        out = value;
        return true;
    }
    bool GetPrecisionFormatter(ZNumberFormatter& out) const override
    {
        if (!hasFormat)
            return false;
        out.SetFixedDecimals(fixedDecimals);
        return true;
    }
    // Needs the whole mask: flags 4 with mask 6 give false, and mask 0 gives true.
    bool HasReferenceFlags(int mask) const override { return (referenceFlags & mask) == mask; }
    // Notes the argument even when the status is a failure, but writes the result only on success,
    // so 1.5 yields 3.0.
    int EvaluateAt(ZDataValue x, ZDataValue& result) override
    {
        lastEvaluatedAt = x;
        if (status == EvaluationOk || status == EvaluationSingleValue)
            result = ZDataValue(x.ToDouble() * 2.0);
        return status;
    }

    void SetValue(const ZDataValue& newValue)
    {
        // Built before the assignment, while value is still the old result; handlers run last and
        // read the new one.
        ZCalculationSupport::ZImmediateCalculationValueChangedEventArgs args(value, newValue);
        value = newValue;
        ImmediateCalculationValueChanged.Raise(*this, args);
    }

    ZDataValue value;
    bool evaluable = true;
    bool hasFormat = false;
    int fixedDecimals = 0;
    int referenceFlags = 0;
    int status = EvaluationOk;
    ZDataValue lastEvaluatedAt;
};

}  // namespace TestSupport
