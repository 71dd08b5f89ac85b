// The sensor methods of the data-engine handler over the program's own
// libraries (the library shim with the real hardware manager in timer mode,
// the experiment controller), the shipped datasheets and the built-in
// sensors of the shipped hardware set-up the engine start restores.
#include "app/support/BackEndFixture.h"

#include "app/engine/DataEngineLibraries.h"
#include "app/support/PageScriptDecoder.h"
#include "data/storage/StagingFolder.h"
#include "support/ShippedResources.h"


namespace {


class SensorMethodsOverShippedHardwareTest : public AppTestSupport::BackEndFixture {
protected:
    std::unique_ptr<IDataEngineLibraries> MakeLibraries() override
    {
        // The shipped files where the program looks for them.
        EXPECT_TRUE(TestSupport::CopyShippedResources(SensorsFolder()));
        return std::make_unique<DataEngineLibraries>();
    }
    void SetUp() override
    {
        BackEndFixture::SetUp();
        OnEngine([this] { ASSERT_TRUE(m_controller->IsEngineStarted()); });
    }
    void TearDown() override
    {
        EXPECT_EQ(Ask("StopPolling", "{}"), JsonValue(true));
        BackEndFixture::TearDown();
    }

    JsonValue Ask(const std::string& method, const std::string& params = "{}")
    {
        return m_page->AskResult("DataEngineHandler", method, params);
    }

    TestSupport::StagingFolder m_staging;
};

TEST_F(SensorMethodsOverShippedHardwareTest, TheSummaryListsEveryBuiltInSensorWithItsMeasurements)
{
    EXPECT_EQ(Ask("StartPolling", "{}"), JsonValue(true));
    const JsonValue summary =
        Ask("GetSensorSummary", R"({"sourceListIncludesTime":false,"ExcludedMeasurementTypes":[]})");
    ASSERT_TRUE(summary.IsArray());
    std::vector<double> ids;
    for (const JsonValue& group : summary.AsArray()) {
        const JsonObject& sensor = group.AsObject();
        ids.push_back(sensor.at("sensorId").AsNumber());
        EXPECT_EQ(sensor.at("isConnected"), JsonValue(true));
        EXPECT_EQ(sensor.at("isTurnedOff"), JsonValue(false));
        EXPECT_FALSE(sensor.at("measurements").AsArray().empty()) << sensor.at("sensorId").AsNumber();
    }
    EXPECT_EQ(ids, (std::vector<double>{2012, 2014, 2015, 2013, 2017}));
}

TEST_F(SensorMethodsOverShippedHardwareTest, TheStartRenamesNoBuiltInColumn)
{
    // Every built-in column comes up under its own name: adding one column
    // must not make the earlier ones announce the names they already had.
    EXPECT_EQ(Ask("StartPolling", "{}"), JsonValue(true));
    ASSERT_TRUE(Ask("GetSensorSummary", R"({"sourceListIncludesTime":false,"ExcludedMeasurementTypes":[]})")
                    .IsArray());
    int renames = 0;
    for (const std::string& script : m_page->Scripts()) {
        const auto event = AppTestSupport::DecodeEventScript(script);
        renames += event.has_value() && event->name == "SourceNameChanged" ? 1 : 0;
    }
    EXPECT_EQ(renames, 0);
}

TEST_F(SensorMethodsOverShippedHardwareTest, TheFirstDefaultMeasurementIsTheMotionSensorsFirst)
{
    const JsonValue first = Ask("GetFirstDefaultSensorMeasurement", R"({"includeDisconnectedSensors":false})");
    ASSERT_TRUE(first.IsObject());
    EXPECT_EQ(first.AsObject().at("measurementType"), JsonValue(1000));
    EXPECT_EQ(first.AsObject().at("measurementId"), JsonValue(0));
    EXPECT_EQ(first.AsObject().at("enabled"), JsonValue(true));
    EXPECT_EQ(first.AsObject().at("measurementHasRuns"), JsonValue(false));
}

}  // namespace
