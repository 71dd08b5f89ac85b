#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>

#include <atomic>
#include <mutex>

#include "core/events/ZEventHandlerHost.h"
#include "updates/IFirmwareQueries.h"

class QuarvoBLEDriver;
class QuarvoFirmwareManager;
class UsbDriver;

// Update states of a firmware device.
enum FirmwareDeviceState {
    FirmwareDeviceRegistered = 0,
    FirmwareDeviceAwaitingConsent = 1,
    // Switched into its boot loader; waits for the device's return.
    FirmwareDeviceAwaitingReturn = 2,
    FirmwareDeviceUpdateDue = 3,
    FirmwareDeviceFinished = 4,
    FirmwareDeviceFailed = 5,
    FirmwareDeviceDeclined = 6,
};

// One connected device whose firmware the program can update: its drivers,
// its components with the versions the firmware table offers, and the state
// of its update. Made and owned by the firmware manager (or made for one
// operation, without manager). The update runs on the manager's step thread
// while interfaces read the record on the data-engine thread: the state and
// flags are atomic and the components are read and written under a lock.
class QuarvoFirmwareDevice final : public ZEventHandlerHost, public IFirmwareDevice {
public:
    // `manager` may be null for a temporary device.
    explicit QuarvoFirmwareDevice(QuarvoFirmwareManager* manager, int id = 0);

    // The manager's handle of the device; 0 for a temporary one.
    int GetId() const { return m_id; }
    // Null for a temporary device.
    QuarvoFirmwareManager* GetManager() const { return m_manager; }

    // Stores the driver; a driver sets the type id to its product id.
    void SetUsbDriver(UsbDriver* usb);
    // Stores the driver; a driver sets the type id to its device type id and
    // the name and display name to its BLE name.
    void SetBleDriver(QuarvoBLEDriver* ble);
    UsbDriver* GetUsbDriver() const { return m_usb; }
    QuarvoBLEDriver* GetBleDriver() const { return m_ble; }
    // The BLE driver's name, or without one the name of the device it holds
    // connected; empty without a BLE driver.
    QString GetBleName() const;

    // Asks the device through the manager's probe; false when it cannot be
    // asked.
    bool DetectBootMode();
    // Rebuilds the components from the device and completes them from the
    // firmware table.
    bool ReadFirmwareInfo();
    // A new unique ID in the record and in the device, through the
    // manager's probe; false when it could not be written.
    bool WriteUniqueId();
    // Sets each component's file, label, latest version and optional range
    // from its firmware type's row (the first two version parts); a type
    // without a row is logged and left as it is. Always true.
    bool ApplyFirmwareTable();
    // The component being written: its type and its row's label.
    void SetCurrentComponent(int type);

    QString GetVersionText() const;
    // True when the device is done for now, false when its flow waits for
    // the device to come back from its boot loader.
    bool Update();
    // Raises the status event with percent mapped into the step's share of
    // the overall progress.
    void ReportProgress(int percent);
    void SetProgressRange(int start, int end);
    // Ends the update (state 4, or 5 when failed, from states 1 to 3) and
    // raises the final status event.
    void FinishUpdate(bool failed);

    QVector<FirmwareComponent> Components() const;
    void SetComponents(const QVector<FirmwareComponent>& components);

    // ---- IFirmwareDevice ----
    bool GetVersionText(QString& text) override;
    FirmwareComponentList GetComponents() const override;
    int GetUpdateState() const override { return m_state; }
    void SetUpdateState(int state) override { m_state = state; }

    quint32 GetTypeId() const { return m_typeId; }
    quint32 GetUniqueId() const { return m_uniqueId; }
    void SetUniqueId(quint32 id) { m_uniqueId = id; }
    bool IsBootMode() const { return m_bootMode; }
    void SetBootMode(bool bootMode) { m_bootMode = bootMode; }
    bool IsExtendedBootMode() const { return m_extendedBootMode; }
    void SetExtendedBootMode(bool extended) { m_extendedBootMode = extended; }
    bool IsForced() const { return m_forced; }
    void SetForced(bool forced) { m_forced = forced; }
    bool IsAbortRequested() const { return m_abortRequested; }
    bool IsWireless() const { return m_wireless; }
    void SetWireless(bool wireless) { m_wireless = wireless; }
    bool IsStagePending() const { return m_stagePending; }
    void SetStagePending(bool pending) { m_stagePending = pending; }
    bool IsBridgeWritten() const { return m_bridgeWritten; }
    void SetBridgeWritten(bool written) { m_bridgeWritten = written; }

    QString GetName() const { return ReadText(m_name); }
    void SetName(const QString& name) { WriteText(m_name, name); }
    QString GetDisplayName() const { return ReadText(m_displayName); }
    void SetDisplayName(const QString& name) { WriteText(m_displayName, name); }
    QString GetKindName() const { return ReadText(m_kindName); }
    void SetKindName(const QString& name) { WriteText(m_kindName, name); }
    QString GetCurrentLabel() const { return ReadText(m_currentLabel); }
    quint32 GetCurrentType() const { return m_currentType; }
    int GetProgress() const { return m_progress; }

private:
    // A copy of one of the texts, taken under the lock, and its change.
    QString ReadText(const QString& text) const;
    void WriteText(QString& text, const QString& value);
    // Raises the status event with the device's name and type; answers
    // whether a subscriber asked that the device be dropped.
    bool RaiseStatus(int progress, bool finished, bool failed);
    // The consent step; false when the update was declined (state 6).
    bool AskConsent(quint32 key);
    bool RunFlow(quint32 key);
    bool IsUpdateNeeded(const QVector<FirmwareComponent>& components) const;

    QuarvoFirmwareManager* const m_manager;
    const int m_id;
    // Guards the texts and the components, which other threads read.
    mutable std::mutex m_dataMutex;
    QString m_name;
    QString m_kindName;
    QString m_displayName;
    QString m_currentLabel;
    QVector<FirmwareComponent> m_components;

    std::atomic<UsbDriver*> m_usb{nullptr};
    std::atomic<QuarvoBLEDriver*> m_ble{nullptr};
    std::atomic<int> m_state{FirmwareDeviceRegistered};
    std::atomic<bool> m_abortRequested{false};
    std::atomic<bool> m_bootMode{false};
    std::atomic<bool> m_extendedBootMode{false};
    std::atomic<bool> m_forced{false};
    std::atomic<bool> m_stagePending{false};
    std::atomic<bool> m_bridgeWritten{false};
    std::atomic<bool> m_wireless{false};
    std::atomic<quint32> m_uniqueId{0};
    std::atomic<quint32> m_typeId{0};
    std::atomic<quint32> m_currentType{0};
    std::atomic<int> m_progressStart{0};
    std::atomic<int> m_progressEnd{100};
    std::atomic<int> m_progress{0};
};
