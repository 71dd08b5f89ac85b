#pragma once

#include "data/measurements/transports/IMeasurementDataTransport.h"

#include <QtCore/QByteArray>
#include <QtCore/QUuid>

class ZDataSet;

// One block of one data set of one measurement. Outgoing blocks are filled
// from the data set by the multi transport; incoming ones hold their own
// copy of the received text until WriteToDataSet checks and writes it.
class ZMeasurementDataTransport final : public ZData::IMeasurementDataTransport {
public:
    ZMeasurementDataTransport(int layout, const QUuid& sourceId, const QUuid& dataSetId, unsigned startIndex,
                              int maximumCount, int count, double timeOffset);
    ~ZMeasurementDataTransport() = default;
    ZMeasurementDataTransport(const ZMeasurementDataTransport&) = delete;
    ZMeasurementDataTransport& operator=(const ZMeasurementDataTransport&) = delete;

    int GetLayout() const override { return m_layout; }
    ZData::IDataMeasurement* GetDataSource() const override;
    unsigned GetStartIndex() const override { return m_startIndex; }
    int GetCount() const override { return m_count; }
    double GetTimeOffset() const override { return m_timeOffset; }
    QByteArray GetData() const override { return m_buffer; }
    // Checks the layout, the count, the time offset and the text against the
    // count before anything is written; a read-only data set takes values
    // only while its column records into it. InvalidValue (12) for an
    // unknown column or data set.
    int WriteToDataSet() override;

    // Copies the block of the data set with (first, count, pending) records
    // (see ZDataSet::EncodeBlock); an empty buffer and count 0 when nothing
    // was made.
    void Fill(const ZDataSet& dataSet, unsigned first, unsigned count, unsigned pending);
    // The range to send: without a maximum count, from the start index and
    // at most the per-block limit (0: no limit); with one, every committed
    // value from the start index and after them at most that many pending
    // ones.
    void FillFrom(const ZDataSet& dataSet, int perBlockLimit);
    void SetTimeOffset(double offset) { m_timeOffset = offset; }
    void SetIncomingData(const QByteArray& data);
    QUuid GetSourceId() const { return m_sourceId; }
    QUuid GetDataSetId() const { return m_dataSetId; }

private:
    ZDataSet* FindDataSet() const;
    int CheckIncoming(const ZDataSet& dataSet) const;

    int m_layout;
    QUuid m_sourceId;
    QUuid m_dataSetId;
    unsigned m_startIndex;
    int m_maximumCount;
    int m_count;
    double m_timeOffset;
    QByteArray m_buffer;
};
