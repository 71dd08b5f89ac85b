#pragma once

class ZDataSet;

namespace ZData {
class IDataBundle;
}

// The column a calculation thread reports to, on the data-engine thread,
// after each order was written into the data set.
class ICalculationThreadOwner {
public:
    // Rows start..end of the data set were written back; true when the owner
    // wants no further notices from this thread.
    virtual bool OnWorkOrderCompleted(ZData::IDataBundle* bundle, ZDataSet* dataSet, unsigned start,
                                      unsigned end) = 0;

protected:
    ~ICalculationThreadOwner() = default;
};
