// The sensor data the page pulls and writes back, over a sensor column of
// the real repository with a recorded run of 1,000 values.
#include "app/engine/handler/RealLibrariesFixture.h"

#include "app/engine/handler/HandlerParams.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QByteArray>
#include <QtCore/QVector>
#include <QtCore/QtEndian>

#include <string>

namespace {

// Records one run of 1,000 timed values into a sensor column and checks the base64 blocks that
// GetPeriodicSensorData returns and SetSensorData writes. SetUp builds the column through OnEngine
// and leaves its identity in m_euid, which picks out the column's block in replies and addresses
// it in requests. StoredRecords builds the expected bytes independently of the handler. A write is
// judged by reading the run back.
constexpr int kRecordedCount = 1000;

// The stored record of a value as the blocks carry it: the attribute word,
// then the little-endian double.
QByteArray StoredRecords(const QVector<double>& values)
{
    QByteArray bytes;
    for (double value : values) {
        // A record is 4 bytes of attributes and 8 of double, 12 in all. As 12 divides by 3, its
        // base64 text is 16 characters without padding, so tests can cut the text at record
        // boundaries.
        char record[ZDataValue::RawSize];
        qToLittleEndian<quint32>(ZDataValue(value).GetAttributes(), record);
        qToLittleEndian<double>(value, record + sizeof(quint32));
        bytes.append(record, ZDataValue::RawSize);
    }
    return bytes;
}

class PeriodicSensorDataTest : public AppTestSupport::RealLibrariesFixture {
protected:
    void SetUp() override
    {
        RealLibrariesFixture::SetUp();
        OnEngine([this] {
            auto* column = new ZSensorMeasurement(QUuid::createUuid());
            ZDataRepository::Instance()->AddDataSource(column);
            IDataStorage* independent = nullptr;
            IDataStorage* dependent = nullptr;
            column->CreateStorages(1, 1, independent, dependent, 0.0, false);
            const QUuid runId = QUuid::createUuid();
            // Filled by the creation call below with the new set's identity. RegisterRun and
            // GetDataSetByID both use it, so they have to follow that call.
            QUuid made;
            column->CreateDataSetWithStorages(made, 1, 1, runId, QString(), 1, false, independent, dependent,
                                              QString());
            ZDataRepository::Instance()->RegisterRun(made, 1, QString());
            QVector<ZDataValue> times;
            QVector<ZDataValue> values;
            for (int i = 0; i < kRecordedCount; ++i) {
                // The tail check computes 998 * 0.1 the same way, so the doubles match bit for
                // bit.
                times.append(ZDataValue(i * 0.1));
                values.append(ZDataValue(double(i)));
            }
            column->GetDataSetByID(made)->AppendPoints(times, values, true);
            m_euid = HandlerParams::EuidText(column->GetEUID());
        });
    }
    // The map is pasted in as raw JSON, so it must be the text of an object, "{}" for no start
    // indices.
    JsonValue Periodic(const std::string& map, bool all)
    {
        return Ask("GetPeriodicSensorData", "{\"runNumber\":1,\"startIndicesMap\":" + map +
                                                ",\"encodeAllData\":" + (all ? "true" : "false") + "}");
    }
    // Picks the block by EUID text, as a reply may hold blocks of other columns; null when none
    // matches.
    JsonValue OurBlock(const JsonValue& reply)
    {
        const JsonValue blocks = Member(reply, "data");
        for (const JsonValue& block : blocks.AsArray()) {
            const JsonValue euid = Member(block, "EUID");
            if (euid.IsString() && euid.AsString() == m_euid)
                return block;
        }
        return JsonValue();
    }

    std::string m_euid;
};

TEST_F(PeriodicSensorDataTest, TheRunComesInBlocksOf512UnlessAllIsAsked)
{
    // Without an entry the start is 0. From 512 only 1000 - 512 = 488 values remain, and asking
    // for all lifts the limit of 512.
    const struct {
        std::string map;
        bool all;
        double start;
        double count;
    } cases[] = {
        {"{}", false, 0, 512},
        {"{\"" + m_euid + "\":512}", false, 512, 488},
        {"{\"" + m_euid + "\":0}", true, 0, 1000},
        {"{\"" + m_euid + "\":998}", true, 998, 2},
    };
    for (const auto& c : cases) {
        const JsonValue reply = Periodic(c.map, c.all);
        // Stays false even where the block reaches the last recorded value.
        EXPECT_EQ(Member(reply, "done"), JsonValue(false)) << c.map;
        const JsonValue block = OurBlock(reply);
        ASSERT_TRUE(block.IsObject()) << c.map << " " << Text(reply).substr(0, 100);
        EXPECT_EQ(Member(block, "start"), JsonValue(c.start)) << c.map;
        EXPECT_EQ(Member(block, "count"), JsonValue(c.count)) << c.map;
        // Stored times travel too: 16 characters per record, two per value.
        EXPECT_EQ(Member(block, "type"), JsonValue(2)) << c.map;
        EXPECT_EQ(Member(block, "data").AsString().size(), std::size_t(c.count) * 32) << c.map;
    }
    // The last two rows, times first, as their stored records.
    const JsonValue tail = OurBlock(Periodic("{\"" + m_euid + "\":998}", false));
    EXPECT_EQ(Member(tail, "data"),
              JsonValue(StoredRecords({998 * 0.1, 999 * 0.1, 998.0, 999.0}).toBase64().toStdString()));
}

TEST_F(PeriodicSensorDataTest, WrittenBlocksReplaceValuesAndAnOffsetMovesTheFirstSample)
{
    const std::string three = StoredRecords({0.0, 0.1, 0.2, 1.5, -2.0, 1e300}).toBase64().toStdString();
    // Left without its closing brace so that the time offset can be appended below.
    const std::string block = R"({"type":2,"start":0,"count":3,"EUID":")" + m_euid + R"(","data":")" + three + "\"";
    // The block of a column that does not exist is dropped; ours is written.
    const JsonValue written = Ask(
        "SetSensorData", R"({"runNumber":1,"clockTime":4,"sensorData":[{"type":2,"start":0,"count":3,)"
                         R"("EUID":"{6b656c76-616e-4523-8000-0000000000ee}","data":")" +
                             three + "\"}," + block + R"(,"timeOffset":2.5}]})");
    // A refused block gets the same null answer further down, so only the read-back tells whether
    // data was written.
    EXPECT_EQ(written, JsonValue());
    const JsonValue read = OurBlock(Periodic("{}", false));
    const std::string data = Member(read, "data").AsString();
    // Writing three rows leaves the run's length alone: a full first block still comes back.
    ASSERT_EQ(data.size(), 512u * 32);
    // Three records take 3 * 16 = 48 characters. The offset turns the first time from 0.0 into
    // 2.5, while 0.1 and 0.2 stay as sent.
    EXPECT_EQ(data.substr(0, 48), StoredRecords({2.5, 0.1, 0.2}).toBase64().toStdString());
    // The values begin after 512 times, at character 8192.
    EXPECT_EQ(data.substr(512 * 16, 48), StoredRecords({1.5, -2.0, 1e300}).toBase64().toStdString());
    // A block whose text does not hold count records is refused whole.
    EXPECT_EQ(Ask("SetSensorData", R"({"runNumber":1,"clockTime":4,"sensorData":[{"type":2,"start":0,"count":4,"EUID":")" +
                                       m_euid + R"(","data":")" + three + R"("}]})"),
              JsonValue());
    // Four rows would need eight records and the text holds six, so the whole block must read as
    // before.
    EXPECT_EQ(Member(OurBlock(Periodic("{}", false)), "data"), JsonValue(data));
}

}  // namespace
