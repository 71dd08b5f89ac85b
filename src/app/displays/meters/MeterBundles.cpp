/*
 * Sets up and tears down the one-column bundles behind the meters, answers questions about what
 * input 0 of a bundle reads, and formats statistics and push bodies as text. The functions keep no
 * state between calls: those that need the repository fetch its instance anew and fall back to
 * null or an empty value when there is none. A caller usually goes from run number to run id, from
 * there to a token, and then checks the token for typed rows before binding it. The text helpers
 * share one rule for which statistics are counts, so a list and a single entry read the same.
 */
#include "app/displays/meters/MeterBundles.h"

#include "app/bridge/JSONRPCInterface.h"
#include "app/bridge/PageScriptText.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/text/ZNumberFormatter.h"
#include "data/analysis/ZDataStats.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataGroupTypes.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataToken.h"

namespace MeterBundles {

namespace {

constexpr int kMeterAlignmentMode = 2;
constexpr int kMeterLengthMode = 2;
constexpr int kMeterPreviewRows = 25;

// The entries that count points rather than measure them.
constexpr int kMeterLastCountStatistic = 8;

// The index is the position in the statistics list, so this test depends on the order of the
// entries there. A new count entry has to be added here, or it is written in the column's own
// number format.
bool MeterIsCountStatistic(int index)
{
    return index == ZDataStatsResult::Total || index == kMeterLastCountStatistic;
}

}  // namespace

// The caller gets null both when there is no repository and when the repository creates nothing,
// so one null check covers both. The bundle goes back through DeleteMeterBundle, not through
// delete.
ZData::IDataBundle1D* CreateMeterBundle(ZData::IDataBundleOwner& owner)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataBundle1D* bundle = repository != nullptr ? repository->CreateBundle1D(&owner) : nullptr;
    if (bundle == nullptr)
        return nullptr;
    bundle->SetAlignmentMode(kMeterAlignmentMode);
    bundle->SetCommonLengthMode(kMeterLengthMode);
    bundle->SetPreviewEnabled(true);
    bundle->SetPreviewLength(kMeterPreviewRows);
    return bundle;
}

void DeleteMeterBundle(ZData::IDataBundle1D* bundle)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (bundle != nullptr && repository != nullptr)
        repository->DeleteBundle(bundle);
}

ZData::IDataInfo* BoundDataSet(ZData::IDataBundle& bundle)
{
    ZData::IDataRead* read = bundle.GetInputUpstream(0);
    return read != nullptr ? read->GetDataInfo() : nullptr;
}

int BoundRunNumber(ZData::IDataBundle& bundle)
{
    const ZData::IDataInfo* dataSet = BoundDataSet(bundle);
    // 0 doubles as "no run", which callers can test without asking for the data set again.
    return dataSet != nullptr ? dataSet->GetDataGroupNumber() : 0;
}

QUuid BoundSourceId(ZData::IDataBundle& bundle)
{
    const ZData::IDataSource* source = bundle.GetInputDataSource(0);
    return source != nullptr ? source->GetEUID() : QUuid();
}

QUuid RunIdForRunNumber(int runNumber)
{
    const ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    // Zero and negative numbers are turned away before the cast to unsigned; otherwise -1 would be
    // looked up as run 4294967295.
    if (parameters == nullptr || runNumber <= 0)
        return QUuid();
    return parameters->GetRunIDForRunNumber(static_cast<uint>(runNumber));
}

ZDataToken DataTokenForRun(const QUuid& euid, const QUuid& runId, int unitType)
{
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return ZDataToken();
    return repository->GetDataSetTokenWithUnit(euid, runId, unitType);
}

bool IsUserEnteredToken(const ZDataToken& token)
{
    return token.GetDataSourceType() == ZDataSourceType::UserEnteredData;
}

// A null id has several causes: another kind of column, no repository, no measurement for the
// token, or a measurement without such a data set. ConnectBarsToData treats them alike and keeps
// the token of the run asked for.
QUuid UserEnteredDataSetId(const ZDataToken& token)
{
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!IsUserEnteredToken(token) || repository == nullptr)
        return QUuid();
    const ZData::IDataMeasurement* measurement = repository->GetSourceWithDataSets(token.GetEUID());
    return measurement != nullptr ? measurement->GetDataSetIDForDataGroup(ZDataGroupType::UserEntered) : QUuid();
}

// ConnectBar uses this to avoid setting an input that would not change. A different unit alone
// makes two tokens differ, so a unit change does rebind the bar.
bool SameToken(const ZDataToken& a, const ZDataToken& b)
{
    return a.GetEUID() == b.GetEUID() && a.GetDataSetID() == b.GetDataSetID() && a.GetUnitType() == b.GetUnitType();
}

std::string DataInterfaceBody(const QUuid& bundleId, const QUuid& euid, int runNumber)
{
    return FormatEventBody("DataInterfaceID:\"%1\",MeasurementEUID:\"%2\",RunNumber:%3",
                           {HandlerParams::EuidText(bundleId), HandlerParams::EuidText(euid), runNumber});
}

QString StatisticEntryText(const ZPhysicalQuantity& entry, int index, ZNumberFormatter& formatter)
{
    if (!entry.IsValid())
        return QString();
    // Counts get a formatter of their own and the caller's is left alone, so the same one can
    // serve a whole list whatever the order of its entries.
    if (MeterIsCountStatistic(index)) {
        ZNumberFormatter whole;
        ConstructCountNumberFormatter(whole);
        return whole.GetText(entry.ToDouble());
    }
    return formatter.GetText(entry.ToDouble());
}

std::string StatisticsListBody(ZData::IDataBundle& bundle, const ZData::ZDataStatsEventArgs& args)
{
    ZNumberFormatter formatter = bundle.GetInputNumberFormatter(0);
    std::string texts;
    const QList<ZPhysicalQuantity>& entries = args.result.Quantities;
    // An invalid entry still adds its pair of quotes, so positions in the list stay equal to
    // statistic indexes: with entry 1 invalid the text begins like "a","","c".
    for (int k = 0; k < entries.size(); ++k) {
        if (k > 0)
            texts += ',';
        texts += FormatEventBody("\"%1\"", {StatisticEntryText(entries[k], k, formatter)});
    }
    // The joined list already carries its quotes and commas, so it goes in as a script fragment
    // and not as a plain text like the entries above.
    return FormatEventBody("%1:[%2]", {ScriptFragment{JsonKeys::Statistics}, ScriptFragment{texts}});
}

ZNumberFormatter SourceNumberFormatter(ZData::IDataBundle& bundle)
{
    if (const ZData::IDataSource* source = bundle.GetInputDataSource(0))
        return source->GetNumberFormatter();
    ZNumberFormatter whole;
    ConstructCountNumberFormatter(whole);
    return whole;
}

bool IsStatisticIndex(int index)
{
    return index >= 0 && index < kStatisticCount;
}

void EchoGenericIntValue(const JsonObject& params, JSONRPCResponse& reply)
{
    // Without a usable number the reply is left exactly as it came in; no error is set.
    if (const std::optional<int> value = HandlerParams::Integer(params, JsonKeys::GenericIntValue))
        reply.result = JsonObject{{JsonKeys::GenericIntValue, *value}};
}

}  // namespace MeterBundles
