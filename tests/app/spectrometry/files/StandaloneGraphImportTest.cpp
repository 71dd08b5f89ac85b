// The import of a stand-alone experiment's graphs, tables, run legends and
// graph tools into the page state, over the real repository with the columns
// of a simulated spectrometer; and a whole import whose module state and
// main document agree on the new graph's ids.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/spectrometry/support/SpectrometryRig.h"
#include "app/spectrometry/requests/SpectrometryViewModelFactory.h"
#include "app/spectrometry/support/SpectrometryRuns.h"
#include "app/spectrometry/support/JsonTexts.h"
#include "app/spectrometry/support/StandaloneExperimentFolder.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "core/support/XmlDocumentLoader.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/SensorRig.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"

#include <QtXml/QDomDocument>

#include <memory>
#include <vector>

namespace StandaloneGraphImportTests {
namespace {

using SpectrometryTestSupport::SpectrometryRuns;
using SpectrometryTestSupport::JsonText;
using SpectrometryTestSupport::ParsedJson;
using SpectrometryTestSupport::StandaloneExperimentFolder;

std::string Id(const QUuid& id)
{
    return id.toString().toStdString();
}

QString Q(const QUuid& id)
{
    return id.toString();
}

// A graph configuration with the members the import needs.
const char kGraphConfig[] =
    R"({"viewModelID":"","InternalConfig":{},"RunVisibilityItems":{},"ToolManagerConfig":{"PlotAreaTools":[]},)"
    R"("PlotAreaConfigList":[{"InternalConfig":{},"IndependentAxisConfig":{"InternalConfig":)"
    R"({"CurrentMeasurementItem":{}}},"LeftAxisConfigList":[{"InternalConfig":{"CurrentMeasurementItem":{}}}],)"
    R"("RightAxisConfigList":[]}]})";

class StandaloneGraphImportTest : public SpectrometryTestSupport::SpectrometryRig {
protected:
    void SetUp() override
    {
        SpectrometryRig::SetUp();
        ASSERT_NE(PlugSpectrometer(SpectrometerModels::Usb2000ProductId), nullptr);
        m_controller = std::make_unique<SpectrometerController>(nullptr, QString());
        m_controller->InitializeNewModule();
        ASSERT_TRUE(m_controller->SelectSpectrometer(false));
        for (const auto& [type, id] : {std::pair{0, &m_intensitySpectrum}, std::pair{1, &m_absorbanceSpectrum},
                                       std::pair{2, &m_transmittanceSpectrum}, std::pair{5, &m_intensity},
                                       std::pair{6, &m_absorbance}, std::pair{7, &m_transmittance}})
            ASSERT_TRUE(m_controller->GetMeasurementSourceId(type, false, *id)) << type;
        m_wavelengths = ZData::IRepository::Instance()->GetMasterWavelengthToken().GetEUID();
        ASSERT_FALSE(m_wavelengths.isNull());
        m_runs = std::make_unique<SpectrometryRuns>(*m_controller);
        for (int i = 0; i < 13; ++i)
            m_runs->AddRun();
        for (const unsigned run : {12u, 13u})
            m_runSets[run] = m_runs->AddRunData(m_absorbanceSpectrum, run, SpectrometryRuns::Wavelengths,
                                                {400.0, 450.0, 500.0}, {0.1, 0.5, 0.9});
    }
    void TearDown() override
    {
        ViewModelHandler::Instance()->DeleteNonPersistentViewModels();
        m_runs.reset();
        m_controller.reset();
        SpectrometryRig::TearDown();
    }

    static QDomElement Element(QDomDocument& document, const QString& xml)
    {
        EXPECT_TRUE(XmlDocumentLoader::Load(document, xml.toUtf8(), QStringLiteral("test"))) << xml.toStdString();
        return document.documentElement();
    }

    // A line graph over the wavelengths with the y axis's input.
    QString LineGraph(const QUuid& y, const QString& renderSetAttributes = QString(),
                      const QString& secondRenderSet = QString(), const QString& tools = QString()) const
    {
        return QStringLiteral("<LineGraph><LineGraphPlotAreaElement><ZPlotArea><ZLinearAxis>"
                              "<BundleInput BundleIndex=\"0\" BundleMeasID=\"%1\"/></ZLinearAxis>"
                              "<ZPlotAreaRenderSet><ZRenderSet %2><ZRSIndividualRenederer>"
                              "<BundleInput BundleIndex=\"0\" BundleDataSetID=\"%5\"/>"
                              "<BundleInput BundleIndex=\"1\" BundleDataSetID=\"%3\"/></ZRSIndividualRenederer>"
                              "<ZLinearAxis><BundleInput BundleIndex=\"0\" BundleMeasID=\"%1\"/>"
                              "<BundleInput BundleIndex=\"1\" BundleMeasID=\"%4\"/>"
                              "<ZLinearAxisScaleValueController ZLASVCMinimumUnitValue=\"0.5\"/></ZLinearAxis>"
                              "</ZRenderSet></ZPlotAreaRenderSet>%6</ZPlotArea></LineGraphPlotAreaElement>%7</LineGraph>")
            .arg(Q(m_wavelengths), renderSetAttributes, Q(m_runSets.at(12)), Q(y), Q(QUuid::createUuid()),
                 secondRenderSet, tools);
    }

    std::unique_ptr<SpectrometerController> m_controller;
    std::unique_ptr<SpectrometryRuns> m_runs;
    QUuid m_intensitySpectrum, m_absorbanceSpectrum, m_transmittanceSpectrum, m_intensity, m_absorbance,
        m_transmittance, m_wavelengths;
    std::map<unsigned, QUuid> m_runSets;
};

TEST_F(StandaloneGraphImportTest, ThePageAndTabChooseTheConfigurations)
{
    const struct {
        int page;
        int tab;
        const char* graph;
        const char* table;
    } cases[] = {
        {0, 3, "graphConfig", "tableConfigAbs"},  {0, 1, "graphConfig", "tableConfigAbs"},
        {1, 1, "graphConfigFV", "tableConfigFV"}, {2, 2, "graphConfigFG", "tableConfigFG"},
        {3, 0, "graphConfigAT", "tableConfigAbs"}, {1, 4, "graphConfig", "tableConfigAbs"},
    };
    const std::vector<std::string> graphs = {"graphConfig", "graphConfigAT", "graphConfigFV", "graphConfigFG"};
    const std::vector<std::string> tables = {"tableConfigAbs", "tableConfigFV", "tableConfigFG"};
    for (const auto& c : cases) {
        JsonObject pageState;
        for (const std::string& name : graphs)
            pageState[name] = ParsedJson(kGraphConfig);
        for (const std::string& name : tables)
            pageState[name] = ParsedJson(R"({"viewModelID":"","columns":[{}]})");
        QDomDocument graphDocument;
        ImportedGraphIds ids;
        QUuid dataSet;
        ASSERT_TRUE(m_controller->ImportGraphConfig(c.page, c.tab, Element(graphDocument, QStringLiteral("<LineGraph/>")),
                                                    pageState, {}, ids, dataSet));
        QDomDocument tableDocument;
        const QString table = QStringLiteral("<Table><DataBundle><BundleInput BundleIndex=\"0\" BundleMeasID=\"%1\"/>"
                                             "</DataBundle></Table>")
                                  .arg(Q(m_absorbance));
        EXPECT_TRUE(m_controller->ImportTableConfig(c.page, c.tab, Element(tableDocument, table), pageState, {}));
        for (const std::string& name : graphs) {
            const JsonObject& graph = pageState[name].AsObject();
            const std::string expected = name == c.graph ? Id(ids[ImportedGraphIds::ViewModel]) : "";
            EXPECT_EQ(graph.at("viewModelID"), JsonValue(expected)) << c.page << "/" << c.tab << " " << name;
        }
        for (const std::string& name : tables)
            EXPECT_EQ(pageState[name].AsObject().at("viewModelID").AsString().empty(), name != c.table)
                << c.page << "/" << c.tab << " " << name;
        const JsonObject& chosen = pageState[c.graph].AsObject();
        EXPECT_EQ(chosen.at("InternalConfig").AsObject().at("viewModelID"), JsonValue(Id(ids[ImportedGraphIds::ViewModel])));
        EXPECT_EQ(chosen.at("PlotAreaConfigList").AsArray()[0].AsObject().at("InternalConfig").AsObject().at("PlotID"),
                  JsonValue(Id(ids[ImportedGraphIds::Plot])));
        EXPECT_NE(ids[ImportedGraphIds::ViewModel], ids[ImportedGraphIds::Plot]);
        // A graph without a plot area has no axes.
        EXPECT_TRUE(ids[ImportedGraphIds::LeftAxis].isNull());
    }
}

TEST_F(StandaloneGraphImportTest, AxesGetNewIdsRangesQuickCalculationsAndTheirMeasurementItems)
{
    const QStringList fiveNames = {"I", "A", "T", "F1", "F2"};
    const ZData::IDataSource& absorbance = *ZData::IRepository::Instance()->GetDataSource(m_absorbanceSpectrum);
    const struct {
        const char* what;
        const char* renderSet;
        QStringList names;
        std::string name;
        std::string shortName;
        std::optional<double> quickCalc;
    } cases[] = {
        {"a quick calculation and the list's name", "LinearAxisQCType=\"3\"", fiveNames, "A", "A", 3.0},
        {"no quick calculation, four names: the source's own", "", fiveNames.mid(0, 4),
         absorbance.GetLongName().toStdString(), absorbance.GetShortName().toStdString(), std::nullopt},
    };
    for (const auto& c : cases) {
        JsonObject pageState{{"graphConfigAT", ParsedJson(kGraphConfig)}};
        QDomDocument document;
        ImportedGraphIds ids;
        QUuid dataSet;
        ASSERT_TRUE(m_controller->ImportGraphConfig(
            1, 0, Element(document, LineGraph(m_absorbanceSpectrum, QString::fromLatin1(c.renderSet))), pageState,
            c.names, ids, dataSet));
        EXPECT_EQ(dataSet, m_runSets.at(12)) << c.what;
        EXPECT_EQ(ids[ImportedGraphIds::XAxisMeasurement], m_wavelengths) << c.what;
        EXPECT_EQ(ids[ImportedGraphIds::LeftAxisMeasurement], m_absorbanceSpectrum) << c.what;
        const JsonObject& plot = pageState["graphConfigAT"].AsObject().at("PlotAreaConfigList").AsArray()[0].AsObject();
        const JsonObject& left = plot.at("LeftAxisConfigList").AsArray()[0].AsObject();
        const JsonObject& internal = left.at("InternalConfig").AsObject();
        EXPECT_EQ(internal.at("AxisID"), JsonValue(Id(ids[ImportedGraphIds::LeftAxis]))) << c.what;
        EXPECT_EQ(internal.count("AppliedQuickCalc") != 0, c.quickCalc.has_value()) << c.what;
        if (c.quickCalc) {
            EXPECT_EQ(internal.at("AppliedQuickCalc"), JsonValue(*c.quickCalc)) << c.what;
        }
        // A scale controller without a maximum gives 0.
        EXPECT_EQ(left.at("MinimumViewableValue"), JsonValue(0.5)) << c.what;
        EXPECT_EQ(left.at("MaximumViewableValue"), JsonValue(0.0)) << c.what;
        const JsonObject& item = internal.at("CurrentMeasurementItem").AsObject();
        EXPECT_EQ(item.at("measurementEUID"), JsonValue(Id(m_absorbanceSpectrum))) << c.what;
        EXPECT_EQ(item.at("measurementName"), JsonValue(c.name)) << c.what;
        EXPECT_EQ(item.at("shortMeasName"), JsonValue(c.shortName)) << c.what;
        EXPECT_EQ(item.at("unitName"), JsonValue(absorbance.GetUnitName().toStdString())) << c.what;
        EXPECT_EQ(item.at("measurementType"), JsonValue(absorbance.GetDataSourceType())) << c.what;
        EXPECT_EQ(item.at("measurementHasRuns"), JsonValue(true)) << c.what;
        EXPECT_EQ(item.count("runNumber"), 0u) << c.what;
        const JsonObject& xItem =
            plot.at("IndependentAxisConfig").AsObject().at("InternalConfig").AsObject().at("CurrentMeasurementItem").AsObject();
        EXPECT_EQ(xItem.at("measurementEUID"), JsonValue(Id(m_wavelengths))) << c.what;
    }
}

// An axis offers a calibration only where the calibration in effect has a
// kind: never the spectrometer's columns, a two-point sensor always.
TEST_F(StandaloneGraphImportTest, AnAxisIsCalibratableOnlyByACalibrationInEffect)
{
    HardwareTestSupport::SensorRig twoPoint(7);
    HardwareTestSupport::SensorRig raw(7);
    QuarvoMeasurement& calibrated = twoPoint.Add(QStringLiteral(R"(ID="1" Type="UserCal" Inputs="1" CalFlags="0,1,0,1")"));
    QuarvoMeasurement& uncalibrated = raw.Add(QStringLiteral(R"(ID="1" Type="RawAnalog" DataSize="2")"));
    ZData::IRepository* repository = ZData::IRepository::Instance();
    std::vector<ZSensorMeasurement*> added;
    const auto addColumn = [repository, &added](QuarvoMeasurement& hardware) {
        auto* column = new ZSensorMeasurement(hardware.GetUuid());
        EXPECT_TRUE(column->AttachHardwareMeasurement(&hardware));
        repository->AddDataSource(column);
        added.push_back(column);
        return hardware.GetUuid();
    };
    const struct {
        const char* what;
        QUuid source;
        bool calibratable;
    } cases[] = {
        {"the spectrometer's intensity spectrum", m_intensitySpectrum, false},
        {"the spectrometer's absorbance", m_absorbance, false},
        {"a two-point sensor", addColumn(calibrated), true},
        {"a sensor without calibration", addColumn(uncalibrated), false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(repository->GetDataSource(c.source)->GetDataSourceType(), ZDataSourceType::SensorMeasurement) << c.what;
        JsonObject item;
        ASSERT_TRUE(m_controller->FillMeasurementItem(1, 0, true, c.source, QUuid::createUuid(), QUuid(), item, {}))
            << c.what;
        EXPECT_EQ(item.at("IsCalibratable"), JsonValue(c.calibratable)) << c.what;
    }
    // Sensor columns cannot be deleted, so they stay in the repository past
    // the rigs' sensors: they let go of them here, or the hardware's unbinding
    // at the end would unsubscribe them from freed measurements.
    for (ZSensorMeasurement* column : added)
        column->DetachHardwareMeasurement();
}

TEST_F(StandaloneGraphImportTest, TheTimePageShowsOtherMeasurementsAsTheConcentrationVersusTime)
{
    const std::string concentration = Id(m_controller->GetConcentrationVsTimeId());
    const struct {
        int tab;
        QUuid plotted;
        std::string expected;
    } cases[] = {
        {0, m_absorbance, Id(m_absorbance)},       {0, m_transmittance, Id(m_transmittance)},
        {0, m_intensity, concentration},           {1, m_intensity, Id(m_intensity)},
        {2, m_absorbance, concentration},          {3, m_intensity, Id(m_intensity)},
    };
    for (const auto& c : cases) {
        JsonObject axis = ParsedJson(R"({"InternalConfig":{"CurrentMeasurementItem":{}}})").AsObject();
        QDomDocument document;
        const QString xml =
            QStringLiteral("<ZLinearAxis><BundleInput BundleIndex=\"1\" BundleMeasID=\"%1\"/></ZLinearAxis>").arg(Q(c.plotted));
        QUuid axisId;
        QUuid measId;
        ASSERT_TRUE(m_controller->ImportAxisConfig(3, c.tab, Element(document, xml), 1, 0, axis, {}, axisId, measId));
        EXPECT_EQ(measId, c.plotted);
        const JsonObject& item = axis.at("InternalConfig").AsObject().at("CurrentMeasurementItem").AsObject();
        EXPECT_EQ(item.at("measurementEUID").AsString(), c.expected) << "tab " << c.tab;
        // The names still are the plotted measurement's.
        EXPECT_EQ(item.at("measurementName").AsString(),
                  ZData::IRepository::Instance()->GetDataSource(c.plotted)->GetLongName().toStdString());
    }
}

TEST_F(StandaloneGraphImportTest, ASecondAxisAlwaysGoesToTheAbsorbanceTabsGraph)
{
    const QString second = QStringLiteral("<ZPlotAreaRenderSet><ZRenderSet><ZLinearAxis>"
                                          "<BundleInput BundleIndex=\"1\" BundleMeasID=\"%1\"/></ZLinearAxis>"
                                          "</ZRenderSet></ZPlotAreaRenderSet>")
                               .arg(Q(m_transmittanceSpectrum));
    JsonObject pageState{{"graphConfigAT", ParsedJson(kGraphConfig)}, {"graphConfigFG", ParsedJson(kGraphConfig)}};
    QDomDocument document;
    ImportedGraphIds ids;
    EXPECT_TRUE(m_controller->ImportSecondAxisConfig(Element(document, LineGraph(m_intensitySpectrum, {}, second)),
                                                     pageState, {}, ids));
    const JsonArray& right = pageState["graphConfigAT"]
                                 .AsObject()
                                 .at("PlotAreaConfigList")
                                 .AsArray()[0]
                                 .AsObject()
                                 .at("RightAxisConfigList")
                                 .AsArray();
    ASSERT_EQ(right.size(), 1u);
    const JsonObject& internal = right[0].AsObject().at("InternalConfig").AsObject();
    EXPECT_EQ(internal.at("AxisID"), JsonValue(Id(ids[ImportedGraphIds::RightAxis])));
    EXPECT_EQ(internal.at("AxisName"), JsonValue(2));
    EXPECT_EQ(internal.at("IsLocked"), JsonValue(false));
    EXPECT_EQ(internal.at("CurrentMeasurementItem").AsObject().at("measurementEUID"),
              JsonValue(Id(m_transmittanceSpectrum)));
    EXPECT_EQ(ids[ImportedGraphIds::RightAxisMeasurement], m_transmittanceSpectrum);
    EXPECT_EQ(right[0].AsObject().at("MaximumViewableValue"), JsonValue(1));
    EXPECT_EQ(JsonText(pageState["graphConfigFG"]), JsonText(ParsedJson(kGraphConfig)));

    // Without a second render set nothing is appended.
    QDomDocument single;
    ImportedGraphIds none;
    EXPECT_FALSE(m_controller->ImportSecondAxisConfig(Element(single, LineGraph(m_intensitySpectrum)), pageState, {},
                                                      none));
    EXPECT_EQ(right.size(), 1u);
    EXPECT_TRUE(none[ImportedGraphIds::RightAxis].isNull());
}

TEST_F(StandaloneGraphImportTest, TheRunLegendSetsEachListedRunsVisibility)
{
    const struct {
        const char* comparison;
        const char* expected;
        std::map<int, bool> visibility;
    } cases[] = {
        {"", R"({"12":{"RunNumber":12,"Visible":true},"13":{"RunNumber":13,"Visible":false}})", {{12, true}, {13, false}}},
        {"TRUE", R"({"12":{"RunNumber":12,"Visible":true},"13":{"RunNumber":13,"Visible":true}})", {{12, true}, {13, true}}},
    };
    ImportedGraphIds ids;
    ids[ImportedGraphIds::LeftAxisMeasurement] = m_absorbanceSpectrum;
    for (const auto& c : cases) {
        JsonObject pageState{{"graphConfigAT", ParsedJson(kGraphConfig)}};
        QDomDocument document;
        const QString page = QStringLiteral("<Page><RunLegend ComparsionMode=\"%1\"><RunItems>"
                                            "<RunItem DataSetID=\"%2\" Selected=\"1\"/><RunItem DataSetID=\"%3\"/>"
                                            "<RunItem DataSetID=\"%4\" Selected=\"1\"/></RunItems></RunLegend></Page>")
                                 .arg(QString::fromLatin1(c.comparison), Q(m_runSets.at(12)), Q(m_runSets.at(13)),
                                      Q(QUuid::createUuid()));
        QMap<int, bool> visibility;
        EXPECT_TRUE(m_controller->ImportRunLegend(1, 0, Element(document, page), ids, pageState, visibility));
        EXPECT_EQ(JsonText(pageState["graphConfigAT"].AsObject().at("RunVisibilityItems")), c.expected);
        EXPECT_EQ(visibility.toStdMap(), c.visibility);
    }
}

TEST_F(StandaloneGraphImportTest, TableColumnsTakeTheirInputsRunsAndNewIds)
{
    JsonObject pageState{{"tableConfigAbs", ParsedJson(R"({"viewModelID":"","columns":[{"keep":1},{}]})")}};
    QDomDocument document;
    const QString table = QStringLiteral("<Table><DataBundle>"
                                         "<BundleInput BundleIndex=\"0\" BundleMeasID=\"%1\" BundleDataSetID=\"%2\"/>"
                                         "<BundleInput BundleIndex=\"2\" BundleMeasID=\"%1\"/>"
                                         "<BundleInput BundleIndex=\"-1\" BundleMeasID=\"%1\"/>"
                                         "<BundleInput BundleIndex=\"0\" BundleMeasID=\"%1\" BundleDataSetID=\"%3\"/>"
                                         "<BundleInput BundleIndex=\"1\" BundleMeasID=\"%1\" BundleDataSetID=\"%4\"/>"
                                         "</DataBundle></Table>")
                              .arg(Q(m_absorbanceSpectrum), Q(m_runSets.at(12)), Q(m_runSets.at(13)),
                                   Q(QUuid::createUuid()));
    EXPECT_TRUE(m_controller->ImportTableConfig(1, 0, Element(document, table), pageState, {}));
    const JsonArray& columns = pageState["tableConfigAbs"].AsObject().at("columns").AsArray();
    // The second input of index 0 wins; a data set that is not there gives
    // no run.
    const JsonObject& first = columns[0].AsObject();
    EXPECT_EQ(first.at("runNumber"), JsonValue(13));
    EXPECT_EQ(first.at("runCount"), JsonValue(1));
    EXPECT_EQ(first.at("keep"), JsonValue(1));
    EXPECT_EQ(first.count("enabled"), 0u);
    const JsonObject& second = columns[1].AsObject();
    EXPECT_EQ(second.at("runNumber"), JsonValue(0));
    EXPECT_EQ(second.at("runCount"), JsonValue(0));
    EXPECT_NE(first.at("ColumnID"), second.at("ColumnID"));
    EXPECT_FALSE(QUuid(QString::fromStdString(first.at("ColumnID").AsString())).isNull());
}

struct ToolCase {
    const char* what;
    int page;
    QString tools;
    std::vector<std::string> expected;
};

TEST_F(StandaloneGraphImportTest, GraphToolsBecomeToolObjectsOfThePlot)
{
    ImportedGraphIds ids;
    ids[ImportedGraphIds::Plot] = QUuid::createUuid();
    ids[ImportedGraphIds::XAxisMeasurement] = m_wavelengths;
    ids[ImportedGraphIds::LeftAxis] = QUuid::createUuid();
    ids[ImportedGraphIds::LeftAxisMeasurement] = m_absorbanceSpectrum;
    ids[ImportedGraphIds::RightAxis] = QUuid::createUuid();
    ids[ImportedGraphIds::RightAxisMeasurement] = m_transmittanceSpectrum;
    const QUuid rightSet = m_runs->AddRunData(m_transmittanceSpectrum, 13, SpectrometryRuns::Wavelengths,
                                              {400.0, 450.0}, {80.0, 60.0});
    const QMap<int, bool> visibility{{12, true}};
    const ZData::IRepository& repository = *ZData::IRepository::Instance();
    const std::string nm = repository.GetDataSource(m_wavelengths)->GetUnitName().toStdString();
    const std::string transmittanceUnit = repository.GetDataSource(m_transmittanceSpectrum)->GetUnitName().toStdString();
    const std::string left = Id(ids[ImportedGraphIds::LeftAxis]);
    const std::string right = Id(ids[ImportedGraphIds::RightAxis]);
    const std::string absorbance = Id(m_absorbanceSpectrum);
    const std::string transmittance = Id(m_transmittanceSpectrum);
    const QString pointlet = QStringLiteral("<Pointlet><AnchorCenterOriginInUnits X=\"1\" Y=\"2\"/>"
                                            "<AnchorOriginInUnits X=\"3\" Y=\"4\"/></Pointlet>");
    const ToolCase cases[] = {
        {"a selection box", 1,
         QStringLiteral("<GraphSelectionTool LineGraphSelectionIndependentMinimum=\"400\" "
                        "LineGraphSelectionIndependentMaximum=\"500\" LineGraphSelectionDependentMinimum=\"0.1\" "
                        "LineGraphSelectionDependentMaximum=\"0.9\"><GraphToolElement TokenDataSetID=\"%1\"/>"
                        "</GraphSelectionTool>")
             .arg(Q(m_runSets.at(12))),
         {R"({"ActiveAxisId":")" + left + R"(","BoxBottomRight":{"x":500,"y":0.1},"BoxTopLeft":{"x":400,"y":0.9},)"
          R"("IsSelected":false,"IsVisible":true,"MeasurementID":")" + absorbance +
          R"(","RunNumber":12,"ToolType":46})"}},
        {"a coordinate tool on the right axis of the solution page", 1,
         QStringLiteral("<CoordinatesTool TargetXValue=\"450\" TargetYValue=\"60\" "
                        "CoordinatesToolAssociatedDataBundleIndexPoint=\"-1\"><GraphToolElement EUID=\"%1\" "
                        "TokenDataSetID=\"%2\"/>%3</CoordinatesTool>")
             .arg(Q(m_transmittanceSpectrum), Q(rightSet), pointlet),
         {R"({"ActiveAxisId":")" + right + R"(","AnchorPoint":{"x":450,"y":60},"BoxBottomRight":{"x":1,"y":2},)"
          R"("BoxTopLeft":{"x":1,"y":2},"DataIndex":1,"IsSelected":false,"IsVisible":false,"MeasurementID":")" +
          transmittance + R"(","RunNumber":13,"ShowDelta":false,"Text":"450.0 )" + nm + ", 60.000 " +
          transmittanceUnit + R"(","ToolType":44})"}},
        {"an unresolved monitor tool takes the graph's run and the left axis", 0,
         QStringLiteral("<CoordinatesTool ActsAsMonitorTool=\"1\" TargetXValue=\"2\" TargetYValue=\"3\">%1"
                        "</CoordinatesTool>")
             .arg(pointlet),
         {R"({"ActiveAxisId":")" + left + R"(","AnchorPoint":{"x":2,"y":3},"BoxBottomRight":{"x":1,"y":2},)"
          R"("BoxTopLeft":{"x":1,"y":2},"DataIndex":0,"IsSelected":false,"IsVisible":true,"MeasurementID":")" +
          absorbance + R"(","RunNumber":12,"ShowDelta":false,"Text":"2.0 )" + nm + ", 3.000 " +
          repository.GetDataSource(m_absorbanceSpectrum)->GetUnitName().toStdString() + R"(","ToolType":37})"}},
        {"a text annotation of two paragraphs", 3,
         QStringLiteral("<TextAnnotation><SpectrometerTextEdit HTML=\"&lt;p&gt;&lt;span&gt;one&lt;/span&gt;&lt;/p&gt;"
                        "&lt;p&gt;two&lt;/p&gt;\"/>%1<BoxAssociatedPointUnitSpace X=\"450\" Y=\"0\"/>"
                        "<GraphToolElement EUID=\"%2\" TokenDataSetID=\"%3\"/></TextAnnotation>")
             .arg(pointlet, Q(m_absorbanceSpectrum), Q(m_runSets.at(12))),
         {R"({"ActiveAxisId":")" + left + R"(","AnchorPoint":{"x":3,"y":4},"BoxBottomRight":{"x":1,"y":2},)"
          R"("BoxTopLeft":{"x":1,"y":2},"DataIndex":1,"IsSelected":false,"IsVisible":true,"MeasurementID":")" +
          absorbance + R"(","RunNumber":12,"ShowDelta":false,"Text":"one two","ToolType":4})"}},
        {"an annotation without a paragraph end is skipped", 3,
         QStringLiteral("<TextAnnotation><SpectrometerTextEdit HTML=\"plain\"/>%1</TextAnnotation>"
                        "<TextAnnotation><SpectrometerTextEdit HTML=\"&lt;/p&gt;first\"/>%1</TextAnnotation>")
             .arg(pointlet),
         {}},
        {"a tool without a centre point is skipped", 2,
         QStringLiteral("<CoordinatesTool><Pointlet/></CoordinatesTool>"), {}},
    };
    for (const ToolCase& c : cases) {
        JsonObject pageState{{"graphConfig", ParsedJson(kGraphConfig)}, {"graphConfigAT", ParsedJson(kGraphConfig)}};
        QDomDocument document;
        const QString lineGraph =
            QStringLiteral("<LineGraph><PointletOwner><PlotArea>%1</PlotArea></PointletOwner></LineGraph>").arg(c.tools);
        const int tab = c.page == 0 ? 3 : 0;
        EXPECT_FALSE(m_controller->ImportGraphTools(c.page, tab, Element(document, lineGraph), ids, m_runSets.at(12),
                                                    pageState, visibility));
        const JsonArray& areas =
            pageState[c.page == 0 ? "graphConfig" : "graphConfigAT"].AsObject().at("ToolManagerConfig").AsObject().at(
                "PlotAreaTools").AsArray();
        ASSERT_EQ(areas.size(), 1u) << c.what;
        EXPECT_EQ(areas[0].AsObject().at("PlotareaId"), JsonValue(Id(ids[ImportedGraphIds::Plot]))) << c.what;
        std::vector<std::string> tools;
        for (const JsonValue& tool : areas[0].AsObject().at("ToolList").AsArray())
            tools.push_back(JsonText(tool));
        EXPECT_EQ(tools, c.expected) << c.what;
    }
}

TEST_F(StandaloneGraphImportTest, AFilledToolListKeepsItsOtherEntriesAndTakesThePlotId)
{
    ImportedGraphIds ids;
    ids[ImportedGraphIds::Plot] = QUuid::createUuid();
    const struct {
        const char* what;
        const char* tools;
        const char* expected;
    } cases[] = {
        {"the first entry takes the plot id", R"([{"PlotareaId":"old","ToolList":[5]},{"PlotareaId":"other"}])",
         R"([{"PlotareaId":"%1","ToolList":[5]},{"PlotareaId":"other"}])"},
        {"a first entry without a tool list is left", R"([{"PlotareaId":"old"}])", R"([{"PlotareaId":"old"}])"},
        {"a first entry that is no object is left", R"([7])", R"([7])"},
    };
    for (const auto& c : cases) {
        JsonObject pageState{{"graphConfigAT", ParsedJson(R"({"ToolManagerConfig":{"PlotAreaTools":)" +
                                                      std::string(c.tools) + "}}")}};
        QDomDocument document;
        m_controller->ImportGraphTools(1, 0, Element(document, QStringLiteral("<LineGraph><PointletOwner/></LineGraph>")),
                                       ids, QUuid(), pageState, {});
        EXPECT_EQ(JsonText(pageState["graphConfigAT"].AsObject().at("ToolManagerConfig").AsObject().at("PlotAreaTools")),
                  QString::fromUtf8(c.expected).replace(QStringLiteral("%1"), Q(ids[ImportedGraphIds::Plot])).toStdString())
            << c.what;
    }
}

TEST_F(StandaloneGraphImportTest, TheModuleStateAndTheMainDocumentAgreeOnTheNewGraph)
{
    RegisterSpectrometryViewModelFactory();
    StandaloneExperimentFolder folder;
    const QString second = QStringLiteral("<ZPlotAreaRenderSet><ZRenderSet><ZLinearAxis>"
                                          "<BundleInput BundleIndex=\"1\" BundleMeasID=\"%1\"/></ZLinearAxis>"
                                          "</ZRenderSet></ZPlotAreaRenderSet>")
                               .arg(Q(m_transmittanceSpectrum));
    QString graph = LineGraph(m_absorbanceSpectrum, {}, second);
    graph.replace(QStringLiteral("<LineGraph>"), QStringLiteral("<LineGraph SecondAxisEnabled=\"TRUE\">"));
    folder.WriteMain(StandaloneExperimentFolder::Experiment(
        QStringLiteral("<Page PageType=\"1\" TabType=\"0\"><PageDisplay PageDisplayType=\"0\">%1</PageDisplay></Page>"
                       "<Page PageType=\"1\" TabType=\"2\"><PageDisplay PageDisplayType=\"0\"><LineGraph/>"
                       "</PageDisplay></Page>")
            .arg(graph)));
    folder.WriteState(StandaloneExperimentFolder::ModuleState(R"("analyzeSolutionPageState":{"graphConfigAT":)" +
                                                              std::string(kGraphConfig) + "}"));
    const QUuid moduleId = QUuid::createUuid();
    ASSERT_TRUE(m_controller->ImportSpectrometerExperiment(folder.Folder(), StandaloneExperimentFolder::kStateFileName,
                                                           {}, moduleId));

    const JsonValue state = folder.State();
    const JsonObject& config = state.AsObject()
                                   .at("moduleState")
                                   .AsObject()
                                   .at("analyzeSolutionPageState")
                                   .AsObject()
                                   .at("graphConfigAT")
                                   .AsObject();
    const JsonObject& plot = config.at("PlotAreaConfigList").AsArray()[0].AsObject();
    const JsonValue leftAxis =
        plot.at("LeftAxisConfigList").AsArray()[0].AsObject().at("InternalConfig").AsObject().at("AxisID");
    const JsonValue rightAxis =
        plot.at("RightAxisConfigList").AsArray()[0].AsObject().at("InternalConfig").AsObject().at("AxisID");

    QDomDocument document;
    ASSERT_TRUE(XmlDocumentLoader::Load(document, folder.MainBytes(), QStringLiteral("main.xml")));
    const QDomElement viewModels = ViewModelHandler::FindViewModelsElement(document);
    // The module, the graph, and the graph of a tab whose page state has no
    // configuration, declared with the null id.
    QStringList declared;
    for (QDomElement viewModel = viewModels.firstChildElement(); !viewModel.isNull();
         viewModel = viewModel.nextSiblingElement())
        declared << viewModel.attribute(QStringLiteral("ViewModelType")) + QLatin1Char(' ') +
                        viewModel.attribute(QStringLiteral("ViewModelID"));
    ASSERT_EQ(declared.size(), 3) << declared.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(declared[0], QStringLiteral("23532 ") + Q(moduleId));
    EXPECT_EQ(declared[1].toStdString(), "10 " + config.at("viewModelID").AsString());
    EXPECT_EQ(declared[2], QStringLiteral("10 ") + Q(QUuid()));
    const QDomElement graphModel = viewModels.firstChildElement().nextSiblingElement();
    const QDomElement firstAxis = graphModel.firstChildElement(QStringLiteral("YAxisList")).firstChildElement();
    EXPECT_EQ(JsonValue(firstAxis.attribute(QStringLiteral("AxisID")).toStdString()), leftAxis);
    EXPECT_EQ(JsonValue(firstAxis.nextSiblingElement().attribute(QStringLiteral("AxisID")).toStdString()), rightAxis);

    // The graph's view model is live under its new id.
    ViewModelBase* made =
        ViewModelHandler::Instance()->FindViewModel(QUuid(QString::fromStdString(config.at("viewModelID").AsString())));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), 10);
}

}  // namespace
}  // namespace StandaloneGraphImportTests
