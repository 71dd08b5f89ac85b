/*
 * Keeps the records of attached devices and moves them through their updates one step at a time.
 * AddDevice gives a returning device's drivers back to its waiting record or registers a new one;
 * a poll posts RunStep to the step thread, which picks one record, raises a notice and runs its
 * update. The mutex guards the list and the id of the record being stepped, and is free during
 * updates, events and questions to a device. Calls that would take drivers from that record
 * therefore wait, up to a limit, for the step to end.
 */
#include "updates/QuarvoFirmwareManager.h"

#include <QtCore/QDebug>

#include "core/threads/WinThreadWithMessageQueue.h"
#include "core/threads/ZCallbackLambda.h"
#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "hardware/wired/usb/UsbDriverMgr.h"
#include "platform/keyboard/IKeyboardState.h"
#include "updates/FirmwareDeviceKinds.h"
#include "updates/IFirmwareDeviceProbe.h"
#include "updates/detection/BleDeviceProbe.h"
#include "updates/flows/QuarvoFirmwareFlows.h"
#include "updates/detection/UsbIdentities.h"
#include "updates/programmer/FirmwarePause.h"
#include "updates/table/FirmwareTable.h"

#include <algorithm>

namespace {

constexpr int kTrevaxoMainFirmware = 4;

// A null driver matches nothing.
bool UsesEitherDriver(const QuarvoFirmwareDevice& device, const UsbDriver* usb, const QuarvoBLEDriver* ble)
{
    return (usb && device.GetUsbDriver() == usb) || (ble && device.GetBleDriver() == ble);
}

// In these states RemoveDevice keeps the record although its drivers are gone.
bool IsWaitingOrDue(int state)
{
    return state == FirmwareDeviceAwaitingReturn || state == FirmwareDeviceUpdateDue;
}

}  // namespace

QuarvoFirmwareManager::QuarvoFirmwareManager(IFirmwareDeviceProbe* probe, IFirmwareUpdateFlows* flows)
    : m_probe(probe), m_flows(flows)
{
}

QuarvoFirmwareManager::~QuarvoFirmwareManager()
{
    // The queue's destruction waits for a step still running.
    m_stepThread.reset();
    // Another manager may have been installed since; that one must stay.
    if (IFirmwareQueries::Installed() == this)
        IFirmwareQueries::Install(nullptr);
    // The vector holds plain pointers and owns the records; they go only after the step thread,
    // which may be using one.
    qDeleteAll(m_devices);
}

QuarvoFirmwareManager& QuarvoFirmwareManager::Instance()
{
    // Never deleted: its step thread may outlive every other object.
    static QuarvoFirmwareManager* manager = [] {
        static BleDeviceProbe probe(FirmwarePause::Real());
        static QuarvoFirmwareFlows flows;
        auto* made = new QuarvoFirmwareManager(&probe, &flows);
        // Runs before Install, so nobody reaches the manager through IFirmwareQueries until it is
        // done.
        LoadFirmwareVersions();
        IFirmwareQueries::Install(made);
        return made;
    }();
    return *manager;
}

bool QuarvoFirmwareManager::AddDevice(UsbDriver* usb, QuarvoBLEDriver* ble)
{
    // A wireless bridge registers together with its BLE driver.
    if ((!usb && !ble) || (usb && !ble && usb->GetConnectionType() == kUsbWirelessConnection))
        return false;
    // Ctrl with F6 or U held while a device registers forces its update.
    const Platform::IKeyboardState& keyboard = Platform::CurrentKeyboard();
    const bool hotKeysHeld = keyboard.IsControlHeld() && (keyboard.IsKeyHeld(Platform::IKeyboardState::Key::F6) ||
                                                          keyboard.IsKeyHeld(Platform::IKeyboardState::Key::U));
    // The device is asked without the mutex: an exchange waits on the
    // driver's locks, and the transport's events, raised under its own,
    // come here (a link lost removes its device).
    IFirmwareDeviceProbe* probe = m_probe;
    const quint32 uniqueId = usb && probe ? probe->ReadDeviceUniqueId(usb) : 0;
    switch (TakeBackReturningDevice(usb, ble, uniqueId, hotKeysHeld)) {
    case TakeBack::Taken:
        return true;
    case TakeBack::StepStillRuns:
        return false;
    case TakeBack::NoneWaiting:
        break;
    }
    auto device = std::make_unique<QuarvoFirmwareDevice>(this, NextDeviceId());
    // The drivers come first: ReadFirmwareInfo refuses a record that has none.
    device->SetUsbDriver(usb);
    device->SetBleDriver(ble);
    device->SetUniqueId(uniqueId);
    device->SetForced(hotKeysHeld);
    // A device that cannot be read gets no record, yet the answer is true: the result does not say
    // that a record exists.
    if (!device->ReadFirmwareInfo())
        return true;
    // With nobody to ask, the state stays 0 and a step only raises the notice; the update then
    // starts once an interface sets state 3.
    if (RequestEvent.HandlerCount() > 0)
        device->SetUpdateState(FirmwareDeviceAwaitingConsent);
    const int kind = usb ? usb->GetProductId() : ble->GetDeviceTypeId();
    device->SetKindName(FirmwareDeviceKindName(static_cast<quint32>(kind)));
    std::unique_lock<std::mutex> lock(m_mutex);
    // Appended last, so the step thread can only find a completely filled record. Ownership passes
    // to the vector here.
    m_devices.append(device.release());
    return true;
}

int QuarvoFirmwareManager::NextDeviceId()
{
    // A waiting call compares ids rather than addresses, since the record may be deleted, and its
    // address used again, while it waits.
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_nextDeviceId++;
}

QuarvoFirmwareManager::TakeBack QuarvoFirmwareManager::TakeBackReturningDevice(UsbDriver* usb, QuarvoBLEDriver* ble,
                                                                               quint32 uniqueId, bool hotKeysHeld)
{
    // The returning device's boot mode, asked on a record of its own while
    // the mutex is free; the device is looked for again afterwards, since
    // a step or a removal may have changed the vector meanwhile.
    QuarvoFirmwareDevice asked(this);
    bool bootModeAsked = false;
    // Takes two passes when a record is found: the first asks the device with the mutex free, the
    // second finds the record again and stores the answers.
    for (;;) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_hotKeysHeld = hotKeysHeld;
        QuarvoFirmwareDevice* returning = FindReturningDevice(usb, uniqueId);
        // A device comes back while its step still runs: take it once the
        // step ended, and look again, since the step may have dropped it. A
        // step that does not end in time keeps the device.
        while (returning && m_steppingDeviceId == returning->GetId()) {
            if (!WaitForStepOf(lock, returning->GetId(), "AddDevice"))
                return TakeBack::StepStillRuns;
            returning = FindReturningDevice(usb, uniqueId);
        }
        if (!returning)
            return TakeBack::NoneWaiting;
        if (!bootModeAsked) {
            // The temporary record starts with the known flags, so they survive when the device
            // cannot be asked.
            asked.SetBootMode(returning->IsBootMode());
            asked.SetExtendedBootMode(returning->IsExtendedBootMode());
            lock.unlock();
            asked.SetUsbDriver(usb);
            asked.DetectBootMode();
            bootModeAsked = true;
            continue;
        }
        returning->SetUsbDriver(usb);
        returning->SetBleDriver(ble);
        returning->SetBootMode(asked.IsBootMode());
        returning->SetExtendedBootMode(asked.IsExtendedBootMode());
        // The next step then continues the update without asking for consent.
        returning->SetUpdateState(FirmwareDeviceUpdateDue);
        if (usb)
            returning->SetName(usb->GetDeviceName());
        // SetBleDriver already set this name, but the USB name has just replaced it; with both
        // drivers present the BLE name wins.
        if (ble)
            returning->SetName(returning->GetBleName());
        return TakeBack::Taken;
    }
}

// The caller holds m_mutex, as the walk goes over the vector. Reading components takes the
// record's own mutex inside it, so code holding a record's mutex must not take m_mutex.
QuarvoFirmwareDevice* QuarvoFirmwareManager::FindReturningDevice(UsbDriver* usb, quint32 uniqueId) const
{
    const bool trevaxoBoot = usb && usb->GetProductId() == kTrevaxoBootProductId;
    for (QuarvoFirmwareDevice* device : m_devices) {
        const QVector<FirmwareComponent> components = device->Components();
        // In this boot loader the device is known by its product id alone: the first record with
        // that main firmware is taken, whatever its state or unique id.
        if (trevaxoBoot && !components.isEmpty() && components[0].type == kTrevaxoMainFirmware)
            return device;
        // An id of 0 means that none could be read; letting it match would confuse two devices
        // without an id.
        if (device->GetUpdateState() == FirmwareDeviceAwaitingReturn && uniqueId != 0
            && device->GetUniqueId() == uniqueId)
            return device;
    }
    return nullptr;
}

void QuarvoFirmwareManager::RemoveDevice(UsbDriver* usb, QuarvoBLEDriver* ble)
{
    if (!usb && !ble)
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    // An arrival not yet announced is forgotten, or the listener would be given a driver that is
    // going away.
    if (usb && m_pendingArrival == usb)
        m_pendingArrival = nullptr;
    int i = 0;
    while (i < m_devices.size()) {
        QuarvoFirmwareDevice* device = m_devices[i];
        const bool uses = UsesEitherDriver(*device, usb, ble);
        if (!uses) {
            ++i;
            continue;
        }
        // The step's transfers use the drivers, which go once this returns;
        // the vector may change meanwhile, so the walk starts again. A step
        // that does not end in time loses the links and keeps its device.
        if (m_steppingDeviceId == device->GetId()) {
            if (!WaitForStepOf(lock, device->GetId(), "RemoveDevice")) {
                device->SetUsbDriver(nullptr);
                device->SetBleDriver(nullptr);
                return;
            }
            i = 0;
            continue;
        }
        device->SetUsbDriver(nullptr);
        device->SetBleDriver(nullptr);
        // A device leaves the bus when it switches into its boot loader. Its record stays, without
        // drivers, for FindReturningDevice to find; in other states it is deleted.
        if (IsWaitingOrDue(device->GetUpdateState())) {
            ++i;
            continue;
        }
        m_devices.removeAt(i);
        delete device;
        return;
    }
}

// Call it with the mutex locked. The wait releases it, which RunStep needs to clear the id, and
// holds it again on return, so after true the caller must search the vector anew. After false the
// step still runs and the record still exists. Called from within that same step, it can only run
// into the limit.
bool QuarvoFirmwareManager::WaitForStepOf(std::unique_lock<std::mutex>& lock, int deviceId, const char* method)
{
    const bool ended = m_stepEnded.wait_for(lock, m_stepWaitLimit, [this, deviceId] {
        return m_steppingDeviceId != deviceId;
    });
    if (!ended)
        qWarning().noquote() << QStringLiteral("QuarvoFirmwareManager::%1: the step of device %2 did not end within "
                                               "%3 ms; not waiting longer")
                                    .arg(QLatin1String(method))
                                    .arg(deviceId)
                                    .arg(m_stepWaitLimit.count());
    return ended;
}

bool QuarvoFirmwareManager::LinkBleDriver(const UsbDriver* usb, QuarvoBLEDriver* ble)
{
    if (usb == nullptr)
        return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        const auto found = std::find_if(m_devices.begin(), m_devices.end(),
                                        [usb](const QuarvoFirmwareDevice* d) { return d->GetUsbDriver() == usb; });
        if (found == m_devices.end())
            return false;
        QuarvoFirmwareDevice* device = *found;
        // The driver that goes may be the one a step talks to; the vector
        // may change meanwhile, so the search starts again. A step that does
        // not end in time loses the link all the same.
        if (m_steppingDeviceId == device->GetId() && WaitForStepOf(lock, device->GetId(), "LinkBleDriver"))
            continue;
        // A driver also sets the record's type id and names to the BLE ones; null only removes the
        // link.
        device->SetBleDriver(ble);
        return true;
    }
}

QString QuarvoFirmwareManager::ReadVersionText(UsbDriver* usb, QuarvoBLEDriver* ble)
{
    if (!usb && !ble)
        return {};
    {
        // A device being updated is not asked in the middle of the transfer:
        // its record answers.
        std::unique_lock<std::mutex> lock(m_mutex);
        for (QuarvoFirmwareDevice* device : std::as_const(m_devices)) {
            const bool uses = UsesEitherDriver(*device, usb, ble);
            // The stepping id is 0 between steps; the device is then asked afresh below, even if
            // it has a record.
            if (uses && device->GetId() == m_steppingDeviceId)
                return device->GetVersionText();
        }
    }
    // Asked without the mutex, like the boot-mode question: the device is
    // not in the vector, and a registration's own questions are not held up.
    QuarvoFirmwareDevice asked(this);
    asked.SetUsbDriver(usb);
    asked.SetBleDriver(ble);
    QString text;
    if (!asked.ReadFirmwareInfo() || !asked.GetVersionText(text))
        return {};
    return text;
}

template <class Match>
QuarvoFirmwareDevice* QuarvoFirmwareManager::FindDeviceWhere(Match match) const
{
    // The match runs under the mutex and must not call back into the manager. The lock covers the
    // search only, so the pointer returned does not keep its record from being deleted later.
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto found = std::find_if(m_devices.begin(), m_devices.end(), match);
    return found == m_devices.end() ? nullptr : *found;
}

QuarvoFirmwareDevice* QuarvoFirmwareManager::FindDeviceByDriver(const UsbDriver* usb) const
{
    // The null test is needed: a record waiting for its device holds null drivers and would match
    // a null argument.
    return usb ? FindDeviceWhere([usb](const QuarvoFirmwareDevice* d) { return d->GetUsbDriver() == usb; }) : nullptr;
}

QuarvoFirmwareDevice* QuarvoFirmwareManager::FindDeviceByBleDriver(const QuarvoBLEDriver* ble) const
{
    return ble ? FindDeviceWhere([ble](const QuarvoFirmwareDevice* d) { return d->GetBleDriver() == ble; }) : nullptr;
}

QVector<QuarvoFirmwareDevice*> QuarvoFirmwareManager::GetDevices() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Copies the pointers, not the records, which the manager still owns.
    return m_devices;
}

bool QuarvoFirmwareManager::IsDeviceBusy(UsbDriver* usb)
{
    IFirmwareDeviceProbe* probe = m_probe;
    const quint32 uniqueId = usb && probe ? probe->ReadDeviceUniqueId(usb) : 0;
    // First test: a record waits for this very device. Without an id it is skipped and only the
    // boot loader question below decides.
    if (uniqueId != 0) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (std::any_of(m_devices.begin(), m_devices.end(), [uniqueId](const QuarvoFirmwareDevice* d) {
                return d->GetUpdateState() == FirmwareDeviceAwaitingReturn && d->GetUniqueId() == uniqueId;
            }))
            return true;
    }
    // A temporary record takes the answer, so no registered record's flags change. Boot mode
    // starts as false, so a device that cannot be asked, or a null driver, counts as not busy.
    QuarvoFirmwareDevice probeDevice(this);
    probeDevice.SetUsbDriver(usb);
    probeDevice.DetectBootMode();
    return probeDevice.IsBootMode();
}

bool QuarvoFirmwareManager::HoldsDevice(const UsbDriver* usb) const
{
    // Asking the device changes nothing the caller sees.
    return const_cast<QuarvoFirmwareManager*>(this)->IsDeviceBusy(const_cast<UsbDriver*>(usb));
}

QuarvoFirmwareDevice* QuarvoFirmwareManager::FindNextDevice() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return FindNextDeviceLocked();
}

QuarvoFirmwareDevice* QuarvoFirmwareManager::FindNextDeviceLocked() const
{
    // The caller holds m_mutex. States 1 to 3 go before registered devices, and 4 to 6 are not
    // picked: with states 0, 4 and 2 in the vector the third record is chosen. The range test
    // relies on the enum's numbering.
    const auto inUpdate = std::find_if(m_devices.begin(), m_devices.end(), [](const QuarvoFirmwareDevice* d) {
        const int state = d->GetUpdateState();
        return state >= FirmwareDeviceAwaitingConsent && state <= FirmwareDeviceUpdateDue;
    });
    if (inUpdate != m_devices.end())
        return *inUpdate;
    const auto registered = std::find_if(m_devices.begin(), m_devices.end(), [](const QuarvoFirmwareDevice* d) {
        return d->GetUpdateState() == FirmwareDeviceRegistered;
    });
    return registered == m_devices.end() ? nullptr : *registered;
}

void QuarvoFirmwareManager::RunStep()
{
    QuarvoFirmwareDevice* device = nullptr;
    int state = 0;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        device = FindNextDeviceLocked();
        if (!device)
            return;
        // Marks the record as in use before the mutex is released; from then on RemoveDevice waits
        // instead of deleting it.
        m_steppingDeviceId = device->GetId();
        state = device->GetUpdateState();
    }
    RunStepWithNotice(*device, state);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_steppingDeviceId = 0;
    // Several threads may wait for this record, so all are woken. The record itself is not touched
    // any more, as the step may have dropped it.
    m_stepEnded.notify_all();
}

void QuarvoFirmwareManager::RunStepWithNotice(QuarvoFirmwareDevice& device, int state)
{
    // A device awaiting consent gets no notice; its step goes straight to Update, which raises the
    // events.
    if (state != FirmwareDeviceAwaitingConsent) {
        QuarvoFirmwareUpgradeStatusEventArgs notice;
        notice.deviceName = device.GetDisplayName();
        notice.typeId = device.GetTypeId();
        notice.deviceId = device.GetId();
        notice.progress = -1;
        StatusEvent.Raise(notice);
        if (notice.dropRequested) {
            QuarvoFirmwareUpgradeStatusEventArgs dropped = notice;
            dropped.dropRequested = false;
            dropped.finished = true;
            dropped.failed = true;
            StatusEvent.Raise(dropped);
            std::unique_lock<std::mutex> lock(m_mutex);
            m_devices.removeAll(&device);
            // Set aside rather than deleted: a thread waiting for this step may still hold the
            // pointer. DeleteDroppedDevices frees it once the step is over.
            m_dropped.emplace_back(&device);
            return;
        }
    }
    // Registered devices and those awaiting their return get the notice and nothing more.
    if (state != FirmwareDeviceUpdateDue && state != FirmwareDeviceAwaitingConsent)
        return;
    const bool done = device.Update();
    std::unique_lock<std::mutex> lock(m_mutex);
    // Read again because Update may have changed the state. A refusal leaves 6 and a failure 5,
    // and both stand; only a state still at 1 or 3 becomes finished.
    const int now = device.GetUpdateState();
    if (!done)
        device.SetUpdateState(FirmwareDeviceAwaitingReturn);
    else if (now == FirmwareDeviceUpdateDue || now == FirmwareDeviceAwaitingConsent)
        device.SetUpdateState(FirmwareDeviceFinished);
}

void QuarvoFirmwareManager::ProcessPendingDevice(UsbDriverEventHandler& listener)
{
    // The exchange sets the flag and tells whether it was set before, so of two simultaneous
    // callers only one goes on.
    if (m_busy.exchange(true))
        return;
    // Here the step runs on the caller's thread, so an arrival it leaves is announced in the same
    // call; PollDevices announces it on a later poll.
    RunStep();
    AnnouncePendingArrival(listener);
    DeleteDroppedDevices();
    m_busy = false;
}

void QuarvoFirmwareManager::PollDevices(UsbDriverEventHandler& listener)
{
    if (m_busy.exchange(true))
        return;
    // Holding the busy flag means that no step is running, so dropped records can be freed.
    DeleteDroppedDevices();
    AnnouncePendingArrival(listener);
    if (!m_stepThread) {
        m_stepThread = std::make_unique<WinThreadWithMessageQueue>();
        m_stepThread->GetQueue()->Start(QThread::InheritPriority);
    }
    auto step = [this] {
        RunStep();
        // Cleared on the step thread when the step has ended; polls before that return at once.
        m_busy = false;
    };
    // If the work was not accepted the lambda will not run, and without this reset no later poll
    // could start a step.
    if (!m_stepThread->PostWork(ZCallback(std::make_unique<ZCallbackLambda<decltype(step)>>(std::move(step)))))
        m_busy = false;
}

void QuarvoFirmwareManager::SetPendingArrival(UsbDriver* usb)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // There is one slot: a second arrival before the next announcement replaces the first.
    m_pendingArrival = usb;
}

void QuarvoFirmwareManager::AnnouncePendingArrival(UsbDriverEventHandler& listener)
{
    UsbDriver* arrival = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The swap empties the slot, so an arrival is announced once. The listener is called after
        // the mutex is released, since it may call back into the manager, which takes it.
        std::swap(arrival, m_pendingArrival);
    }
    if (arrival)
        listener.OnUsbDeviceArrived(arrival);
}

void QuarvoFirmwareManager::DeleteDroppedDevices()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Call it only while holding the busy flag and with no step running, since the step may still
    // use a record it dropped.
    m_dropped.clear();
}
