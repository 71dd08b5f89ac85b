/*
 * Takes the table requests sent by the page and passes each to the view model method that answers
 * it. A numeric function code picks the keys the request must carry; they are all checked for
 * presence and type before a handler runs, and only then read through TableParams, which does not
 * check again. The key list in RequiredTableKeys and the reads in HandleRequest must therefore
 * change together. A request that fails a check is dropped with the reply untouched.
 */
#include "app/displays/table/TableViewModel.h"

#include "app/displays/table/TablePageNumber.h"
#include "app/viewmodels/JsonKeys.h"
#include "data/values/ZDataToken.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace {

enum class TableKeyKind { Number, Text, Flag, List };

// The name is only a view, so the text it refers to has to outlive the key.
struct TableRequestKey {
    std::string_view name;
    TableKeyKind kind;
};

// The keys each function code cannot do without.
std::vector<TableRequestKey> RequiredTableKeys(int code)
{
    using K = TableKeyKind;
    switch (code) {
    case 1: return {{JsonKeys::ColumnIndex, K::Number}};
    case 2: return {{JsonKeys::ColumnID, K::Text}, {JsonKeys::NumColumns, K::Number}};
    // The data group and the force flag are read for this code too, but have fallbacks and so are
    // not listed as required.
    case 4:
        return {{JsonKeys::ColumnID, K::Text}, {JsonKeys::MeasurementEUID, K::Text}, {JsonKeys::UnitType, K::Number},
                {JsonKeys::TableRunNumber, K::Number}};
    case 5:
        return {{JsonKeys::TableDataIndex, K::Number}, {JsonKeys::NumPoints, K::Number},
                {JsonKeys::RecordingMode, K::Number}, {JsonKeys::GetStatistics, K::Flag}};
    case 6:
        return {{JsonKeys::NumPoints, K::Number}, {JsonKeys::RecordingMode, K::Number},
                {JsonKeys::GetStatistics, K::Flag}};
    case 7:
        return {{JsonKeys::ColumnID, K::Text}, {JsonKeys::TableDataIndex, K::Number},
                {JsonKeys::StringValue, K::Text}, {JsonKeys::SetAsNumber, K::Flag}};
    case 8:
        return {{JsonKeys::ColumnID, K::Text}, {JsonKeys::TableDataIndex, K::Number},
                {JsonKeys::KeepOneValue, K::Flag}};
    case 9:
        return {{JsonKeys::ColumnIndex, K::Number}, {JsonKeys::RowIndex, K::Number},
                {JsonKeys::NumColumns, K::Number},  {JsonKeys::NumRows, K::Number},
                {JsonKeys::GetStatistics, K::Flag}, {JsonKeys::TableSelectionScopeID, K::Text}};
    case 10: return {{JsonKeys::ExcludeDelete, K::Number}};
    case 11: return {{JsonKeys::TableDataIndex, K::Number}};
    case 12:
    case 13: return {{"ConnectionInfoList", K::List}};
    case 15:
        return {{JsonKeys::ColumnID, K::Text},     {JsonKeys::MeasurementName, K::Text},
                {JsonKeys::UnitName, K::Text},     {JsonKeys::IsRunTracked, K::Flag},
                {JsonKeys::FirstSetName, K::Text}};
    case 16:
        return {{JsonKeys::ColumnID, K::Text}, {JsonKeys::MeasurementEUID, K::Text},
                {JsonKeys::MeasurementName, K::Text}};
    case 17:
        return {{JsonKeys::ColumnID, K::Text}, {JsonKeys::MeasurementEUID, K::Text}, {JsonKeys::UnitName, K::Text}};
    // Codes 3 and 14 end up here: the first takes no parameters and the second gets the raw
    // request, so no key is checked for them.
    default: return {};
    }
}

bool HasTableKey(const JsonObject& params, const TableRequestKey& key)
{
    const auto found = params.find(key.name);
    if (found == params.end())
        return false;
    switch (key.kind) {
    // Uses the same conversion as TableParams::Number, so a number that passes here can be
    // dereferenced there. The text "3" or the number 1e12 fails just as a missing key does.
    case TableKeyKind::Number: return TablePageInteger(found->second).has_value();
    case TableKeyKind::Text: return found->second.IsString();
    case TableKeyKind::Flag: return found->second.IsBool();
    case TableKeyKind::List: return found->second.IsArray();
    }
    return false;
}

// The request's checked members, read only after every key was found.
class TableParams {
public:
    // Keeps a reference and no copy, so the JSON object must outlive this reader.
    explicit TableParams(const JsonObject& params) : m_params(params) {}
    // The key must be one that HasTableKey has accepted as a number; for a missing key the
    // iterator is the end, and for another type the optional is empty. Flag, Text, Id and List
    // likewise depend on the earlier check.
    int Number(std::string_view key) const { return *TablePageInteger(m_params.find(key)->second); }
    bool Flag(std::string_view key) const { return m_params.find(key)->second.AsBool(); }
    QUuid Id(std::string_view key) const
    {
        // Only the type was checked, not the form: text that is no valid id gives a null QUuid.
        return QUuid::fromString(QString::fromStdString(m_params.find(key)->second.AsString()));
    }
    QString Text(std::string_view key) const { return QString::fromStdString(m_params.find(key)->second.AsString()); }
    const JsonArray& List(std::string_view key) const { return m_params.find(key)->second.AsArray(); }
    int OptionalNumber(std::string_view key, int fallback) const
    {
        const auto found = m_params.find(key);
        // A value of the wrong type or out of range is treated like a missing one and gives the
        // fallback.
        const std::optional<int> number = found == m_params.end() ? std::nullopt : TablePageInteger(found->second);
        return number.value_or(fallback);
    }
    bool OptionalFlag(std::string_view key) const
    {
        const auto found = m_params.find(key);
        // True needs a real JSON true; the number 1 or the text "true" counts as false.
        return found != m_params.end() && found->second.IsBool() && found->second.AsBool();
    }

private:
    const JsonObject& m_params;
};

// The accepted codes have no gaps, and each from 1 to 17 has a case in HandleRequest.
constexpr int kFirstTableFunction = 1;
constexpr int kLastTableFunction = 17;

}  // namespace

void TableViewModel::HandleRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    const auto function = params.find(JsonKeys::Function);
    if (function == params.end())
        return;
    const std::optional<int> code = TablePageInteger(function->second);
    if (!code || *code < kFirstTableFunction || *code > kLastTableFunction)
        return;
    // The whole list is checked before the switch, so a request lacking its last key has no
    // partial effect.
    for (const TableRequestKey& key : RequiredTableKeys(*code)) {
        if (!HasTableKey(params, key))
            return;
    }
    const TableParams p(params);
    switch (*code) {
    case 1:
        // Refused before the cast, as -1 would turn into a huge unsigned index.
        if (p.Number(JsonKeys::ColumnIndex) < 0)
            reply.result = JsonObject{{JsonKeys::success, false}};
        else
            AddColumn(static_cast<unsigned>(p.Number(JsonKeys::ColumnIndex)), reply);
        break;
    case 2:
        // A negative number of columns becomes 0 here; without that, the cast would ask for
        // billions of columns.
        DeleteColumns(p.Id(JsonKeys::ColumnID), static_cast<unsigned>(std::max(0, p.Number(JsonKeys::NumColumns))),
                      reply);
        break;
    case 3: {
        JsonObject result;
        GetTableStatistics(result);
        reply.result = std::move(result);
        break;
    }
    case 4: {
        // A null id, which malformed text also gives, is passed on as a token with null ids and
        // row -1 instead of ending the request. Otherwise the token is built from the unit type,
        // the run and the data group, which is 1 unless given.
        const QUuid euid = p.Id(JsonKeys::MeasurementEUID);
        const ZDataToken token =
            euid.isNull() ? ZDataToken(QUuid(), QUuid(), 0, -1)
                          : MakeColumnDataToken(euid, p.Number(JsonKeys::UnitType), p.Number(JsonKeys::TableRunNumber),
                                                p.OptionalNumber(JsonKeys::DataGroup, 1), false);
        ConnectColumnToData(p.Id(JsonKeys::ColumnID), token, p.OptionalFlag(JsonKeys::ForceGivenRun), reply);
        break;
    }
    case 5:
        // Any mode other than keep recording takes the plain read, which checks for live preview
        // itself.
        if (p.Number(JsonKeys::RecordingMode) == kKeepRecordingMode)
            ReadKeepModeTableData(p.Number(JsonKeys::TableDataIndex), p.Number(JsonKeys::NumPoints),
                                  p.Flag(JsonKeys::GetStatistics), reply);
        else
            ReadTableData(p.Number(JsonKeys::TableDataIndex), p.Number(JsonKeys::NumPoints),
                          p.Flag(JsonKeys::GetStatistics), reply);
        break;
    case 6:
        // The mode is passed along because ReadLastTableData makes the same choice itself, after
        // it has worked out the first row.
        ReadLastTableData(p.Number(JsonKeys::NumPoints), p.Number(JsonKeys::RecordingMode),
                          p.Flag(JsonKeys::GetStatistics), reply);
        break;
    case 11:
        SetPreviewDataIndex(p.Number(JsonKeys::TableDataIndex), reply);
        break;
    case 7:
        SetCellValue(p.Id(JsonKeys::ColumnID), p.Number(JsonKeys::TableDataIndex), p.Text(JsonKeys::StringValue),
                     p.Flag(JsonKeys::SetAsNumber), reply);
        break;
    case 8:
        DeleteCellValue(p.Id(JsonKeys::ColumnID), p.Number(JsonKeys::TableDataIndex), p.Flag(JsonKeys::KeepOneValue),
                        reply);
        break;
    case 9:
        SelectCells(p.Number(JsonKeys::ColumnIndex), p.Number(JsonKeys::RowIndex), p.Number(JsonKeys::NumColumns),
                    p.Number(JsonKeys::NumRows), p.Flag(JsonKeys::GetStatistics),
                    p.Id(JsonKeys::TableSelectionScopeID), reply);
        break;
    case 10:
        ExcludeDeleteSelection(p.Number(JsonKeys::ExcludeDelete), reply);
        break;
    case 12: {
        // Only this flag is taken from the request; the others keep their defaults, even if the
        // page sends them.
        TableConnectFlags flags;
        flags.forceGivenRun = p.OptionalFlag(JsonKeys::ForceGivenRun);
        ConnectColumns(p.List("ConnectionInfoList"), flags, reply);
        break;
    }
    case 13: {
        TableConnectFlags flags;
        // Flags that are absent or not boolean become false here, so leaving them out is not an
        // error.
        flags.useDefaultMeasurements = p.OptionalFlag("UseDefaultMeasurements");
        flags.useLatestRuns = p.OptionalFlag("UseLatestRuns");
        flags.forceGivenRun = p.OptionalFlag(JsonKeys::ForceGivenRun);
        flags.returnFullInfo = p.OptionalFlag("ReturnFullInfo");
        AddAndConnectColumns(p.List("ConnectionInfoList"), flags, reply);
        break;
    }
    case 14:
        // Gets the whole request, none of whose keys beyond the function code has been checked at
        // this point.
        ConnectColumnsToSensorRun(params, reply);
        break;
    case 15:
        CreateUserEnteredColumn(p.Id(JsonKeys::ColumnID), p.Text(JsonKeys::MeasurementName),
                                p.Text(JsonKeys::UnitName), p.Flag(JsonKeys::IsRunTracked),
                                p.Text(JsonKeys::FirstSetName), reply);
        break;
    case 16:
        SetColumnMeasurementName(p.Id(JsonKeys::ColumnID), p.Text(JsonKeys::MeasurementName), reply);
        break;
    case 17:
        SetColumnUnitName(p.Id(JsonKeys::ColumnID), p.Text(JsonKeys::UnitName), reply);
        break;
    // Not reached while the range test above matches the cases; a higher last code without a case
    // of its own would end here with no reply set.
    default:
        break;
    }
}
