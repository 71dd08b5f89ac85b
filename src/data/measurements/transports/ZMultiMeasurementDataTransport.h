#pragma once

#include "data/measurements/transports/IMultiMeasurementDataTransport.h"

#include <memory>
#include <vector>

class ZDataSet;
class ZMeasurementDataTransport;

namespace ZData {
class ISensorMeasurement;
}

// An owned list of per-measurement blocks with a per-block value limit:
// 512 values, or none when made with noLimit.
class ZMultiMeasurementDataTransport final : public ZData::IMultiMeasurementDataTransport {
public:
    static constexpr int DefaultBlockLimit = 512;

    explicit ZMultiMeasurementDataTransport(bool noLimit);
    ~ZMultiMeasurementDataTransport() override;
    ZMultiMeasurementDataTransport(const ZMultiMeasurementDataTransport&) = delete;
    ZMultiMeasurementDataTransport& operator=(const ZMultiMeasurementDataTransport&) = delete;

    bool HasValues() const override { return m_hasData; }
    int GetTransportCount() const override { return int(m_blocks.size()); }
    ZData::IMeasurementDataTransport* GetTransport(int index) const override;
    bool AddIncomingTransport(const QUuid& sourceId, const QUuid& dataSetId, unsigned startIndex, int count,
                              int layout, const QByteArray& data, double timeOffset) override;

    // An outgoing block of the data set from the start index. With a
    // maximum count the block is the committed values from start (at most
    // the per-block limit) and then up to that many pending values; without
    // one, at most the per-block limit of values from start.
    void AddMeasurement(ZData::ISensorMeasurement* measurement, ZDataSet* dataSet, unsigned startIndex,
                        int maximumCount);
    int GetBlockLimit() const { return m_blockLimit; }

private:
    bool m_hasData = false;
    int m_blockLimit;
    std::vector<std::unique_ptr<ZMeasurementDataTransport>> m_blocks;
};
