#pragma once

#include <QtCore/QByteArray>

namespace ZData {

class IDataMeasurement;

// One block of recorded values of one data set: the base64 text of the raw
// 12-byte storage records of a range, with the independent values first in
// layout 2. The owning multi transport deletes its blocks.
class IMeasurementDataTransport {
public:
    // Layout 1: uniformly spaced independent values that follow from the
    // time offset; layout 2: the independent values travel too.
    static constexpr int UniformLayout = 1;
    static constexpr int PairLayout = 2;

    virtual int GetLayout() const = 0;
    // The column, when it is one that keeps data sets; else null.
    virtual IDataMeasurement* GetDataSource() const = 0;
    virtual unsigned GetStartIndex() const = 0;
    virtual int GetCount() const = 0;
    virtual double GetTimeOffset() const = 0;
    virtual QByteArray GetData() const = 0;
    // Writes an incoming block into its data set; answers a ZDataResultCode.
    virtual int WriteToDataSet() = 0;

protected:
    ~IMeasurementDataTransport() = default;
};

}  // namespace ZData
