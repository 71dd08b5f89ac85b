// The map over the program's own libraries: GPS sensors made by the real
// hardware manager from test datasheet elements, their columns in the real
// repository, runs recorded by hand into those columns.
#include "app/viewmodels/map/GISMapViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/RealLibrariesFixture.h"
#include "app/viewmodels/ViewModelAsk.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "support/CanonicalXml.h"

#include <QtXml/QDomDocument>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The engine restores a built-in, connected position sensor of kind 2017.
Drosk::ISensor* BuiltInPositionSensor()
{
    for (Drosk::ISensor* sensor : QuarvoHardware::Instance()->GetSensors())
        if (sensor->GetId() == GISMapViewModel::kGpsSensorAskedOnly)
            return sensor;
    return nullptr;
}

QUuid MeasurementEuidOf(const Drosk::ISensor& sensor, int measurementId)
{
    for (Drosk::IMeasurement* measurement : sensor.GetMeasurements())
        if (measurement->GetId() == measurementId)
            return measurement->GetUuid();
    return QUuid();
}

class GISMapViewModelTest : public AppTestSupport::RealLibrariesFixture {
protected:
    void SetUp() override
    {
        RealLibrariesFixture::SetUp();
        OnEngine([this] { m_map = std::make_unique<GISMapViewModel>(m_id); });
    }
    void TearDown() override
    {
        OnEngine([this] { m_map.reset(); });
        RealLibrariesFixture::TearDown();
    }

    static ZData::IRepository& Repository() { return *ZData::IRepository::Instance(); }

    JsonValue AskMap(const JsonObject& params) { return ViewModelTestSupport::AskOnEngine(*m_map, params); }

    // A sensor of the kind with measurements 0 to 6, added to the manager as
    // a datasheet sensor is: its columns join the repository.
    QuarvoSensor* AddGpsSensor(int kind)
    {
        QuarvoSensor* sensor = nullptr;
        OnEngine([&] {
            QString xml = QStringLiteral("<Sensor ID=\"%1\">").arg(kind);
            for (int i = 0; i < 7; ++i)
                xml += QStringLiteral("<Measurement ID=\"%1\" Type=\"RawDigital\" DataSize=\"1\"/>").arg(i);
            xml += QStringLiteral("</Sensor>");
            QDomDocument document;
            document.setContent(xml);
            QuarvoHardware* hardware = QuarvoHardware::Instance();
            sensor = hardware->CreateSensorFromElement(document.documentElement());
            ASSERT_NE(sensor, nullptr);
            hardware->AddUnconnectedSensor(sensor);
            hardware->RaiseSensorAdded(sensor);
        });
        return sensor;
    }

    // A user-entered number column that follows runs.
    QUuid AttachedColumn()
    {
        QUuid euid;
        OnEngine([&] {
            euid = Repository().CreateUserEnteredMeasurementWithNewId(QStringLiteral("Speed"), 1, true).GetEUID();
        });
        return euid;
    }

    void RecordRun(unsigned run)
    {
        OnEngine([&] {
            ZData::IRepositoryRunControl* runs = Repository().GetRunControl();
            runs->StartManualSampling(1, run, QStringLiteral("Run %1").arg(run), 2);
            runs->StopManualSampling();
        });
    }

    // Appends the values to the column's data set of the run at times
    // firstRow, firstRow + 1 ...; NaN leaves a row empty, a pending value is
    // written with the pending mark.
    void Fill(const QUuid& column, unsigned run, const std::vector<double>& values, int pendingRow = -1,
              int firstRow = 0)
    {
        OnEngine([&] {
            ZData::IDataMeasurement* measurement = Repository().GetSourceWithDataSets(column);
            ASSERT_NE(measurement, nullptr);
            ZData::IDataInfo* dataSet = measurement->FindDataSetByGroup(1, static_cast<int>(run));
            ASSERT_NE(dataSet, nullptr);
            // A sensor column takes no edits from the page; its data set is
            // written past its read-only mark, as the recording writes it.
            auto* written = dynamic_cast<ZDataSet*>(dataSet);
            ASSERT_NE(written, nullptr);
            for (std::size_t row = 0; row < values.size(); ++row) {
                ZDataValue value = std::isnan(values[row]) ? ZDataValue() : ZDataValue(values[row]);
                if (static_cast<int>(row) == pendingRow)
                    value.SetAttributes(value.GetAttributes() | ZDataValue::Pending);
                ASSERT_EQ(written->AppendPoint(ZDataValue(static_cast<double>(firstRow + row)), value, true),
                          ZDataResultCode::NoError);
            }
        });
    }

    QUuid InputColumn(int input)
    {
        QUuid euid;
        OnEngine([&] { euid = m_map->Bundle()->GetInputToken(input).GetEUID(); });
        return euid;
    }

    QUuid m_id = QUuid::createUuid();
    std::unique_ptr<GISMapViewModel> m_map;
};

// ---- requests without their keys ----

TEST_F(GISMapViewModelTest, RequestsWithMissingOrMistypedKeysLeaveTheResultTrue)
{
    const std::vector<JsonObject> cases = {
        {},
        {{"Function", "1"}},
        {{"Function", 1}},
        {{"Function", 2}, {"RunNumber", 1}},
        {{"Function", 2}, {"UnitType", "7"}, {"RunNumber", 1}},
        {{"Function", 3}, {"BeginDataIndex", 0}, {"RunNumber", 1}},
        {{"Function", 3}, {"BeginDataIndex", 0}, {"ReadCount", kNaN}, {"RunNumber", 1}},
        {{"Function", 3}, {"BeginDataIndex", 1e12}, {"ReadCount", 5}, {"RunNumber", 1}},
        {{"Function", 4}},
        {{"Function", 5}, {"MeasurementEUID", 5}},
        {{"Function", 7}},
        {{"Function", -1}},
    };
    for (const JsonObject& params : cases) {
        SCOPED_TRACE(Text(params));
        EXPECT_EQ(AskMap(params), JsonValue(true));
    }
}

TEST_F(GISMapViewModelTest, AnUnboundMapHasNoPositionAndNoReader)
{
    EXPECT_EQ(Text(AskMap({{"Function", 6}})), R"({"IsConnected":false,"Latitude":0,"Longitude":0})");
    // Reads without an attached measurement have no reader.
    EXPECT_EQ(Text(AskMap({{"Function", 3}, {"BeginDataIndex", 0}, {"ReadCount", 5}, {"RunNumber", 1}})),
              R"({"DataError":8})");
    EXPECT_EQ(Text(AskMap({{"Function", 4}, {"RunNumber", 1}})), R"({"DataError":8})");
    EXPECT_EQ(Text(AskMap({{"Function", 5}, {"MeasurementEUID", HandlerParams::EuidText(QUuid::createUuid())}})),
              R"({"RunList":[]})");
}

// ---- GPS sensors ----

TEST_F(GISMapViewModelTest, CodeOnePrefersTheConnectingKindsAndTakesEachKindsPositionMeasurements)
{
    Drosk::ISensor* fallback = nullptr;
    OnEngine([&] { fallback = BuiltInPositionSensor(); });
    ASSERT_NE(fallback, nullptr);
    // Connected: the current position comes with the answer, and code 6
    // reads it from the bound measurements.
    JsonValue answer = AskMap({{"Function", 1}, {"RunNumber", 0}});
    EXPECT_EQ(Member(answer, "IsConnected"), JsonValue(true)) << Text(answer);
    EXPECT_TRUE(Member(answer, "Longitude").IsNumber());
    EXPECT_TRUE(Member(answer, "Latitude").IsNumber());
    EXPECT_EQ(InputColumn(0), MeasurementEuidOf(*fallback, 1));
    EXPECT_EQ(InputColumn(1), MeasurementEuidOf(*fallback, 0));
    EXPECT_EQ(Member(AskMap({{"Function", 6}}), "IsConnected"), JsonValue(true));

    // A sensor of kind 2038, listed after the 2017, is taken first; it gives
    // longitude and latitude as measurements 6 and 5.
    QuarvoSensor* gps = AddGpsSensor(2038);
    AskMap({{"Function", 1}, {"RunNumber", 0}});
    EXPECT_EQ(InputColumn(0), MeasurementEuidOf(*gps, 6));
    EXPECT_EQ(InputColumn(1), MeasurementEuidOf(*gps, 5));
}

TEST_F(GISMapViewModelTest, AConnectingGpsSensorBindsLiveDataOnlyWhileNoRunIsBoundAndItsDisconnectionClearsIt)
{
    QuarvoSensor* gps = AddGpsSensor(237);
    OnEngine([&] {
        Drosk::SensorEventArgs args(gps);
        QuarvoHardware::Instance()->SensorConnected.Raise(*QuarvoHardware::Instance(), args);
    });
    EXPECT_EQ(InputColumn(0), MeasurementEuidOf(*gps, 1));
    EXPECT_EQ(InputColumn(1), MeasurementEuidOf(*gps, 0));
    const auto pushed = m_page->WaitEvent("GPSSensorConnected");
    ASSERT_TRUE(pushed.has_value());
    EXPECT_EQ(pushed->sender, HandlerParams::EuidText(m_id));
    EXPECT_EQ(Text(pushed->body),
              R"({"IsConnected":1,"SensorEUID":")" + HandlerParams::EuidText(gps->GetUuid()) + R"("})");

    // Another sensor disconnecting leaves the binding; this one clears it.
    QuarvoSensor* other = AddGpsSensor(2038);
    for (QuarvoSensor* disconnected : {other, gps}) {
        OnEngine([&] {
            Drosk::SensorEventArgs args(disconnected);
            QuarvoHardware::Instance()->SensorDisconnected.Raise(*QuarvoHardware::Instance(), args);
        });
    }
    EXPECT_EQ(InputColumn(0), QUuid());
    EXPECT_EQ(InputColumn(1), QUuid());
    const auto gone = m_page->WaitEvent("GPSSensorDisconnected");
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(Text(gone->body), R"({"IsConnected":0,"SensorEUID":")" + HandlerParams::EuidText(gps->GetUuid()) + R"("})");
    EXPECT_FALSE(m_page->WaitEvent("GPSSensorDisconnected", 200).has_value());

    // With a recorded run bound to longitude a connecting sensor changes
    // nothing.
    RecordRun(1);
    AskMap({{"Function", 1}, {"RunNumber", 1}});
    OnEngine([&] {
        Drosk::SensorEventArgs args(other);
        QuarvoHardware::Instance()->SensorConnected.Raise(*QuarvoHardware::Instance(), args);
    });
    EXPECT_EQ(InputColumn(0), MeasurementEuidOf(*gps, 1));
    EXPECT_FALSE(m_page->WaitEvent("GPSSensorConnected", 200).has_value());
}

// ---- position reads ----

class GISMapRecordedRunTest : public GISMapViewModelTest {
protected:
    void SetUp() override
    {
        GISMapViewModelTest::SetUp();
        m_gps = AddGpsSensor(2038);
        m_attached = AttachedColumn();
        RecordRun(1);
        // Row 2's attached value is still pending; row 3 has no speed.
        Fill(MeasurementEuidOf(*m_gps, 6), 1, {10.5, 10.6, 10.7, 10.8});
        Fill(MeasurementEuidOf(*m_gps, 5), 1, {47.1, 47.2, 47.3, 47.4});
        Fill(m_attached, 1, {3.0, 9.0, 5.0, kNaN}, 2);
        AskMap({{"Function", 1}, {"RunNumber", 1}});
        m_attachAnswer =
            AskMap({{"Function", 2}, {"UnitType", -1}, {"RunNumber", 1},
                    {"MeasurementEUID", HandlerParams::EuidText(m_attached)}});
    }

    QuarvoSensor* m_gps = nullptr;
    QUuid m_attached;
    JsonValue m_attachAnswer;
};

TEST_F(GISMapRecordedRunTest, AttachingAMeasurementAnswersItsRunAndSymbol)
{
    // Run 1 was recorded before the map followed the column, so it has no
    // symbol yet.
    EXPECT_EQ(Text(m_attachAnswer), R"({"DataSymbol":"","RunNumber":1})");
}

TEST_F(GISMapRecordedRunTest, PositionRowsSkipPendingValuesAndMarkEmptyOnes)
{
    const JsonValue answer =
        AskMap({{"Function", 3}, {"BeginDataIndex", 0}, {"ReadCount", 10}, {"RunNumber", 1}});
    const JsonValue rows = Member(answer, "Data");
    ASSERT_TRUE(rows.IsArray()) << Text(answer);
    ASSERT_EQ(rows.AsArray().size(), 3u) << Text(answer);
    EXPECT_EQ(Member(rows.AsArray()[0], "Longitude"), JsonValue(10.5));
    EXPECT_EQ(Member(rows.AsArray()[0], "Latitude"), JsonValue(47.1));
    EXPECT_EQ(Member(rows.AsArray()[0], "AttachedMeasurementValue"), JsonValue(3.0));
    EXPECT_EQ(Member(rows.AsArray()[0], "IsValueEmpty"), JsonValue(false));
    EXPECT_EQ(Member(rows.AsArray()[1], "AttachedMeasurementValue"), JsonValue(9.0));
    // The row without a speed: its number is NaN (written as null).
    EXPECT_EQ(Member(rows.AsArray()[2], "Longitude"), JsonValue(10.8));
    ASSERT_TRUE(Member(rows.AsArray()[2], "AttachedMeasurementValue").IsNumber());
    EXPECT_TRUE(std::isnan(Member(rows.AsArray()[2], "AttachedMeasurementValue").AsNumber()));
    EXPECT_EQ(Member(rows.AsArray()[2], "IsValueEmpty"), JsonValue(true));
    EXPECT_EQ(Member(answer, "HasMoreData"), JsonValue(false));
    EXPECT_EQ(Member(answer, "RunNumber"), JsonValue(1));
    EXPECT_FALSE(answer.AsObject().contains("PreviewData"));
}

TEST_F(GISMapRecordedRunTest, WindowsAreBoundedByTheRowsHeld)
{
    struct WindowCase {
        double first;
        double count;
        std::size_t rows;
        bool more;
    };
    const WindowCase cases[] = {
        {0, 2, 2, true},
        // Row 2 is pending: read but left out.
        {1, 2, 1, true},
        {3, 1, 1, true},
        {4, 5, 0, false},
        {-5, 2, 2, true},
        {0, -3, 0, false},
        {2147483000, 2147483647, 0, false},
        {1, 2147483647, 2, false},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.count);
        const JsonValue answer =
            AskMap({{"Function", 3}, {"BeginDataIndex", c.first}, {"ReadCount", c.count}, {"RunNumber", 1}});
        ASSERT_TRUE(Member(answer, "Data").IsArray()) << Text(answer);
        EXPECT_EQ(Member(answer, "Data").AsArray().size(), c.rows);
        EXPECT_EQ(Member(answer, "HasMoreData"), JsonValue(c.more));
    }
}

TEST_F(GISMapRecordedRunTest, AWholeRunComesWithTheAttachedMeasurementsExtremes)
{
    // The statistics are computed beside the engine and pushed when done.
    const auto pushed = m_page->WaitEvent("StatisticsComplete");
    ASSERT_TRUE(pushed.has_value());
    std::string script;
    for (const std::string& s : m_page->Scripts())
        if (s.find("StatisticsComplete") != std::string::npos)
            script = s;
    EXPECT_NE(script.find("{RunNumber:1, MinValue:3.000000000E+00, MaxValue:9.000000000E+00, MinValueFormatted:\""),
              std::string::npos)
        << script;
    const JsonValue answer = AskMap({{"Function", 4}, {"RunNumber", 1}});
    ASSERT_TRUE(Member(answer, "Data").IsArray()) << Text(answer);
    EXPECT_EQ(Member(answer, "Data").AsArray().size(), 3u);
    EXPECT_EQ(Member(answer, "MinValue"), JsonValue(3.0)) << Text(answer);
    EXPECT_EQ(Member(answer, "MaxValue"), JsonValue(9.0)) << Text(answer);
    EXPECT_TRUE(Member(answer, "MinValueFormatted").IsString());
    EXPECT_EQ(Member(answer, "HasMoreData"), JsonValue(false));
    // The bindings are as before the read.
    EXPECT_EQ(InputColumn(0), MeasurementEuidOf(*m_gps, 6));
    EXPECT_EQ(InputColumn(2), m_attached);
}

TEST_F(GISMapRecordedRunTest, RowsAddedToTheBoundRunArePushedWithItsNumber)
{
    while (m_page->WaitEvent("DataInterfaceDataChanged", 100).has_value()) {
    }
    Fill(MeasurementEuidOf(*m_gps, 6), 1, {10.9}, -1, 4);
    Fill(MeasurementEuidOf(*m_gps, 5), 1, {47.5}, -1, 4);
    Fill(m_attached, 1, {4.0}, -1, 4);
    const auto pushed = m_page->WaitEvent("DataInterfaceDataChanged");
    ASSERT_TRUE(pushed.has_value());
    EXPECT_EQ(Member(JsonValue(pushed->body), "RunNumber"), JsonValue(1)) << Text(JsonValue(pushed->body));
    EXPECT_TRUE(Member(JsonValue(pushed->body), "FirstDataIndex").IsNumber());
    EXPECT_TRUE(Member(JsonValue(pushed->body), "LastDataIndex").IsNumber());
}

TEST_F(GISMapRecordedRunTest, RunListsGiveEachSharedRunASymbolInTurn)
{
    RecordRun(2);
    RecordRun(3);
    RecordRun(4);
    // Runs added while longitude is bound get the symbols in turn.
    EXPECT_EQ(m_map->RunSymbol(2), 0);
    EXPECT_EQ(m_map->RunSymbol(3), 1);
    EXPECT_EQ(m_map->RunSymbol(4), 2);
    EXPECT_EQ(m_map->NextRunSymbol(), 0);
    const JsonValue answer = AskMap({{"Function", 5}, {"MeasurementEUID", HandlerParams::EuidText(m_attached)}});
    const JsonValue runs = Member(answer, "RunList");
    ASSERT_TRUE(runs.IsArray()) << Text(answer);
    ASSERT_EQ(runs.AsArray().size(), 4u) << Text(answer);
    // Run 1 had none: it takes the next one, "circle".
    EXPECT_EQ(Member(runs.AsArray()[0], "RunNumber"), JsonValue(1));
    EXPECT_EQ(Member(runs.AsArray()[0], "DataSymbol"), JsonValue("circle"));
    EXPECT_TRUE(Member(runs.AsArray()[0], "RunName").IsString());
    EXPECT_EQ(Member(runs.AsArray()[1], "DataSymbol"), JsonValue("circle"));
    EXPECT_EQ(Member(runs.AsArray()[2], "DataSymbol"), JsonValue("diamond"));
    EXPECT_EQ(Member(runs.AsArray()[3], "DataSymbol"), JsonValue("square"));
    EXPECT_EQ(m_map->NextRunSymbol(), 1);

    // A deleted run loses its symbol; the cycle goes on from the counter.
    OnEngine([] { Repository().GetRunControl()->DeleteRunByNumber(1, 3, false, 0); });
    EXPECT_EQ(m_map->RunSymbol(3), -1);
    RecordRun(5);
    EXPECT_EQ(m_map->RunSymbol(5), 1);
}

// ---- workbook ----

TEST_F(GISMapViewModelTest, RunSymbolsAndTheCounterRoundTripThroughTheWorkbook)
{
    QDomDocument document;
    document.setContent(QStringLiteral("<ViewModel><RunSymbolMap><RunAndSymbol RunNumber=\"1\" RunSymbol=\"0\"/>"
                                       "<RunAndSymbol RunNumber=\"3\" RunSymbol=\"2\"/></RunSymbolMap>"
                                       "<CurrentRunSymbol CurrentRunSymbol=\"1\"/></ViewModel>"));
    OnEngine([&] { m_map->LoadFromXml(document.documentElement()); });
    EXPECT_EQ(m_map->RunSymbol(1), 0);
    EXPECT_EQ(m_map->RunSymbol(3), 2);
    EXPECT_EQ(m_map->NextRunSymbol(), 1);

    QDomDocument saved;
    QDomElement element = saved.createElement(QStringLiteral("ViewModel"));
    saved.appendChild(element);
    OnEngine([&] { m_map->SaveToXml(element); });
    EXPECT_EQ(TestSupport::CanonicalText(element).toStdString(),
              TestSupport::CanonicalText(document.documentElement()).toStdString());
}

TEST_F(GISMapViewModelTest, LoadedSymbolsOutsideTheThreeAndMalformedAttributes)
{
    struct LoadCase {
        const char* xml;
        unsigned run;
        int symbol;
        int next;
    };
    const LoadCase cases[] = {
        // A counter outside 0..2 keeps 0.
        {"<CurrentRunSymbol CurrentRunSymbol=\"7\"/>", 0, -1, 0},
        {"<CurrentRunSymbol CurrentRunSymbol=\"-1\"/>", 0, -1, 0},
        // A symbol outside the three stays as written and has no text.
        {"<RunSymbolMap><RunAndSymbol RunNumber=\"2\" RunSymbol=\"5\"/></RunSymbolMap>", 2, 5, 0},
        // Malformed attributes read as 0.
        {"<RunSymbolMap><RunAndSymbol RunNumber=\"x\" RunSymbol=\"y\"/></RunSymbolMap>", 0, 0, 0},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.xml);
        GISMapViewModel* map = nullptr;
        std::unique_ptr<GISMapViewModel> fresh;
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QStringLiteral("<ViewModel>%1</ViewModel>").arg(c.xml)));
        OnEngine([&] {
            fresh = std::make_unique<GISMapViewModel>(QUuid::createUuid());
            map = fresh.get();
            map->LoadFromXml(document.documentElement());
        });
        EXPECT_EQ(map->RunSymbol(c.run), c.symbol);
        EXPECT_EQ(map->NextRunSymbol(), c.next);
        EXPECT_EQ(MapRunSymbolText(map->RunSymbol(c.run)), c.symbol >= 0 && c.symbol <= 2
                                                               ? MapRunSymbolText(c.symbol)
                                                               : QString());
        OnEngine([&] { fresh.reset(); });
    }
}

}  // namespace
