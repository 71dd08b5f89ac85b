#pragma once

class ZDataValue;

namespace ZData {

// The aligned rows of a bundle, as the calculator's evaluator reads them. It
// is the part of the bundle face that row-by-row readers need, so they can be
// given any source of aligned rows.
class IAlignedRowSource {
public:
    // The dependent value of input i at an aligned row: 0 on success, 6 when
    // i is not below the input count, otherwise the input's read result.
    virtual int GetInputValue(int i, int row, ZDataValue& value) = 0;
    // Input i's values of the rows firstRow, firstRow + 1, ... up to count of
    // them, into values, in one call: the number of leading rows read, each
    // exactly as GetInputValue reads it with result 0. The run stops before
    // the first row it cannot give so (one whose read fails, or one it leaves
    // to GetInputValue); it may have written that row's slot and the ones
    // after it: the caller reads that row alone with GetInputValue for its
    // result and value, and goes on after it. 0 when count is not positive
    // or i is no input.
    virtual int GetInputValueRun(int i, int firstRow, int count, ZDataValue* values) = 0;
    // The number of aligned rows.
    virtual int GetAlignedCount() = 0;

protected:
    ~IAlignedRowSource() = default;
};

}  // namespace ZData
