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
    // The number of aligned rows.
    virtual int GetAlignedCount() = 0;

protected:
    ~IAlignedRowSource() = default;
};

}  // namespace ZData
