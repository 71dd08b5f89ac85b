// A column the user makes in a table and types into, on the page's road:
// the real dispatcher, engine and libraries, in a fresh workbook and after a
// recorded run, run-tracked or not. The typed values are read back by the
// table, drawn by a graph against another typed column and against time, and
// kept by a save and an open.
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"

#include "app/displays/table/TableFixture.h"
#include "app/engine/handler/HandlerParams.h"
#include "data/repository/IRepository.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QUuid>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ExperimentTestSupport::ExperimentViewModelFixture;

using TableTestSupport::JsonText;
using TableTestSupport::Member;

// The cells or pixels of a reply's array as numbers.
std::vector<double> CellNumbers(const JsonValue& array)
{
    // Anything but an array, such as a member missing from a failed answer, gives an empty list.
    // The caller's comparison then fails with its own message instead of an exception.
    std::vector<double> numbers;
    if (!array.IsArray())
        return numbers;
    // Table cells arrive as formatted text and pixels as numbers. std::stod throws on a text with
    // no number at its start, so columns with empty cells cannot be read this way.
    for (const JsonValue& value : array.AsArray())
        numbers.push_back(value.IsNumber() ? value.AsNumber() : std::stod(value.AsString()));
    return numbers;
}

// A column the page made by code 15 and typed into.
struct TypedColumn {
    // Valid within one table. After an open, the new table makes columns with other identifiers,
    // and just the measurement and the run are used again.
    std::string columnId;
    // Stays empty when the creation failed, which is how the caller can tell.
    std::string euid;
    // The value 0 means that no run was given; a created column reports at least 1.
    int run = 0;
    int unitType = 0;
};

// Each request is JSON text sent through the dispatcher. TypeColumn creates and fills a column,
// TableColumns reads the table back, ConnectGraph builds a graph and leaves its identifiers in
// m_graph and m_axis, and ReadGraph uses those two to fetch the pixels. ReadGraph therefore needs
// a ConnectGraph before it.
class TableTypedColumnTest : public ExperimentViewModelFixture {
protected:
    static constexpr int kTableType = 4;
    static constexpr int kGraphType = 10;
    // Chosen by the test rather than by the graph: it is sent when the plot area is made and
    // repeated in the requests that refer to it.
    static inline const std::string kPlotArea = "{00000001-0000-4000-8000-000000000001}";

    void SetUp() override
    {
        ExperimentViewModelFixture::SetUp();
        // The base has to be set up first, as it provides the dispatcher that Ask talks to.
        ASSERT_EQ(Ask("ApplicationService", "createStagingArea", R"({"clearExistingStaging":true})"), JsonValue(true));
    }

    // What a new workbook starts from.
    void ResetSubsystems()
    {
        ASSERT_EQ(Ask("ApplicationService", "resetSubsystems", "{}"), JsonValue(true));
        // The answer to the request is not taken as the end of the reset; the event is waited for
        // before anything new is created.
        ASSERT_TRUE(m_page->WaitEvent("SubsytemReset", 5000).has_value());
    }
    std::string CreateViewModel(int type)
    {
        const JsonValue created = Ask("ViewModelHandler", "CreateViewModel", "{\"Type\":" + std::to_string(type) + "}");
        // A failed creation gives an empty text instead of stopping here, and leaves the check to
        // the caller.
        return Member(created, "ViewModelID").IsString() ? Member(created, "ViewModelID").AsString() : std::string();
    }
    // One request to a view model; members without the braces.
    JsonValue Request(const std::string& viewModel, const std::string& members)
    {
        // The parts are joined as they are, without escaping. The members must already be valid
        // JSON, and names and texts put into them may not contain quotes or backslashes.
        return Ask("ViewModelHandler", "ViewModelRequest", R"({"ViewModelID":")" + viewModel + "\"," + members + "}");
    }
    std::string AddTableColumn(const std::string& table, int index)
    {
        // The answer's identifier is passed on, or an empty text if the add was refused, for
        // instance for an index past the end.
        const JsonValue added = Request(table, R"("Function":1,"ColumnIndex":)" + std::to_string(index));
        return Member(added, "ColumnID").IsString() ? Member(added, "ColumnID").AsString() : std::string();
    }
    // A new column at the index made a user-entered one (code 15), and the
    // texts typed into its rows 0, 1, 2 ... (code 7).
    TypedColumn TypeColumn(const std::string& table, int index, const std::string& name, bool runTracked,
                           const std::vector<std::string>& texts)
    {
        TypedColumn typed;
        typed.columnId = AddTableColumn(table, index);
        EXPECT_FALSE(typed.columnId.empty());
        const JsonValue created = Request(table, R"("Function":15,"ColumnID":")" + typed.columnId +
                                                     R"(","MeasurementName":")" + name + R"(","UnitName":"g",)"
                                                     R"("IsRunTracked":)" + (runTracked ? "true" : "false") +
                                                     R"(,"FirstSetName":"")");
        // An EXPECT followed by a return, because ASSERT cannot be used in a function that returns
        // a value. The caller gets a column with an empty euid, and no cells are typed.
        EXPECT_TRUE(Member(created, "MeasurementEUID").IsString()) << JsonText(created);
        if (!Member(created, "MeasurementEUID").IsString())
            return typed;
        typed.euid = Member(created, "MeasurementEUID").AsString();
        typed.run = static_cast<int>(Member(created, "RunNumber").AsNumber());
        typed.unitType = static_cast<int>(Member(created, "UnitType").AsNumber());
        // A column that is not run-tracked must report a run as well, since the graph and the
        // reopened table ask for the column by this number.
        EXPECT_GE(typed.run, 1) << JsonText(created);
        // The rows are typed from 0 upwards, so each text goes into the row directly after the
        // last filled one.
        for (std::size_t row = 0; row < texts.size(); ++row) {
            const JsonValue written = Request(table, R"("Function":7,"ColumnID":")" + typed.columnId +
                                                         R"(","DataIndex":)" + std::to_string(row) +
                                                         R"(,"StringValue":")" + texts[row] + R"(","SetAsNumber":true)");
            // Compared as JSON text, so an answer with a missing or differently typed member fails
            // the comparison and is printed with it.
            EXPECT_EQ(JsonText(Member(written, "dataError")), "0") << name << " " << JsonText(written);
            EXPECT_EQ(JsonText(Member(written, "DataIndex")), std::to_string(row)) << JsonText(written);
        }
        return typed;
    }
    // The numbers of the table's columns, in column order.
    std::vector<std::vector<double>> TableColumns(const std::string& table)
    {
        // A hundred rows are more than any test here types, so the window takes in whole columns,
        // and extra rows would show up in the comparison.
        const JsonValue read =
            Request(table, R"("Function":5,"DataIndex":0,"NumPoints":100,"RecordingMode":1,"GetStatistics":false)");
        const JsonValue& columns = Member(Member(read, "TableDataInfo"), "TableData");
        EXPECT_TRUE(columns.IsArray()) << JsonText(read);
        std::vector<std::vector<double>> numbers;
        // The EXPECT above does not stop the function, so the loop has its own guard; without an
        // array the result is an empty list.
        if (columns.IsArray())
            for (const JsonValue& column : columns.AsArray())
                numbers.push_back(CellNumbers(column));
        return numbers;
    }
    std::string FilePath(const std::string& name) const
    {
        return m_installation.filePath(QString::fromStdString(name)).toStdString();
    }

    // The graph's X column when the page gives it none of the user's: the
    // master time.
    TypedColumn MasterTime()
    {
        // The run and the column identifier stay at their defaults. ConnectGraph takes just the
        // measurement and the unit type from its X column, and the run from Y.
        TypedColumn time;
        OnEngine([&] {
            const ZDataToken token = ZData::IRepository::Instance()->GetMasterTimeToken();
            time.euid = HandlerParams::EuidText(token.GetEUID());
            time.unitType = token.GetUnitType();
        });
        return time;
    }
    // A graph of y against x, both 0..10 (X over 100 columns, Y over 50
    // rows), connected to y's data set; the connect's answer.
    JsonValue ConnectGraph(const TypedColumn& x, const TypedColumn& y, int dataGroup)
    {
        // Each call makes a new graph and overwrites m_graph, so ReadGraph always refers to the
        // graph connected last.
        m_graph = CreateViewModel(kGraphType);
        // The plot area is made first, because the size request and the Y axis below name it.
        Request(m_graph, R"("Function":39,"PlotAreaID":")" + kPlotArea + "\"");
        // This size fixes the scale of the expected pixels: with bounds of 0 to 10, one unit is
        // 100 / 10 = 10 columns wide and 50 / 10 = 5 rows high.
        Request(m_graph, R"("Function":41,"XPixelOffset":0,"YPixelOffset":0,"PixelHeight":50,"PixelWidth":100,)"
                         R"("PlotAreaID":")" + kPlotArea + "\"");
        const JsonValue xAxis = Request(m_graph, R"("Function":1,"MeasurementEUID":")" + x.euid + R"(","UnitType":)" +
                                                     std::to_string(x.unitType));
        // Unlike the X axis, the Y axis is placed in a plot area. Its identifier is kept because
        // both the connect and the later reads name it.
        const JsonValue yAxis = Request(m_graph, R"("Function":2,"MeasurementEUID":")" + y.euid + R"(","UnitType":)" +
                                                     std::to_string(y.unitType) + R"(,"PlotAreaID":")" + kPlotArea +
                                                     "\"");
        m_axis = Member(yAxis, "AxisID").IsString() ? Member(yAxis, "AxisID").AsString() : std::string();
        EXPECT_FALSE(m_axis.empty()) << JsonText(yAxis);
        const std::string xAxisId = Member(xAxis, "AxisID").IsString() ? Member(xAxis, "AxisID").AsString() : "";
        // Both axes get fixed bounds, so the pixels do not depend on any scaling to the data. This
        // comes before the connect, so the first read already uses them.
        for (const std::string& axis : {xAxisId, m_axis})
            Request(m_graph, R"("Function":5,"AxisID":")" + axis + R"(","AxisBoundsMinimum":0,"AxisBoundsMaximum":10)");
        return Request(m_graph, R"("Function":4,"RunNumber":)" + std::to_string(y.run) + R"(,"SpecialRunNumber":0,)"
                                R"("AxisID":")" + m_axis + R"(","MeasurementID":")" + y.euid + R"(","DataGroup":)" +
                                std::to_string(dataGroup));
    }
    // The graph's read of the interface once it holds the rows.
    JsonValue ReadGraph(const std::string& interfaceId, std::size_t rows)
    {
        JsonValue read;
        // The rows may not be there at the first read, so it is repeated, at most 200 times. Each
        // read starts again at data index 0 and so returns the whole curve, not just what was
        // added since.
        for (int attempt = 0; attempt < 200; ++attempt) {
            read = Request(m_graph, R"("Function":7,"AxisID":")" + m_axis + R"(","DataInterfaceID":")" + interfaceId +
                                        R"(","BeginDataIndex":0,"LastPixelPoint":{"PointX":-1,"PointY":-1},)"
                                        R"("PixelPointCount":-1)");
            if (CellNumbers(Member(read, "XPixels")).size() >= rows)
                break;
            // The condition is never true, so the call uses its full time of 10 to let pending
            // events run before the next attempt.
            TestSupport::ProcessEventsUntil([] { return false; }, 10);
        }
        // If the rows never come, the last answer is returned as it is and the caller's pixel
        // comparison reports it.
        return read;
    }

    std::string m_graph;
    std::string m_axis;
};

TEST_F(TableTypedColumnTest, ANewColumnTakesTheTypedValuesAndAGraphASaveAndAnOpenKeepThem)
{
    const std::vector<std::string> widths = {"0", "2", "5.5"};
    const std::vector<std::string> masses = {"1.5", "4", "7.25"};
    // The same values as numbers, because cells are compared after parsing and so do not depend on
    // the formatter's decimals.
    const std::vector<double> widthNumbers = {0.0, 2.0, 5.5};
    const std::vector<double> massNumbers = {1.5, 4.0, 7.25};
    // Column trunc(10x + 0.5), row 50 - trunc(5y + 0.5).
    const std::vector<double> columns = {0, 20, 55};
    // Rows count down from the top, so larger values have smaller rows. For 7.25 it is trunc(36.25
    // + 0.5) = 36 and 50 - 36 = 14; for 1.5 it is trunc(7.5 + 0.5) = 8 and 50 - 8 = 42.
    const std::vector<double> rows = {42, 30, 14};
    const struct {
        const char* what;
        bool recordFirst;
        bool runTracked;
    } cases[] = {
        {"fresh workbook, run-tracked", false, true},
        {"fresh workbook, a set of its own", false, false},
        {"after a recorded run, run-tracked", true, true},
        {"after a recorded run, a set of its own", true, false},
    };
    int workbook = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases run in one process, so each starts by removing what the one before left,
        // including the workbook it had opened.
        ResetSubsystems();
        if (c.recordFirst) {
            // A recorded run comes first here, so the typed column has to find its place in a
            // workbook that already has one.
            ASSERT_GE(RecordRun(), 1);
        }
        // A run-tracked column is connected through data group 1 and one with a set of its own
        // through group 2. The same number is used for the graph and for the reopened table.
        const int dataGroup = c.runTracked ? 1 : 2;
        const std::string table = CreateViewModel(kTableType);
        ASSERT_FALSE(table.empty());
        const TypedColumn width = TypeColumn(table, 0, "Width", c.runTracked, widths);
        const TypedColumn mass = TypeColumn(table, 1, "Mass", c.runTracked, masses);
        ASSERT_FALSE(mass.euid.empty());
        EXPECT_EQ(TableColumns(table), (std::vector<std::vector<double>>{widthNumbers, massNumbers}));

        // Both columns have three rows, so each width is paired with the mass in the same row: 0
        // with 1.5, 2 with 4, and 5.5 with 7.25.
        const JsonValue connected = ConnectGraph(width, mass, dataGroup);
        ASSERT_TRUE(Member(connected, "DataInterfaceID").IsString()) << JsonText(connected);
        const JsonValue drawn = ReadGraph(Member(connected, "DataInterfaceID").AsString(), masses.size());
        EXPECT_EQ(CellNumbers(Member(drawn, "XPixels")), columns) << JsonText(drawn);
        EXPECT_EQ(CellNumbers(Member(drawn, "YPixels")), rows) << JsonText(drawn);
        // Against time a typed column is drawn at its row numbers, 1, 2, 3.
        const JsonValue onTime = ConnectGraph(MasterTime(), mass, dataGroup);
        ASSERT_TRUE(Member(onTime, "DataInterfaceID").IsString()) << JsonText(onTime);
        const JsonValue drawnOnTime = ReadGraph(Member(onTime, "DataInterfaceID").AsString(), masses.size());
        // With row numbers 1, 2 and 3 as X, the columns are 10, 20 and 30. The rows of the curve
        // are the same as before, since Y and its bounds did not change.
        EXPECT_EQ(CellNumbers(Member(drawnOnTime, "XPixels")), (std::vector<double>{10, 20, 30}))
            << JsonText(drawnOnTime);
        EXPECT_EQ(CellNumbers(Member(drawnOnTime, "YPixels")), rows) << JsonText(drawnOnTime);

        // The counter gives each case its own file, so an open cannot pick up what an earlier case
        // saved.
        const std::string saved = FilePath("typed" + std::to_string(++workbook) + ".vrlab");
        ASSERT_EQ(Ask("ApplicationService", "save", R"({"sourceFilePath":")" + saved + "\"}"), JsonValue(true));
        // The reset between save and open empties the engine, so the values compared at the end
        // must come from the file.
        ResetSubsystems();
        ASSERT_EQ(Ask("ApplicationService", "open", R"({"sourceFilePath":")" + saved + "\"}"), JsonValue(true));
        const std::string reopened = CreateViewModel(kTableType);
        // The old table's columns are not used again. New ones are added in the same order and
        // bound with code 4 to the measurement and run remembered from before the save, which
        // works just if both survive it.
        for (const TypedColumn* typed : {&width, &mass}) {
            const std::string column = AddTableColumn(reopened, typed == &width ? 0 : 1);
            const JsonValue bound = Request(reopened, R"("Function":4,"ColumnID":")" + column +
                                                          R"(","MeasurementEUID":")" + typed->euid +
                                                          R"(","UnitType":-1,"RunNumber":)" + std::to_string(typed->run) +
                                                          R"(,"DataGroup":)" + std::to_string(dataGroup));
            EXPECT_EQ(JsonText(Member(bound, "MeasurementEUID")), JsonText(JsonValue(typed->euid))) << JsonText(bound);
        }
        // The same comparison as before the save, in the same column order, so a lost value or a
        // swapped column would fail it.
        EXPECT_EQ(TableColumns(reopened), (std::vector<std::vector<double>>{widthNumbers, massNumbers}));
    }
}

}  // namespace
