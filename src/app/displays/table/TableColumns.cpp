#include "app/displays/table/TableViewModel.h"

#include "app/displays/table/TablePageNumber.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "app/viewmodels/JsonKeys.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "core/events/ZDelegate.h"
#include "core/support/ZExperimentUIDManager.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataGroupTypes.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataToken.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/manager/IHWResourceInfo.h"

#include <QtCore/QtGlobal>

#include <optional>

namespace {

constexpr int kCustomUnitType = 0x8000;
constexpr int kFixedDataGroup = 2;
constexpr char kItemsKey[] = "ConnectionInfoList";
constexpr char kRequestMethod[] = "ViewModelRequest";

using ColumnDataSetColorDelegate =
    ZTwoArgDelegate<ViewModelBase, ViewModelBase, ZData::IDataInfo&, ZData::ZDataSymbolChangedEventArgs&>;
using ColumnDataTypeDelegate = ZTwoArgDelegate<TableViewModel, TableViewModel, ZData::IUserEnteredDataMeasurement&,
                                               ZData::ZDataTypeChangedEventArgs&>;
constexpr int kFirstTableMeasurementType = ZDataSourceType::SensorMeasurement;
constexpr int kLastTableMeasurementType = ZDataSourceType::TrialParameterCalculation;
constexpr int kTableCrossRunAverageGroup = 14;
constexpr int kTableCrossRunSpreadGroup = 15;

std::string ColumnIdText(const QUuid& id)
{
    return HandlerParams::EuidText(id);
}

JsonObject Refusal()
{
    return JsonObject{{JsonKeys::success, false}};
}

// The page's kind of independent column: time 1, row index 3, wavelength 4.
int ToTableIndependentKind(const ZData::IDataMeasurement* measurement)
{
    if (measurement == nullptr)
        return 0;
    switch (measurement->GetIndependentVariableType()) {
    case 1: return 1;
    case 2: return 3;
    case 6: return 4;
    default: return 0;
    }
}

// A run number as the page shows it: the two reserved numbers of the
// run-independent data sets read as 0.
long long PageRunNumber(qint32 dataGroupNumber)
{
    const quint32 number = static_cast<quint32>(dataGroupNumber);
    return number >= 4294967294u ? 0 : static_cast<long long>(number);
}

const JsonObject& ConnectionItem(const JsonValue& item)
{
    const JsonObject& object = RequiredParams::Object(item, kRequestMethod, kItemsKey);
    RequiredParams::Text(object, kRequestMethod, JsonKeys::ColumnID);
    return object;
}

std::optional<int> ItemNumber(const JsonObject& item, std::string_view key)
{
    const auto found = item.find(key);
    return found == item.end() ? std::nullopt : TablePageInteger(found->second);
}

bool ItemHasText(const JsonObject& item, std::string_view key)
{
    const auto found = item.find(key);
    return found != item.end() && found->second.IsString();
}

QUuid ItemId(const JsonObject& item, std::string_view key)
{
    return QUuid::fromString(QString::fromStdString(item.find(key)->second.AsString()));
}

bool IsKeyedInColumnType(int type)
{
    return type == static_cast<int>(ZDataSourceType::UserEnteredData) ||
           type == static_cast<int>(ZDataSourceType::SenseAndControl);
}

ZData::IDataMeasurement* ColumnMeasurementOfToken(const ZDataToken& token)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository != nullptr && !token.GetEUID().isNull() ? repository->GetSourceWithDataSets(token.GetEUID())
                                                              : nullptr;
}

ZData::IUserEnteredDataMeasurement* KeyedInColumnOf(const ZDataToken& token)
{
    if (!IsKeyedInColumnType(token.GetDataSourceType()))
        return nullptr;
    return dynamic_cast<ZData::IUserEnteredDataMeasurement*>(ColumnMeasurementOfToken(token));
}

}  // namespace

ZDataToken MakeColumnDataToken(const QUuid& euid, int unitType, int runNumber, int dataGroup, bool latestRun)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return ZDataToken();
    QUuid dataSet;
    ZData::IDataMeasurement* measurement = repository->GetSourceWithDataSets(euid);
    if (euid == repository->GetMasterTimeToken().GetEUID()) {
        dataSet = MonitorDataSetID;
    } else if (runNumber > 0 && measurement != nullptr) {
        if (latestRun) {
            if (ZData::IDataRead* read = measurement->GetDataReadForDataGroup(ZDataGroupType::Run))
                if (ZData::IDataInfo* info = read->GetDataInfo())
                    dataSet = info->GetDataSetID();
        } else if (ZData::IDataInfo* info = measurement->FindDataSetByGroup(dataGroup, runNumber)) {
            dataSet = info->GetDataSetID();
        }
    }
    if (dataSet.isNull() && measurement != nullptr) {
        const auto type = static_cast<quint32>(measurement->GetDataSourceType());
        if (type == ZDataSourceType::UserEnteredData || type == ZDataSourceType::Calculation) {
            dataSet = measurement->GetDataSetIDForDataGroup(ZDataGroupType::Run);
            if (dataSet.isNull())
                if (ZData::IDataInfo* info = measurement->FindDataSetByGroup(kFixedDataGroup, runNumber))
                    dataSet = info->GetDataSetID();
            if (dataSet.isNull())
                dataSet = measurement->GetDataSetIDForDataGroup(kFixedDataGroup);
        }
    }
    return repository->GetDataSetTokenWithUnit(euid, dataSet, unitType);
}

ZData::IDataInfo* TableViewModel::DataSetOfInput(int input) const
{
    ZData::IDataRead* read = m_bundle != nullptr ? m_bundle->GetInputUpstream(input) : nullptr;
    return read != nullptr ? read->GetDataInfo() : nullptr;
}

int TableViewModel::AddColumnInput()
{
    const int input = m_bundle->AddInput(ZDataToken());
    return input;
}

void TableViewModel::AddColumn(unsigned index, JSONRPCResponse& reply)
{
    if (m_bundle == nullptr || index > static_cast<unsigned>(m_columns.ColumnCount())) {
        reply.result = Refusal();
        return;
    }
    const QUuid id = ZExperimentUIDManager::Instance().CreateUID();
    const int input = AddColumnInput();
    m_columns.InsertColumn(static_cast<int>(index), id, input);
    reply.result = JsonObject{{JsonKeys::success, true},
                              {JsonKeys::ColumnIndex, static_cast<double>(index)},
                              {JsonKeys::ColumnID, ColumnIdText(id)}};
}

void TableViewModel::DeleteColumns(const QUuid& columnId, unsigned count, JSONRPCResponse& reply)
{
    const std::optional<int> first = m_columns.ColumnOfId(columnId);
    if (m_bundle == nullptr || !first) {
        reply.result = Refusal();
        return;
    }
    // A count past the last column deletes the columns that are there.
    const int available = m_columns.ColumnCount() - *first;
    const int deleted = static_cast<int>(std::min<unsigned>(count, static_cast<unsigned>(available)));
    for (int c = *first + deleted - 1; c >= *first; --c) {
        ClearColumnSelection(c);
        if (const std::optional<int> input = m_columns.InputOfColumn(c))
            m_bundle->RemoveInput(*input);
        m_columns.RemoveColumn(c);
    }
    reply.result = JsonObject{{JsonKeys::success, true},
                              {JsonKeys::ColumnID, ColumnIdText(columnId)},
                              {JsonKeys::NumColumns, deleted}};
}

void TableViewModel::ConnectColumnToData(const QUuid& columnId, const ZDataToken& token, bool forceGivenRun,
                                         JSONRPCResponse& reply)
{
    JsonObject info;
    reply.result =
        SetColumnSource(columnId, token, forceGivenRun, false, info) ? JsonValue(std::move(info)) : Refusal();
}

bool TableViewModel::SetColumnSource(const QUuid& columnId, const ZDataToken& token, bool forceGivenRun, bool full,
                                     JsonObject& out)
{
    const std::optional<int> column = m_columns.ColumnOfId(columnId);
    const std::optional<int> input = column ? m_columns.InputOfColumn(*column) : std::nullopt;
    if (m_bundle == nullptr || !input)
        return false;
    const int k = *input;
    const ZDataToken previous = m_bundle->GetInputToken(k);
    const int mode = m_bundle->GetGenericTokenMode();
    if (forceGivenRun)
        m_bundle->SetGenericTokenMode(0);
    m_bundle->SetInputSource(k, token);
    if (token.GetDataSetID() == MonitorDataSetID)
        m_bundle->UnlockInput(k);
    else
        m_bundle->LockInput(k);
    if (forceGivenRun)
        m_bundle->SetGenericTokenMode(mode);
    // A column added unbound got no statistics with its input: they start
    // when it is bound, so "TableDataStats" of a bound column completes.
    m_bundle->PublishInputStatistics(k);

    out[JsonKeys::MeasurementEUID] = ColumnIdText(token.GetEUID());
    out[JsonKeys::UnitType] = token.GetUnitType();
    out[JsonKeys::ColumnID] = ColumnIdText(columnId);
    out[JsonKeys::ColumnIndex] = *column;
    DescribeColumnSource(k, out);
    DescribeMeasurement(token, full, out);
    FollowUserEnteredType(token);
    FollowUserEnteredType(previous);
    return true;
}

void TableViewModel::DescribeMeasurement(const ZDataToken& token, bool full, JsonObject& out)
{
    const int type = token.GetDataSourceType();
    if (ZData::IUserEnteredDataMeasurement* keyedIn = KeyedInColumnOf(token)) {
        const auto* source = dynamic_cast<const ZData::IDataSource*>(keyedIn);
        out["measurementDataType"] = source != nullptr && source->GetValueType() == 1 ? 1 : 2;
        out["DataSourceType"] = type;
    }
    ZData::IDataMeasurement* measurement = ColumnMeasurementOfToken(token);
    if (!full || measurement == nullptr || type < kFirstTableMeasurementType || type > kLastTableMeasurementType)
        return;
    out["measHasData"] = measurement->HasData();
    out["measIndType"] = ToTableIndependentKind(measurement);
    out["DefaultUnit"] = measurement->GetDefaultUnit();
    if (type != static_cast<int>(ZDataSourceType::UserEnteredData))
        out["DataSourceType"] = type;
    if (type != static_cast<int>(ZDataSourceType::SensorMeasurement))
        return;
    if (Drosk::IDrosk* hardware = Drosk::IDrosk::Current())
        if (Drosk::IMeasurement* sensor = hardware->FindMeasurementByUuid(token.GetEUID()))
            out["measEnabled"] = sensor->IsEnabled();
}

void TableViewModel::FollowUserEnteredType(const ZDataToken& token)
{
    ZData::IUserEnteredDataMeasurement* keyedIn = KeyedInColumnOf(token);
    if (keyedIn == nullptr)
        return;
    const int columns = CountColumnsUsingMeasurement(token.GetEUID());
    const ColumnDataTypeDelegate handler(this, &TableViewModel::OnUserEnteredDataTypeChanged);
    if (columns == 0)
        keyedIn->ZDataTypeChanged.RemoveHandler(handler);
    else if (RegistrationCount(&keyedIn->ZDataTypeChanged) == 0)
        keyedIn->ZDataTypeChanged.AddHandler(handler);
}

int TableViewModel::CountColumnsUsingMeasurement(const QUuid& euid) const
{
    int count = 0;
    for (int k = 0; m_bundle != nullptr && k < m_bundle->GetInputCount(); ++k) {
        const ZData::IDataSource* source = m_bundle->GetInputDataSource(k);
        count += source != nullptr && source->GetEUID() == euid ? 1 : 0;
    }
    return count;
}

std::optional<int> TableViewModel::FindColumnIndexForItem(const JsonObject& item) const
{
    if (const std::optional<int> column = m_columns.ColumnOfId(ItemId(item, JsonKeys::ColumnID)))
        return column;
    const std::optional<int> index = ItemNumber(item, JsonKeys::ColumnIndex);
    if (index && *index >= 0 && *index < m_columns.ColumnCount())
        return index;
    return std::nullopt;
}

void TableViewModel::DescribeColumnSource(int input, JsonObject& out)
{
    ZData::IDataSource* source = m_bundle->GetInputDataSource(input);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataMeasurement* measurement =
        source != nullptr && repository != nullptr ? repository->GetSourceWithDataSets(source->GetEUID()) : nullptr;
    QString unitName;
    if (source != nullptr) {
        const int unit = m_bundle->GetInputUnitID(input);
        unitName = unit == kCustomUnitType ? source->GetUnitName() : IHWResourceInfo::UnitDisplayName(unit);
    }
    out["MeasurementName"] = source != nullptr ? GetDataSourceDisplayName(*source, false).toStdString() : "";
    out["shortMeasName"] = source != nullptr ? GetDataSourceShortDisplayName(*source, false).toStdString() : "";
    out[JsonKeys::UnitName] = unitName.toStdString();
    out["DataSourceType"] = source != nullptr ? source->GetDataSourceType() : 0;
    out["measIndType"] = ToTableIndependentKind(measurement);
    if (ZData::IDataInfo* dataSet = DataSetOfInput(input)) {
        out[JsonKeys::TableRunNumber] = static_cast<double>(PageRunNumber(dataSet->GetDataGroupNumber()));
        out[JsonKeys::DataGroup] = static_cast<double>(dataSet->GetDataGroupType());
        dataSet->DataSymbolChanged.AddHandler(ColumnDataSetColorDelegate(this, &ViewModelBase::OnDataSetColorChanged));
    }
}

void TableViewModel::ConnectColumns(const JsonArray& items, const TableConnectFlags& flags, JSONRPCResponse& reply)
{
    for (const JsonValue& item : items)
        ConnectionItem(item);
    if (m_bundle == nullptr) {
        reply.result = JsonObject{{"ColumnResults", JsonArray{}}, {JsonKeys::success, false}};
        return;
    }
    // Default measurements, for a table whose first two columns name none.
    bool useDefaults = false;
    ZDataToken defaults[2];
    if (flags.useDefaultMeasurements && items.size() > 1) {
        bool needFirst = false;
        for (const JsonValue& value : items) {
            const JsonObject& item = ConnectionItem(value);
            const std::optional<int> unit = ItemNumber(item, JsonKeys::UnitType);
            if (!ItemHasText(item, JsonKeys::MeasurementEUID) || !unit)
                continue;
            // An item naming a measurement that no longer exists (or never
            // did) gets the default as well as one naming none.
            const ZDataToken named = MakeColumnDataToken(ItemId(item, JsonKeys::MeasurementEUID), *unit, 0, 1, false);
            const std::optional<int> column = FindColumnIndexForItem(item);
            if (!column || !named.GetEUID().isNull())
                continue;
            if (*column == 0)
                needFirst = useDefaults = true;
            if (*column == 1) {
                useDefaults = true;
                FindDefaultTableMeasurements(needFirst, defaults[0], defaults[1]);
            }
        }
    }
    JsonArray results;
    bool ok = true;
    bool latest = flags.useLatestRuns;
    m_bundle->BeginUpdate();
    for (const JsonValue& value : items) {
        const JsonObject& item = ConnectionItem(value);
        const std::optional<int> unit = ItemNumber(item, JsonKeys::UnitType);
        const std::optional<int> run = ItemNumber(item, JsonKeys::TableRunNumber);
        if (!ItemHasText(item, JsonKeys::MeasurementEUID) || !unit || !run)
            continue;
        const int group = ItemNumber(item, JsonKeys::DataGroup).value_or(1);
        // The cross-run data sets are no run's latest: neither are the
        // items after them.
        if (group == kTableCrossRunAverageGroup || group == kTableCrossRunSpreadGroup)
            latest = false;
        ZDataToken token = MakeColumnDataToken(ItemId(item, JsonKeys::MeasurementEUID), *unit, *run, group, latest);
        const std::optional<int> column = FindColumnIndexForItem(item);
        if (!column) {
            ok = false;
            break;
        }
        QUuid id = ItemId(item, JsonKeys::ColumnID);
        if (id.isNull())
            id = ZExperimentUIDManager::Instance().CreateUID();
        m_columns.SetId(*column, id);
        if (useDefaults && token.GetEUID().isNull()) {
            if (*column == 1)
                token = defaults[1];
            else if (*column == 0 && !defaults[1].GetEUID().isNull())
                token = defaults[0];
        }
        JsonObject info;
        const bool bound = SetColumnSource(id, token, flags.forceGivenRun, flags.returnFullInfo, info);
        info[JsonKeys::success] = bound;
        ok = ok && bound;
        results.push_back(std::move(info));
    }
    m_bundle->EndUpdate(false);
    reply.result = JsonObject{{"ColumnResults", std::move(results)}, {JsonKeys::success, ok}};
}

void TableViewModel::AddAndConnectColumns(const JsonArray& items, const TableConnectFlags& flags,
                                          JSONRPCResponse& reply)
{
    // Every item is checked before any column is appended, so a refused
    // list leaves the table as it was.
    int next = m_columns.ColumnCount();
    for (const JsonValue& value : items) {
        const JsonObject& item = ConnectionItem(value);
        const std::optional<int> index = ItemNumber(item, JsonKeys::ColumnIndex);
        if (!index)
            continue;
        if (*index != next || m_bundle == nullptr) {
            reply.result = Refusal();
            return;
        }
        ++next;
    }
    while (m_columns.ColumnCount() < next)
        m_columns.AppendInput(AddColumnInput());
    ConnectColumns(items, flags, reply);
}
