// What the table pushes: its bundle's data changes only while idle, the
// input data sets with the colour subscription moving along, number formats
// and finished statistics, each naming the column of the event's input.
#include "app/displays/table/TableFixture.h"
#include "app/engine/handler/HandlerParams.h"
#include "core/text/ZNumberFormatter.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInputEventArgs.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/repository/IRepository.h"
#include "experiment/ExperimentControlEventArgs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace TableTestSupport;

// Raises events or calls the table's handlers on the engine side, then reads what reaches the
// page. Pushes are taken from the page one by one, so leftovers from an earlier step have to be
// drained before an exact one is expected.
class TablePushesTest : public TableFixture {
protected:
    void RaiseDataChange()
    {
        OnEngine([&] {
            ZData::ZBundleDataChangedEventArgs changed(0, 1, 1, 1, 0, 0, false);
            // Raised on the bundle's own event instead of calling the table, so a push also proves
            // that the table is subscribed at that moment.
            m_table->Bundle()->DataChanged.Raise(*m_table->Bundle(), changed);
        });
    }
    int DataChangePushes()
    {
        int pushes = 0;
        // Counts until a wait of 100 passes without an event. This also empties the queue, so the
        // next count starts from zero.
        while (m_page->WaitEvent("TableBundleDataChanged", 100).has_value())
            ++pushes;
        return pushes;
    }
    std::string Body(const std::string& event)
    {
        const auto pushed = m_page->WaitEvent(event);
        // The fallback text makes a missing push show up as a readable mismatch in the comparison,
        // and the empty optional is not dereferenced.
        return pushed ? JsonText(JsonValue(pushed->body)) : "no push";
    }
};

// Steps the control from idle to recording (2) and back, raising the same data change in each
// state: one push, none, then one again.
TEST_F(TablePushesTest, DataChangesArePushedOnlyWhileTheControlIsIdle)
{
    RaiseDataChange();
    EXPECT_EQ(DataChangePushes(), 1);
    OnEngine([&] { ASSERT_TRUE(m_control->ChangeState(2)); });
    RaiseDataChange();
    EXPECT_EQ(DataChangePushes(), 0);
    OnEngine([&] {
        ASSERT_TRUE(m_control->ChangeState(0));
        // A second notice of idle arrives while the table is already subscribed. The subscription
        // count must stay 1, because a doubled handler would make the last data change push twice.
        ExperimentControls::ZExperimentControlEventArgs idleAgain(ZNumberedObjectID(), 0, 0, 1, 1, false);
        m_control->RecordingStateChanged.Raise(*m_control, idleAgain);
        EXPECT_EQ(m_table->RegistrationCount(&m_table->Bundle()->DataChanged), 1);
    });
    RaiseDataChange();
    EXPECT_EQ(DataChangePushes(), 1);
}

// The column is bound to run 1 and the change to run 2 is then handed to the table directly, so
// its arguments are fully known to the test.
TEST_F(TablePushesTest, ANewInputDataSetMovesTheColourSubscriptionAndNamesItsColumnAndRun)
{
    ZData::IDataMeasurement* measurement = NumberColumn(QStringLiteral("Runs"), {1, 2});
    AppendColumn(*measurement);
    ZData::IDataInfo* first = nullptr;
    ZData::IDataInfo* second = nullptr;
    OnEngine([&] {
        ZData::IRepositoryRunControl* runs = Repository().GetRunControl();
        runs->StartManualSampling(1, 2, QStringLiteral("Run 2"), 2);
        runs->StopManualSampling();
        first = measurement->FindDataSetByGroup(1, 1);
        second = measurement->FindDataSetByGroup(1, 2);
    });
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Recording the second run can push events of its own. They are drained here so that the Body
    // call below reads the push raised by this test.
    while (m_page->WaitEvent("InputDataSetChanged", 100).has_value()) {
    }
    OnEngine([&] {
        // The new data set is passed before the previous one. The table must drop its handler on
        // the previous set and hold exactly one on the new set.
        ZData::ZInputDataSetChangedEventArgs args(0, second->GetDataSetID(), second, first);
        m_table->OnInputDataSetChanged(*m_table->Bundle(), args);
        EXPECT_EQ(m_table->RegistrationCount(&first->DataSymbolChanged), 0);
        EXPECT_EQ(m_table->RegistrationCount(&second->DataSymbolChanged), 1);
    });
    EXPECT_EQ(Body("InputDataSetChanged"), R"({"ColumnIndex":0,"RunNumber":2})");
    // An input no column holds names the column count; no data set, run 0.
    OnEngine([&] {
        ZData::ZInputDataSetChangedEventArgs args(5, QUuid(), nullptr, nullptr);
        m_table->OnInputDataSetChanged(*m_table->Bundle(), args);
        ZData::ZInputNumberFormatterChangedEventArgs format(0, ZNumberFormatter(), ZNumberFormatter(), false);
        m_table->OnInputNumFormatChanged(*m_table->Bundle(), format);
    });
    EXPECT_EQ(Body("InputDataSetChanged"), R"({"ColumnIndex":1,"RunNumber":0})");
    EXPECT_EQ(Body("InputNumFormatChanged"), R"({"ColumnIndex":0})");
}

// Sends one unfinished and one finished result for the same input. Only the finished one may reach
// the page, formatted with that column's own decimals.
TEST_F(TablePushesTest, FinishedStatisticsArePushedThroughTheColumnsFormatterAndUnfinishedOnesAreNot)
{
    AppendUnboundColumn();
    AppendUnboundColumn();
    AppendUnboundColumn();
    OnEngine([&] {
        ZNumberFormatter twoDecimals;
        twoDecimals.SetFixedDecimals(2);
        // Input 2 is the last of the three columns. Two fixed decimals make the formatting visible
        // in the script: 9.8 becomes '9.80' and 35 becomes '35.00'.
        m_table->Bundle()->SetInputNumberFormatter(2, twoDecimals);
        ZData::ZDataStatsEventArgs unfinished;
        unfinished.inputIndex = 2;
        m_table->OnStatisticsComplete(*m_table->Bundle(), unfinished);
        ZData::ZDataStatsEventArgs finished;
        finished.inputIndex = 2;
        // State 1 marks the result as finished; the arguments above keep the default state and
        // must produce no script.
        finished.result.State = 1;
        const double values[] = {1.25, 9.8, 4.61, 2.07, 35};
        for (int i = 0; i < 5; ++i)
            ZDataStatsResult::SetStatisticsEntry(finished.result.Quantities, i, values[i]);
        m_table->OnStatisticsComplete(*m_table->Bundle(), finished);
    });
    // The nested body is beyond the test page's decoder: the script is
    // compared as the page receives it.
    const std::string expected = "EventManager.Notify('" + HandlerParams::EuidText(m_id) +
                                 "','TableStatisticsComplete',{ColumnIndex:2,ColumnDataStats:{DataExists:true,"
                                 "0:'1.25',1:'9.80',2:'4.61',3:'2.07',4:'35.00'}});";
    int matching = 0;
    // Gives the script up to 50 waits to arrive. The count restarts in each pass because every
    // pass goes through the whole script list again.
    for (int attempt = 0; attempt < 50 && matching == 0; ++attempt) {
        m_page->WaitScripts(1, 100);
        matching = 0;
        for (const std::string& script : m_page->Scripts())
            matching += script.find("TableStatisticsComplete") != std::string::npos ? 1 : 0;
    }
    std::vector<std::string> statistics;
    for (const std::string& script : m_page->Scripts())
        if (script.find("TableStatisticsComplete") != std::string::npos)
            statistics.push_back(script);
    // Comparing the whole list checks the number of pushes as well as the text, so an extra script
    // from the unfinished result would fail here too.
    EXPECT_EQ(statistics, std::vector<std::string>{expected});
}

// Follows one subscription through its life: shared by two columns, kept while one of them still
// shows the measurement, and released when the last one is bound elsewhere.
TEST_F(TablePushesTest, AKeyedInColumnsValueTypeIsFollowedWhileAColumnShowsItAndPushed)
{
    const std::vector<ZData::IDataMeasurement*> keyed = NumberColumns({{1.0, 2.0}, {3.0}});
    const std::string first = AppendColumn(*keyed[0]);
    const std::string second = AppendUnboundColumn();
    auto* followed = dynamic_cast<ZData::IUserEnteredDataMeasurement*>(keyed[0]);
    ASSERT_NE(followed, nullptr);
    const auto subscriptions = [&] {
        int count = 0;
        OnEngine([&] { count = m_table->RegistrationCount(&followed->ZDataTypeChanged); });
        return count;
    };
    const auto bind = [&](const std::string& column, ZData::IDataMeasurement& measurement) {
        return Ask({{"Function", 4},
                    {"ColumnID", column},
                    {"MeasurementEUID", HandlerParams::EuidText(measurement.GetEUID())},
                    {"UnitType", -1},
                    {"RunNumber", 1}});
    };
    // The column info names the value type and the keyed-in type.
    const JsonValue info = bind(second, *keyed[0]);
    EXPECT_EQ(Member(info, "measurementDataType"), JsonValue(1)) << JsonText(info);
    EXPECT_EQ(Member(info, "DataSourceType"), JsonValue(1001));
    EXPECT_FALSE(Object(info).count("measHasData")) << "full information only";
    int columns = 0;
    OnEngine([&] { columns = m_table->CountColumnsUsingMeasurement(keyed[0]->GetEUID()); });
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(subscriptions(), 1) << "two columns, one subscription";

    OnEngine([&] {
        // The event carries the old type 1 and the new type 2; the push is expected to name the
        // measurement and the new type.
        ZData::ZDataTypeChangedEventArgs turned(1, 2);
        followed->ZDataTypeChanged.Raise(*followed, turned);
    });
    EXPECT_EQ(Body("UEDDataTypeChanged"), "{\"MeasurementEUID\":\"" + HandlerParams::EuidText(keyed[0]->GetEUID()) +
                                               "\",\"measurementDataType\":2}");

    // Rebinding one column at a time takes the number of users from 2 to 1 to 0, and the
    // subscription may go only at the last step.
    bind(first, *keyed[1]);
    EXPECT_EQ(subscriptions(), 1) << "one column still shows it";
    bind(second, *keyed[1]);
    EXPECT_EQ(subscriptions(), 0) << "no column shows it";
    // The same event is raised again after the release, so silence on the page confirms what the
    // subscription count says.
    OnEngine([&] {
        ZData::ZDataTypeChangedEventArgs back(2, 1);
        followed->ZDataTypeChanged.Raise(*followed, back);
    });
    EXPECT_FALSE(m_page->WaitEvent("UEDDataTypeChanged", 200).has_value());
}

// Deleting the table must take its handler off the bundle's event, or a later data change would
// call into a destroyed object.
TEST_F(TablePushesTest, ADeletedTableReleasesItsBundleAndHearsNoMoreChanges)
{
    OnEngine([&] {
        ZData::IDataBundlenD* bundle = m_table->Bundle();
        // Comparing with the earlier count keeps the check independent of other handlers on the
        // event: the table accounts for exactly one.
        const int handlers = bundle->DataChanged.HandlerCount();
        m_table.reset();
        EXPECT_EQ(bundle->DataChanged.HandlerCount(), handlers - 1);
        // Fills m_table again under the same id, so the fixture holds a table when the test ends.
        m_table = std::make_unique<TableViewModel>(m_id);
    });
    EXPECT_FALSE(m_page->WaitEvent("TableBundleDataChanged", 100).has_value());
}

}  // namespace
