#pragma once

#include <QtCore/QVector>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/events/ZEvent.h"
#include "updates/FirmwareUpgradeEventArgs.h"
#include "updates/IFirmwareQueries.h"
#include "updates/QuarvoFirmwareDevice.h"

class IFirmwareDeviceProbe;
class IFirmwareUpdateFlows;
class WinThreadWithMessageQueue;

// Knows every connected device whose firmware the program can update, and
// runs at most one update step at a time. The hardware manager registers
// and removes devices on the data-engine thread; its connection poll hands
// each step to the manager's own queue thread, because a step blocks for
// seconds to minutes. The device vector and the states change under the
// mutex; devices are deleted only on the data-engine thread, and a removal
// of the device a step works on waits for that step. No device is asked,
// and no event raised, with the mutex held: the transports raise their
// events under their own locks, and a link lost comes here.
class QuarvoFirmwareManager final : public IFirmwareQueries {
public:
    // Without a probe no device can be asked and none registers; without
    // flows an update that is due fails.
    explicit QuarvoFirmwareManager(IFirmwareDeviceProbe* probe = nullptr, IFirmwareUpdateFlows* flows = nullptr);
    ~QuarvoFirmwareManager() override;
    QuarvoFirmwareManager(const QuarvoFirmwareManager&) = delete;
    QuarvoFirmwareManager& operator=(const QuarvoFirmwareManager&) = delete;

    // The process-wide manager: made on first use, at the data engine's
    // start, when it loads the firmware table's versions and installs
    // itself for the hardware library.
    static QuarvoFirmwareManager& Instance();

    // The libraries that ask devices and run flows give them here.
    void SetProbe(IFirmwareDeviceProbe* probe) { m_probe = probe; }
    IFirmwareDeviceProbe* GetProbe() const { return m_probe; }
    void SetFlows(IFirmwareUpdateFlows* flows) { m_flows = flows; }
    IFirmwareUpdateFlows* GetFlows() const { return m_flows; }

    // Registers a connected device, or takes back one that waits for its
    // return; false when nothing could be registered.
    bool AddDevice(UsbDriver* usb, QuarvoBLEDriver* ble = nullptr) override;
    // Forgets the device of either driver; one that waits for its return
    // keeps its record without drivers.
    void RemoveDevice(UsbDriver* usb, QuarvoBLEDriver* ble = nullptr) override;
    // The cable's device is reached through that wireless driver from now
    // on (none for null); waits, as RemoveDevice does, for a step of that
    // device, which may use the driver that goes.
    bool LinkBleDriver(const UsbDriver* usb, QuarvoBLEDriver* ble) override;
    QString ReadVersionText(UsbDriver* usb, QuarvoBLEDriver* ble) override;
    // How long AddDevice and RemoveDevice wait for a running step of the
    // same device; they are called on the data-engine thread.
    void SetStepWaitLimit(std::chrono::milliseconds limit) { m_stepWaitLimit = limit; }
    QuarvoFirmwareDevice* FindDeviceByDriver(const UsbDriver* usb) const override;
    QuarvoFirmwareDevice* FindDeviceByBleDriver(const QuarvoBLEDriver* ble) const override;
    QVector<QuarvoFirmwareDevice*> GetDevices() const;
    // For callers on other threads, whose pointers a removal could leave
    // dangling: each calls into the devices under the mutex, which keeps
    // them alive and orders the changes with the steps'. The callable must
    // not call the manager.
    // visit(device) for each device in vector order until it answers false.
    template <class Visit>
    void VisitDevices(Visit visit) const;
    // action(device) on the device of that id; false when none has it.
    template <class Action>
    bool WithDevice(int id, Action action) const;
    // The device waits for its return or runs its boot loader.
    bool IsDeviceBusy(UsbDriver* usb);
    bool HoldsDevice(const UsbDriver* usb) const override;
    // The device the next step works on: the first in states 1 to 3, else
    // the first in state 0.
    QuarvoFirmwareDevice* FindNextDevice() const;

    // One step on the calling thread: a notice for the next device (or its
    // drop), its update when one is due, then the pending arrival.
    void ProcessPendingDevice(UsbDriverEventHandler& listener);
    // The connection poll: announces the arrival the last step left, then
    // hands the next step to the manager's thread unless one still runs.
    void PollDevices(UsbDriverEventHandler& listener) override;
    // Whether a step runs now.
    bool IsBusy() const { return m_busy; }

    // A USB device to announce again to the hardware manager after the step.
    void SetPendingArrival(UsbDriver* usb);

    void SetHostFlag(bool flag) { m_hostFlag = flag; }
    bool GetHostFlag() const { return m_hostFlag; }
    bool AreUpdatesSuspended() const { return m_updatesSuspended; }
    bool IsModuleFirmwareStage() const { return m_moduleFirmwareStage; }
    void SetModuleFirmwareStage(bool stage) { m_moduleFirmwareStage = stage; }
    bool IsModuleSettingsStage() const { return m_moduleSettingsStage; }
    void SetModuleSettingsStage(bool stage) { m_moduleSettingsStage = stage; }

    // Raised only while it has subscribers: an update needs the user's consent.
    ZEvent<QuarvoFirmwareUpgradeRequestEventArgs&, ZNullTypelist> RequestEvent;
    // Progress, start and end of updates, and each step's notice.
    ZEvent<QuarvoFirmwareUpgradeStatusEventArgs&, ZNullTypelist> StatusEvent;

private:
    // Steps 2 to 4 of a poll step, on whichever thread runs it.
    void RunStep();
    void RunStepWithNotice(QuarvoFirmwareDevice& device, int state);
    QuarvoFirmwareDevice* FindNextDeviceLocked() const;
    // The first device the match takes, under the mutex.
    template <class Match>
    QuarvoFirmwareDevice* FindDeviceWhere(Match match) const;
    QuarvoFirmwareDevice* FindReturningDevice(UsbDriver* usb, quint32 uniqueId) const;
    // Binds a device that waits for its return to the drivers that bring it
    // back, asking the device with the mutex free. A device whose step does
    // not end in time stays as it was.
    enum class TakeBack { NoneWaiting, Taken, StepStillRuns };
    TakeBack TakeBackReturningDevice(UsbDriver* usb, QuarvoBLEDriver* ble, quint32 uniqueId, bool hotKeysHeld);
    int NextDeviceId();
    // Under the lock: true once no step of that device runs, false (logged
    // under the method's name) when it still runs after the limit.
    bool WaitForStepOf(std::unique_lock<std::mutex>& lock, int deviceId, const char* method);
    void AnnouncePendingArrival(UsbDriverEventHandler& listener);
    // Deletes the devices steps dropped; on the data-engine thread only.
    void DeleteDroppedDevices();

    std::atomic<IFirmwareDeviceProbe*> m_probe;
    std::atomic<IFirmwareUpdateFlows*> m_flows;
    // Standard types, so that ThreadSanitizer sees the ordering they give.
    mutable std::mutex m_mutex;
    std::condition_variable m_stepEnded;
    QVector<QuarvoFirmwareDevice*> m_devices;
    std::vector<std::unique_ptr<QuarvoFirmwareDevice>> m_dropped;
    int m_nextDeviceId = 1;
    // Ctrl with F6 or U was held at the last registration.
    bool m_hotKeysHeld = false;
    // The id of the device a step works on, 0 for none.
    int m_steppingDeviceId = 0;
    std::chrono::milliseconds m_stepWaitLimit{5000};
    UsbDriver* m_pendingArrival = nullptr;
    std::atomic<bool> m_moduleFirmwareStage{false};
    std::atomic<bool> m_moduleSettingsStage{false};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_updatesSuspended{false};
    std::atomic<bool> m_hostFlag{true};
    std::unique_ptr<WinThreadWithMessageQueue> m_stepThread;
};

template <class Visit>
void QuarvoFirmwareManager::VisitDevices(Visit visit) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (QuarvoFirmwareDevice* device : m_devices) {
        if (!visit(*device))
            return;
    }
}

template <class Action>
bool QuarvoFirmwareManager::WithDevice(int id, Action action) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (QuarvoFirmwareDevice* device : m_devices) {
        if (device->GetId() == id) {
            action(*device);
            return true;
        }
    }
    return false;
}
