/*
 * Holds the digits meter's bundles, keeps the page informed of changes to them and builds the
 * replies with their values. MakeValueBundle creates and hooks up a bundle, ConnectBundle points
 * it at a data set, and ReleaseValueBundle undoes the hookup before deleting it. Changes of source
 * or data set are pushed as events, while values are read from the bundles when a request asks for
 * them. Statistics results are listened for just while requests are owed, with the pending count
 * shared between the request handler, OnBundleStatistics and the destructor.
 */
#include "app/displays/meters/DigitsMeterViewModel.h"

#include "app/displays/graph/GraphViewModel.h"
#include "app/displays/meters/MeterBundles.h"
#include "app/displays/meters/MeterKeys.h"
#include "app/engine/DataEngineController.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/events/ZDelegate.h"
#include "core/support/ColorValue.h"
#include "core/text/ZNumberFormatter.h"
#include "data/analysis/ZDataStats.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/datasets/IDataInfo.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZDataSymbol.h"
#include "data/values/ZDataToken.h"
#include "experiment/ZExperimentControl.h"

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <cmath>

namespace {

using DigitsDataChangedDelegate =
    ZTwoArgDelegate<ViewModelBase, ViewModelBase, ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs&>;
using DigitsDataSetDelegate = ZTwoArgDelegate<DigitsMeterViewModel, DigitsMeterViewModel, ZData::IDataBundle&,
                                              ZData::ZInputDataSetChangedEventArgs&>;
using DigitsStatisticsDelegate =
    ZTwoArgDelegate<DigitsMeterViewModel, DigitsMeterViewModel, ZData::IDataBundle&, ZData::ZDataStatsEventArgs&>;

// SaveToXml and LoadFromXml share this name; an element under another name is passed over on load.
constexpr char kDigitsBundleElement[] = "DataBundle";
constexpr int kDigitsPreviewControlState = 1;

}  // namespace

DigitsMeterViewModel::DigitsMeterViewModel(const QUuid& id, int type) : ViewModelBase(id, type)
{
    SetSaveable(false);
    m_mainBundle = MakeValueBundle();
}

DigitsMeterViewModel::~DigitsMeterViewModel()
{
    // Must come before the bundles are released: SubscribeStatistics does nothing once
    // m_mainBundle is null, and the handler points at this object.
    if (m_pendingStatisticsRequests > 0) {
        m_pendingStatisticsRequests = 0;
        SubscribeStatistics(false);
    }
    ReleaseValueBundle(m_mainBundle);
    m_mainBundle = nullptr;
    ReleaseValueBundle(m_auxBundle);
    m_auxBundle = nullptr;
}

// Returns null when no bundle could be created, and the other methods allow for that. Every
// registration made here has its counterpart in ReleaseValueBundle, so a handler added to one must
// be added to the other.
ZData::IDataBundle1D* DigitsMeterViewModel::MakeValueBundle()
{
    ZData::IDataBundle1D* bundle = MeterBundles::CreateMeterBundle(*this);
    if (bundle == nullptr)
        return nullptr;
    bundle->DataChanged.AddHandler(DigitsDataChangedDelegate(this, &ViewModelBase::OnBundleDataChanged));
    AttachDataInterface(bundle);
    bundle->InputDataSetChanged.AddHandler(
        DigitsDataSetDelegate(this, &DigitsMeterViewModel::OnInputDataSetChanged));
    return bundle;
}

// Accepts null, as the auxiliary bundle may never have been created. The delegates are built anew
// from the same object and methods as in MakeValueBundle, so the two must stay alike for the
// handlers to be found. Deletion comes last, after nothing here is attached any more.
void DigitsMeterViewModel::ReleaseValueBundle(ZData::IDataBundle1D* bundle)
{
    if (bundle == nullptr)
        return;
    bundle->DataChanged.RemoveHandler(DigitsDataChangedDelegate(this, &ViewModelBase::OnBundleDataChanged));
    DetachDataInterface(bundle);
    bundle->InputDataSetChanged.RemoveHandler(
        DigitsDataSetDelegate(this, &DigitsMeterViewModel::OnInputDataSetChanged));
    MeterBundles::DeleteMeterBundle(bundle);
}

void DigitsMeterViewModel::SubscribeStatistics(bool subscribe)
{
    if (m_mainBundle == nullptr)
        return;
    const DigitsStatisticsDelegate delegate(this, &DigitsMeterViewModel::OnBundleStatistics);
    if (subscribe)
        m_mainBundle->Statistics.AddHandler(delegate);
    else
        m_mainBundle->Statistics.RemoveHandler(delegate);
}

int DigitsMeterViewModel::StatisticFlagToIndex(int flag)
{
    // Flags are matched whole, not bit by bit: 2 gives Minimum and 4 Maximum, but 6 matches no
    // case and gives the count.
    switch (flag) {
    case 1:
        return ZDataStatsResult::Total;
    case 2:
        return ZDataStatsResult::Minimum;
    case 4:
        return ZDataStatsResult::Maximum;
    case 8:
    case 64:
        return ZDataStatsResult::Mean;
    case 16:
        return ZDataStatsResult::StandardDeviation;
    case 32:
        return ZDataStatsResult::ModeCount;
    default:
        return ZDataStatsResult::Total;
    }
}

// ---- workbook ----

void DigitsMeterViewModel::SaveToXml(QDomElement& element)
{
    if (m_mainBundle == nullptr)
        return;
    QDomElement bundleElement = element.ownerDocument().createElement(QString::fromLatin1(kDigitsBundleElement));
    m_mainBundle->SaveToXml(bundleElement);
    element.appendChild(bundleElement);
}

void DigitsMeterViewModel::LoadFromXml(const QDomElement& element)
{
    const QDomElement bundleElement = element.firstChildElement(QString::fromLatin1(kDigitsBundleElement));
    // Without the element the main bundle keeps its present binding.
    if (m_mainBundle != nullptr && !bundleElement.isNull())
        m_mainBundle->LoadFromXml(bundleElement);
}

// ---- events ----

void DigitsMeterViewModel::OnInputDataSourceChanged(ZData::IDataBundle& bundle,
                                                    ZData::ZInputDataSourceChangedEventArgs& args)
{
    // The base class handles the change for any bundle; the push below is limited to the meter's
    // own two.
    ViewModelBase::OnInputDataSourceChanged(bundle, args);
    if (&bundle != m_mainBundle && &bundle != m_auxBundle)
        return;
    // A source that was removed is reported with a null id, so the page still hears of the change.
    PushEvent(MeterKeys::DataInterfaceMeasurementChanged,
              MeterBundles::DataInterfaceBody(bundle.GetBundleId(),
                                              args.newSource != nullptr ? args.newSource->GetEUID() : QUuid(),
                                              MeterBundles::BoundRunNumber(bundle)));
}

// No check of the bundle is needed here, since this handler is attached in MakeValueBundle to the
// meter's own bundles alone.
void DigitsMeterViewModel::OnInputDataSetChanged(ZData::IDataBundle& bundle, ZData::ZInputDataSetChangedEventArgs&)
{
    PushEvent(MeterKeys::DataInterfaceDataSetChanged,
              MeterBundles::DataInterfaceBody(bundle.GetBundleId(), MeterBundles::BoundSourceId(bundle),
                                              MeterBundles::BoundRunNumber(bundle)));
}

void DigitsMeterViewModel::OnBundleStatistics(ZData::IDataBundle& bundle, ZData::ZDataStatsEventArgs& args)
{
    if (m_pendingStatisticsRequests <= 0)
        return;
    // A request made while the results were being computed starts no
    // computation of its own and would wait for a change that may never
    // come: the results answer every request still owed, one push each, and
    // the meter stops listening.
    const int owed = m_pendingStatisticsRequests;
    // Cleared before the pushes, so that a request arriving during them would start a new count
    // instead of being wiped out. With three requests owed, the same body is pushed three times.
    m_pendingStatisticsRequests = 0;
    SubscribeStatistics(false);
    const std::string body = MeterBundles::StatisticsListBody(bundle, args);
    for (int push = 0; push < owed; ++push)
        PushEvent(MeterKeys::StatisticsChanged, body);
}

// ---- binding ----

ZDataToken DigitsMeterViewModel::MakeToken(const QUuid& euid, const QUuid& runId, int unitType, bool& deleted)
{
    ZDataToken token = MeterBundles::DataTokenForRun(euid, runId, unitType);
    const DataEngineController* engine = DataEngineController::Instance();
    // The column counts as deleted when an id was asked for, the lookup found no source for it,
    // and the engine lists that id as deleted. An unknown id the engine does not list is thus not
    // reported as deleted.
    deleted = !euid.isNull() && token.GetEUID().isNull() && engine != nullptr && engine->IsDeletedSource(euid);
    // A user-entered column may have no data set in the requested run. If its source was found but
    // the data set was not, the column's own data set id replaces the run id; otherwise the run id
    // is kept. The token is then looked up again with the chosen id.
    if (MeterBundles::IsUserEnteredToken(token)) {
        QUuid dataSet = runId;
        if (!token.GetEUID().isNull() && token.GetDataSetID().isNull())
            dataSet = MeterBundles::UserEnteredDataSetId(token);
        token = MeterBundles::DataTokenForRun(euid, dataSet, unitType);
    }
    return token;
}

void DigitsMeterViewModel::ConnectBundle(ZData::IDataBundle1D* bundle, ZDataToken token, bool deleted,
                                         JSONRPCResponse& reply)
{
    JsonObject description;
    // The unbound description carries the same keys as the bound one, with -1, 0 or empty text as
    // values, so the page can read both alike.
    if (bundle == nullptr) {
        description = JsonObject{{JsonKeys::MeasurementEUID, HandlerParams::EuidText(QUuid())},
                                 {JsonKeys::UnitType, -1},
                                 {JsonKeys::RunNumber, 0},
                                 {JsonKeys::DataColor, ""},
                                 {JsonKeys::DataSymbol, -1}};
    } else {
        // Without a run of that number the bundle stays on the data set it
        // shows.
        if (token.GetDataSetID().isNull())
            token = MeterBundles::DataTokenForRun(token.GetEUID(), bundle->GetInputToken(0).GetDataSetID(),
                                                  token.GetUnitType());
        bundle->SetInputSource(0, token);
        // Read back after binding, so that the reply describes what the bundle now holds and not
        // what was requested.
        const ZDataToken bound = bundle->GetInputToken(0);
        ZData::IDataInfo* dataSet = MeterBundles::BoundDataSet(*bundle);
        const ZDataSymbol* symbol = dataSet != nullptr ? dataSet->GetSymbol() : nullptr;
        description = JsonObject{
            {JsonKeys::MeasurementEUID, HandlerParams::EuidText(bound.GetEUID())},
            {JsonKeys::UnitType, bound.GetUnitType()},
            {JsonKeys::RunNumber, MeterBundles::BoundRunNumber(*bundle)},
            {JsonKeys::DataColor, ColorToHexString(dataSet != nullptr ? dataSet->GetSymbolColor() : kNoColor).toStdString()},
            {JsonKeys::DataSymbol, symbol != nullptr ? symbol->GetShape() : -1}};
    }
    // The key is present just for a deleted column; its absence means not deleted.
    if (deleted)
        description[MeterKeys::MeasurementDeleted] = true;
    reply.result = std::move(description);
}

// ---- values ----

JsonArray DigitsMeterViewModel::GetStatisticsArray()
{
    JsonArray values;
    if (m_mainBundle == nullptr)
        return values;
    // Entries keep the order of Quantities, so a position in the array equals the index
    // ReplyStatisticValue uses. Without a main bundle the array is empty.
    for (const ZPhysicalQuantity& entry : m_mainBundle->GetInputStatistics(0).Quantities)
        values.emplace_back(QuantityToFiniteDouble(entry));
    return values;
}

void DigitsMeterViewModel::ReplyCurrentValue(bool includeUnitName, JSONRPCResponse& reply)
{
    QString mainText = QStringLiteral("0");
    QString auxText;
    // The second value is read just when the main bundle has samples. Until then the reply shows
    // "0" and an empty second text, even if the auxiliary bundle has data.
    if (m_mainBundle != nullptr && m_mainBundle->GetSampleCount() != 0) {
        const int mainRead = m_mainBundle->GetLastValueText(mainText);
        const int auxRead = m_auxBundle != nullptr && m_auxBundle->GetSampleCount() != 0
                                ? m_auxBundle->GetLastValueText(auxText)
                                : 0;
        // One failed read replaces the whole reply with an error, and the main one takes
        // precedence: codes 5 and 7 report 5, codes 0 and 7 report 7.
        if (mainRead != 0 || auxRead != 0) {
            JsonObject unused;
            reply.result = JsonObject();
            SetDataError(reply, unused, mainRead != 0 ? mainRead : auxRead);
            return;
        }
    }
    JsonObject result{{JsonKeys::CurrentDataValue, ZNumberFormatter::ParseNumberLocal(mainText)},
                      {JsonKeys::CurrentStringDataValue, mainText.toStdString()},
                      {MeterKeys::CurrentAuxStringDataValue, auxText.toStdString()}};
    if (includeUnitName) {
        result[JsonKeys::UnitName] = m_mainBundle != nullptr ? m_mainBundle->GetInputUnitText(0, 0).toStdString() : "";
        if (m_auxBundle != nullptr)
            result[MeterKeys::AuxUnitName] = m_auxBundle->GetInputUnitText(0, 0).toStdString();
    }
    // Uses a controller that already exists, and the preview key is added just while its state is
    // 1.
    const ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (control != nullptr && control->GetState() == kDigitsPreviewControlState)
        result[MeterKeys::IsPreviewData] = true;
    result[JsonKeys::Statistics] = GetStatisticsArray();
    reply.result = std::move(result);
}

void DigitsMeterViewModel::ReplyStatisticValue(int index, JSONRPCResponse& reply)
{
    ZPhysicalQuantity entry;
    if (m_mainBundle != nullptr) {
        const QList<ZPhysicalQuantity> entries = m_mainBundle->GetInputStatistics(0).Quantities;
        // A list shorter than the index leaves the entry as constructed.
        if (index < entries.size())
            entry = entries[index];
    }
    // An entry that is not valid is answered as NaN, which keeps it distinct from a true zero.
    const double value = entry.IsValid() ? entry.ToDouble() : std::nan("");
    QString text = QStringLiteral("0");
    QString unit;
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    const ZData::IDataSource* source =
        m_mainBundle != nullptr && repository != nullptr
            ? repository->GetDataSource(m_mainBundle->GetInputToken(0).GetEUID())
            : nullptr;
    // The source supplies number format and unit; without one the text stays "0" and the unit
    // empty, whatever the value is.
    if (source != nullptr) {
        ZNumberFormatter formatter;
        // A count is a number of samples and not a reading, so it gets a format of its own instead
        // of the column's.
        if (index == ZDataStatsResult::Total)
            ConstructCountNumberFormatter(formatter);
        else
            formatter = source->GetNumberFormatter();
        text = formatter.GetText(value);
        unit = source->GetUnitName();
    }
    reply.result = JsonObject{{JsonKeys::CurrentDataValue, value},
                              {JsonKeys::CurrentStringDataValue, text.toStdString()},
                              {JsonKeys::UnitName, unit.toStdString()},
                              {JsonKeys::Statistics, GetStatisticsArray()}};
}
