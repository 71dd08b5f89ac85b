// The sensor methods of the data-engine handler over the program's own
// libraries (the library shim with the real hardware manager in timer mode,
// the experiment controller), the shipped datasheets and the built-in
// sensors of the shipped hardware set-up the engine start restores.
#include "app/support/BackEndFixture.h"

#include "app/engine/DataEngineLibraries.h"
#include "data/storage/StagingFolder.h"
#include "support/Fixtures.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

using AppTestSupport::RequestText;

class SensorMethodsOverShippedHardwareTest : public AppTestSupport::BackEndFixture {
protected:
    std::unique_ptr<IDataEngineLibraries> MakeLibraries() override
    {
        // The shipped files where the program looks for them.
        const QDir shipped(QDir(TestSupport::FixturePath(QStringLiteral("."))).absoluteFilePath(
            QStringLiteral("../../share/kelvane")));
        QDir().mkpath(SensorsFolder());
        for (const char* name : {"datasheets.xml", "DatasheetStrings_enu.txt", "DefaultHardwareSettings.xml"})
            EXPECT_TRUE(QFile::copy(shipped.filePath(QLatin1String(name)), SensorsFolder() + QLatin1String(name)));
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

    JsonValue Ask(const std::string& method, const std::string& params)
    {
        const std::string id = std::to_string(++m_requests);
        EXPECT_EQ(m_page->Send(RequestText(id, "DataEngineHandler", method, params)), 0);
        const auto reply = m_page->WaitReply(id);
        EXPECT_TRUE(reply.has_value()) << method;
        return reply ? reply->result : JsonValue();
    }

    TestSupport::StagingFolder m_staging;
    int m_requests = 0;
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
