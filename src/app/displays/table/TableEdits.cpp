/*
 * Carries out the edits a user makes in a table: writing or clearing a cell, renaming a column's
 * measurement or unit, and creating a column for typed data. Each request names its column by id,
 * which is first resolved to an input of the bundle; a column that does not resolve gets an error
 * reply and changes nothing. The two cell edits lean on each other, since writing unusable text
 * clears the cell and clearing a last value may write a zero. After a successful cell edit the
 * reply also describes the data set behind the column, read after the change.
 */
#include "app/displays/table/TableViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/text/StringTable.h"
#include "core/text/ZNumberFormatter.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <optional>

namespace {

constexpr int kEditNoError = 0;
constexpr int kEditNotWritable = 2;
constexpr int kEditNoSuchInput = 6;
constexpr int kLongNameKind = 2;
constexpr int kCustomGenericType = 1000;

}  // namespace

// The empty result stands for an unknown column as well as for a missing bundle. Callers rely on
// this: once they hold an input they use m_bundle without a null test.
std::optional<int> TableViewModel::InputOfColumnId(const QUuid& columnId) const
{
    const std::optional<int> column = m_columns.ColumnOfId(columnId);
    if (m_bundle == nullptr || !column)
        return std::nullopt;
    return m_columns.InputOfColumn(*column);
}

void TableViewModel::SetCellValue(const QUuid& columnId, int row, const QString& text, bool setAsNumber,
                                  JSONRPCResponse& reply)
{
    const std::optional<int> input = InputOfColumnId(columnId);
    if (!input) {
        reply.result = JsonObject{{"dataError", kEditNoSuchInput}};
        return;
    }
    // Text that is no number empties a numeric cell instead of failing. keepOneValue is passed as
    // false so that DeleteCellValue does not call back into this method.
    if (setAsNumber && !ZNumberFormatter::IsValidNumberText(text)) {
        DeleteCellValue(columnId, row, false, reply);
        return;
    }
    // A cell more than one row below the longest column would grow the data
    // set by rows nobody typed.
    const long long largest = m_bundle->GetMaxSampleCount(false);
    // With 5 as the largest count, rows 0 to 4 lie within the longest column and row 5 extends it,
    // while row 6 or a negative row leaves the code at 2 and writes nothing. The sign test must
    // come before the casts to unsigned.
    int error = kEditNotWritable;
    if (row >= 0 && row <= largest && m_bundle->InputHasDataSetSource(*input))
        error = m_bundle->SetInputStringAtIndex(static_cast<unsigned>(*input), static_cast<unsigned>(row),
                                                ZDataValue(static_cast<double>(row)), text);
    JsonObject result{{"dataError", error}};
    if (error == kEditNoError) {
        ZStringDataValue written;
        // The reply carries the text as the bundle now gives it, which may differ from what was
        // typed; the typed text serves only when the cell cannot be read back.
        const bool readBack = m_bundle->GetInputValueText(*input, row, written) == kEditNoError;
        result[JsonKeys::StringValue] = (readBack ? written.GetText() : text).toStdString();
        AddCellEditInfo(result, *input, row);
    }
    reply.result = std::move(result);
}

void TableViewModel::DeleteCellValue(const QUuid& columnId, int row, bool keepOneValue, JSONRPCResponse& reply)
{
    const std::optional<int> input = InputOfColumnId(columnId);
    if (!input) {
        reply.result = JsonObject{{"dataError", kEditNoSuchInput}};
        return;
    }
    int error = kEditNotWritable;
    if (row >= 0 && m_bundle->InputHasDataSetSource(*input)) {
        const auto k = static_cast<unsigned>(*input);
        // First and last row are the same, so the range covers a single cell.
        error = m_bundle->ClearInputDataRange(k, static_cast<unsigned>(row), static_cast<unsigned>(row));
        // Nothing to clear below the committed rows is not an error.
        if (error == kEditNotWritable && static_cast<unsigned>(row) >= m_bundle->GetInputSampleCount(k))
            error = kEditNoError;
        else if (error == kEditNoError && keepOneValue && m_bundle->GetInputSampleCount(k) == 0) {
            // Clearing the column's only value brings its count to 0, and with keepOneValue a
            // "0.0" is written to the same row. The nested reply is dropped, so the caller gets
            // the code of the clear and not that of this write.
            JSONRPCResponse kept;
            SetCellValue(columnId, row, QStringLiteral("0.0"), true, kept);
        }
    }
    JsonObject result{{"dataError", error}};
    // Gathered after the optional zero is written, so the reported count includes it.
    if (error == kEditNoError)
        AddCellEditInfo(result, *input, row);
    reply.result = std::move(result);
}

void TableViewModel::AddCellEditInfo(JsonObject& result, int input, int row)
{
    const ZDataToken token = m_bundle->GetInputToken(input);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    result[JsonKeys::MeasurementEUID] = HandlerParams::EuidText(token.GetEUID());
    // Without a repository or a readable data set, ColumnCount and the run number are left out of
    // the reply rather than set to 0, so a reader has to allow for their absence.
    if (ZData::IDataRead* read = repository != nullptr ? repository->GetDataReadByToken(token) : nullptr) {
        result["ColumnCount"] = static_cast<double>(read->GetSampleCount());
        if (ZData::IDataInfo* info = read->GetDataInfo())
            result[JsonKeys::TableRunNumber] = static_cast<double>(static_cast<quint32>(info->GetDataGroupNumber()));
    }
    result[JsonKeys::TableDataIndex] = row;
    ZData::IDataMeasurement* measurement =
        repository != nullptr ? repository->GetSourceWithDataSets(token.GetEUID()) : nullptr;
    // Unlike the count, this key is present in either case and is false when no measurement is
    // found.
    result["DataExists"] = measurement != nullptr && measurement->HasData();
}

void TableViewModel::SetColumnMeasurementName(const QUuid& columnId, const QString& name, JSONRPCResponse& reply)
{
    const std::optional<int> input = InputOfColumnId(columnId);
    ZData::IDataSource* source = input ? m_bundle->GetInputDataSource(*input) : nullptr;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    bool success = false;
    if (source != nullptr && repository != nullptr && !name.isEmpty()) {
        // Entering the current name again counts as success without a write or a search for the
        // name. An empty name, or one in use, leaves the source as it was.
        if (name == source->GetLongName()) {
            success = true;
        } else if (!repository->IsNameInUseForSource(name, kLongNameKind, source->GetEUID())) {
            source->SetLongName(name);
            success = true;
        }
    }
    reply.result = success ? JsonObject{{JsonKeys::success, true}}
                           : JsonObject{{"Error", true}, {JsonKeys::success, false}};
}

void TableViewModel::SetColumnUnitName(const QUuid& columnId, const QString& unit, JSONRPCResponse& reply)
{
    const std::optional<int> input = InputOfColumnId(columnId);
    ZData::IDataSource* source = input ? m_bundle->GetInputDataSource(*input) : nullptr;
    if (source != nullptr)
        source->SetCustomGenericType(kCustomGenericType, unit, 0);
    // Success says only that the column had a source to receive the unit; the text itself is not
    // checked, not even for being empty.
    reply.result = JsonObject{{JsonKeys::success, source != nullptr}};
}

namespace {

constexpr int kNewMeasurementNameId = 32005;
constexpr int kDefaultUnitId = 11100;
constexpr int kFixedDecimalsMode = 1;
constexpr int kNumberOrTextValueKind = 3;

// The first name from the template that no column uses, counting from m.
QString FreeMeasurementName(const ZData::IRepository& repository, const QString& nameTemplate, QString candidate,
                            int m)
{
    // The candidate is tried first and the template only when it is taken. With "!NewUED%1!",
    // candidate "!NewUED1!" and m at 2, a taken first name leads to "!NewUED2!", then "!NewUED3!".
    while (repository.FindDataSourceByName(candidate, kLongNameKind) != nullptr)
        candidate = nameTemplate.arg(m++);
    return candidate;
}

}  // namespace

void TableViewModel::CreateUserEnteredColumn(const QUuid& columnId, const QString& name, const QString& unit,
                                             bool runTracked, const QString& firstSetName, JSONRPCResponse& reply)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // Tested before anything is created, so a request for an unknown column leaves no stray
    // measurement in the repository.
    if (!InputOfColumnId(columnId) || repository == nullptr) {
        reply.result = JsonObject{{JsonKeys::success, false}};
        return;
    }
    // Without a template in the string table the reserved one counts from 1
    // as well, so the first such column is "!NewUED1!".
    QString nameTemplate = StringTable::GetString(kNewMeasurementNameId);
    if (nameTemplate.isEmpty())
        nameTemplate = QStringLiteral("!NewUED%1!");
    QString candidate = name.isEmpty() ? nameTemplate.arg(1) : name;
    // An empty name has already used number 1, so the search goes on with 2. A typed name has used
    // none: if "Mass" is taken, the column gets the template's name with 1, not a numbered "Mass".
    const int m = name.isEmpty() ? 2 : 1;
    QString unitText = unit.isEmpty() ? StringTable::GetString(kDefaultUnitId) : unit;
    if (unitText.isEmpty())
        unitText = QStringLiteral("!Units!");
    candidate = FreeMeasurementName(*repository, nameTemplate, candidate, m);

    const ZDataToken token =
        repository->CreateUserEnteredMeasurement(candidate, kNumberOrTextValueKind, runTracked, QUuid());
    long long run = 0;
    if (ZData::IDataMeasurement* measurement = repository->GetSourceWithDataSets(token.GetEUID())) {
        ZNumberFormatter formatter = measurement->GetNumberFormatter();
        // Only a formatter that would show whole numbers is changed, as it would hide the decimals
        // of typed values; any other format is kept.
        if (formatter.GetOutputFormatMode() == kFixedDecimalsMode && formatter.GetFixedDecimals() == 0) {
            formatter.SetFixedDecimals(2);
            measurement->SetNumberFormatter(formatter);
        }
        measurement->SetCustomUnitString(unitText, 0);
        // A run-tracked column ignores firstSetName, and its first set is named "Run 1".
        const QString setName = runTracked ? QStringLiteral("Run %1").arg(1)
                                           : (firstSetName.isEmpty() ? QStringLiteral("?Set?") : firstSetName);
        // Made through the user-entered face, the first data set lies in the
        // group the column's bindings look in: a run's (1) or a set of the
        // column's own (2).
        auto* keyedIn = dynamic_cast<ZData::IUserEnteredDataMeasurement*>(measurement);
        if (keyedIn != nullptr)
            keyedIn->SetDataSetsTrackRuns(runTracked);
        // A data set already in that group is reused, so a new one is made only when the lookup
        // finds none. Run tracking has to be set before this step, as the group depends on it.
        ZData::IDataRead* existing = measurement->GetDataReadForDataGroup(runTracked ? 1 : 2);
        ZData::IDataInfo* dataSet = existing != nullptr ? existing->GetDataInfo() : nullptr;
        if (dataSet == nullptr && keyedIn != nullptr) {
            QUuid created;
            dataSet = keyedIn->CreateNextDataSet(created, setName);
        }
        run = dataSet != nullptr ? static_cast<long long>(static_cast<quint32>(dataSet->GetDataGroupNumber())) : 0;
    }
    JsonObject info;
    // This fills info first; the names and run number set below then replace any equal keys it
    // wrote.
    SetColumnSource(columnId, token, false, true, info);
    info[JsonKeys::MeasurementName] = candidate.toStdString();
    info[JsonKeys::UnitName] = unitText.toStdString();
    info[JsonKeys::TableRunNumber] = static_cast<double>(run);
    reply.result = std::move(info);
}
