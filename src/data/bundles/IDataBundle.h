#pragma once

class ZDataValue;

namespace ZData {

// The face of a bundle of aligned inputs that readers of its rows call: the
// calculator's evaluator, exports and analyses. Results are the data codes
// (0 success, 6 an input index that is not below the number of inputs).
class IDataBundle {
public:
    // The dependent value of input i at an aligned row.
    virtual int GetInputValue(int i, int row, ZDataValue& value) = 0;
    // The number of aligned rows.
    virtual int GetAlignedCount() = 0;

protected:
    ~IDataBundle() = default;
};

}  // namespace ZData
