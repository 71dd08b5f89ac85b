#pragma once

#include "data/measurements/transports/IMeasurementDataTransport.h"

#include <QtCore/QByteArray>
#include <QtCore/QUuid>

namespace ZData {

// Blocks of recorded values of several sensor columns, sent to the page or
// received from it.
class IMultiMeasurementDataTransport {
public:
    virtual ~IMultiMeasurementDataTransport() = default;
    virtual bool HasValues() const = 0;
    virtual int GetTransportCount() const = 0;
    // Null for an index outside the blocks.
    virtual IMeasurementDataTransport* GetTransport(int index) const = 0;
    // A received block for the column's data set; the text is copied. Only
    // blocks of known columns that keep data sets are added (answers whether
    // it was).
    virtual bool AddIncomingTransport(const QUuid& sourceId, const QUuid& dataSetId, unsigned startIndex, int count,
                                      int layout, const QByteArray& data, double timeOffset) = 0;
};

}  // namespace ZData
