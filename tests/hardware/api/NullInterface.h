/*
 * Reduces the wide hardware interface to fixed answers, so that a derived test class overrides
 * just the calls its test depends on. No method here calls another or keeps a value: a setter or
 * command does not change what a later query returns, and calls may come in any order. Commands
 * with a bool result answer false, and methods with reference parameters leave them as the caller
 * set them. A derived class that needs consistent behaviour, such as IsConnected following
 * ConnectToHardware, has to override both sides itself.
 */
#pragma once

#include "hardware/api/IInterface.h"

namespace TestSupport {

// An interface with no hardware: every operation gives its empty answer
// (null, false, 0, -1, an empty text or list). Tests that need more derive
// from it.
class NullInterface : public Drosk::IInterface {
public:
    // `return {}` value-initialises whatever type the method returns, so one body fits them all: a
    // null QString here, 0 for an int, false for a bool, null for a pointer.
    QString GetName() const override { return {}; }
    QString GetSerialNumber() const override { return {}; }
    QString GetPreferredLabel() const override { return {}; }
    int GetType() const override { return {}; }
    int GetSubType() const override { return {}; }
    bool HasLabel() const override { return {}; }
    bool IsVirtualDevice() const override { return {}; }
    QString GetLabel() const override { return {}; }
    // A null QUuid, so two of these objects compare equal by id; a test that tells interfaces
    // apart by it must override this.
    QUuid GetUuid() const override { return {}; }
    void SetDeviceName(const QString&) override {}
    Drosk::IHardwareAsset* GetHardwareAsset() override { return {}; }
    // The lists come back by value and empty, so a loop over them runs zero times and nothing
    // refers back to this object.
    QVector<Drosk::ISensor*> GetSensorList() const override { return {}; }
    QVector<Drosk::IOutput*> GetAccessories(int) const override { return {}; }
    QVector<Drosk::IOutput*> GetOutputs() const override { return {}; }
    QVector<Drosk::IInterfaceChannel*> GetChannels() const override { return {}; }
    int GetConnectionKind() const override { return {}; }
    bool IsWirelessConnection() const override { return {}; }
    int GetAccessoryType() const override { return {}; }
    bool IsAccessoryAttached() const override { return {}; }
    bool ConnectToHardware(const QString&) override { return {}; }
    int RequestDisconnect() override { return {}; }
    bool IsConnected() const override { return {}; }
    // Does not dereference the channel, so null gives false too.
    bool IsChannelPresent(const Drosk::IInterfaceChannel*) const override { return {}; }
    void PollForConnections() override {}
    QString GetConnectionInfoText() const override { return {}; }
    UsbDriver* GetUsbDriver() const override { return {}; }
    QuarvoBLEDriver* GetBLEDriver() const override { return {}; }
    // Creates nothing, so the null leaves the caller nothing to own, and GetSensorList stays
    // empty.
    Drosk::ISensor* AddSensor(QVector<Drosk::IInterfaceChannel*>, int, bool, bool) override { return {}; }
    Drosk::ISensor* AddSensorToChannel(Drosk::IInterfaceChannel*, int, bool) override { return {}; }
    bool RemoveSensor(Drosk::IInterfaceChannel*, bool, bool, Drosk::IInterfaceChannel*) override { return {}; }
    bool IsSpareFlagSet() const override { return {}; }
    bool IsSecondSpareFlagSet() const override { return {}; }
    QString GetFirmwareVersion() const override { return {}; }
    bool IsFirmwareUpdateAvailable() const override { return {}; }
    // The list is neither filled nor cleared; what the caller put in it is still there after the
    // false.
    bool GetFirmwareComponents(FirmwareComponentList&) const override { return {}; }
    bool CheckFirmware() override { return {}; }
    bool IsThirdSpareFlagSet() const override { return {}; }
    bool HasSensorDisplayOrder() const override { return {}; }
    bool IsMutuallyExclusive() const override { return {}; }
    // Written out because `{}` would give 0, a number like any other level. Neither bool is
    // assigned, so a caller that reads them must initialise them first.
    int GetBatteryLevel(bool&, bool&) override { return -1; }
    bool IsBatteryLow() const override { return {}; }
    QString GetHardwareSerialNumber() const override { return {}; }
    bool StartDataLogging(const QVector<double>&, bool) override { return {}; }
    bool ExportLoggedData(bool) override { return {}; }
    bool StopDataLogging() override { return {}; }
    bool SaveUserCalibrations(bool) override { return {}; }
    QDateTime GetLoggedDataStartTime() const override { return {}; }
    bool SupportsLogging() const override { return {}; }
    double GetLoggingDuration(const QVector<double>&) const override { return {}; }
    double GetLoggingDurationAtCurrentRates() const override { return {}; }
    bool IsInUse() const override { return {}; }
    bool SaveIseMeasurementId(int) override { return {}; }
    bool CalibrateCo2() override { return {}; }
    bool SetDeviceParameter(int, int, int) override { return {}; }
    bool SetColorOrMode(int, int) override { return {}; }
    bool RequestAccessoryStatus() override { return {}; }
    bool SendAccessoryCommand(int, int) override { return {}; }
    bool MoveServo(int, int, int) override { return {}; }
    bool MoveSteppers(int, double, double, double, int, double, double, double, int) override { return {}; }
    // The byte pointer is not read, so null gives the same false as a real buffer.
    bool SendRawCustomCommand(int, int, const quint8*) override { return {}; }
    // None of the four references is written; after the false they hold what they held before.
    bool GetStepperInfo(int&, int&, int&, int&) override { return {}; }
    bool GetServoInfo(bool&, bool&) override { return {}; }
    bool UploadDrivepodCode(const quint8*, int) override { return {}; }
    bool ExecuteGlyphet(int, int) override { return {}; }
    bool ReadGlyphetStatus(bool&, int&, bool&) override { return {}; }
    bool SetVectorDisplayScale(int, double) override { return {}; }
    bool FireAccessory() override { return {}; }
    bool SetAccessoryTrigger(int, double) override { return {}; }
    bool SetMeltTempProfile(const QString&) override { return {}; }
    bool AdvanceMeltTempProfile() override { return {}; }
    bool StartMeltTempCalibration() override { return {}; }
    bool StartMeltTempCooldown() override { return {}; }
    bool StopMeltTempOperation() override { return {}; }
    bool SetMeltTempRamp(int, int) override { return {}; }
    // -1 is spelled out as in GetBatteryLevel, since `{}` would turn the answer into 0.
    int GetMeltTempStatus() override { return -1; }
    bool IsMeltTempCooldownActive() const override { return {}; }
    bool SetDeviceSwitch(int) override { return {}; }
    bool SetDrivepodOutputs(int, int, int) override { return {}; }
    bool SetDrivepodMode(int) override { return {}; }
    bool ReadDrivepodInput(bool&) override { return {}; }
    bool ReadOdoProbeInfo(int&, int&, QString&) override { return {}; }
    bool SetDeviceOption(bool) override { return {}; }
    void OnSuspend() override {}
    void OnResume() override {}
    bool GetExpansionPortFlag() const override { return {}; }
    bool HasExpansionAccessory() const override { return {}; }
    bool IsExpansionPortActive() const override { return {}; }
    // Not remembered: IsExpansionPortActive answers false even after a call with true.
    void SetExpansionPortActive(bool) override {}
    bool IsAnyOutputEnabled() const override { return {}; }
    int GetExpansionPortCode() const override { return {}; }
    bool IsSavedInSettings() const override { return {}; }
    bool ReservedQuery() const override { return {}; }
    int GetErrorCode() const override { return {}; }
    bool IsExtendedFamilyType() const override { return {}; }
    QString GetDeviceAddress() const override { return {}; }
    // Null, like GetStressStrainInterface below, so code under test has to check the pointer
    // before using it.
    Drosk::ISpectrometerSettings* GetSpectrometerSettings() override { return {}; }
    Drosk::IStressStrainInterface* GetStressStrainInterface() override { return {}; }
    void SetOnBoardSensorOptions(int) override {}
    int GetSensorEntryCount(const Drosk::ISensor*) const override { return {}; }
};

}  // namespace TestSupport
