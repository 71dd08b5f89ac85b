/*
 * Sends recorded run data out as blocks of base64 text and writes incoming blocks back into data
 * sets, checking both directions. Outgoing tests build a run with AddRun and Fill, hand it over
 * with a start index and a maximum, and inspect the one block that results. Incoming tests queue
 * text with AddIncomingTransport, which refuses an unknown column, and leave the checks of count,
 * layout, text and access to WriteToDataSet. A record is 12 bytes, a 4-byte attribute word and an
 * 8-byte double, so it takes 16 characters of text.
 */
#include "data/measurements/transports/ZMultiMeasurementDataTransport.h"

#include "data/datasets/ZDataSet.h"
#include "data/measurements/independent/IndependentColumnSupport.h"
#include "data/measurements/transports/ZMeasurementDataTransport.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/repository/RepositoryFixture.h"
#include "data/storage/StagingFolder.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QVector>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Sensor columns with run data sets, and a transport to fill from them.
class TransportTest : public TestSupport::RepositoryTest {
protected:
    // The data caches map their files there.
    TestSupport::StagingFolder staging;
    ZSensorMeasurement* AddSensor() { return Add<ZSensorMeasurement>(QUuid::createUuid()); }

    // A run data set; with a period its times are an interval storage from
    // start, else they are stored.
    ZDataSet* AddRun(ZSensorMeasurement& column, bool readOnly, double period = 0.1)
    {
        IDataStorage* independent = nullptr;
        IDataStorage* dependent = nullptr;
        // The last argument picks interval storage, so a period of 0.0 gives stored times instead.
        column.CreateStorages(1, 1, independent, dependent, period, period > 0.0);
        QUuid made;
        column.CreateDataSetWithStorages(made, ZDataMeasurement::RunGroupType, 1, QUuid::createUuid(), QString(),
                                         1, readOnly, independent, dependent, QString());
        return column.GetDataSetByID(made);
    }
    // count values value(i) at times start + i × 0.1 (stored times are squared when not uniform).
    static void Fill(ZDataSet& dataSet, int count, double start, bool pending = false, bool uniform = true)
    {
        QVector<ZDataValue> times;
        QVector<ZDataValue> values;
        for (int i = 0; i < count; ++i) {
            // The squared times first differ from even spacing at i = 2, with 0.4 instead of 0.2;
            // for two values both forms give 0 and 0.1.
            const double offset = uniform ? i * 0.1 : i * i * 0.1;
            times.append(ZDataValue(start + offset));
            // Numbering restarts at 1.5 on each call, so a second batch of three holds 1.5, 2.5
            // and 3.5 whatever came before.
            ZDataValue value(1.5 + i);
            if (pending)
                value.SetAttributes(ZDataValue::KindReal | ZDataValue::Pending);
            values.append(value);
        }
        // Read-only runs are filled this way too. A failed ASSERT leaves only this helper, not the
        // calling test.
        ASSERT_EQ(dataSet.AppendPoints(times, values, true), ZDataResultCode::NoError);
    }
    static std::vector<double> Values(const ZDataSet& dataSet)
    {
        std::vector<double> values;
        for (unsigned i = 0; i < dataSet.GetSampleCount(); ++i) {
            ZDataValue value;
            dataSet.GetDependentValue(i, value);
            values.push_back(value.ToDouble());
        }
        return values;
    }
    // The count check is non-fatal, because ASSERT cannot be used in a function that returns a
    // value.
    const ZData::IMeasurementDataTransport& Only(const ZMultiMeasurementDataTransport& transport)
    {
        EXPECT_EQ(transport.GetTransportCount(), 1);
        return *transport.GetTransport(0);
    }
};

TEST_F(TransportTest, OneValueTravelsAsTheBase64OfItsRecord)
{
    ZSensorMeasurement* column = AddSensor();
    ZDataSet* run = AddRun(*column, true);
    Fill(*run, 1, 2.0);
    ZMultiMeasurementDataTransport transport(false);
    transport.AddMeasurement(column, run, 0, 0);
    const ZData::IMeasurementDataTransport& block = Only(transport);
    // Attribute word 1 (a real number), then the double 1.5, little-endian.
    EXPECT_EQ(block.GetData(), QByteArray("AQAAAAAAAAAAAPg/"));
    EXPECT_EQ(block.GetLayout(), ZData::IMeasurementDataTransport::UniformLayout);
    EXPECT_EQ(block.GetCount(), 1);
    // With even spacing no times are sent, so the start time travels as the offset.
    EXPECT_DOUBLE_EQ(block.GetTimeOffset(), 2.0);
    EXPECT_EQ(block.GetDataSource(), column);
    EXPECT_TRUE(transport.HasValues());
}

TEST_F(TransportTest, StoredTimesTravelFirstInTheSecondLayout)
{
    ZSensorMeasurement* column = AddSensor();
    ZDataSet* run = AddRun(*column, true, 0.0);
    Fill(*run, 2, 2.0, false, false);
    ZMultiMeasurementDataTransport transport(false);
    transport.AddMeasurement(column, run, 0, 0);
    const ZData::IMeasurementDataTransport& block = Only(transport);
    EXPECT_EQ(block.GetLayout(), ZData::IMeasurementDataTransport::PairLayout);
    // Times 2.0 and 2.1, then values 1.5 and 2.5.
    const QByteArray times = QByteArray::fromBase64(block.GetData().left(32));
    // Two records make 24 bytes, or 32 characters, so the value part begins at character 32.
    const QByteArray values = QByteArray::fromBase64(block.GetData().mid(32));
    ASSERT_EQ(times.size(), 24);
    ASSERT_EQ(values.size(), 24);
    double second = 0.0;
    // The second record starts at byte 12 and its double follows 4 attribute bytes, hence byte 16.
    std::memcpy(&second, times.constData() + 16, sizeof second);
    EXPECT_DOUBLE_EQ(second, 2.1);
    std::memcpy(&second, values.constData() + 16, sizeof second);
    EXPECT_DOUBLE_EQ(second, 2.5);
    // The stored times already include the start of 2.0, so the offset stays zero.
    EXPECT_DOUBLE_EQ(block.GetTimeOffset(), 0.0);
}

TEST_F(TransportTest, LongRunsTravelInBlocksOfAtMost512Values)
{
    ZSensorMeasurement* column = AddSensor();
    ZDataSet* run = AddRun(*column, true);
    Fill(*run, 2000, 1.0);
    struct Case {
        bool noLimit;
        unsigned start;
        int maximum;
        unsigned firstIndex;
        int count;
        double offset;
    };
    // With 2000 rows, a start of 512 gives rows 512 to 1023, a start of 1800 gives the 200 rows
    // left, and a start of 2000 gives an empty block. The offset is the run's start time only in a
    // block that begins at row 0; the later blocks carry 0.0.
    const Case cases[] = {
        {false, 0, 0, 0, 512, 1.0},
        {false, 512, 0, 512, 512, 0.0},
        {false, 1800, 0, 1800, 200, 0.0},
        {false, 2000, 0, 2000, 0, 0.0},
        {true, 0, 0, 0, 2000, 1.0},
        // A maximum count takes every committed value: the block limit
        // serves requests that go on from where the last one stopped.
        {false, 0, 10, 0, 2000, 1.0},
    };
    for (const Case& c : cases) {
        ZMultiMeasurementDataTransport transport(c.noLimit);
        transport.AddMeasurement(column, run, c.start, c.maximum);
        const ZData::IMeasurementDataTransport& block = Only(transport);
        SCOPED_TRACE(c.start);
        EXPECT_EQ(block.GetCount(), c.count);
        EXPECT_EQ(block.GetData().size(), c.count * 16);
        if (c.count > 0) {
            EXPECT_EQ(block.GetStartIndex(), c.firstIndex);
        }
        EXPECT_DOUBLE_EQ(block.GetTimeOffset(), c.offset);
        EXPECT_EQ(transport.HasValues(), c.count > 0);
    }
}

TEST_F(TransportTest, MaximumCountModeSendsThePendingValues)
{
    ZSensorMeasurement* column = AddSensor();
    ZDataSet* run = AddRun(*column, true);
    Fill(*run, 100, 0.0);
    Fill(*run, 5, 10.0, true);
    ASSERT_EQ(run->GetCommittedSampleCount(), 100u);
    ZMultiMeasurementDataTransport transport(false);
    // No committed value lies at or after row 100, so all five pending ones are sent; the limit of
    // 10 is not reached.
    transport.AddMeasurement(column, run, 100, 10);
    const ZData::IMeasurementDataTransport& block = Only(transport);
    EXPECT_EQ(block.GetStartIndex(), 100u);
    EXPECT_EQ(block.GetCount(), 5);

    ZMultiMeasurementDataTransport withCommitted(false);
    // The maximum limits the pending values only: rows 98 and 99 are committed and come in
    // addition to three of the five pending ones, which makes 5.
    withCommitted.AddMeasurement(column, run, 98, 3);
    EXPECT_EQ(Only(withCommitted).GetStartIndex(), 98u);
    EXPECT_EQ(Only(withCommitted).GetCount(), 5);
}

// The manual-sampling request asks the repository for the whole run from
// index 0 with a number of preview points: past 512 rows it still gets
// every row and the proposed ones after them.
TEST_F(TransportTest, AManualRunPastOneBlockKeepsEveryRowAndItsPreview)
{
    ZSensorMeasurement* column = AddSensor();
    ZDataSet* run = AddRun(*column, true);
    Fill(*run, 600, 0.0);
    Fill(*run, 3, 60.0, true);
    ASSERT_EQ(run->GetCommittedSampleCount(), 600u);
    // The limit of 10 preview points exceeds the three pending values, so the block holds 600 + 3
    // records.
    const std::unique_ptr<ZMultiMeasurementDataTransport> transport(repository->CreateSensorDataTransport(1, false, 10));
    ASSERT_NE(transport, nullptr);
    const ZData::IMeasurementDataTransport& block = Only(*transport);
    EXPECT_EQ(block.GetStartIndex(), 0u);
    EXPECT_EQ(block.GetCount(), 603);
    // The last record is the third proposed value, 1.5 + 2.
    const QByteArray last = QByteArray::fromBase64(block.GetData().right(16));
    ASSERT_EQ(last.size(), 12);
    double value = 0.0;
    std::memcpy(&value, last.constData() + 4, sizeof value);
    EXPECT_DOUBLE_EQ(value, 3.5);
}

TEST_F(TransportTest, IncomingBlocksNeedAColumnThatKeepsDataSets)
{
    ZSensorMeasurement* column = AddSensor();
    ZMultiMeasurementDataTransport transport(false);
    // No column has this identifier, so the block is refused at once and leaves no entry behind.
    EXPECT_FALSE(transport.AddIncomingTransport(QUuid::createUuid(), QUuid::createUuid(), 0, 1, 1,
                                                QByteArray("AQAAAAAAAAAAAPg/"), 0.0));
    // The column is known but the data set is not; this passes here and fails only on writing.
    EXPECT_TRUE(transport.AddIncomingTransport(column->GetEUID(), QUuid::createUuid(), 0, 1, 1,
                                               QByteArray("AQAAAAAAAAAAAPg/"), 0.0));
    EXPECT_EQ(transport.GetTransportCount(), 1);
    EXPECT_FALSE(transport.HasValues());
    EXPECT_EQ(transport.GetTransport(-1), nullptr);
    EXPECT_EQ(transport.GetTransport(1), nullptr);
    // An unknown data set writes nothing.
    EXPECT_EQ(transport.GetTransport(0)->WriteToDataSet(), int(ZDataResultCode::InvalidValue));
}

TEST_F(TransportTest, IncomingBlockIsWrittenFromItsOwnCopy)
{
    ZSensorMeasurement* source = AddSensor();
    ZDataSet* recorded = AddRun(*source, true);
    Fill(*recorded, 3, 0.0);
    ZMultiMeasurementDataTransport outgoing(false);
    outgoing.AddMeasurement(source, recorded, 0, 0);
    QByteArray text = outgoing.GetTransport(0)->GetData();

    ZSensorMeasurement* target = AddSensor();
    ZDataSet* copy = AddRun(*target, false);
    // The target already holds one value; writing three from index 0 must end with three values,
    // not four.
    Fill(*copy, 1, 0.0);
    ZMultiMeasurementDataTransport incoming(false);
    std::vector<char> buffer(text.cbegin(), text.cend());
    // fromRawData does not copy the bytes, so the array still refers to buffer and the transport
    // needs a deep copy of its own.
    ASSERT_TRUE(incoming.AddIncomingTransport(target->GetEUID(), copy->GetDataSetID(), 0, 3, 1,
                                              QByteArray::fromRawData(buffer.data(), int(buffer.size())), 5.0));
    // The caller reuses its buffer before the block is written.
    std::fill(buffer.begin(), buffer.end(), 'A');
    // Text of only 'A' characters decodes to zero bytes, so a block still tied to the buffer could
    // not give the numbers expected below.
    EXPECT_EQ(incoming.GetTransport(0)->WriteToDataSet(), 0);
    EXPECT_EQ(Values(*copy), (std::vector<double>{1.5, 2.5, 3.5}));
    ZDataValue firstTime;
    copy->GetIndependentValue(0, firstTime);
    // The offset passed with the block replaces the start time of 0.0.
    EXPECT_DOUBLE_EQ(firstTime.ToDouble(), 5.0);
}

TEST_F(TransportTest, BadIncomingBlocksAreRefusedAndWriteNothing)
{
    ZSensorMeasurement* target = AddSensor();
    ZDataSet* writable = AddRun(*target, false);
    Fill(*writable, 2, 0.0);
    ZDataSet* recorded = AddRun(*target, true);
    Fill(*recorded, 2, 0.0);
    // Decodes to 2.0 and 2.5. The data sets hold 1.5 and 2.5, so an unwanted write shows in the
    // first value.
    const QByteArray twoRecords("AQAAAAAAAAAAAABAAQAAAAAAAAAAAARA");
    struct Case {
        const char* what;
        ZDataSet* dataSet;
        int count;
        int layout;
        QByteArray text;
        double offset;
        ZDataResultCode expected;
    };
    // In layout 1 the text must hold exactly count records: the 32 characters here fit a count of
    // 2, while 3 would need 48 and 1 only 16. Layout 2 needs the times as well, so two values
    // would take 64 characters.
    const std::vector<Case> cases = {
        {"truncated text", writable, 2, 1, twoRecords.left(27), 0.0, ZDataResultCode::StorageBufferError},
        {"count above the records", writable, 3, 1, twoRecords, 0.0, ZDataResultCode::StorageBufferError},
        {"count below the records", writable, 1, 1, twoRecords, 0.0, ZDataResultCode::StorageBufferError},
        {"no times for the second layout", writable, 2, 2, twoRecords, 0.0, ZDataResultCode::StorageBufferError},
        {"not base64", writable, 2, 1, QByteArray(32, '*'), 0.0, ZDataResultCode::StorageBufferError},
        {"unknown layout", writable, 2, 3, twoRecords, 0.0, ZDataResultCode::InvalidOperation},
        {"no values", writable, 0, 1, QByteArray(), 0.0, ZDataResultCode::InvalidIndex},
        {"negative count", writable, -2, 1, twoRecords, 0.0, ZDataResultCode::InvalidIndex},
        {"broken time offset", writable, 2, 1, twoRecords, std::nan(""), ZDataResultCode::InvalidValue},
        {"recorded run", recorded, 2, 1, twoRecords, 0.0, ZDataResultCode::DataIsReadOnly},
    };
    for (const Case& c : cases) {
        ZMultiMeasurementDataTransport incoming(false);
        // Even a bad block is queued successfully; the refusal comes from WriteToDataSet.
        ASSERT_TRUE(incoming.AddIncomingTransport(target->GetEUID(), c.dataSet->GetDataSetID(), 0, c.count, c.layout,
                                                  c.text, c.offset));
        EXPECT_EQ(incoming.GetTransport(0)->WriteToDataSet(), int(c.expected)) << c.what;
        EXPECT_EQ(Values(*c.dataSet), (std::vector<double>{1.5, 2.5})) << c.what;
    }
}

TEST_F(TransportTest, RecordingDataSetTakesIncomingBlocksThoughReadOnly)
{
    ZSensorMeasurement* target = AddSensor();
    ZDataSet* run = AddRun(*target, true);
    Fill(*run, 1, 0.0);
    // The qualified name calls the ZDataMeasurement version directly, without virtual dispatch.
    target->ZDataMeasurement::SetRecordingDataSet(run->GetDataSetID(), 1);
    ZDataSet* recording = target->GetRecordingDataSet();
    ASSERT_EQ(recording, run);
    ASSERT_TRUE(recording->IsReadOnly());
    ZMultiMeasurementDataTransport incoming(false);
    ASSERT_TRUE(incoming.AddIncomingTransport(target->GetEUID(), recording->GetDataSetID(), 0, 2, 1,
                                              QByteArray("AQAAAAAAAAAAAABAAQAAAAAAAAAAAARA"), 0.0));
    // The same text is refused with DataIsReadOnly for a read-only run that is not being recorded.
    // Here index 0 is overwritten, 1.5 becoming 2.0, and 2.5 is appended.
    EXPECT_EQ(incoming.GetTransport(0)->WriteToDataSet(), 0);
    EXPECT_EQ(Values(*recording), (std::vector<double>{2.0, 2.5}));
}

}  // namespace
