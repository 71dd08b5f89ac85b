// The sensor measurement list, generic type and engine setting methods of
// the data-engine handler over the shipped hardware set-up.
#include "app/engine/handler/RealLibrariesFixture.h"

#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSource.h"

#include <string>
#include <vector>

namespace {

// Checks how a page's sensor selection is merged with the active sensors, and how engine settings
// act on the sensor columns. Tests that need the sensors running send StartPolling first, and
// TearDown stops polling for all of them. Update wraps the two halves of a selection into one
// request, and Texts turns the returned ids into strings whose order can be compared. Use counts
// are read from the repository inside OnEngine, since the setting that changes them answers null.
constexpr const char* kMotionSensor = "{6b656c76-616e-4523-8000-000000002012}";
constexpr const char* kSoundSensor = "{6b656c76-616e-4523-8000-000000002014}";
constexpr const char* kNoSensor = "{6b656c76-616e-4523-8000-0000000000c0}";

class SensorListMethodsTest : public AppTestSupport::RealLibrariesFixture {
protected:
    // StopPolling goes out before the base class takes down what Ask needs. It must answer true
    // even after a test that never started polling, such as the one for incomplete selections.
    void TearDown() override
    {
        EXPECT_EQ(Ask("StopPolling"), JsonValue(true));
        RealLibrariesFixture::TearDown();
    }
    // Both arguments are the insides of JSON arrays: entries already quoted and joined by commas,
    // without the brackets.
    JsonValue Update(const std::string& measurements, const std::string& sensors)
    {
        return Ask("UpdateMeasurementListForSensors",
                   "{\"selectedState\":{\"measList\":[" + measurements + "],\"sensorList\":[" + sensors + "]}}");
    }
    static std::vector<std::string> Texts(const JsonValue& list)
    {
        std::vector<std::string> texts;
        for (const JsonValue& text : list.AsArray())
            texts.push_back(text.AsString());
        return texts;
    }
};

TEST_F(SensorListMethodsTest, EveryActiveSensorJoinsWithItsFirstDefaultMeasurement)
{
    ASSERT_EQ(Ask("StartPolling"), JsonValue(true));
    const JsonValue fresh = Update("", "");
    const std::vector<std::string> all = Texts(Member(fresh, "sensorList"));
    ASSERT_EQ(all.size(), 5u) << Text(fresh);
    EXPECT_EQ(all.front(), kMotionSensor);
    const JsonValue measurements = Member(fresh, "measList");
    ASSERT_EQ(measurements.AsArray().size(), 5u);
    // Index 1 is taken as the sound sensor's measurement, which relies on measList and sensorList
    // running in step and on that sensor coming second.
    const std::string soundMeasurement = Member(measurements.AsArray()[1], "measEUID").AsString();
    // A listed sensor stays first with the page's own unit; an entry naming
    // nothing ends its list, and the sensors after it join as new ones.
    const JsonValue kept = Update("{\"measEUID\":\"" + soundMeasurement +
                                      R"(","unitItem":{"unitType":1281,"unitName":"cm"}})",
                                  std::string("\"") + kSoundSensor + "\",\"" + kNoSensor + "\",\"" + kMotionSensor +
                                      "\"");
    // The request listed sound, an unknown id, then motion. The list is cut at the unknown id, so
    // only sound is kept; motion and the three other sensors are added behind it, which makes five
    // again with no sensor twice.
    const std::vector<std::string> order = Texts(Member(kept, "sensorList"));
    ASSERT_EQ(order.size(), 5u) << Text(kept);
    EXPECT_EQ(order[0], kSoundSensor);
    EXPECT_EQ(order[1], kMotionSensor);
    const JsonValue first = Member(kept, "measList").AsArray()[0];
    // The answer writes unitName before unitType although the request had them the other way
    // round, so the expected text is not a copy of what was sent.
    EXPECT_EQ(Text(first), "{\"measEUID\":\"" + soundMeasurement + R"(","unitItem":{"unitName":"cm","unitType":1281}})");
    EXPECT_EQ(Member(kept, "measList").AsArray().size(), 5u);
    // The model of the sensor behind a hardware measurement.
    EXPECT_TRUE(Ask("GetSensorModelFromMeasurementID", "{\"measurementEUID\":\"" + soundMeasurement + "\"}").IsString());
    EXPECT_EQ(Ask("GetSensorModelFromMeasurementID", std::string("{\"measurementEUID\":\"") + kNoSensor + "\"}"),
              JsonValue());
}

TEST_F(SensorListMethodsTest, AnIncompleteSelectionChangesNothingAndAnswersNull)
{
    // Each row spoils one part: no selectedState, no sensorList, a number as sensor id, an entry
    // without unitItem, a unitItem without unitName, and a number where a measurement object
    // belongs.
    const char* cases[] = {
        "{}",
        R"({"selectedState":{"measList":[]}})",
        R"({"selectedState":{"measList":[],"sensorList":[5]}})",
        R"({"selectedState":{"measList":[{"measEUID":"x"}],"sensorList":[]}})",
        R"({"selectedState":{"measList":[{"measEUID":"x","unitItem":{"unitType":1}}],"sensorList":[]}})",
        R"({"selectedState":{"measList":[7],"sensorList":[]}})",
    };
    for (const char* params : cases)
        EXPECT_EQ(Ask("UpdateMeasurementListForSensors", params), JsonValue()) << params;
}

TEST_F(SensorListMethodsTest, AutoReferenceCountsOnceAndTheOtherSettingsAnswerNull)
{
    ASSERT_EQ(Ask("StartPolling"), JsonValue(true));
    std::vector<int> before;
    // Counts are kept in repository order, so equal positions in two readings mean the same source
    // only while no source is added or removed in between.
    const auto useCounts = [] {
        std::vector<int> counts;
        for (ZDataSource* source : ZData::IRepository::Instance()->GetDataSources()) {
            ZData::IDataSource* face = source->GetDataSourceInterface();
            if (face->GetDataSourceType() == 1000)
                counts.push_back(face->GetUseCount());
        }
        return counts;
    };
    OnEngine([&] { before = useCounts(); });
    // With no source of this type the comparisons below would pass without comparing anything.
    ASSERT_FALSE(before.empty());
    // Null is the normal answer here and no sign of refusal. The setting is sent twice on purpose:
    // a source used 3 times must then stand at 4, not 5, and a single false must bring it back to
    // 3.
    EXPECT_EQ(Ask("SetAutoReferenceSensorMeasurements", R"({"autoReferenceSensors":true})"), JsonValue());
    EXPECT_EQ(Ask("SetAutoReferenceSensorMeasurements", R"({"autoReferenceSensors":true})"), JsonValue());
    std::vector<int> after;
    OnEngine([&] { after = useCounts(); });
    // The loop indexes both vectors by the size of the first, so their sizes have to match before
    // it runs.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i] + 1) << i;
    EXPECT_EQ(Ask("SetAutoReferenceSensorMeasurements", R"({"autoReferenceSensors":false})"), JsonValue());
    OnEngine([&] { after = useCounts(); });
    EXPECT_EQ(after, before);
    EXPECT_EQ(Ask("SetSupportedSensorInterfaceTypes", R"({"supportedSensorInterfaceTypes":2})"), JsonValue());
    EXPECT_EQ(Ask("DoThatThing", R"({"any":[1,{"x":null}]})"), JsonValue(true));
    EXPECT_TRUE(Ask("GetGenericMeasurementTypes").IsObject());
    EXPECT_EQ(Ask("HasGPSData"), JsonValue(false));
}

}  // namespace
