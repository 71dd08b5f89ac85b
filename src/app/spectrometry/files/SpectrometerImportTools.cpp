// The import's graph tools: coordinate read-outs, selection boxes and text
// annotations of a stand-alone experiment's graph into the tool list of the
// graph's configuration.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/files/SpectrometryImportNames.h"
#include "app/spectrometry/files/SpectrometryJsonMembers.h"
#include "core/support/XmlAttributes.h"
#include "core/text/ZNumberFormatter.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZDataValue.h"

#include <QtXml/QDomElement>

#include <optional>

namespace {

using namespace SpectrometryJsonMembers;
using namespace SpectrometryImportNames;

constexpr int kMonitorTool = 37;
constexpr int kSelectionTool = 46;
constexpr int kTextTool = 4;

// A point element with both "X" and "Y".
struct ToolPoint {
    double x = 0.0;
    double y = 0.0;
};

// The result starts at 0.0 and is returned like that when the reader stores nothing, so a caller
// that must tell a missing number from a zero has to test the attribute first, as ReadPointElement
// does.
double ToolNumber(const QDomElement& element, const QString& name)
{
    double value = 0.0;
    ReadDoubleAttribute(element, name, value);
    return value;
}

std::optional<ToolPoint> ReadPointElement(const QDomElement& parent, const QString& childName)
{
    const QDomElement point = parent.firstChildElement(childName);
    if (point.isNull() || !point.hasAttribute(QStringLiteral("X")) || !point.hasAttribute(QStringLiteral("Y")))
        return std::nullopt;
    return ToolPoint{ToolNumber(point, QStringLiteral("X")), ToolNumber(point, QStringLiteral("Y"))};
}

JsonObject PointObject(const ToolPoint& point)
{
    return JsonObject{{"x", point.x}, {"y", point.y}};
}

// Only the light and solution pages have a coordinate tool type of their own; other page types
// share 1. Monitor tools bypass this choice, as their type does not depend on the page.
int CoordinateToolType(int pageType)
{
    switch (pageType) {
    case Spectrometry::LightPage:
        return 43;
    case Spectrometry::SolutionPage:
        return 44;
    default:
        return 1;
    }
}

// The run number of the measurement's data set; nothing when either is
// missing.
std::optional<int> RunOfDataSet(const QUuid& measurementId, const QUuid& dataSetId)
{
    ZData::IDataMeasurement* measurement = RepositoryMeasurement(measurementId);
    ZData::IDataInfo* dataSet = measurement != nullptr ? measurement->GetDataSet(dataSetId) : nullptr;
    if (dataSet == nullptr)
        return std::nullopt;
    return dataSet->GetDataGroupNumber();
}

// Where one tool points: its run, data index and axis.
struct ToolTarget {
    int run = 0;
    int dataIndex = 0;
    bool onRightAxis = false;
};

// The tool's measurement and data set, and the index of x in it; nothing
// when they cannot be found.
std::optional<ToolTarget> ResolveToolTarget(const QDomElement& tool, const ImportedGraphIds& ids,
                                            std::optional<double> x, int dataIndex)
{
    // Text annotations pass no x, so it comes from the point stored with the tool. Coordinate
    // tools pass their own target x and skip this step.
    if (!x) {
        const std::optional<ToolPoint> point = ReadPointElement(tool, QStringLiteral("BoxAssociatedPointUnitSpace"));
        if (!point)
            return std::nullopt;
        x = point->x;
    }
    const QDomElement element = tool.firstChildElement(QStringLiteral("GraphToolElement"));
    // A missing GraphToolElement is a null element without attributes, so this test covers it too.
    if (!element.hasAttribute(QStringLiteral("EUID")) || !element.hasAttribute(QStringLiteral("TokenDataSetID")))
        return std::nullopt;
    ToolTarget target;
    const QUuid euid(element.attribute(QStringLiteral("EUID")));
    // A graph without a right axis has a null right-axis measurement, and an unreadable EUID also
    // parses to null. Without the null test the two would compare equal and the tool would land on
    // a right axis that does not exist. An EUID that is not the right axis's counts as the left
    // axis.
    target.onRightAxis = !euid.isNull() && euid == ids[ImportedGraphIds::RightAxisMeasurement];
    const QUuid measurement =
        ids[target.onRightAxis ? ImportedGraphIds::RightAxisMeasurement : ImportedGraphIds::LeftAxisMeasurement];
    const QUuid dataSetId(element.attribute(QStringLiteral("TokenDataSetID")));
    const std::optional<int> run = RunOfDataSet(measurement, dataSetId);
    if (!run)
        return std::nullopt;
    target.run = *run;
    target.dataIndex = dataIndex;
    // A negative index asks for a search by x; 0 or more is taken over as it is. The measurement
    // pointer is used at once because RunOfDataSet has just found the same measurement. A failed
    // search gives -1 but keeps the target, since run and axis are known by then.
    if (dataIndex < 0) {
        ZData::IDataRead* read = RepositoryMeasurement(measurement)->GetDataRead(dataSetId);
        unsigned index = 0;
        ZDataValue value;
        target.dataIndex = read != nullptr && read->FindIndexForValue(ZDataValue(*x), index, value) ==
                                                  ZDataResultCode::NoError
                               ? static_cast<int>(index)
                               : -1;
    }
    return target;
}

// "x y-unit, y y-unit"; nothing when a measurement is missing.
std::optional<QString> MakeCoordinateLabel(const QUuid& xMeasurementId, const QUuid& yMeasurementId, double x,
                                           double y)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataSource* xSource = repository != nullptr && !xMeasurementId.isNull()
                                      ? repository->GetDataSource(xMeasurementId)
                                      : nullptr;
    ZData::IDataSource* ySource = repository != nullptr && !yMeasurementId.isNull()
                                      ? repository->GetDataSource(yMeasurementId)
                                      : nullptr;
    if (xSource == nullptr || ySource == nullptr)
        return std::nullopt;
    // All four texts go into one arg call, which fills the places in a single pass. With chained
    // calls a unit name containing a percent sign and a digit would be taken for another place.
    return QStringLiteral("%1 %2, %3 %4")
        .arg(ZNumberFormatter::FormatDouble(x, false, 1, false, false), xSource->GetUnitName(),
             ZNumberFormatter::FormatDouble(y, false, 3, false, false), ySource->GetUnitName());
}

// The paragraph texts of the annotation's HTML joined by blanks; nothing
// without a paragraph end after its start.
std::optional<QString> ExtractAnnotationText(const QDomElement& textEdit)
{
    if (textEdit.isNull())
        return std::nullopt;
    const QString html = textEdit.attribute(QStringLiteral("HTML"));
    const QString spanEnd = QStringLiteral("</span></p>");
    const QString paragraphEnd = QStringLiteral("</p>");
    QStringList pieces;
    int from = 0;
    while (true) {
        // The ending with a closing span is searched first, through the whole rest of the text;
        // the bare paragraph end is tried only when no such ending is left. The length follows the
        // marker that was found, so that the next search starts just behind it.
        int end = html.indexOf(spanEnd, from);
        int length = spanEnd.size();
        if (end < 0) {
            end = html.indexOf(paragraphEnd, from);
            length = paragraphEnd.size();
        }
        // A marker at position 0 has no text before it, and lastIndexOf would take the resulting
        // -1 for the last character. Once a piece has been read, end is at least from and so above
        // 0, which is why only the first piece needs this test.
        if (end < 0 || (pieces.isEmpty() && end <= 0))
            break;
        // The piece starts behind the nearest closing bracket before the marker. With that bracket
        // at 8 and the marker at 13, start is 9 and the four characters 9 to 12 are taken. Two
        // markers in a row give an empty piece; without a bracket lastIndexOf gives -1 and start
        // is 0.
        const int start = html.lastIndexOf(QLatin1Char('>'), end - 1) + 1;
        pieces << html.mid(start, end - start);
        from = end + length;
    }
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.join(QLatin1Char(' '));
}

// The members every tool object carries.
JsonObject ToolObject(int toolType, int run, const QUuid& axis, const QUuid& measurement, bool visible)
{
    return JsonObject{{"ToolType", toolType},
                      {"RunNumber", run},
                      {"ActiveAxisId", HandlerParams::EuidText(axis)},
                      {"MeasurementID", HandlerParams::EuidText(measurement)},
                      {"IsSelected", false},
                      {"IsVisible", visible}};
}

// The tools of one graph with what they share while being read.
class GraphToolReader {
public:
    // The reader keeps references to the ids, the visibility map and the tool array, so all three
    // must outlive it, and the array must not be moved within the page state meanwhile. One reader
    // serves one graph, because the default run it remembers belongs to that graph's data set.
    GraphToolReader(int pageType, const ImportedGraphIds& ids, const QUuid& dataSetId,
                    const QMap<int, bool>& runVisibility, JsonArray& tools)
        : m_pageType(pageType), m_ids(ids), m_dataSetId(dataSetId), m_runVisibility(runVisibility), m_tools(tools)
    {
    }

    void ReadCoordinateTool(const QDomElement& tool)
    {
        const double x = ToolNumber(tool, QStringLiteral("TargetXValue"));
        const double y = ToolNumber(tool, QStringLiteral("TargetYValue"));
        // Without a stored index the tool points at index 0 and no search by x takes place; a
        // stored negative index starts that search.
        int index = 0;
        ReadIntAttribute(tool, QStringLiteral("CoordinatesToolAssociatedDataBundleIndexPoint"), index);
        const std::optional<Placement> placement = Place(tool, x, index);
        if (!placement)
            return;
        // The y unit comes from the measurement the tool was placed on, so a tool on the right
        // axis shows that axis's unit.
        const QString text =
            MakeCoordinateLabel(m_ids[ImportedGraphIds::XAxisMeasurement], placement->measurement, x, y)
                .value_or(QStringLiteral("x,y"));
        bool monitor = false;
        ReadBoolAttribute(tool, QStringLiteral("ActsAsMonitorTool"), monitor);
        const QDomElement pointlet = tool.firstChildElement(QStringLiteral("Pointlet"));
        if (!pointlet.isNull())
            AddGraphTool(pointlet, monitor ? kMonitorTool : CoordinateToolType(m_pageType), *placement, text,
                         ToolPoint{x, y});
    }

    // Selections use the left axis and do not go through Place: without a known data set the tool
    // is dropped instead of moving to the graph's default run. The stored limits become two
    // corners, so 400 to 500 in x and 0.1 to 0.8 in y give (400, 0.8) as top left and (500, 0.1)
    // as bottom right.
    void ReadSelectionTool(const QDomElement& tool)
    {
        const QDomElement element = tool.firstChildElement(QStringLiteral("GraphToolElement"));
        if (!element.hasAttribute(QStringLiteral("TokenDataSetID")))
            return;
        const QUuid measurement = m_ids[ImportedGraphIds::LeftAxisMeasurement];
        const std::optional<int> run =
            RunOfDataSet(measurement, QUuid(element.attribute(QStringLiteral("TokenDataSetID"))));
        if (!run)
            return;
        // A run that is missing from the visibility map counts as hidden.
        JsonObject object = ToolObject(kSelectionTool, *run, m_ids[ImportedGraphIds::LeftAxis], measurement,
                                       m_runVisibility.value(*run, false));
        object["BoxTopLeft"] = PointObject({ToolNumber(tool, QStringLiteral("LineGraphSelectionIndependentMinimum")),
                                            ToolNumber(tool, QStringLiteral("LineGraphSelectionDependentMaximum"))});
        object["BoxBottomRight"] =
            PointObject({ToolNumber(tool, QStringLiteral("LineGraphSelectionIndependentMaximum")),
                         ToolNumber(tool, QStringLiteral("LineGraphSelectionDependentMinimum"))});
        m_tools.emplace_back(std::move(object));
    }

    void ReadTextAnnotation(const QDomElement& annotation)
    {
        const std::optional<QString> text =
            ExtractAnnotationText(annotation.firstChildElement(QStringLiteral("SpectrometerTextEdit")));
        const QDomElement pointlet = annotation.firstChildElement(QStringLiteral("Pointlet"));
        if (!text || pointlet.isNull())
            return;
        // No x and an index of -1 make ResolveToolTarget read the stored box point and search the
        // data set for its x.
        const std::optional<Placement> placement = Place(annotation, std::nullopt, -1);
        const std::optional<ToolPoint> anchor = ReadPointElement(pointlet, QStringLiteral("AnchorOriginInUnits"));
        if (placement && anchor)
            AddGraphTool(pointlet, kTextTool, *placement, *text, *anchor);
    }

private:
    struct Placement {
        int run = 0;
        int dataIndex = 0;
        QUuid axis;
        QUuid measurement;
    };

    // The tool's target, or the left axis with the graph's default run.
    std::optional<Placement> Place(const QDomElement& tool, std::optional<double> x, int dataIndex)
    {
        if (const std::optional<ToolTarget> target = ResolveToolTarget(tool, m_ids, x, dataIndex)) {
            const bool right = target->onRightAxis;
            return Placement{target->run, target->dataIndex,
                             m_ids[right ? ImportedGraphIds::RightAxis : ImportedGraphIds::LeftAxis],
                             m_ids[right ? ImportedGraphIds::RightAxisMeasurement
                                         : ImportedGraphIds::LeftAxisMeasurement]};
        }
        // 0 stands for a run not looked up yet. A successful lookup is kept for the graph's later
        // tools; a failed one leaves 0 and is repeated for the next tool that needs it.
        if (m_defaultRun == 0) {
            const std::optional<int> run = RunOfDataSet(m_ids[ImportedGraphIds::LeftAxisMeasurement], m_dataSetId);
            if (!run)
                return std::nullopt;
            m_defaultRun = *run;
        }
        return Placement{m_defaultRun, 0, m_ids[ImportedGraphIds::LeftAxis],
                         m_ids[ImportedGraphIds::LeftAxisMeasurement]};
    }

    // Coordinate tools and text annotations share this last step. The pointlet must carry a
    // centre, which places the box independently of the anchor; without it nothing is appended.
    bool AddGraphTool(const QDomElement& pointlet, int toolType, const Placement& placement, const QString& text,
                      const ToolPoint& anchor)
    {
        const std::optional<ToolPoint> center = ReadPointElement(pointlet, QStringLiteral("AnchorCenterOriginInUnits"));
        if (!center)
            return false;
        JsonObject object = ToolObject(toolType, placement.run, placement.axis, placement.measurement,
                                       m_runVisibility.value(placement.run, false));
        object["DataIndex"] = placement.dataIndex;
        object["AnchorPoint"] = PointObject(anchor);
        // Both corners get the centre, so the box has a position but no extent: a centre of (450,
        // 0.5) is written twice.
        object["BoxTopLeft"] = PointObject(*center);
        object["BoxBottomRight"] = PointObject(*center);
        object["Text"] = text.toStdString();
        object["ShowDelta"] = false;
        m_tools.emplace_back(std::move(object));
        return true;
    }

    int m_pageType;
    const ImportedGraphIds& m_ids;
    QUuid m_dataSetId;
    const QMap<int, bool>& m_runVisibility;
    JsonArray& m_tools;
    int m_defaultRun = 0;
};

}  // namespace

bool SpectrometerController::ImportGraphTools(int pageType, int tabType, const QDomElement& lineGraph,
                                              const ImportedGraphIds& ids, const QUuid& dataSetId,
                                              JsonObject& pageState, const QMap<int, bool>& runVisibility)
{
    // The lookups yield pointers into pageState, so the changes below edit the caller's
    // configuration in place. A missing link is passed on as null to the test of plotAreas, which
    // ends the import before anything has changed.
    JsonObject* graph = lineGraph.isNull() ? nullptr : ObjectMember(pageState, GraphConfigName(pageType, tabType));
    JsonObject* manager = graph != nullptr ? ObjectMember(*graph, "ToolManagerConfig") : nullptr;
    const QDomElement owner = lineGraph.firstChildElement(QStringLiteral("PointletOwner"));
    JsonArray* plotAreas = manager != nullptr ? ArrayMember(*manager, "PlotAreaTools") : nullptr;
    if (owner.isNull() || plotAreas == nullptr)
        return false;
    const std::string plotId = HandlerParams::EuidText(ids[ImportedGraphIds::Plot]);
    // An empty list gets one entry to write to. Otherwise the first entry is reused: it takes the
    // new plot's id, and tools already in its list stay in front of the imported ones.
    if (plotAreas->empty())
        plotAreas->emplace_back(JsonObject{{"PlotareaId", plotId}, {"ToolList", JsonArray()}});
    JsonObject* entry = plotAreas->front().IsObject() ? &plotAreas->front().AsObject() : nullptr;
    if (entry == nullptr || entry->count("PlotareaId") == 0 || entry->count("ToolList") == 0)
        return false;
    // The id is replaced before the PlotArea element is tested, so the entry names the new plot
    // even when that element is missing.
    SetStringMember(*entry, "PlotareaId", plotId);
    JsonArray* tools = ArrayMember(*entry, "ToolList");
    const QDomElement plotArea = owner.firstChildElement(QStringLiteral("PlotArea"));
    if (tools == nullptr || plotArea.isNull())
        return false;
    GraphToolReader reader(pageType, ids, dataSetId, runVisibility, *tools);
    // The three passes group the imported tools by kind, each kind in document order.
    for (QDomElement tool = plotArea.firstChildElement(QStringLiteral("CoordinatesTool")); !tool.isNull();
         tool = tool.nextSiblingElement(QStringLiteral("CoordinatesTool")))
        reader.ReadCoordinateTool(tool);
    for (QDomElement tool = plotArea.firstChildElement(QStringLiteral("GraphSelectionTool")); !tool.isNull();
         tool = tool.nextSiblingElement(QStringLiteral("GraphSelectionTool")))
        reader.ReadSelectionTool(tool);
    for (QDomElement tool = plotArea.firstChildElement(QStringLiteral("TextAnnotation")); !tool.isNull();
         tool = tool.nextSiblingElement(QStringLiteral("TextAnnotation")))
        reader.ReadTextAnnotation(tool);
    return false;
}
