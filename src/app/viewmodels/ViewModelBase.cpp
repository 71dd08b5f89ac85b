#include "app/viewmodels/ViewModelBase.h"

#include "app/bridge/IJavascriptSink.h"
#include "app/bridge/PageScriptText.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "core/events/ZDelegate.h"
#include "core/support/ColorValue.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/inputs/ZDataInputEventArgs.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/repository/IRepository.h"
#include "data/repository/RepositoryEventArgs.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/DataSourceTypes.h"
#include "experiment/IExperimentControl.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"

namespace {

// The data-set kinds whose colour every view follows.
constexpr int kFollowedDataSetGroupFilter = 13;
constexpr int kIdleControlState = 0;

using SourceDeletedDelegate = ZTwoArgDelegate<ViewModelBase, ViewModelBase, ZData::IRepository&,
                                              ZData::ZDataSourceDeletedEventArgs&>;
using SourceReplacedDelegate = ZTwoArgDelegate<ViewModelBase, ViewModelBase, ZData::IRepository&,
                                               ZData::ZDataSourceReplacedEventArgs&>;
using RecordingStateDelegate =
    ZTwoArgDelegate<ViewModelBase, ViewModelBase, ExperimentControls::IExperimentControl&,
                    ExperimentControls::ZExperimentControlEventArgs&>;
using InputSourceChangedDelegate = ZTwoArgDelegate<ViewModelBase, ViewModelBase, ZData::IDataBundle&,
                                                   ZData::ZInputDataSourceChangedEventArgs&>;
using InputSourceReplacedDelegate = ZTwoArgDelegate<ViewModelBase, ViewModelBase, ZData::IDataBundle&,
                                                    ZData::ZInputDataSourceReplacedEventArgs&>;
using RunAddedDelegate =
    ZTwoArgDelegate<ViewModelBase, ViewModelBase, ZData::IDataMeasurement&, ZData::ZDataSetAddedEventArgs&>;
using RunDeletedDelegate =
    ZTwoArgDelegate<ViewModelBase, ViewModelBase, ZData::IDataMeasurement&, ZData::ZDataSetDeletedEventArgs&>;
using DataSetColorDelegate =
    ZTwoArgDelegate<ViewModelBase, ViewModelBase, ZData::IDataInfo&, ZData::ZDataSymbolChangedEventArgs&>;

std::string IdText(const QUuid& id)
{
    return HandlerParams::EuidText(id);
}

ZData::IDataMeasurement* AsMeasurement(ZData::IDataSource* source)
{
    if (source == nullptr || !IsMeasurementSourceType(static_cast<quint32>(source->GetDataSourceType())))
        return nullptr;
    return dynamic_cast<ZData::IDataMeasurement*>(source);
}

long long UnsignedNumber(quint32 number)
{
    return static_cast<long long>(number);
}

}  // namespace

std::string QuotedUuidText(const QUuid& id)
{
    return "'" + IdText(id) + "'";
}

ViewModelBase::ViewModelBase(const QUuid& id, int type) : m_id(id), m_type(type)
{
    // Either library may be missing (an engine that did not start): the view
    // model then lives without its notices instead of failing.
    if (ZData::IRepository* repository = ZData::IRepository::Instance()) {
        repository->DataSourceDeleted.AddHandler(SourceDeletedDelegate(this, &ViewModelBase::OnDataSourceDeleted));
        repository->DataSourceReplaced.AddHandler(
            SourceReplacedDelegate(this, &ViewModelBase::OnDataSourceReplaced));
    }
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        control->RecordingStateChanged.AddHandler(
            RecordingStateDelegate(this, &ViewModelBase::OnRecordingStateChanged));
}

ViewModelBase::~ViewModelBase()
{
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        control->RecordingStateChanged.RemoveHandler(
            RecordingStateDelegate(this, &ViewModelBase::OnRecordingStateChanged));
    if (ZData::IRepository* repository = ZData::IRepository::Instance()) {
        repository->DataSourceReplaced.RemoveHandler(
            SourceReplacedDelegate(this, &ViewModelBase::OnDataSourceReplaced));
        repository->DataSourceDeleted.RemoveHandler(
            SourceDeletedDelegate(this, &ViewModelBase::OnDataSourceDeleted));
    }
    m_id = QUuid();
    m_type = 0;
}

bool ViewModelBase::IsSaveable() const
{
    return m_saveable;
}

int ViewModelBase::GetType() const
{
    return m_type;
}

bool ViewModelBase::IsPersistent() const
{
    return m_persistent;
}

void ViewModelBase::SetPersistent(bool persistent)
{
    m_persistent = persistent;
}

QUuid ViewModelBase::GetID() const
{
    return m_id;
}

void ViewModelBase::OnSubsystemReset() {}

void ViewModelBase::PrepareForReset() {}

void ViewModelBase::OnViewModelCreated(ViewModelBase&) {}

void ViewModelBase::OnViewModelDeleted(ViewModelBase&) {}

void ViewModelBase::RegisterDataInterfaces(const QList<QUuid>&) {}

void ViewModelBase::SetConnectError(JSONRPCResponse& reply, int function, int error)
{
    if (!reply.result.IsObject())
        reply.result = JsonObject();
    JsonObject& result = reply.result.AsObject();
    result[JsonKeys::ConnectError] = error;
    result[JsonKeys::ConnectErrorFunction] = function;
}

void ViewModelBase::SetDataError(JSONRPCResponse& reply, JsonObject& object, int error)
{
    if (reply.result.IsNull()) {
        object[JsonKeys::DataError] = error;
        return;
    }
    if (!reply.result.IsObject())
        throw ViewModelRequestError("ViewModelRequest", JsonKeys::DataError, "has no result object to go into");
    reply.result.AsObject()[JsonKeys::DataError] = error;
}

void ViewModelBase::PushEvent(std::string_view eventName, std::string_view body) const
{
    IJavascriptSink::NotifyEvent(IdText(m_id), eventName, body);
}

bool ViewModelBase::StopRecordingIfActive()
{
    return false;
}

void ViewModelBase::OnRecordingStateChanged(ExperimentControls::IExperimentControl& control,
                                            ExperimentControls::ZExperimentControlEventArgs&)
{
    m_controlActive = control.GetState() != kIdleControlState;
    m_manualRecordingActive =
        m_controlActive && control.GetActiveExperimentSettings().GetRecordingMode() == ExperimentControls::RecordingModeManual;
}

void ViewModelBase::AttachDataInterface(ZData::IDataBundle* bundle)
{
    if (bundle == nullptr)
        return;
    const QUuid bundleId = bundle->GetBundleId();
    if (m_attachedInterfaces.contains(bundleId))
        return;
    bundle->InputDataSourceChanged.AddHandler(
        InputSourceChangedDelegate(this, &ViewModelBase::OnInputDataSourceChanged));
    bundle->InputDataSourceReplaced.AddHandler(
        InputSourceReplacedDelegate(this, &ViewModelBase::OnInputDataSourceReplaced));
    constexpr int kFollowedInput = 0;
    m_attachedInterfaces.insert(bundleId, kFollowedInput);
    UpdateDataInterface(bundleId, kFollowedInput, nullptr, bundle->GetInputDataSource(kFollowedInput));
}

void ViewModelBase::DetachDataInterface(ZData::IDataBundle* bundle)
{
    if (bundle == nullptr)
        return;
    bundle->InputDataSourceChanged.RemoveHandler(
        InputSourceChangedDelegate(this, &ViewModelBase::OnInputDataSourceChanged));
    bundle->InputDataSourceReplaced.RemoveHandler(
        InputSourceReplacedDelegate(this, &ViewModelBase::OnInputDataSourceReplaced));
    const QUuid bundleId = bundle->GetBundleId();
    const auto attached = m_attachedInterfaces.constFind(bundleId);
    if (attached == m_attachedInterfaces.constEnd())
        return;
    const int input = attached.value();
    UpdateDataInterface(bundleId, input, bundle->GetInputDataSource(input), nullptr);
    m_attachedInterfaces.remove(bundleId);
}

void ViewModelBase::UpdateDataInterface(const QUuid& bundleId, int inputIndex, ZData::IDataSource* previous,
                                        ZData::IDataSource* next)
{
    const auto attached = m_attachedInterfaces.constFind(bundleId);
    if (attached == m_attachedInterfaces.constEnd() || attached.value() != inputIndex)
        return;
    UnsubscribeMeasurementRuns(AsMeasurement(previous));
    SubscribeMeasurementRuns(AsMeasurement(next));
}

void ViewModelBase::SubscribeMeasurementRuns(ZData::IDataMeasurement* measurement)
{
    if (measurement == nullptr)
        return;
    measurement->ZDataSetDeleted.AddHandler(RunDeletedDelegate(this, &ViewModelBase::OnRunDeleted));
    measurement->ZDataSetAdded.AddHandler(RunAddedDelegate(this, &ViewModelBase::OnRunAdded));
    QList<ZData::IDataInfo*> dataSets;
    measurement->GetDataSetsOfGroupType(dataSets, kFollowedDataSetGroupFilter);
    for (ZData::IDataInfo* dataSet : dataSets) {
        if (dataSet != nullptr)
            dataSet->DataSymbolChanged.AddHandler(
                DataSetColorDelegate(this, &ViewModelBase::OnDataSetColorChanged));
    }
}

void ViewModelBase::UnsubscribeMeasurementRuns(ZData::IDataMeasurement* measurement)
{
    if (measurement == nullptr)
        return;
    measurement->ZDataSetDeleted.RemoveHandler(RunDeletedDelegate(this, &ViewModelBase::OnRunDeleted));
    measurement->ZDataSetAdded.RemoveHandler(RunAddedDelegate(this, &ViewModelBase::OnRunAdded));
    QList<ZData::IDataInfo*> dataSets;
    measurement->GetDataSetsOfGroupType(dataSets, kFollowedDataSetGroupFilter);
    for (ZData::IDataInfo* dataSet : dataSets) {
        if (dataSet != nullptr)
            dataSet->DataSymbolChanged.RemoveHandler(
                DataSetColorDelegate(this, &ViewModelBase::OnDataSetColorChanged));
    }
}

void ViewModelBase::OnDataSourceReplaced(ZData::IRepository&, ZData::ZDataSourceReplacedEventArgs& args)
{
    PushEvent("MeasurementReplaced",
              FormatEventBody("FromMeasurementID:'%1', ToMeasurementID:'%2', ToMeasurementName:'%3'",
                              {IdText(args.oldId), IdText(args.newId), args.longName}));
}

void ViewModelBase::OnDataSourceDeleted(ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs& args)
{
    if (args.source == nullptr)
        return;
    PushEvent("MeasurementDeleted", FormatEventBody("MeasurementEUID:'%1', MeasurementType:%2",
                                                    {IdText(args.source->GetEUID()),
                                                     static_cast<int>(args.source->GetDataSourceType())}));
}

void ViewModelBase::OnBundleDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs&)
{
    PushEvent("DataInterfaceDataChanged", FormatEventBody("DataInterfaceID:'%1'", {IdText(bundle.GetBundleId())}));
}

void ViewModelBase::OnInputNumberFormatterChanged(const QUuid&, int inputIndex, const ZNumberFormatter&)
{
    PushEvent("InputNumberFormatterChanged",
              FormatEventBody("InputIndex:%1", {UnsignedNumber(static_cast<quint32>(inputIndex))}));
}

void ViewModelBase::OnInputNumberFormatterChangedEvent(ZData::IDataBundle& bundle,
                                                       ZData::ZInputNumberFormatterChangedEventArgs& args)
{
    OnInputNumberFormatterChanged(bundle.GetBundleId(), args.bundleIndex, args.newFormatter);
}

void ViewModelBase::OnInputDataSourceChanged(ZData::IDataBundle& bundle,
                                             ZData::ZInputDataSourceChangedEventArgs& args)
{
    UpdateDataInterface(bundle.GetBundleId(), args.inputIndex, args.oldSource, args.newSource);
}

void ViewModelBase::OnInputDataSourceReplaced(ZData::IDataBundle& bundle,
                                              ZData::ZInputDataSourceReplacedEventArgs& args)
{
    UpdateDataInterface(bundle.GetBundleId(), args.inputIndex, args.oldSource, args.newSource);
}

void ViewModelBase::OnRunAdded(ZData::IDataMeasurement& measurement, ZData::ZDataSetAddedEventArgs& args)
{
    if (args.dataSet == nullptr)
        return;
    args.dataSet->DataSymbolChanged.AddHandler(DataSetColorDelegate(this, &ViewModelBase::OnDataSetColorChanged));
    PushEvent("RunAdded", FormatEventBody("MeasurementEUID:'%1',RunNumber:%2, DataGroup:%3",
                                          {IdText(measurement.GetEUID()),
                                           UnsignedNumber(args.dataSet->GetDataGroupNumber()),
                                           static_cast<int>(args.dataSet->GetDataGroupType())}));
}

void ViewModelBase::OnRunDeleted(ZData::IDataMeasurement& measurement, ZData::ZDataSetDeletedEventArgs& args)
{
    if (args.dataSet == nullptr)
        return;
    ZData::IDataInfo& dataSet = *args.dataSet;
    dataSet.DataSymbolChanged.RemoveHandler(DataSetColorDelegate(this, &ViewModelBase::OnDataSetColorChanged));
    PushEvent("RunDeleted", FormatEventBody("MeasurementEUID:'%1',RunNumber:%2",
                                            {IdText(measurement.GetEUID()), UnsignedNumber(dataSet.GetDataGroupNumber())}));
}

void ViewModelBase::OnDataSetColorChanged(ZData::IDataInfo& dataSet, ZData::ZDataSymbolChangedEventArgs& args)
{
    ZData::IDataMeasurement* owner = dataSet.GetDataMeasurement();
    if (owner == nullptr)
        return;
    const std::string body = FormatEventBody("MeasurementEUID:'%1',RunNumber:%2,DataColor:'%3'",
                                             {IdText(owner->GetEUID()), UnsignedNumber(dataSet.GetDataGroupNumber()),
                                              ColorToHexString(args.symbol.GetColor())});
    PushEvent("DataSetColorChanged", body);
    IJavascriptSink::ExecuteJavascript(
        "window.dispatchEvent(new CustomEvent('DataSetColorChanged', {detail: {" + body + "}}))");
}
