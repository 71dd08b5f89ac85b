/*
 * Runs a TableViewModel against a real repository and a test experiment control, and gives tests
 * helpers that fill the repository and talk to the table in JSON. SetUp installs the control
 * before it makes the table, and TearDown removes the table before the control. Engine work runs
 * in lambdas passed to OnEngine, which hand their results back through captured locals.
 * NumberColumns records keyed-in measurements, and AppendColumn then ties one of them to a new
 * table column through two requests sent by Ask.
 */
#include "app/displays/table/TableFixture.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "data/datasets/IDataEdit.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "experiment/ZExperimentControl.h"

#include <cmath>

namespace TableTestSupport {

int TableTestControl::OnStartRecording(int& state)
{
    // The run state goes back through the reference, apart from the return value 0 that reports
    // success, so a test can set startedState beforehand to make the start end in another state.
    state = startedState;
    return 0;
}

void TableFixture::SetUp()
{
    BackEndFixture::SetUp();
    OnEngine([this] {
        ASSERT_NE(ZData::IRepository::Instance(), nullptr);
        auto control = std::make_unique<TableTestControl>();
        // The raw pointer has to be taken before the move empties the unique_ptr. It does not own
        // the control and is valid only until TearDown deletes the instance.
        m_control = control.get();
        ZExperimentControl::InstallInstance(std::move(control));
        m_control->Initialize();
        m_table = std::make_unique<TableViewModel>(m_id);
    });
    // A failed ASSERT inside the lambda leaves only the lambda, so this second check is what ends
    // SetUp when no table was made.
    ASSERT_NE(m_table, nullptr);
}

void TableFixture::TearDown()
{
    OnEngine([this] {
        // The table goes first, while the control and the repository still exist. A control that a
        // test left in another state is then put back to 0, idle, before it is deleted.
        m_table.reset();
        ZExperimentControl* control = ZExperimentControl::ExistingInstance();
        if (control->GetState() != 0)
            control->ChangeState(0);
        ZExperimentControl::DeleteInstance();
    });
    BackEndFixture::TearDown();
}

ZData::IRepository& TableFixture::Repository()
{
    return *ZData::IRepository::Instance();
}

JsonValue TableFixture::Ask(JsonObject params)
{
    params["ViewModelID"] = HandlerParams::EuidText(m_id);
    JSONRPCResponse reply;
    // Preset to true, so a request whose handler writes no result is answered with true.
    reply.result = true;
    OnEngine([&] { m_table->HandleRequest(params, reply); });
    return reply.result;
}

bool TableFixture::RaisesRequestError(JsonObject params)
{
    bool raised = false;
    OnEngine([&] {
        JSONRPCResponse reply;
        try {
            m_table->HandleRequest(params, reply);
        } catch (const ViewModelRequestError&) {
            // Caught inside the lambda, so the expected error does not have to travel through
            // OnEngine. Exceptions of other types are not counted as a request error.
            raised = true;
        }
    });
    return raised;
}

std::vector<ZData::IDataMeasurement*> TableFixture::NumberColumns(const std::vector<std::vector<double>>& columns)
{
    std::vector<ZData::IDataMeasurement*> measurements;
    OnEngine([&] {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const QString name = QStringLiteral("Column %1").arg(c + 1);
            const ZDataToken token = Repository().CreateUserEnteredMeasurementWithNewId(name, 1, true);
            measurements.push_back(dynamic_cast<ZData::IDataMeasurement*>(Repository().GetDataSource(token.GetEUID())));
            ASSERT_NE(measurements.back(), nullptr);
        }
        ZData::IRepositoryRunControl* runs = Repository().GetRunControl();
        // The run comes after the measurements because the loop below looks up a data set for
        // group 1, run 1 in each of them and fails where there is none.
        runs->StartManualSampling(1, 1, QStringLiteral("Run 1"), 2);
        runs->StopManualSampling();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            ZData::IDataInfo* run = measurements[c]->FindDataSetByGroup(1, 1);
            ASSERT_NE(run, nullptr);
            ZData::IDataEdit* edit = measurements[c]->GetDataEdit(run->GetDataSetID());
            ASSERT_NE(edit, nullptr);
            for (std::size_t row = 0; row < columns[c].size(); ++row) {
                const double number = columns[c][row];
                // NaN becomes a default-constructed value, but its point is still appended with
                // the row number. The values {1, NaN, 3} therefore give rows 0, 1 and 2, with 3
                // still in row 2.
                const ZDataValue value = std::isnan(number) ? ZDataValue() : ZDataValue(number);
                ASSERT_EQ(edit->AppendPoint(ZDataValue(static_cast<double>(row)), value), ZDataResultCode::NoError);
            }
        }
    });
    return measurements;
}

ZData::IDataMeasurement* TableFixture::NumberColumn(const QString& name, const std::vector<double>& values)
{
    ZData::IDataMeasurement* measurement = NumberColumns({values}).front();
    OnEngine([&] { measurement->SetLongName(name); });
    return measurement;
}

std::string TableFixture::AppendUnboundColumn()
{
    // The column count is the index just past the last column, so inserting there appends: with
    // two columns the new one goes to index 2.
    const int count = m_table->Columns().ColumnCount();
    return Member(Ask({{"Function", 1}, {"ColumnIndex", count}}), "ColumnID").AsString();
}

std::string TableFixture::AppendColumn(ZData::IDataMeasurement& measurement)
{
    const std::string id = AppendUnboundColumn();
    // Function 4 binds the column made by the request before it. Run 1 is the run that
    // NumberColumns records.
    Ask({{"Function", 4},
         {"ColumnID", id},
         {"MeasurementEUID", HandlerParams::EuidText(measurement.GetEUID())},
         {"UnitType", -1},
         {"RunNumber", 1}});
    return id;
}

std::vector<std::string> TableFixture::ColumnIds()
{
    std::vector<std::string> ids;
    for (int c = 0; c < m_table->Columns().ColumnCount(); ++c)
        ids.push_back(HandlerParams::EuidText(m_table->Columns().IdOfColumn(c)));
    return ids;
}

std::string JsonText(const JsonValue& value)
{
    std::string text;
    WriteJson(value, text);
    return text;
}

JsonObject Object(const JsonValue& value)
{
    return value.IsObject() ? value.AsObject() : JsonObject();
}

const JsonValue& Member(const JsonValue& object, const std::string& key)
{
    // Static, so that the reference returned for an absent key outlives the call. A reference to a
    // found value points into the object passed in and must not be kept longer than that object.
    static const JsonValue missing;
    if (!object.IsObject())
        return missing;
    const auto found = object.AsObject().find(key);
    return found == object.AsObject().end() ? missing : found->second;
}

}  // namespace TableTestSupport
