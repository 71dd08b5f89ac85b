/*
 * Ties a shim object to the hardware manager: construction prepares its timer, texts and
 * signal-generator record, then starts or adopts a manager and subscribes the shim's handlers to
 * its events. Reset empties the shim's state and has the manager restore itself, and the events of
 * that restore rebuild the rest. Events arriving on other threads can be posted to the thread that
 * constructed the shim. A list of live shims, shared by the process, lets such posted work find
 * out whether its shim still exists.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "app/engine/shim/DeviceStateStore.h"
#include "app/engine/shim/InterfaceMakerRegistration.h"
#include "app/engine/shim/WiredInterfaceRegistration.h"
#include "app/engine/shim/WirelessInterfaceRegistration.h"
#include "core/events/ZDelegate.h"
#include "core/text/LabelTemplates.h"
#include "core/text/NumberTextSymbols.h"
#include "core/text/ZLocaleSettings.h"
#include "core/threads/ZCallback.h"
#include "core/threads/ZCallbackLambda.h"
#include "core/threads/ZTimer.h"
#include "core/threads/_ThreadWithMessageQueueQT.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IOutput.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "updates/QuarvoFirmwareManager.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

namespace {

// Guards the list below, which constructors and destructors change and posted work reads, possibly
// on different threads.
QMutex g_liveShimsLock;
QList<const QuarvoLibShim*> g_liveShims;

using Shim = QuarvoLibShim;
template <class Args>
using HardwareDelegate = ZTwoArgDelegate<Shim, Shim, Drosk::IDrosk&, Args&>;
using OutputDelegate = ZTwoArgDelegate<Shim, Shim, Drosk::IOutput&, Drosk::OutputChangedEventArgs&>;
using HardwareNoticeDelegate = ZOneArgDelegate<Shim, Shim, Drosk::IDrosk&>;
using TimerDelegate = ZTwoArgDelegate<Shim, Shim, ZTimer&, ZTimerElapsedEventArgs&>;

// The display templates and number texts the shim's construction sets; the
// three "%1, %2" templates stay separate texts.
void AssignShimDisplayTexts()
{
    // The label templates and number symbols are shared, so constructing another shim assigns them
    // again.
    SetLabelTemplates(LabelTemplates::Standard());
    NumberTextSymbols::Shared().AssignLibraryTexts();
    // Names without a translation appear bare.
    ZHWResourceInfo::Instance().SetUnknownMarker(QString());
}

// Subscribes every handler, in the order of the subscription list. The
// shim's host part unhooks them all when it is destroyed.
void SubscribeShimHandlers(Shim& shim, Drosk::IDrosk& hardware)
{
    // The event and delegate types differ from call to call, hence the generic parameters. Each
    // delegate holds a plain pointer to the shim.
    const auto change = [](auto& event, auto delegate) { event.AddHandler(delegate); };
    change(hardware.MeasurementAdded, HardwareDelegate<Drosk::MeasurementAddedEventArgs>(&shim, &Shim::OnMeasurementAdded));
    change(hardware.MeasurementRemoved,
           HardwareDelegate<Drosk::MeasurementRemovedEventArgs>(&shim, &Shim::OnMeasurementRemoved));
    change(hardware.SensorAdded, HardwareDelegate<Drosk::SensorEventArgs>(&shim, &Shim::OnSensorAdded));
    change(hardware.SensorRemoved, HardwareDelegate<Drosk::SensorEventArgs>(&shim, &Shim::OnSensorRemoved));
    change(hardware.SensorConnected, HardwareDelegate<Drosk::SensorEventArgs>(&shim, &Shim::OnSensorConnected));
    change(hardware.SensorDisconnected, HardwareDelegate<Drosk::SensorEventArgs>(&shim, &Shim::OnSensorDisconnected));
    change(hardware.SensorTurnedOn, HardwareDelegate<Drosk::SensorEventArgs>(&shim, &Shim::OnSensorTurnedOnOrOff));
    change(hardware.SensorTurnedOff, HardwareDelegate<Drosk::SensorEventArgs>(&shim, &Shim::OnSensorTurnedOnOrOff));
    change(hardware.SensorConfigurationRequested,
           HardwareDelegate<Drosk::SensorEventArgs>(&shim, &Shim::OnSensorConfigurationRequested));
    change(hardware.InterfaceAdded, HardwareDelegate<Drosk::InterfaceEventArgs>(&shim, &Shim::OnInterfaceAdded));
    change(hardware.InterfaceRemoved,
           HardwareDelegate<Drosk::InterfaceRemovedEventArgs>(&shim, &Shim::OnInterfaceRemoved));
    change(hardware.InterfaceConnected,
           HardwareDelegate<Drosk::InterfaceEventArgs>(&shim, &Shim::OnInterfaceConnected));
    change(hardware.InterfaceDisconnected,
           HardwareDelegate<Drosk::InterfaceEventArgs>(&shim, &Shim::OnInterfaceDisconnected));
    // The manager announces an output that became usable before it is
    // switched on, and one that stopped being usable after it was switched
    // off.
    change(hardware.OutputAttached, OutputDelegate(&shim, &Shim::OnOutputEnabled));
    change(hardware.OutputDetached, OutputDelegate(&shim, &Shim::OnOutputDisabled));
    // The accessory state (mode) of a newly named interface.
    change(hardware.AccessoryModeAnnounced,
           HardwareDelegate<Drosk::AccessoryChangedEventArgs>(&shim, &Shim::OnAccessoryChanged));
    change(hardware.SensorQuery, HardwareDelegate<Drosk::SensorQueryEventArgs>(&shim, &Shim::OnSensorQuery));
    change(hardware.ChannelConnected, HardwareDelegate<Drosk::ChannelEventArgs>(&shim, &Shim::OnChannelConnected));
    change(hardware.ChannelDisconnected,
           HardwareDelegate<Drosk::ChannelEventArgs>(&shim, &Shim::OnChannelDisconnected));
    // The manager's reset notice ends its restore; its settings-loaded notice
    // ends the restore of saved hardware settings.
    change(hardware.HardwareRestored, HardwareNoticeDelegate(&shim, &Shim::OnHardwareReset));
    // The names cross here: the event called HardwareRestored goes to OnHardwareReset, and
    // SettingsLoaded goes to OnHardwareRestored. Matching them up by name would swap the two
    // notices.
    change(hardware.SettingsLoaded, HardwareNoticeDelegate(&shim, &Shim::OnHardwareRestored));
    change(hardware.ConnectAndHarvestDataQuery,
           HardwareDelegate<Drosk::ConnectAndHarvestDataQueryEventArgs>(&shim, &Shim::OnConnectAndHarvestDataQuery));
    change(hardware.HarvestDataProgress,
           HardwareDelegate<Drosk::HarvestDataProgressEventArgs>(&shim, &Shim::OnHarvestDataProgress));
}

}  // namespace

// The null argument asks StartHardware for the process's own manager.
QuarvoLibShim::QuarvoLibShim() : m_datasheets(&ZDatasheetDatabase::Instance())
{
    Construct();
    StartHardware(nullptr);
}

// Uses the caller's hardware, so no makers are registered and no manager is created. The
// datasheets argument sets only this shim's pointer; StartHardware still loads the process's
// database.
QuarvoLibShim::QuarvoLibShim(Drosk::IDrosk& hardware, const ZDatasheetDatabase* datasheets)
    : m_datasheets(datasheets != nullptr ? datasheets : &ZDatasheetDatabase::Instance())
{
    Construct();
    StartHardware(&hardware);
}

void QuarvoLibShim::Construct()
{
    {
        QMutexLocker lock(&g_liveShimsLock);
        g_liveShims.append(this);
    }
    // The constructing thread becomes the home thread that IsOnHomeThread and PostToHomeThread
    // refer to.
    m_homeThread = QThread::currentThread();
    m_sigGenOutput = std::make_unique<QLSSigGenOutput>();
    m_timer = std::make_unique<ZTimer>(true);
    m_timer->QtTimer().setInterval(kDisconnectRemovalDelayMs);
    // The delegate holds this shim's plain pointer, so the timer must not outlive the shim.
    m_timer->Elapsed.AddHandler(TimerDelegate(this, &QuarvoLibShim::OnTimerElapsed));
    AssignShimDisplayTexts();
}

void QuarvoLibShim::StartHardware(Drosk::IDrosk* hardware)
{
    {
        QMutexLocker lock(&m_startLock);
        // When a manager already runs, a shim constructed without hardware subscribes to nothing
        // and leaves before the started flag is set. Hardware that was passed in skips this test.
        if (hardware == nullptr && QuarvoHardware::IsRunning())
            return;
        ZDatasheetDatabase& datasheets = ZDatasheetDatabase::Instance();
        // The language code is set first, so it is already in place when Load runs.
        datasheets.SetLocaleCode(ZLocaleSettings::Instance().GetLanguageAbbreviation().toLower());
        datasheets.Load();
        QuarvoFirmwareManager::Instance().SetHostFlag(false);
        if (hardware == nullptr) {
            // The makers go in before the manager is created, so that it has them from its first
            // moment.
            RegisterInterfaceMakersWithManager();
            InstallWiredInterfacesWithManager();
            RegisterWirelessInterfacesWithManager();
            QuarvoHardware::CreateInstance(true);
            hardware = QuarvoHardware::Instance();
        }
        m_hardware = hardware;
        // Subscribing comes after creation, so events raised while the manager is being created do
        // not reach this shim.
        if (m_hardware != nullptr)
            SubscribeShimHandlers(*this, *m_hardware);
    }
    m_started = true;
}

// Leaving the live list first makes work that is still queued for this shim do nothing when its
// turn comes.
QuarvoLibShim::~QuarvoLibShim()
{
    {
        QMutexLocker lock(&g_liveShimsLock);
        g_liveShims.removeOne(this);
    }
    m_channelWaitList.clear();
    // The shim owns these records. qDeleteAll frees the objects but leaves their pointers in the
    // container, so each container is cleared right after.
    qDeleteAll(m_sensors);
    m_sensors.clear();
    qDeleteAll(m_measurements);
    m_measurements.clear();
    m_timer.reset();
}

// The start lock is held until RestoreHardware returns, so a StartHardware call on another thread
// waits for the whole restore.
void QuarvoLibShim::Reset()
{
    {
        QMutexLocker lock(&m_startLock);
        if (m_sigGenOutput->IsBound())
            m_sigGenOutput->Unbind();
        // Unbind keeps the settings and Reset keeps the binding, so it takes both to empty the
        // record.
        m_sigGenOutput->Reset();
        m_digitalPortCount = 0;
        // Must be cleared before RestoreHardware, whose events set it again; clearing it
        // afterwards would leave the shim marked as not started.
        m_started = false;
        QuarvoFirmwareManager::Instance().SetHostFlag(false);
        // Its events remove the records and set started again.
        if (m_hardware != nullptr)
            m_hardware->RestoreHardware();
    }
    // Suppressed sensors and remembered accessory settings are dropped only after the restore, so
    // handlers that run during it still see them. The store belongs to the process, so its entries
    // go for every user of it.
    m_suppressedSensors.clear();
    DeviceStateStore::Instance().Clear();
}

bool QuarvoLibShim::IsRemovalPending() const
{
    // No separate flag is kept: a removal is pending exactly while the timer runs.
    return m_timer->QtTimer().isActive();
}

bool QuarvoLibShim::IsOnHomeThread() const
{
    return QThread::currentThread() == m_homeThread;
}

// Wraps the work in a check that the shim is still alive and queues it on the home thread. If that
// thread has no message queue, the work is dropped with a warning, and the caller gets no result
// to tell it so.
void QuarvoLibShim::PostToHomeThread(std::function<void()> work)
{
    _ThreadWithMessageQueueQT* home = _ThreadWithMessageQueueQT::FindForThread(m_homeThread);
    if (home == nullptr) {
        qWarning("QuarvoLibShim::PostToHomeThread: a hardware event from another thread was dropped");
        return;
    }
    // The wrapper only compares this pointer with the live list and does not dereference it, so it
    // may outlast the shim.
    const QuarvoLibShim* self = this;
    auto guarded = [self, work = std::move(work)] {
        bool live = false;
        {
            // The lock covers the lookup alone. Work that creates or destroys a shim takes the
            // same lock and would deadlock if it were still held. The shim must be destroyed on
            // its home thread for the answer to stay true while the work runs.
            QMutexLocker lock(&g_liveShimsLock);
            live = g_liveShims.contains(self);
        }
        if (live)
            work();
    };
    home->PostWork(ZCallback(std::make_unique<ZCallbackLambda<decltype(guarded)>>(std::move(guarded))));
}
