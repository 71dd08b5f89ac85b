#include "app/viewmodels/map/GISMapViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/events/ZDelegate.h"
#include "core/text/ZNumberFormatter.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/ZDataToken.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <cmath>

namespace {

constexpr int kMapAlignmentMode = 2;
constexpr int kMapLengthMode = 1;
constexpr int kMapRunSymbolCount = 3;

using MapDataChangedDelegate = ZTwoArgDelegate<GISMapViewModel, GISMapViewModel, ZData::IDataBundle&,
                                               ZData::ZBundleDataChangedEventArgs&>;
using MapDataSetChangedDelegate = ZTwoArgDelegate<GISMapViewModel, GISMapViewModel, ZData::IDataBundle&,
                                                  ZData::ZInputDataSetChangedEventArgs&>;
using MapStatisticsDelegate =
    ZTwoArgDelegate<GISMapViewModel, GISMapViewModel, ZData::IDataBundle&, ZData::ZDataStatsEventArgs&>;
using MapNumberFormatDelegate = ZTwoArgDelegate<ViewModelBase, ViewModelBase, ZData::IDataBundle&,
                                                ZData::ZInputNumberFormatterChangedEventArgs&>;
using MapSensorDelegate =
    ZTwoArgDelegate<GISMapViewModel, GISMapViewModel, Drosk::IDrosk&, Drosk::SensorEventArgs&>;

// The statistic as the push carries it: 'E' with nine decimals, or the
// script's name for a value that is not finite.
ScriptFragment MapStatisticNumber(double value)
{
    if (std::isfinite(value))
        return ScriptFragment{QString::number(value, 'E', 9).toStdString()};
    std::string text;
    AppendScriptNumber(value, text);
    return ScriptFragment{text};
}

}  // namespace

QString MapRunSymbolText(int symbol)
{
    switch (symbol) {
    case 0:
        return QStringLiteral("circle");
    case 1:
        return QStringLiteral("diamond");
    case 2:
        return QStringLiteral("square");
    default:
        return QString();
    }
}

QUuid MapRunId(int runNumber)
{
    const ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    if (parameters == nullptr || runNumber <= 0)
        return QUuid();
    return parameters->GetRunIDForRunNumber(static_cast<uint>(runNumber));
}

int MapRunNumberOfToken(const ZDataToken& token)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || token.GetEUID().isNull() || token.GetDataSetID().isNull())
        return 0;
    ZData::IDataInfo* dataSet = repository->GetDataSetOfMeasurement(token.GetEUID(), token.GetDataSetID());
    return dataSet != nullptr ? dataSet->GetDataGroupNumber() : 0;
}

GISMapViewModel::GISMapViewModel(const QUuid& id) : ViewModelBase(id, kType)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository != nullptr)
        m_bundle = repository->CreateBundlenD(this);
    if (m_bundle != nullptr) {
        m_bundle->SetAlignmentMode(kMapAlignmentMode);
        m_bundle->SetCommonLengthMode(kMapLengthMode);
        for (int input = 0; input < kInputCount; ++input)
            m_bundle->AddInput(ZDataToken());
        // The extremes of the attached measurement are pushed as they
        // change and read by code 4.
        m_bundle->PublishInputStatistics(kAttachedInput);
        AttachDataInterface(m_bundle);
        m_bundle->InputNumberFormatChanged.AddHandler(
            MapNumberFormatDelegate(this, &ViewModelBase::OnInputNumberFormatterChangedEvent));
        SubscribeDataChanges();
        m_bundle->InputDataSetChanged.AddHandler(
            MapDataSetChangedDelegate(this, &GISMapViewModel::OnInputDataSetChanged));
        m_bundle->Statistics.AddHandler(MapStatisticsDelegate(this, &GISMapViewModel::OnStatisticsComplete));
    }
    m_hardware = Drosk::IDrosk::Current();
    if (m_hardware != nullptr) {
        m_hardware->SensorConnected.AddHandler(MapSensorDelegate(this, &GISMapViewModel::OnSensorConnected));
        m_hardware->SensorDisconnected.AddHandler(MapSensorDelegate(this, &GISMapViewModel::OnSensorDisconnected));
    }
}

GISMapViewModel::~GISMapViewModel()
{
    // The hardware root may have gone before the map (an engine reset);
    // only the one still current is unhooked.
    if (m_hardware != nullptr && m_hardware == Drosk::IDrosk::Current()) {
        m_hardware->SensorDisconnected.RemoveHandler(
            MapSensorDelegate(this, &GISMapViewModel::OnSensorDisconnected));
        m_hardware->SensorConnected.RemoveHandler(MapSensorDelegate(this, &GISMapViewModel::OnSensorConnected));
    }
    m_hardware = nullptr;
    if (m_bundle == nullptr)
        return;
    DetachDataInterface(m_bundle);
    m_bundle->Statistics.RemoveHandler(MapStatisticsDelegate(this, &GISMapViewModel::OnStatisticsComplete));
    m_bundle->InputDataSetChanged.RemoveHandler(
        MapDataSetChangedDelegate(this, &GISMapViewModel::OnInputDataSetChanged));
    UnsubscribeDataChanges();
    m_bundle->InputNumberFormatChanged.RemoveHandler(
        MapNumberFormatDelegate(this, &ViewModelBase::OnInputNumberFormatterChangedEvent));
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->DeleteBundle(m_bundle);
    m_bundle = nullptr;
}

void GISMapViewModel::SubscribeDataChanges()
{
    m_bundle->DataChanged.AddHandler(MapDataChangedDelegate(this, &GISMapViewModel::OnPositionDataChanged));
}

void GISMapViewModel::UnsubscribeDataChanges()
{
    m_bundle->DataChanged.RemoveHandler(MapDataChangedDelegate(this, &GISMapViewModel::OnPositionDataChanged));
}

bool GISMapViewModel::HasAllInputs() const
{
    return m_bundle != nullptr && m_bundle->GetInputCount() >= kInputCount;
}

int GISMapViewModel::AssignRunSymbol(unsigned runNumber)
{
    const int symbol = m_nextRunSymbol;
    m_runSymbols.insert(runNumber, symbol);
    m_nextRunSymbol = (m_nextRunSymbol + 1) % kMapRunSymbolCount;
    return symbol;
}

// ---- bindings ----

void GISMapViewModel::BindInput(int input, const QUuid& columnEuid, const QUuid& runId, int unitType)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || m_bundle == nullptr)
        return;
    m_bundle->SetInputSource(input, repository->GetDataSetTokenWithUnit(columnEuid, runId, unitType));
}

void GISMapViewModel::RebindInputToRun(int input, const QUuid& runId)
{
    const ZDataToken token = m_bundle->GetInputToken(input);
    if (!token.GetEUID().isNull())
        BindInput(input, token.GetEUID(), runId, token.GetUnitType());
}

void GISMapViewModel::BindSensorPosition(const Drosk::ISensor& sensor, const QUuid& runId, JsonObject* result)
{
    const bool farPosition = sensor.GetId() == kGpsSensorWithFarPosition;
    const int longitudeId = farPosition ? 6 : 1;
    const int latitudeId = farPosition ? 5 : 0;
    const bool connected = sensor.IsConnected();
    for (Drosk::IMeasurement* measurement : sensor.GetMeasurements()) {
        if (measurement == nullptr)
            continue;
        const int id = measurement->GetId();
        if (id != longitudeId && id != latitudeId)
            continue;
        const bool longitude = id == longitudeId;
        BindInput(longitude ? kLongitudeInput : kLatitudeInput, measurement->GetUuid(), runId,
                  measurement->GetUnitType());
        if (result != nullptr && connected)
            (*result)[longitude ? JsonKeys::Longitude : JsonKeys::Latitude] = measurement->GetCurrentValue();
    }
}

// ---- notices ----

void GISMapViewModel::OnPositionDataChanged(ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs& args)
{
    if (!HasAllInputs() || !m_bundle->InputHasDataSetSource(kAttachedInput))
        return;
    const int run = MapRunNumberOfToken(m_bundle->GetInputToken(kLongitudeInput));
    if (run != MapRunNumberOfToken(m_bundle->GetInputToken(kLatitudeInput)) ||
        run != MapRunNumberOfToken(m_bundle->GetInputToken(kAttachedInput)))
        return;
    PushEvent("DataInterfaceDataChanged", FormatEventBody("FirstDataIndex:%1, LastDataIndex:%2, RunNumber:%3",
                                                          {args.FirstIndex, args.LastIndex, run}));
}

void GISMapViewModel::OnInputDataSetChanged(ZData::IDataBundle&, ZData::ZInputDataSetChangedEventArgs& args)
{
    if (args.inputIndex != kAttachedInput || !HasAllInputs())
        return;
    const int run = args.newDataSet != nullptr ? args.newDataSet->GetDataGroupNumber() : 0;
    const QUuid runId = MapRunId(run);
    // The position follows the run of the attached measurement.
    m_bundle->BeginUpdate();
    for (int input : {kLongitudeInput, kLatitudeInput}) {
        if (MapRunNumberOfToken(m_bundle->GetInputToken(input)) != run)
            RebindInputToRun(input, runId);
    }
    m_bundle->EndUpdate(false);
}

void GISMapViewModel::OnStatisticsComplete(ZData::IDataBundle& bundle, ZData::ZDataStatsEventArgs& args)
{
    if (args.inputIndex != kAttachedInput)
        return;
    const QList<ZPhysicalQuantity>& values = args.result.Quantities;
    const auto statistic = [&values](int i) {
        return i < values.size() && values[i].IsDefined() ? values[i].ToDouble() : std::nan("");
    };
    const double minimum = statistic(ZDataStatsResult::Minimum);
    const double maximum = statistic(ZDataStatsResult::Maximum);
    ZNumberFormatter formatter = bundle.GetInputNumberFormatter(kAttachedInput);
    const ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    const long long run = parameters != nullptr ? static_cast<long long>(parameters->GetRunNumber(args.result.Id)) : 0;
    PushEvent("StatisticsComplete",
              FormatEventBody(
                  "RunNumber:%1, MinValue:%2, MaxValue:%3, MinValueFormatted:\"%4\", MaxValueFormatted:\"%5\"",
                  {run, MapStatisticNumber(minimum), MapStatisticNumber(maximum), formatter.Format(minimum),
                   formatter.Format(maximum)}));
}

void GISMapViewModel::OnSensorConnected(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    if (args.sensor == nullptr || !HasAllInputs() || m_bundle->InputHasDataSetSource(kLongitudeInput) ||
        (args.sensor->GetId() != kGpsSensorWithFarPosition && args.sensor->GetId() != kGpsSensor))
        return;
    m_bundle->BeginUpdate();
    BindSensorPosition(*args.sensor, QUuid(), nullptr);
    m_bundle->EndUpdate(false);
    PushEvent("GPSSensorConnected", FormatEventBody("SensorEUID:\"%1\", IsConnected:%2",
                                                    {HandlerParams::EuidText(args.sensor->GetUuid()), 1}));
}

void GISMapViewModel::OnSensorDisconnected(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    if (args.sensor == nullptr || !HasAllInputs())
        return;
    const auto* column = dynamic_cast<ZData::ISensorMeasurement*>(m_bundle->GetInputSensorMeasurement(kLongitudeInput));
    if (column == nullptr || column->GetHardwareSensor() != args.sensor)
        return;
    m_bundle->BeginUpdate();
    m_bundle->SetInputSource(kLongitudeInput, ZDataToken());
    m_bundle->SetInputSource(kLatitudeInput, ZDataToken());
    m_bundle->EndUpdate(false);
    PushEvent("GPSSensorDisconnected", FormatEventBody("SensorEUID:\"%1\", IsConnected:%2",
                                                       {HandlerParams::EuidText(args.sensor->GetUuid()), 0}));
}

void GISMapViewModel::OnRunAdded(ZData::IDataMeasurement& measurement, ZData::ZDataSetAddedEventArgs& args)
{
    if (args.dataSet != nullptr)
        AssignRunSymbol(static_cast<unsigned>(args.dataSet->GetDataGroupNumber()));
    ViewModelBase::OnRunAdded(measurement, args);
}

void GISMapViewModel::OnRunDeleted(ZData::IDataMeasurement& measurement, ZData::ZDataSetDeletedEventArgs& args)
{
    if (args.dataSet != nullptr)
        m_runSymbols.remove(static_cast<unsigned>(args.dataSet->GetDataGroupNumber()));
    ViewModelBase::OnRunDeleted(measurement, args);
}

// ---- workbook ----

void GISMapViewModel::SaveToXml(QDomElement& element)
{
    QDomDocument document = element.ownerDocument();
    QDomElement map = document.createElement(QStringLiteral("RunSymbolMap"));
    for (auto entry = m_runSymbols.constBegin(); entry != m_runSymbols.constEnd(); ++entry) {
        QDomElement run = document.createElement(QStringLiteral("RunAndSymbol"));
        run.setAttribute(QStringLiteral("RunNumber"), QString::number(entry.key()));
        run.setAttribute(QStringLiteral("RunSymbol"), QString::number(entry.value()));
        map.appendChild(run);
    }
    element.appendChild(map);
    QDomElement current = document.createElement(QStringLiteral("CurrentRunSymbol"));
    current.setAttribute(QStringLiteral("CurrentRunSymbol"), QString::number(m_nextRunSymbol));
    element.appendChild(current);
}

void GISMapViewModel::LoadFromXml(const QDomElement& element)
{
    const QDomElement map = element.firstChildElement(QStringLiteral("RunSymbolMap"));
    for (QDomElement run = map.firstChildElement(QStringLiteral("RunAndSymbol")); !run.isNull();
         run = run.nextSiblingElement(QStringLiteral("RunAndSymbol"))) {
        // A malformed attribute reads as 0; a symbol outside the three stays
        // as written and shows as no symbol.
        const unsigned runNumber = run.attribute(QStringLiteral("RunNumber")).toUInt();
        m_runSymbols.insert(runNumber, run.attribute(QStringLiteral("RunSymbol")).toInt());
    }
    const QDomElement current = element.firstChildElement(QStringLiteral("CurrentRunSymbol"));
    if (!current.isNull()) {
        // The counter only ever names one of the three symbols.
        const int next = current.attribute(QStringLiteral("CurrentRunSymbol")).toInt();
        m_nextRunSymbol = next >= 0 && next < kMapRunSymbolCount ? next : 0;
    }
}
