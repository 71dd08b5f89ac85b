// The controller's hook-up: start, reset and shut-down as a major subsystem,
// the hardware manager's and the parameter manager's events, the departed
// sensors' records and the hardware-presence questions.
#include "experiment/ZExperimentControl.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "core/threads/ZCallback.h"
#include "core/threads/ZCallbackLambda.h"
#include "core/threads/_ThreadWithMessageQueueQT.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/repository/RepositoryEventArgs.h"
#include "data/values/ZNamespaceFactory.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/ZExperimentSettings.h"
#include "experiment/triggers/ZTriggerManager.h"
#include "hardware/api/ICustomTimer.h"
#include "hardware/api/IDigitalInterface.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/api/IVideoSensor.h"

#include <QtCore/QDebug>
#include <QtCore/QThread>

using namespace ExperimentControls;

namespace {

// Hooks the controller to the hardware root, the parameter manager and the repository, and turns
// their events into stops, reconciled runs, notices to the settings sets and events of its own.
// Initialize records the home thread and subscribes; Disconnect stops and unsubscribes. The
// hardware handlers below take what they need from the event and pass the work to RunOnHomeThread,
// which is where the shared state is normally changed. Records of departed sensors are made on
// removal and used up on return. The presence questions at the end read the hardware root or the
// interface flags the handlers keep.
template <class Args>
using ControlHardwareHandler = ZTwoArgDelegate<ZExperimentControl, ZExperimentControl, Drosk::IDrosk&, Args&>;
using ControlParameterHandler = ZTwoArgDelegate<ZExperimentControl, ZExperimentControl, ZData::IDataParameterControl&,
                                                ZData::ZDataParameterValueChangedEventArgs&>;
using ControlRepositoryHandler =
    ZTwoArgDelegate<ZExperimentControl, ZExperimentControl, ZData::IRepository&, ZData::RepositoryErrorEventArgs&>;

// Sensor type ids the settings sets never sample.
constexpr int NonSettingsSensorIdA = 33002;
constexpr int NonSettingsSensorIdB = 21000;

}  // namespace

// ---- Subsystem life ----

void ZExperimentControl::Initialize()
{
    m_workingSettings = std::make_unique<ZExperimentSettings>();
    // Without a namespace factory the monitor run keeps the name it already has.
    if (Namespaces::ZNamespaceFactory::HasInstance())
        m_monitorRunName = Namespaces::ZNamespaceFactory::Instance()->GetMonitorName(RunNamespaceName);
    // Recorded before the subscriptions: while it is null, IsOnHomeThread counts every thread as
    // home, and a handler would do its work on whatever thread raised the event.
    m_homeThread = QThread::currentThread();
    MakeDeferredStop();
    SetHardwareSubscribed(true);
    SetParameterSubscribed(true);
    SetRepositorySubscribed(true);
    ZExperimentSettings::InitStandardSamplingRates();
}

// Empties the controller but leaves it connected: unlike Disconnect it keeps the three
// subscriptions and m_workingSettings, so hardware events go on arriving.
void ZExperimentControl::Reset()
{
    // A reset while sampling would leave the hardware sampling and the
    // computer kept awake: the run ends first.
    Stop();
    ZTriggerManager::DeleteAll();
    // Raised before the fields are cleared, so its handlers still find the old sets and the old
    // current run.
    ZEventArgs resetArgs;
    SubsystemReset.Raise(*this, resetArgs);
    m_previousSettingsId = 0;
    m_settings.clear();
    m_removedSettings.clear();
    m_sensorRecords.clear();
    m_deletedRunRecords.clear();
    m_activeSettingsId = 0;
    m_runningSettingsId = 0;
    m_state = Idle;
    m_activeManualTargets.clear();
    m_currentRun = ZNumberedObjectID();
    m_currentCalibrationRun = ZNumberedObjectID();
    // The manual target is renewed from the repository instead of being emptied; with no
    // repository it keeps its old value.
    if (ZData::IRepository* repository = CurrentRepository())
        m_manualTarget = repository->GetAnySourceToken();
    // The handlers go last, so that they could still hear the stop and whatever the steps above
    // raise. SubsystemReset and HardwareChanged are not in the list and keep their listeners.
    for (ZEventBase* event : std::initializer_list<ZEventBase*>{
             &ErrorOccurred, &RecordingStateChanging, &RecordingStateChanged, &SettingsRecordingModeChanged,
             &ExperimentSettingsChanged, &ActiveManualTargetsChanged, &PlaybackChanged, &RunCreated, &RunDeleted,
             &RunRemoved, &RunRestored, &RunEventReserved, &RunParameterChanged, &CurrentRunChanged,
             &SamplingRateChanging, &SamplingRateChanged, &SensorSamplingRateEventA, &SensorSamplingRateEventB})
        event->RemoveAllHandlers();
}

void ZExperimentControl::Disconnect()
{
    // Stopping comes first, while the working settings and the subscriptions still exist.
    Stop();
    ZTriggerManager::DeleteAll();
    m_sensorRecords.clear();
    SetHardwareSubscribed(false);
    SetParameterSubscribed(false);
    SetRepositorySubscribed(false);
    ZExperimentSettings::DeleteDefaultExperimentSettings();
    m_workingSettings.reset();
    // The test keeps an object that is not the shared instance from deleting that instance. The
    // call stays last because no member may be used once this object is gone.
    if (ExistingInstance() == this)
        DeleteInstance();
}

// Adds or removes the whole set of hardware handlers. Subscribing aims at the current root,
// unsubscribing at the remembered one, which is compared by address before it is used. If root A
// was subscribed and B is now current, unsubscribing returns without touching A, and a later
// subscribe hooks B and remembers it in place of A.
void ZExperimentControl::SetHardwareSubscribed(bool subscribe)
{
    Drosk::IDrosk* hardware = subscribe ? Drosk::IDrosk::Current() : m_subscribedHardware;
    // A hardware root that is gone has taken its handler lists with it.
    if (hardware == nullptr || hardware != Drosk::IDrosk::Current())
        return;
    // A repeated subscribe to the same root ends here, so the handlers are not entered a second
    // time.
    if (subscribe && m_subscribedHardware == hardware)
        return;
    using Self = ZExperimentControl;
    // The same lines add and remove, so a handler listed here needs no second entry for the way
    // out.
    SetSubscribed(hardware->HardwareError, ControlHardwareHandler<Drosk::ErrorEventArgs>(this, &Self::OnHardwareError),
                  subscribe);
    using SensorHandler = ControlHardwareHandler<Drosk::SensorEventArgs>;
    SetSubscribed(hardware->SensorAdded, SensorHandler(this, &Self::OnSensorAdded), subscribe);
    SetSubscribed(hardware->SensorRemoved, SensorHandler(this, &Self::OnSensorRemoved), subscribe);
    SetSubscribed(hardware->SensorReattached, SensorHandler(this, &Self::OnSensorReturned), subscribe);
    SetSubscribed(hardware->SensorNameChanged, SensorHandler(this, &Self::OnSensorChanged), subscribe);
    // Event and handler names differ here: SensorsChanged leads to the handler that stops sampling
    // and reconciles the runs.
    SetSubscribed(hardware->SensorsChanged, SensorHandler(this, &Self::OnSensorAttachedToInterface), subscribe);
    SetSubscribed(hardware->SensorTurnedOn, SensorHandler(this, &Self::OnSensorEnabled), subscribe);
    SetSubscribed(hardware->SensorTurnedOff, SensorHandler(this, &Self::OnSensorDisabled), subscribe);
    using InterfaceHandler = ControlHardwareHandler<Drosk::InterfaceEventArgs>;
    SetSubscribed(hardware->InterfaceAdded, InterfaceHandler(this, &Self::OnInterfaceAdded), subscribe);
    SetSubscribed(hardware->InterfaceRemoved,
                  ControlHardwareHandler<Drosk::InterfaceRemovedEventArgs>(this, &Self::OnInterfaceRemoved), subscribe);
    SetSubscribed(hardware->InterfaceConnected, InterfaceHandler(this, &Self::OnInterfaceConnected), subscribe);
    SetSubscribed(hardware->InterfaceDisconnected, InterfaceHandler(this, &Self::OnInterfaceDisconnected), subscribe);
    SetSubscribed(hardware->SamplingStopped, ControlHardwareHandler<ZEventArgs>(this, &Self::OnHardwareSamplingEnded),
                  subscribe);
    using VideoHandler = ControlHardwareHandler<Drosk::VideoSensorEventArgs>;
    using VideoConnectionHandler = ControlHardwareHandler<Drosk::VideoSensorConnectionEventArgs>;
    SetSubscribed(hardware->VideoSensorAdded, VideoHandler(this, &Self::OnVideoSensorAdded), subscribe);
    SetSubscribed(hardware->VideoSensorRemoved,
                  ControlHardwareHandler<Drosk::VideoSensorRemovedEventArgs>(this, &Self::OnVideoSensorRemoved),
                  subscribe);
    SetSubscribed(hardware->VideoSensorUpdated, VideoHandler(this, &Self::OnVideoSensorReturned), subscribe);
    SetSubscribed(hardware->VideoSensorConnected, VideoConnectionHandler(this, &Self::OnVideoConnectionRestored),
                  subscribe);
    SetSubscribed(hardware->VideoSensorDisconnected, VideoConnectionHandler(this, &Self::OnVideoConnectionLost),
                  subscribe);
    using ChannelHandler = ControlHardwareHandler<Drosk::ChannelEventArgs>;
    // One handler serves both channel events because it only tells the sets that something
    // changed.
    SetSubscribed(hardware->ChannelConnected, ChannelHandler(this, &Self::OnChannelChanged), subscribe);
    SetSubscribed(hardware->ChannelDisconnected, ChannelHandler(this, &Self::OnChannelChanged), subscribe);
    SetSubscribed(hardware->DownloadLoggedDataQuery,
                  ControlHardwareHandler<Drosk::DownloadLoggedDataQueryArgs>(this, &Self::OnDownloadLoggedDataQuery),
                  subscribe);
    // The next unsubscribe relies on this to find the root that holds the handlers.
    m_subscribedHardware = subscribe ? hardware : nullptr;
}

void ZExperimentControl::SetParameterSubscribed(bool subscribe)
{
    ZData::IDataParameterControl* parameters =
        subscribe ? ZData::IRepository::GetDataParameterManager() : m_subscribedParameters;
    // A missing or replaced manager ends the call with m_subscribedParameters unchanged; the
    // remembered pointer is only compared, not followed.
    if (parameters == nullptr || parameters != ZData::IRepository::GetDataParameterManager())
        return;
    if (subscribe && m_subscribedParameters == parameters)
        return;
    SetSubscribed(parameters->ZRunParameterValueChanged,
                  ControlParameterHandler(this, &ZExperimentControl::OnRunParameterChanged), subscribe);
    m_subscribedParameters = subscribe ? parameters : nullptr;
}

void ZExperimentControl::SetRepositorySubscribed(bool subscribe)
{
    // Works as for the hardware root: the current repository on the way in, the remembered one on
    // the way out, and nothing happens if that one is no longer current.
    ZData::IRepository* repository = subscribe ? CurrentRepository() : m_subscribedRepository;
    if (repository == nullptr || repository != CurrentRepository())
        return;
    if (subscribe && m_subscribedRepository == repository)
        return;
    SetSubscribed(repository->RepositoryError, ControlRepositoryHandler(this, &ZExperimentControl::OnRepositoryError),
                  subscribe);
    m_subscribedRepository = subscribe ? repository : nullptr;
}

// ---- The home thread ----

bool ZExperimentControl::IsOnHomeThread() const
{
    return m_homeThread == nullptr || QThread::currentThread() == m_homeThread;
}

// Runs the work at once when the caller is on the home thread, otherwise posts it and returns
// before it has run. The work must therefore own what it uses, captured by value, and a caller
// cannot count on its effects afterwards.
void ZExperimentControl::RunOnHomeThread(std::function<void()> work)
{
    _ThreadWithMessageQueueQT* home =
        IsOnHomeThread() ? nullptr : _ThreadWithMessageQueueQT::FindForThread(m_homeThread);
    // Null means either that the caller is already on the home thread or that no message queue was
    // found for that thread; in both cases the work runs here, on the calling thread.
    if (home == nullptr) {
        work();
        return;
    }
    // The controller may be gone by the time the work runs.
    ZExperimentControl* self = this;
    auto guarded = [self, work = std::move(work)]() {
        if (ExistingInstance() == self)
            work();
    };
    home->PostWork(ZCallback(std::make_unique<ZCallbackLambda<decltype(guarded)>>(std::move(guarded))));
}

// On the home thread the pointer is passed straight on. From another thread the sensor is looked
// up again when the work runs, and the work is dropped if the hardware root or the sensor is not
// found. A null sensor drops it as well.
void ZExperimentControl::RunForSensorOnHomeThread(Drosk::ISensor* sensor, std::function<void(Drosk::ISensor*)> work)
{
    if (sensor == nullptr)
        return;
    if (IsOnHomeThread()) {
        work(sensor);
        return;
    }
    // The sensor may be deleted before the work runs: only its id crosses.
    const QUuid id = sensor->GetUuid();
    RunOnHomeThread([id, work = std::move(work)] {
        const Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
        if (Drosk::ISensor* found = hardware != nullptr ? hardware->FindSensorByUuid(id) : nullptr)
            work(found);
    });
}

// Visits the sets that are ZExperimentSettings with an id other than 0: of ids 0, 1 and 2 it takes
// 1 and 2. The pointers are gathered first so that an operation may change m_settings without
// upsetting the walk; a set still waiting for its turn must stay alive, though.
void ZExperimentControl::ForEachNumberedSettings(const std::function<void(ZExperimentSettings&)>& operation)
{
    std::vector<ZExperimentSettings*> sets;
    for (const auto& [id, settings] : m_settings)
        if (auto* numbered = dynamic_cast<ZExperimentSettings*>(settings.get()); numbered && numbered->GetId() != 0)
            sets.push_back(numbered);
    for (ZExperimentSettings* settings : sets)
        operation(*settings);
}

// ---- Hardware handlers ----

void ZExperimentControl::OnHardwareSamplingEnded(Drosk::IDrosk&, ZEventArgs&)
{
    RunOnHomeThread([this] { StopSampling(); });
}

// Remembers the code in every state, then acts by state. While recording or waiting for a trigger,
// a flagged error stops, and an unflagged one leaves the recording running and raises
// ErrorOccurred. While monitoring, a read error or a data overflow starts sampling again, whatever
// the flag says. Other codes are only logged and remembered.
void ZExperimentControl::OnHardwareError(Drosk::IDrosk&, Drosk::ErrorEventArgs& args)
{
    // Copied out because the posted work may run after the event and its arguments are gone.
    const int code = args.code;
    const bool endsSampling = args.flag;
    RunOnHomeThread([this, code, endsSampling] {
        qDebug() << "ExperimentControl: Hardware error " << code << "( " << HardwareErrorName(code) << " ) detected.";
        m_lastHardwareError = code;
        if (m_state == Recording || m_state == WaitingForTrigger) {
            if (endsSampling)
                Stop();
            // Stop may have changed the state, so it is read again: a flagged error that ends in
            // Idle raises no ErrorOccurred from here.
            if (m_state != Idle)
                RaiseHardwareErrorOccurred(code,
                                           QStringLiteral("Hardware error detected: \"%1\"").arg(HardwareErrorName(code)));
            return;
        }
        constexpr int dataReadError = 2;
        if (m_state == Monitoring && (code == dataReadError || code == DataOverflowHardwareError))
            if (Drosk::IDrosk* hardware = Drosk::IDrosk::Current())
                hardware->StartSampling(false);
    });
}

// Reports a storage failure as a hardware data overflow, so listeners of ErrorOccurred receive it
// in the same form as a hardware error. The work is done directly, without RunOnHomeThread.
void ZExperimentControl::OnRepositoryError(ZData::IRepository&, ZData::RepositoryErrorEventArgs&)
{
    // Monitored data are not kept: only a recording has something to lose.
    if (m_state != Recording && m_state != WaitingForTrigger)
        return;
    qWarning("ZExperimentControl::OnRepositoryError: the recorded data cannot be stored; the recording stops");
    m_lastHardwareError = DataOverflowHardwareError;
    // Before the stop, so the page hears why the recording ends.
    RaiseHardwareErrorOccurred(DataOverflowHardwareError, QStringLiteral("The recorded data cannot be stored"));
    Stop();
}

void ZExperimentControl::RaiseHardwareErrorOccurred(int hardwareErrorCode, const QString& message)
{
    // The result code says only that it is a hardware error; which one is in hardwareErrorCode.
    ZExperimentControlErrorEventArgs error;
    error.resultCode = HardwareError;
    error.hardwareErrorCode = hardwareErrorCode;
    error.message = message;
    ErrorOccurred.Raise(*this, error);
}

// A new interface counts as not connected until its connected event arrives. The pointer serves
// only as a key of m_interfaceFlags and is not followed, so it can cross to the home thread as it
// is.
void ZExperimentControl::OnInterfaceAdded(Drosk::IDrosk&, Drosk::InterfaceEventArgs& args)
{
    Drosk::IInterface* added = args.interface;
    RunOnHomeThread([this, added] {
        m_interfaceFlags.insert(added, false);
        ForEachNumberedSettings([](ZExperimentSettings& settings) { settings.OnHardwareNotice(nullptr); });
    });
}

void ZExperimentControl::OnInterfaceRemoved(Drosk::IDrosk&, Drosk::InterfaceRemovedEventArgs& args)
{
    Drosk::IInterface* removed = args.interface;
    RunOnHomeThread([this, removed] {
        // The flag goes first, so that HasConnectedInterfaces no longer counts this interface when
        // the sets react.
        m_interfaceFlags.remove(removed);
        ForEachNumberedSettings([](ZExperimentSettings& settings) { settings.OnInterfacesChanged(); });
    });
}

void ZExperimentControl::OnInterfaceConnected(Drosk::IDrosk&, Drosk::InterfaceEventArgs& args)
{
    Drosk::IInterface* connected = args.interface;
    RunOnHomeThread([this, connected] {
        // Set before the event, so HardwareChanged handlers already get a yes from
        // HasConnectedInterfaces.
        m_interfaceFlags.insert(connected, true);
        ZExperimentControlEventArgs changed;
        HardwareChanged.Raise(*this, changed);
    });
}

void ZExperimentControl::OnInterfaceDisconnected(Drosk::IDrosk&, Drosk::InterfaceEventArgs& args)
{
    Drosk::IInterface* disconnected = args.interface;
    RunOnHomeThread([this, disconnected] {
        // The entry stays with false, unlike on removal, because the interface is still known.
        // Sampling is stopped before HardwareChanged, so its handlers see the controller after the
        // stop.
        m_interfaceFlags.insert(disconnected, false);
        if (IsSampling())
            Stop();
        ZExperimentControlEventArgs changed;
        HardwareChanged.Raise(*this, changed);
    });
}

void ZExperimentControl::OnSensorAdded(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    Drosk::ISensor* sensor = args.sensor;
    // Filtered before the hop to the home thread, so the sets are not told that a sensor of these
    // two types was attached.
    if (sensor == nullptr || sensor->GetId() == NonSettingsSensorIdA || sensor->GetId() == NonSettingsSensorIdB)
        return;
    RunForSensorOnHomeThread(sensor, [this](Drosk::ISensor* found) {
        ForEachNumberedSettings([found](ZExperimentSettings& settings) { settings.OnSensorAttached(found); });
    });
}

void ZExperimentControl::OnSensorRemoved(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    RunForSensorOnHomeThread(args.sensor, [this](Drosk::ISensor* found) {
        // The record is made before the sets are told to let the sensor go. Passing false keeps an
        // earlier record if the sensor leaves again before its return was seen.
        KeepSensorRecord(found->GetUuid(), false);
        ForEachNumberedSettings([found](ZExperimentSettings& settings) { settings.OnSensorDetached(found); });
    });
}

void ZExperimentControl::OnSensorReturned(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    RunForSensorOnHomeThread(args.sensor, [this](Drosk::ISensor* found) {
        // The runs are reconciled before the sets take the sensor back, in the same order as on
        // removal.
        ConsumeSensorRecord(found->GetUuid());
        ForEachNumberedSettings([found](ZExperimentSettings& settings) { settings.OnSensorReattached(found); });
    });
}

void ZExperimentControl::OnSensorChanged(Drosk::IDrosk&, Drosk::SensorEventArgs&)
{
    RunOnHomeThread([this] {
        ForEachNumberedSettings([](ZExperimentSettings& settings) { settings.NotifySettingsChanged(); });
    });
}

void ZExperimentControl::OnSensorAttachedToInterface(Drosk::IDrosk&, Drosk::SensorEventArgs&)
{
    RunOnHomeThread([this] {
        // Ends sampling first, so that the runs are not reconciled in the middle of a recording.
        if (IsSampling())
            Stop();
        ReconcileRunsWithData(false, nullptr);
        ForEachNumberedSettings([](ZExperimentSettings& settings) { settings.NotifySettingsChanged(); });
    });
}

void ZExperimentControl::OnSensorEnabled(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    RunForSensorOnHomeThread(args.sensor, [this](Drosk::ISensor* found) {
        // Being turned on or off reaches the sets as a state change only; unlike a removal it
        // makes no record and reconciles no runs.
        ForEachNumberedSettings([found](ZExperimentSettings& settings) { settings.OnSensorStateChanged(found, true); });
    });
}

void ZExperimentControl::OnSensorDisabled(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    RunForSensorOnHomeThread(args.sensor, [this](Drosk::ISensor* found) {
        ForEachNumberedSettings([found](ZExperimentSettings& settings) { settings.OnSensorStateChanged(found, false); });
    });
}

void ZExperimentControl::OnChannelChanged(Drosk::IDrosk&, Drosk::ChannelEventArgs&)
{
    RunOnHomeThread([this] {
        ForEachNumberedSettings([](ZExperimentSettings& settings) { settings.NotifySettingsChanged(); });
    });
}

void ZExperimentControl::OnVideoSensorAdded(Drosk::IDrosk&, Drosk::VideoSensorEventArgs&)
{
    RunOnHomeThread([this] {
        // Nothing is filled in, so listeners learn that a video sensor was added but not which
        // one.
        ZVideoSensorEventArgs added;
        VideoSensorAdded.Raise(*this, added);
    });
}

void ZExperimentControl::OnVideoSensorRemoved(Drosk::IDrosk&, Drosk::VideoSensorRemovedEventArgs& args)
{
    // The id is read before the hop, while the sensor is at hand; a null sensor goes on as a null
    // id.
    const QUuid sensor = args.sensor != nullptr ? args.sensor->GetUuid() : QUuid();
    RunOnHomeThread([this, sensor] {
        // With true a repeated removal overwrites the older record, whereas OnSensorRemoved keeps
        // it.
        KeepSensorRecord(sensor, true);
        ZVideoSensorEventArgs removed;
        VideoSensorRemoved.Raise(*this, removed);
    });
}

void ZExperimentControl::OnVideoSensorReturned(Drosk::IDrosk&, Drosk::VideoSensorEventArgs& args)
{
    const QUuid sensor = args.sensor != nullptr ? args.sensor->GetUuid() : QUuid();
    RunOnHomeThread([this, sensor] {
        // Done before the event, so VideoSensorRestored handlers meet the runs already reconciled.
        ConsumeSensorRecord(sensor);
        ZVideoSensorEventArgs restored;
        VideoSensorRestored.Raise(*this, restored);
    });
}

void ZExperimentControl::OnVideoConnectionRestored(Drosk::IDrosk&, Drosk::VideoSensorConnectionEventArgs&)
{
    RunOnHomeThread([this] {
        // A regained connection reconciles with true, a lost one with false; no sensor record
        // takes part in either.
        ReconcileRunsWithData(true, nullptr);
        ZVideoSensorConnectionEventArgs changed;
        VideoSensorConnectionChanged.Raise(*this, changed);
    });
}

void ZExperimentControl::OnVideoConnectionLost(Drosk::IDrosk&, Drosk::VideoSensorConnectionEventArgs&)
{
    RunOnHomeThread([this] { ReconcileRunsWithData(false, nullptr); });
}

// ---- Departed sensors ----

void ZExperimentControl::KeepSensorRecord(const QUuid& sensor, bool replace)
{
    // With a record present and replace false, the call ends before the runs are reconciled at
    // all.
    if (!replace && m_sensorRecords.contains(sensor))
        return;
    QMap<int, QUuid> runs;
    // The map goes in empty, and what it holds after the call becomes the sensor's record.
    ReconcileRunsWithData(false, &runs);
    m_sensorRecords.insert(sensor, runs);
}

// A record serves one return only: a second return without a removal in between finds none and
// reconciles without a map.
void ZExperimentControl::ConsumeSensorRecord(const QUuid& sensor)
{
    const auto found = m_sensorRecords.find(sensor);
    if (found == m_sensorRecords.end()) {
        ReconcileRunsWithData(true, nullptr);
        return;
    }
    // Copied because the erase destroys the stored map. Erasing before the call also means that no
    // iterator into m_sensorRecords is held while the runs are reconciled.
    QMap<int, QUuid> runs = found.value();
    m_sensorRecords.erase(found);
    ReconcileRunsWithData(true, &runs);
}

// ---- Hardware presence ----

namespace {

bool SamplesWithTheOthers(const Drosk::ISensor* sensor)
{
    // The null test comes first, which lets callers pass the result of GetSensor unchecked.
    return sensor != nullptr && sensor->IsConnected() && sensor->SharesSampleRate(0.0, false);
}

}  // namespace

// One blocked sensor in the chosen list forces a no. Otherwise one connected sensor that shares
// the sample rate is enough, and the digital timers are asked only when no sensor qualified.
bool ZExperimentControl::HasSamplingHardware(bool excludeDigital, bool skipSecondaryDevices, bool skipDigitalTimers)
{
    // The hardware manager's secondary device list is always empty.
    static_cast<void>(skipSecondaryDevices);
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr)
        return false;
    const QVector<Drosk::ISensor*> sensors = excludeDigital ? hardware->GetNonDigitalSensors() : ConnectedSensors();
    // Needs a pass of its own: with a usable sensor followed by a blocked one, a single merged
    // loop would return true at the first and not reach the second.
    for (const Drosk::ISensor* sensor : sensors)
        if (sensor != nullptr && sensor->IsSensorBlocked())
            return false;
    for (const Drosk::ISensor* sensor : sensors)
        if (SamplesWithTheOthers(sensor))
            return true;
    Drosk::IDigitalInterface* digital = skipDigitalTimers ? nullptr : hardware->GetDigitalInterface();
    if (digital == nullptr)
        return false;
    std::vector<Drosk::ICustomTimer*> timers;
    digital->GetCustomTimers(timers);
    for (const Drosk::ICustomTimer* timer : timers) {
        // A timer counts through the sensor of its measurement; null timers and timers without a
        // measurement are passed over.
        const Drosk::IMeasurement* measurement = timer ? timer->GetMeasurement() : nullptr;
        if (measurement != nullptr && SamplesWithTheOthers(measurement->GetSensor()))
            return true;
    }
    return false;
}

bool ZExperimentControl::HasConnectedSensors()
{
    const Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr)
        return false;
    // A sensor has to be connected and also in this list, so a connected digital sensor alone
    // gives no.
    const QVector<Drosk::ISensor*> nonDigital = hardware->GetNonDigitalSensors();
    for (Drosk::ISensor* sensor : hardware->GetSensors())
        if (sensor != nullptr && sensor->IsConnected() && nonDigital.contains(sensor))
            return true;
    return false;
}

bool ZExperimentControl::HasSensors()
{
    // Takes the list as it comes, without the non-digital test that HasConnectedSensors applies.
    return !ConnectedSensors().isEmpty();
}

bool ZExperimentControl::HasExtraDevices()
{
    // The hardware manager's list of secondary devices is always empty.
    return false;
}

bool ZExperimentControl::HasConnectedInterfaces()
{
    // A false entry is a known interface without a connection: flags of false and true give yes, a
    // single false gives no. The as_const keeps the loop from detaching the shared Qt container.
    for (bool connected : std::as_const(m_interfaceFlags))
        if (connected)
            return true;
    return false;
}

bool ZExperimentControl::HasUnattachedSensors()
{
    const Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    // Without a hardware root the answer is no, as in the other questions that need one.
    return hardware != nullptr && !hardware->GetUnconnectedSensors().isEmpty();
}
