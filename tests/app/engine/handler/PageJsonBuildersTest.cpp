// The page's JSON objects for columns, sensors, runs and calibration values.
#include "app/engine/handler/PageJsonBuilders.h"

#include "app/engine/handler/UserEnteredColumns.h"
#include "core/text/LabelTemplates.h"
#include "core/text/StringTable.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/measurements/transports/ZMultiMeasurementDataTransport.h"
#include "data/repository/ZDataRepository.h"
#include "data/storage/StagingFolder.h"
#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/SensorRig.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <cmath>
#include <memory>

namespace {

using HardwareTestSupport::SensorRig;

constexpr const char* kTwoPointCalibration = R"(ID="1" Type="UserCal" Inputs="1" CalFlags="0,1,0,1")";

std::vector<std::string> Keys(const JsonObject& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object)
        keys.push_back(key);
    return keys;
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A repository as the engine makes it, the label patterns the shim sets.
class PageJsonBuildersTest : public ::testing::Test {
protected:
    PageJsonBuildersTest() : m_savedLabels(GetLabelTemplates()) { SetLabelTemplates(LabelTemplates::Standard()); }
    ~PageJsonBuildersTest() override
    {
        StringTable::Load({});
        SetLabelTemplates(m_savedLabels);
    }
    void SetUp() override { ZDataRepository::Create(); }
    void TearDown() override { ZDataRepository::Destroy(); }

    ZData::IDataMeasurement* UserColumn(const QString& name, bool tracksRuns, const QString& firstSet = {})
    {
        return CreateUserEnteredMeasurementWithFirstSet(name, QStringLiteral("cm"), tracksRuns, false, false, firstSet,
                                                        QUuid());
    }

private:
    TestSupport::StagingFolder m_staging;
    LabelTemplates m_savedLabels;
};

TEST_F(PageJsonBuildersTest, ASensorColumnHasTwentyKeysAndIsCalibratableUnlessItsSensorNeverIs)
{
    const struct {
        int sensorId;
        const char* measurement;
        bool calibratable;
    } cases[] = {
        {7, kTwoPointCalibration, true},
        {2041, kTwoPointCalibration, false},
        {2042, kTwoPointCalibration, false},
        {2097, kTwoPointCalibration, false},
        {7, R"(ID="1" Type="RawAnalog" DataSize="2")", false},
    };
    for (const auto& c : cases) {
        SensorRig rig(c.sensorId);
        QuarvoMeasurement& hardware = rig.Add(QString::fromLatin1(c.measurement));
        ZSensorMeasurement column(hardware.GetUuid());
        ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
        JsonObject object;
        BuildMeasurementJson(object, column, true, false);
        EXPECT_EQ(object.size(), 20u) << c.sensorId;
        EXPECT_EQ(object.at("measurementId"), JsonValue(1));
        EXPECT_EQ(object.at("measurementType"), JsonValue(1000));
        EXPECT_EQ(object.at("measurementHasRuns"), JsonValue(true));
        EXPECT_EQ(object.at("measurementEUID").AsString(), hardware.GetUuid().toString(QUuid::WithBraces).toStdString());
        EXPECT_EQ(object.at("IsCalibratable"), JsonValue(c.calibratable)) << c.sensorId << " " << c.measurement;
    }
}

TEST_F(PageJsonBuildersTest, OtherColumnsHaveNineteenKeysAndTextUserDataIsType2)
{
    ZData::IDataMeasurement* notes = UserColumn(QStringLiteral("Notes"), true);
    ASSERT_NE(notes, nullptr);
    JsonObject object;
    BuildMeasurementJson(object, *notes, false, false);
    EXPECT_EQ(Keys(object),
              (std::vector<std::string>{"GenericMeasType", "IndependentType", "IsCalibratable", "canSetBaseUnit",
                                        "canSetCustomUnits", "canSetGenericType", "defaultUnitId", "enabled",
                                        "genericMeasurementName", "measurementDataType", "measurementEUID",
                                        "measurementHasRuns", "measurementName", "measurementType", "qualifiedName",
                                        "shortMeasName", "symbolMeasName", "unitName", "unitType"}));
    EXPECT_EQ(object.at("measurementType"), JsonValue(1001));
    // Keyed-in columns decide from their values; until then they are not
    // numeric, which the page shows as text.
    EXPECT_EQ(object.at("measurementDataType"), JsonValue(2));
    EXPECT_EQ(object.at("IsCalibratable"), JsonValue(false));
    EXPECT_EQ(object.at("enabled"), JsonValue(true));
    EXPECT_EQ(object.at("unitName"), JsonValue("cm"));
    EXPECT_EQ(object.at("unitType"), object.at("defaultUnitId"));
}

TEST_F(PageJsonBuildersTest, RightToLeftMarksGoTwiceIntoSensorNamesOnceIntoOthersAndNeverIntoQualifiedNames)
{
    StringTable::Load({{10, QStringLiteral("TRUE")}});
    const std::string mark = "\u200F";
    ZData::IDataMeasurement* speed = UserColumn(QStringLiteral("Speed (m/s)"), false);
    ASSERT_NE(speed, nullptr);
    JsonObject object;
    BuildMeasurementJson(object, *speed, false, false);
    EXPECT_EQ(object.at("measurementName").AsString(), "Speed " + mark + "(m/s" + mark + ")");
    EXPECT_EQ(object.at("qualifiedName").AsString(), "Speed (m/s)");

    SensorRig rig(7);
    QuarvoMeasurement& hardware = rig.Add(QString::fromLatin1(kTwoPointCalibration));
    ZSensorMeasurement column(hardware.GetUuid());
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    column.SetLongName(QStringLiteral("Force (N)"));
    BuildMeasurementJson(object, column, false, false);
    EXPECT_EQ(CountOf(object.at("measurementName").AsString(), mark + mark + "("), 1);
    EXPECT_EQ(CountOf(object.at("measurementName").AsString(), mark + mark + ")"), 1);

    EXPECT_EQ(MarkParenthesesRightToLeft(QStringLiteral("a) b (c")), QStringLiteral("a) b (c"));
    const QString hebrew = QString(QChar(0x05D0)) + QStringLiteral(" (x)");
    EXPECT_EQ(MarkParenthesesRightToLeft(hebrew), hebrew);
}

TEST_F(PageJsonBuildersTest, FirstDataSetsAreNamedFromTheTemplateWithOneForItsNumber)
{
    const struct {
        bool tracksRuns;
        const char* firstSet;
        const char* name;
        int group;
    } cases[] = {
        {true, "", "Run 1", 1},
        {false, "", "Set 1", 2},
        {false, "Lap %1", "Lap 1", 2},
        {false, "Plain", "Plain", 2},
    };
    for (const auto& c : cases) {
        ZData::IDataMeasurement* column = UserColumn(QStringLiteral("Column"), c.tracksRuns,
                                                     QString::fromLatin1(c.firstSet));
        ASSERT_NE(column, nullptr);
        JsonArray runs;
        AppendRunItems(runs, *column);
        ASSERT_EQ(runs.size(), 1u) << c.firstSet;
        const JsonObject& run = runs[0].AsObject();
        EXPECT_EQ(run.at("RunName"), JsonValue(c.name));
        EXPECT_EQ(run.at("RunNumber"), JsonValue(1));
        EXPECT_EQ(run.at("DataSymbol"), run.at("RunNumber"));
        EXPECT_EQ(run.at("DataGroup"), JsonValue(c.group)) << c.firstSet;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^#[0-9a-f]{6}$"))
                        .match(QString::fromStdString(run.at("DataColor").AsString()))
                        .hasMatch());
    }
    JsonObject nothing{{"kept", true}};
    EXPECT_FALSE(BuildRunItem(nothing, nullptr));
    EXPECT_EQ(nothing.size(), 1u);
}

TEST_F(PageJsonBuildersTest, TheSensorObjectHasEightKeys)
{
    SensorRig rig(7);
    JsonObject object;
    BuildSensorJson(object, rig.sensor);
    EXPECT_EQ(Keys(object), (std::vector<std::string>{"canZero", "enabled", "isConnected", "isOnboardSensor",
                                                      "isTurnedOff", "sensorEUID", "sensorId", "sensorName"}));
    EXPECT_EQ(object.at("sensorId"), JsonValue(7));
    EXPECT_EQ(object.at("sensorEUID").AsString(), rig.sensor.GetUuid().toString(QUuid::WithBraces).toStdString());
    // Not attached to an interface: not connected.
    EXPECT_EQ(object.at("isConnected"), JsonValue(false));
}

TEST_F(PageJsonBuildersTest, ADataBlockPerTransportBlockWithAnUndefinedOffsetAsNull)
{
    ZData::IDataMeasurement* column = UserColumn(QStringLiteral("Column"), true);
    ASSERT_NE(column, nullptr);
    const QUuid dataSet = column->GetDataSetIDForDataGroup(1);
    std::unique_ptr<ZMultiMeasurementDataTransport> transport(ZDataRepository::Instance()->CreateDataTransport());
    ASSERT_TRUE(transport->AddIncomingTransport(column->GetEUID(), dataSet, 3, 1, 1, "AAAAAAAAAAAAAAAA", 2.5));
    ASSERT_TRUE(transport->AddIncomingTransport(column->GetEUID(), dataSet, 0, 1, 2, "AAAA", std::nan("")));
    JsonArray blocks;
    AppendSensorDataBlocks(blocks, *transport);
    const std::string euid = column->GetEUID().toString(QUuid::WithBraces).toStdString();
    std::string written;
    ASSERT_TRUE(WriteJson(JsonValue(blocks), written));
    EXPECT_EQ(written, "[{\"EUID\":\"" + euid +
                           "\",\"count\":1,\"data\":\"AAAAAAAAAAAAAAAA\",\"start\":3,\"timeOffset\":2.5,\"type\":1},"
                           "{\"EUID\":\"" + euid +
                           "\",\"count\":1,\"data\":\"AAAA\",\"start\":0,\"timeOffset\":null,\"type\":2}]");
}

// A calibrated measurement over a raw input, and a select over two ranges of
// which only one is calibrated.
TEST_F(PageJsonBuildersTest, TheCalibrationMembersComeFromTheInputMeasurement)
{
    SensorRig rig(7);
    QuarvoMeasurement& raw = rig.Add(QStringLiteral(R"(ID="1" Type="RawAnalog" DataSize="2")"));
    QuarvoMeasurement& calibrated = rig.Add(QStringLiteral(R"(ID="2" Type="UserCal" Inputs="1" CalFlags="0,1,0,1")"));
    ASSERT_TRUE(rig.sensor.LinkMacros());
    ASSERT_EQ(calibrated.GetPrimaryInputMeasurement(), &raw);
    // Five significant figures show the whole reading.
    raw.SetCurrentValue(12345.0);
    calibrated.SetCurrentValue(7.25);
    const struct {
        QuarvoMeasurement* measurement;
        bool withInput;
        double calibrationY;
        const char* formatted;
    } cases[] = {
        {&calibrated, true, 12345.0, "12345"},
        {&calibrated, false, 0.0, ""},
        // Without an input the measurement reads for itself.
        {&raw, true, 12345.0, "12345"},
    };
    for (const auto& c : cases) {
        ZSensorMeasurement column(c.measurement->GetUuid());
        ASSERT_TRUE(column.AttachHardwareMeasurement(c.measurement));
        JsonObject object;
        BuildCalibrationValueJson(object, &column, c.measurement->GetUnitType(), c.withInput, true);
        EXPECT_EQ(object.at("calibrationY"), JsonValue(c.calibrationY)) << c.measurement->GetId() << c.withInput;
        EXPECT_EQ(object.at("calibrationYFormatted"), JsonValue(c.formatted)) << c.measurement->GetId() << c.withInput;
    }
}

TEST_F(PageJsonBuildersTest, ASelectIsCalibratableByItsSelectedInputsCalibration)
{
    SensorRig rig(7);
    QuarvoMeasurement& low = rig.Add(QStringLiteral(R"(ID="2" Type="RawAnalog" DataSize="2")"));
    QuarvoMeasurement& high = rig.Add(QString::fromLatin1(R"(ID="3" Type="UserCal" Inputs="1" CalFlags="0,1,0,1")"));
    QuarvoMeasurement& selected = rig.Add(QStringLiteral(R"(ID="4" Type="Select")"));
    auto& select = static_cast<QuarvoMacroSelect&>(*selected.GetMacro());
    select.AddInput(low.GetMacro());
    select.AddInput(high.GetMacro());
    ZSensorMeasurement column(selected.GetUuid());
    ASSERT_TRUE(column.AttachHardwareMeasurement(&selected));
    const struct {
        int selection;
        bool calibratable;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        select.SetSelection(c.selection);
        JsonObject object;
        BuildMeasurementJson(object, column, false, false);
        EXPECT_EQ(object.at("IsCalibratable"), JsonValue(c.calibratable)) << c.selection;
    }
}

// The port's power and the sensor's own connection decide apart.
TEST_F(PageJsonBuildersTest, TheSensorIsEnabledByItsPortsPowerAndConnectedOnlyWhenPowered)
{
    SensorRig rig(7);
    rig.Attach();
    const struct {
        bool powered;
        bool userTurnedOn;
        bool enabled;
        bool connected;
    } cases[] = {
        {true, true, true, true},
        {true, false, true, true},
        {false, true, false, false},
    };
    for (const auto& c : cases) {
        rig.sensor.SetPowerEnabled(c.powered);
        rig.sensor.SetTurnedOn(c.userTurnedOn);
        JsonObject object;
        BuildSensorJson(object, rig.sensor);
        EXPECT_EQ(object.at("enabled"), JsonValue(c.enabled)) << c.powered << c.userTurnedOn;
        EXPECT_EQ(object.at("isConnected"), JsonValue(c.connected)) << c.powered << c.userTurnedOn;
        EXPECT_EQ(object.at("isTurnedOff"), JsonValue(!c.userTurnedOn)) << c.powered << c.userTurnedOn;
    }
}

TEST_F(PageJsonBuildersTest, ACalibrationValueWithoutMeasurementHasThreeKeys)
{
    JsonObject object;
    BuildCalibrationValueJson(object, nullptr, 5, true, true);
    EXPECT_EQ(object, (JsonObject{{"measurementEUID", "{00000000-0000-0000-0000-000000000000}"},
                                  {"unitName", ""},
                                  {"valueString", "0.0"}}));
}

}  // namespace
