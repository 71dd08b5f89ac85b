// The params of a page request from outside: the bytes, read as JSON, go as
// a "ViewModelRequest" to a table of three bound columns (the time column
// and two user-entered columns with a recorded run) with one selection.
// Each request ends in its answer or in one request error, never a crash,
// and the table's maps stay whole: column indexes 0..n-1, one input each,
// as many inputs as the bundle holds.
#include "app/displays/table/TableViewModel.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/QuarvoSuiteNameFactory.h"
#include "data/values/ZDataToken.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/api/FakeDrosk.h"

#include <QtCore/QSet>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

void EnsureTableLibraries()
{
    static const bool made = [] {
        FuzzSupport::EnsureEnvironment();
        ZDataRepository::Create();
        Namespaces::ZNamespaceFactory::SetInstance(std::make_unique<QuarvoSuiteNameFactory>());
        static TestSupport::FakeDrosk hardware;
        return true;
    }();
    static_cast<void>(made);
}

std::string FuzzIdText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces).toStdString();
}

void AskTable(TableViewModel& table, JsonObject params)
{
    params["ViewModelID"] = FuzzIdText(table.GetID());
    JSONRPCResponse reply;
    reply.result = true;
    table.HandleRequest(params, reply);
}

std::unique_ptr<TableViewModel> MakeBoundTable()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    QList<QUuid> entered;
    for (const char* name : {"Entered A", "Entered B"})
        entered.append(repository->CreateUserEnteredMeasurementWithNewId(QString::fromLatin1(name), 1, true).GetEUID());
    repository->GetRunControl()->StartManualSampling(1, 1, QStringLiteral("Run 1"), 2);
    repository->GetRunControl()->StopManualSampling();
    auto table = std::make_unique<TableViewModel>(QUuid::createUuid());
    JsonArray items;
    const QUuid euids[] = {repository->GetMasterTimeToken().GetEUID(), entered[0], entered[1]};
    for (int c = 0; c < 3; ++c)
        items.emplace_back(JsonObject{{"ColumnID", FuzzIdText(QUuid::createUuid())},
                                      {"ColumnIndex", c},
                                      {"MeasurementEUID", FuzzIdText(euids[c])},
                                      {"UnitType", -1},
                                      {"RunNumber", 1}});
    AskTable(*table, {{"Function", 13}, {"ConnectionInfoList", items}});
    AskTable(*table, {{"Function", 9},
                 {"ColumnIndex", 1},
                 {"RowIndex", 0},
                 {"NumColumns", 2},
                 {"NumRows", 2},
                 {"GetStatistics", false},
                 {"SelectionScopeID", ""}});
    return table;
}

bool MapsAreWhole(TableViewModel& table)
{
    const TableColumnMap& columns = table.Columns();
    QSet<int> inputs;
    for (int c = 0; c < columns.ColumnCount(); ++c) {
        const auto input = columns.InputOfColumn(c);
        if (!input || *input < 0 || *input >= columns.ColumnCount() || inputs.contains(*input))
            return false;
        inputs.insert(*input);
    }
    for (int column : columns.Ids())
        if (column < 0 || column >= columns.ColumnCount())
            return false;
    return table.Bundle()->GetInputCount() == columns.ColumnCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    EnsureTableLibraries();
    JsonValue params;
    if (ReadJson(std::string_view(reinterpret_cast<const char*>(data), size), params) != JsonReadError::None ||
        !params.IsObject())
        return 0;
    {
        std::unique_ptr<TableViewModel> table = MakeBoundTable();
        if (table->Columns().ColumnCount() != 3 || !MapsAreWhole(*table))
            std::abort();
        try {
            AskTable(*table, params.AsObject());
        } catch (const ViewModelRequestError&) {
            // The one error a request may raise; the registry answers it.
        }
        if (!MapsAreWhole(*table))
            std::abort();
    }
    // The columns the input made go, so inputs do not pile up.
    ZDataRepository::Instance()->Reset();
    return 0;
}
