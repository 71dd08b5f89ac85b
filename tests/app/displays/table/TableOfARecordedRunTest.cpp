// A table made through the page's channel over the real engine, its column
// bound to the runs that the on-board sound sensor recorded.
#include "app/displays/graph/ScopeTestSupport.h"
#include "app/displays/table/TableViewModel.h"

#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QThread>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace ScopeTestSupport;
using ViewModelTestSupport::JsonOf;

// Each test starts with one recorded run of the sound sensor and a new table without bound
// columns. Requests go through the page with AskView, while the table and the repository are read
// directly on the engine side to check the answers.
class TableOfARecordedRun : public ScopeOverEngine {
protected:
    void SetUp() override
    {
        ScopeOverEngine::SetUp();
        RecordARun();
        sound = SoundMeasurement()->GetUuid();
        tableId = CreateThroughPage(TableViewModel::kType);
        // Not owned here: the view model is looked up by the id the page got back, so that tests
        // can compare its bundle with the JSON answers.
        table = Find<TableViewModel>(tableId);
        ASSERT_NE(table, nullptr);
    }
    void RecordARun()
    {
        const JsonValue started = StartPlainRecording();
        ASSERT_TRUE(started.IsObject());
        RecordFor(1.0);
        Function(R"("Function":4)");
    }
    // A column appended and bound to a run of the sound sensor; its id.
    std::string BoundColumn(int run)
    {
        int count = 0;
        // Read on the engine side. Passing the count as the index makes function 1 append, and the
        // id in its answer is what function 4 needs to bind that column.
        OnEngine([&] { count = table->Columns().ColumnCount(); });
        const JsonValue added = AskView(tableId, R"("Function":1,"ColumnIndex":)" + std::to_string(count));
        const std::string columnId = added.AsObject().at("ColumnID").AsString();
        AskView(tableId, R"("Function":4,"ColumnID":")" + columnId + R"(","MeasurementEUID":")" + IdText(sound) +
                             R"(","UnitType":-1,"RunNumber":)" + std::to_string(run));
        return columnId;
    }
    // The recorded values of the run as the repository holds them.
    std::vector<double> RecordedValues(int run)
    {
        std::vector<double> values;
        OnEngine([&] {
            ZData::IRepository* repository = ZData::IRepository::Instance();
            // The run is addressed by measurement, group 1 and run number, which gives the data
            // set's id. That id and the measurement's id together give the token for the reader.
            const QUuid dataSet = repository->GetDataSetIdForGroup(sound, 1, run);
            ZData::IDataRead* read = repository->GetDataReadByToken(repository->GetDataSetToken(sound, dataSet));
            ASSERT_NE(read, nullptr);
            unsigned count = read->GetSampleCount();
            QVector<ZDataValue> stored;
            ASSERT_EQ(read->GetDependentValues(0, count, stored), ZDataResultCode::NoError);
            // Samples without a present real value are dropped, so the result can be shorter than
            // the sample count. The statistics test expects ColumnCount to equal this filtered
            // size.
            for (const ZDataValue& value : stored)
                if (value.IsPresentReal())
                    values.push_back(value.GetStoredValue());
        });
        return values;
    }
    // The run number of each column's data set, -1 without one.
    std::vector<int> InputRuns()
    {
        std::vector<int> runs;
        OnEngine([&] {
            for (int k = 0; k < table->Bundle()->GetInputCount(); ++k) {
                // Both the reader and its data set info may be null. Either case adds -1 instead
                // of skipping the input, so entry k still belongs to input k and whole lists can
                // be compared.
                ZData::IDataRead* read = table->Bundle()->GetInputUpstream(k);
                const ZData::IDataInfo* dataSet = read != nullptr ? read->GetDataInfo() : nullptr;
                runs.push_back(dataSet != nullptr ? dataSet->GetDataGroupNumber() : -1);
            }
        });
        return runs;
    }
    // Code 3 until the column's statistics exist; the last answer.
    JsonValue StatisticsOnceDone()
    {
        JsonValue answer;
        // The statistics may not be ready when first asked for, so the request is repeated. With
        // 500 attempts and a 10 ms sleep after each, it gives up after at least 5 seconds and
        // returns the last answer, which is why the caller has to check DataExists itself.
        for (int attempt = 0; attempt < 500; ++attempt) {
            answer = AskView(tableId, R"("Function":3)");
            // Only the first column is looked at, so the table needs at least one column before
            // this is called.
            const JsonValue& first = answer.AsObject().at("TableDataStats").AsArray().front();
            if (first.AsObject().at("DataExists") == JsonValue(true))
                return answer;
            QThread::msleep(10);
        }
        return answer;
    }

    QUuid sound;
    std::string tableId;
    TableViewModel* table = nullptr;
};

// Works out the statistics from the repository's raw values and compares them with two things: the
// numbers held by the bundle and the texts sent to the page.
TEST_F(TableOfARecordedRun, ABoundColumnsStatisticsAreThoseOfTheRecordedValues)
{
    const int run = LatestRun();
    BoundColumn(run);
    const std::vector<double> values = RecordedValues(run);
    // With more than two values the divisor count - 1 below cannot be zero.
    ASSERT_GT(values.size(), 2u);
    const double count = static_cast<double>(values.size());
    double sum = 0.0;
    for (double value : values)
        sum += value;
    const double mean = sum / count;
    double squares = 0.0;
    for (double value : values)
        squares += (value - mean) * (value - mean);
    // The order matters, because entry i is compared with statistics entry i: minimum, maximum,
    // mean, standard deviation. The deviation is the sample form with divisor count - 1: for 1, 2,
    // 3 the mean is 2, the squares add up to 2, and the result is sqrt(2 / 2) = 1.
    const double expected[] = {*std::min_element(values.begin(), values.end()),
                               *std::max_element(values.begin(), values.end()), mean,
                               std::sqrt(squares / (count - 1.0))};

    const JsonValue answer = StatisticsOnceDone();
    const JsonObject& column = answer.AsObject().at("TableDataStats").AsArray().front().AsObject();
    ASSERT_EQ(column.at("DataExists"), JsonValue(true));
    EXPECT_EQ(column.at("ColumnCount"), JsonValue(count));
    const JsonArray& texts = column.at("ColumnDataStats").AsArray();
    // Five texts are sent, but the loop below compares only the first four, for which expected
    // values were computed.
    ASSERT_EQ(texts.size(), 5u);
    OnEngine([&] {
        const ZDataStatsResult held = table->Bundle()->GetInputStatistics(0);
        ZNumberFormatter formatter = table->Bundle()->GetInputNumberFormatter(0);
        for (int i = 0; i < 4; ++i) {
            // Relative for large values and absolute for small ones: an expected 250 allows
            // 2.5e-7, while 0.01 still allows 1e-9 instead of shrinking towards zero.
            const double tolerance = 1e-9 * std::max(1.0, std::fabs(expected[i]));
            EXPECT_NEAR(held.Quantities[i].ToDouble(), expected[i], tolerance) << i;
            // The expected text comes from the input's own formatter, so the check holds whatever
            // number of decimals the column uses.
            EXPECT_EQ(texts[static_cast<std::size_t>(i)].AsString(), formatter.Format(expected[i]).toStdString()) << i;
        }
    });
}

// Two columns show the same run of one measurement when a newer run is asked for. Function 14 is
// expected to move one of them, so that both runs are visible, and to refuse once the new run is
// already shown.
TEST_F(TableOfARecordedRun, SensorColumnsSwitchToARunWhereNoColumnOfTheirMeasurementShowsIt)
{
    const int first = LatestRun();
    RecordARun();
    const int next = LatestRun();
    // Guards the rest of the test: if the second recording made no new run, the switch would have
    // nothing to move to.
    ASSERT_GT(next, first);
    BoundColumn(first);
    const std::string second = BoundColumn(first);
    EXPECT_EQ(InputRuns(), (std::vector<int>{first, first}));
    const std::string switchToNext = R"("Function":14,"RunNumber":)" + std::to_string(next);
    const JsonValue refused = JsonOf(R"({"ColumnResults":[],"success":false})");
    // The refused requests are one without a run number, run 0, a run number sent as text, and a
    // run 5 past the latest. They must leave the columns alone, or the successful switch below
    // would not find both still on the first run.
    for (const std::string& request :
         {std::string(R"("Function":14)"), std::string(R"("Function":14,"RunNumber":0)"),
          R"("Function":14,"RunNumber":")" + std::to_string(next) + "\"",
          R"("Function":14,"RunNumber":)" + std::to_string(next + 5)})
        EXPECT_EQ(AskView(tableId, request), refused) << request;

    // Only the last column of the measurement moves to the next run.
    const JsonValue switched = AskView(tableId, switchToNext);
    ASSERT_TRUE(switched.IsObject());
    EXPECT_EQ(switched.AsObject().at("success"), JsonValue(true));
    const JsonArray& results = switched.AsObject().at("ColumnResults").AsArray();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].AsObject().at("ColumnID"), JsonValue(second));
    EXPECT_EQ(results[0].AsObject().at("ColumnIndex"), JsonValue(1));
    EXPECT_EQ(results[0].AsObject().at("RunNumber"), JsonValue(next));
    EXPECT_EQ(results[0].AsObject().at("MeasurementEUID"), JsonValue(IdText(sound)));
    // Read from the bundle and not from the answer, so this proves that the first column stayed
    // where it was and the second really changed its data set.
    EXPECT_EQ(InputRuns(), (std::vector<int>{first, next}));
    // A column shows the next run now: nothing more to switch.
    EXPECT_EQ(AskView(tableId, switchToNext), refused);
}

// Function 13 makes several columns in one request. With UseDefaultMeasurements, items that carry
// a null measurement id are filled by position: index 0 gets the master time and index 1 the first
// sensor's measurement.
TEST_F(TableOfARecordedRun, ANewTableOfDefaultColumnsShowsTheFirstSensorAgainstItsTimeWithFullInfo)
{
    QUuid expected;
    bool enabled = false;
    QUuid time;
    OnEngine([&] {
        // Works out the expected sensor separately: the first one that is connected and has a
        // measurement, represented by its first measurement. Without the break a later sensor
        // would overwrite the choice.
        for (const Drosk::ISensor* sensor : QuarvoHardware::Instance()->GetSensors()) {
            if (sensor->IsConnected() && !sensor->GetMeasurements().empty()) {
                expected = sensor->GetMeasurements().front()->GetUuid();
                enabled = sensor->GetMeasurements().front()->IsEnabled();
                break;
            }
        }
        time = ZData::IRepository::Instance()->GetMasterTimeToken().GetEUID();
    });
    // Fails early when no connected sensor was found, since the null id would otherwise be taken
    // as the expected measurement.
    ASSERT_FALSE(expected.isNull());
    const std::string none = IdText(QUuid());
    const std::string items = R"([{"ColumnID":"","ColumnIndex":0,"MeasurementEUID":")" + none +
                              R"(","UnitType":-1,"RunNumber":1},{"ColumnID":"","ColumnIndex":1,"MeasurementEUID":")" +
                              none + R"(","UnitType":-1,"RunNumber":1}])";
    const JsonValue answer = AskView(tableId, R"("Function":13,"UseDefaultMeasurements":true,"ReturnFullInfo":true,)"
                                              R"("ConnectionInfoList":)" + items);
    ASSERT_TRUE(answer.IsObject());
    EXPECT_EQ(answer.AsObject().at("success"), JsonValue(true));
    const JsonArray& results = answer.AsObject().at("ColumnResults").AsArray();
    ASSERT_EQ(results.size(), 2u);
    const JsonObject& timeColumn = results[0].AsObject();
    const JsonObject& sensorColumn = results[1].AsObject();
    EXPECT_EQ(timeColumn.at("MeasurementEUID"), JsonValue(IdText(time)));
    EXPECT_EQ(sensorColumn.at("MeasurementEUID"), JsonValue(IdText(expected)));
    // Source type 1000 goes with a sensor's measurement. The measurementDataType member, which a
    // keyed-in column's info carries along with type 1001, must be absent here.
    EXPECT_EQ(sensorColumn.at("DataSourceType"), JsonValue(1000));
    EXPECT_EQ(sensorColumn.at("measHasData"), JsonValue(true));
    EXPECT_TRUE(sensorColumn.at("DefaultUnit").IsNumber());
    EXPECT_EQ(sensorColumn.at("measEnabled"), JsonValue(enabled));
    EXPECT_FALSE(sensorColumn.count("measurementDataType"));

    // Without the switch the null measurements stay unbound.
    const JsonValue plain = AskView(tableId, R"("Function":13,"ConnectionInfoList":)" +
                                                 std::string(R"([{"ColumnID":"","ColumnIndex":2,"MeasurementEUID":")") +
                                                 none + R"(","UnitType":-1,"RunNumber":1}])");
    ASSERT_TRUE(plain.IsObject());
    EXPECT_EQ(plain.AsObject().at("ColumnResults").AsArray().at(0).AsObject().at("MeasurementEUID"),
              JsonValue(none));
}


// An id that the repository cannot resolve must be treated like a null one when defaults are asked
// for, so the request still succeeds and position decides what each column shows.
TEST_F(TableOfARecordedRun, ItemsNamingAMeasurementThatIsGoneOrUnknownGetTheDefaultColumns)
{
    QUuid expected;
    QUuid time;
    QUuid deleted;
    OnEngine([&] {
        for (const Drosk::ISensor* sensor : QuarvoHardware::Instance()->GetSensors()) {
            if (sensor->IsConnected() && !sensor->GetMeasurements().empty()) {
                expected = sensor->GetMeasurements().front()->GetUuid();
                break;
            }
        }
        ZData::IRepository* repository = ZData::IRepository::Instance();
        time = repository->GetMasterTimeToken().GetEUID();
        // Creating a measurement and deleting it again gives an id that was once valid, as opposed
        // to the random id in the first item, which the repository never handed out.
        deleted = repository->CreateUserEnteredMeasurementWithNewId(QStringLiteral("Gone"), 1, true).GetEUID();
        repository->DeleteDataSource(deleted, true);
    });
    ASSERT_FALSE(expected.isNull());
    ASSERT_FALSE(deleted.isNull());
    // Index 0 carries the unknown id and index 1 the deleted one, so each kind is tested against a
    // different default: time for the first, the sensor for the second.
    const std::string items = R"([{"ColumnID":"","ColumnIndex":0,"MeasurementEUID":")" + IdText(QUuid::createUuid()) +
                              R"(","UnitType":-1,"RunNumber":1},{"ColumnID":"","ColumnIndex":1,"MeasurementEUID":")" +
                              IdText(deleted) + R"(","UnitType":-1,"RunNumber":1}])";
    const JsonValue answer = AskView(tableId, R"("Function":13,"UseDefaultMeasurements":true,)"
                                              R"("ConnectionInfoList":)" + items);
    ASSERT_TRUE(answer.IsObject());
    EXPECT_EQ(answer.AsObject().at("success"), JsonValue(true));
    const JsonArray& results = answer.AsObject().at("ColumnResults").AsArray();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].AsObject().at("MeasurementEUID"), JsonValue(IdText(time)));
    EXPECT_EQ(results[1].AsObject().at("MeasurementEUID"), JsonValue(IdText(expected)));
}

}  // namespace
