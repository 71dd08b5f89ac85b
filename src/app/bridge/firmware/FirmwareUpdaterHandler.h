#pragma once

#include "app/bridge/JSONRPCInterface.h"
#include "core/events/ZEventHandlerHost.h"

#include <QtCore/QString>

#include <mutex>

class QuarvoFirmwareManager;
class QuarvoFirmwareUpgradeStatusEventArgs;

// The handler of the page object "FirmwareUpdaterHandler": tells the page
// which connected device has firmware to update, marks it for update or
// declines it, and reports the running update's progress, which it learns
// from the manager's status event. It never writes firmware: the device
// states it sets make the manager start, skip or repeat an update.
//
// Requests run on pooled workers, two at a time if the page likes, and the
// status event on the manager's update thread; so every method runs under
// the handler's lock, devices are read and changed only through the manager
// (under its lock), and the current device is held by the manager's id,
// never by pointer. Each request gets exactly one reply.
class FirmwareUpdaterHandler : public ZEventHandlerHost {
public:
    // The dispatcher's entry: the process-wide handler over the process's
    // manager, made by the first request.
    static void OnDispatch(const JSONRPCRequest& request, HandlerCallback out);

    explicit FirmwareUpdaterHandler(QuarvoFirmwareManager& manager);
    ~FirmwareUpdaterHandler() override;
    FirmwareUpdaterHandler(const FirmwareUpdaterHandler&) = delete;
    FirmwareUpdaterHandler& operator=(const FirmwareUpdaterHandler&) = delete;

    // Answers the request by its method name. A method that is not a known
    // name (or not a name) is an "Unrecognized Command" error, logged; params
    // that are not an object, and parameters of the wrong kind, count as
    // not given.
    void DoWork(const JSONRPCRequest& request, HandlerCallback& out);

    // The device to offer the page, which becomes the current device; see
    // ChooseFirmwareInterface. deviceId -1 takes any.
    JsonValue GetInterfaces(double deviceId);
    JsonValue GetZpxInterface();
    // Resets the progress and marks the current device, when it is still
    // there, for update (forced when the user asked); answers the progress.
    JsonValue UpdateFirmware(bool updateRequestedByUser);
    // Finished (and the current device released) once the update ended or
    // the device left; a failure is reported once, with "error" 1, also when
    // the device left after its update failed (a device pulled out
    // mid-transfer is gone by the time the page asks).
    JsonValue GetUpdateFirmwareProgress();
    // Declines the current device's update and releases it.
    JsonValue IgnoreUpdates();
    // Brings the first declined device with that device id number back to
    // asking; a matching device that is not declined releases the current
    // device.
    JsonValue UpdateCurrentStateForDevice(double interfaceId);

    // The update thread's progress: the highest since the last update start,
    // and the label of the component being written.
    void OnUpgradeStatus(QuarvoFirmwareUpgradeStatusEventArgs& args);

private:
    JsonValue ProgressLocked();

    QuarvoFirmwareManager& m_manager;
    // A standard mutex, so that ThreadSanitizer sees the ordering it gives.
    // Taken before the manager's lock, never after it.
    std::mutex m_mutex;
    int m_progress = 0;
    QString m_statusText;
    // The manager's id of the device last offered; 0 for none.
    int m_currentDeviceId = 0;
    // The manager's id of the device the last update start was for (0 for
    // none), and whether its final status since then said it failed. Other
    // devices' statuses leave the flag alone: the manager may finish
    // another device between this one's failure and the page's poll.
    int m_updatingDeviceId = 0;
    bool m_updateFailed = false;
};
