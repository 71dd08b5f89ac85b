/*
 * Stands in for the hardware root behind Drosk::IDrosk, so code that needs one can run with
 * nothing attached. The class declares no fields: setters drop their arguments and getters return
 * constants, so no call changes what a later call answers, and the order of calls does not matter.
 * Pointers passed in are neither followed nor deleted and stay the caller's. The one argument
 * written to is the list of GetBuiltInSensorIds; other out parameters keep the caller's values.
 */
#pragma once

#include "hardware/api/IDrosk.h"

namespace TestSupport {

// A hardware root with no hardware whose events the tests raise, from any
// thread: every operation gives its empty answer (null, false, 0, an empty
// list), so it finds no sensor and has no frame mode. Tests that need more
// derive from it.
class FakeDrosk : public Drosk::IDrosk {
public:
    int QueryReserved() override { return 0; }
    int StartSampling(bool) override { return 0; }
    int StopSampling(bool, bool) override { return 0; }
    // Stays false even after StartSampling, because no run is remembered. A test that follows a
    // run through its states has to override this together with StartSampling and StopSampling.
    bool IsSampling() const override { return false; }
    // A default QDateTime is null and its isValid() is false, so it cannot pass for a real start
    // time.
    QDateTime GetSamplingStartTime() const override { return {}; }
    bool SetConfigurationId(const QUuid&) override { return false; }
    bool ClearConfigurationId() override { return false; }
    // Gives the null QUuid whatever SetConfigurationId was handed, in line with the false which
    // that setter returns.
    QUuid GetConfigurationId() const override { return {}; }
    bool ExportLoggedDataForSensors(const QVector<Drosk::ISensor*>&, bool) override { return false; }
    bool HasMultipleWirelessInterfaces() override { return false; }
    bool IsInterfaceTypeSupported(int) override { return false; }
    // The interface passed in is not kept: GetInterfaces stays empty afterwards, and the call
    // raises no event by itself.
    Drosk::IInterface* AddInterface(Drosk::IInterface*, const Drosk::SensorChannelMap&) override { return nullptr; }
    Drosk::IInterface* CreateInterface(int, int) override { return nullptr; }
    Drosk::IInterface* ConnectWirelessDevice(int, int, const QString&, bool, int) override { return nullptr; }
    Drosk::IOutput* CreateAccessory(int, Drosk::IInterface*, int) override { return nullptr; }
    bool SetInterfaceMode(int, Drosk::IInterface*, int) override { return false; }
    bool ApplyInterfaceMode(int, Drosk::IInterface*, int) override { return false; }
    void DetachInterfaceSensors(Drosk::IInterface*, Drosk::SensorChannelMap, bool) override {}
    // Deletes nothing, so an interface made by the test still belongs to the test after this call.
    void RemoveInterface(Drosk::IInterface*, bool, bool) override {}
    Drosk::ISensor* AddUnconnectedSensorFromXml(const QDomElement&) override { return nullptr; }
    Drosk::ISensor* AddUnconnectedSensorForward(int) override { return nullptr; }
    bool RemoveConnectedSensor(Drosk::ISensor*, bool, int) override { return false; }
    bool RemoveSensor(Drosk::ISensor*, bool, int) override { return false; }
    bool RemoveSensorByUuid(const QUuid&) override { return false; }
    bool ReattachSensorToChannels(Drosk::ISensor*,
                                  Drosk::IInterface*, QVector<Drosk::IInterfaceChannel*>) override { return false; }
    bool ReattachSensor(Drosk::ISensor*) override { return false; }
    QUuid GetDefaultConfigurationId() const override { return {}; }
    QUuid SetDefaultConfigurationId(const QUuid&) override { return {}; }
    bool DetachAccessory(Drosk::IOutput*, bool, int) override { return false; }
    bool RemoveAccessoryByUuid(const QUuid&) override { return false; }
    int ReattachAccessory(Drosk::IOutput*) override { return 0; }
    QVector<Drosk::IInterface*> GetInterfaces() const override { return {}; }
    Drosk::IDigitalInterface* GetDigitalInterface() override { return nullptr; }
    QVector<Drosk::ISensor*> GetSensors() const override { return {}; }
    // A constant, not worked out from the empty list of GetSensors: code that waits for the
    // sensors to be off sees them as still on unless a derived class answers true.
    bool AreAllSensorsOff() const override { return false; }
    bool IsSensorKnown(const QUuid&, Drosk::ISensor*) const override { return false; }
    QVector<Drosk::ISensor*> GetInterfaceSensors() const override { return {}; }
    QVector<Drosk::ISensor*> GetSwitchedOnInterfaceSensors() const override { return {}; }
    QVector<Drosk::ISensor*> GetNonDigitalInterfaceSensors() const override { return {}; }
    QVector<Drosk::ISensor*> GetNonDigitalSensors() const override { return {}; }
    QVector<Drosk::ISensor*> GetPlainAnalogSensors() const override { return {}; }
    QVector<Drosk::ISensor*> GetUnconnectedSensors() const override { return {}; }
    // This lookup and those after it, by uuid or connection id, miss for every key, the null uuid
    // included, so callers take their not-found path.
    Drosk::ISensor* FindSensorById(int) const override { return nullptr; }
    Drosk::ISensor* FindSensorByUuid(const QUuid&) const override { return nullptr; }
    Drosk::IMeasurement* FindMeasurementByUuid(const QUuid&) const override { return nullptr; }
    Drosk::IOutput* FindOutputByUuid(const QUuid&) const override { return nullptr; }
    Drosk::IInterface* FindInterfaceByUuid(const QUuid&) const override { return nullptr; }
    Drosk::IInterface* FindInterfaceByConnectionId(const QString&) const override { return nullptr; }
    QVector<Drosk::ISensor*> GetReservedListA() const override { return {}; }
    QVector<Drosk::ISensor*> GetReservedListB() const override { return {}; }
    QVector<Drosk::ISensor*> GetReservedListC() const override { return {}; }
    QVector<Drosk::IMeasurement*> GetMeasurements() const override { return {}; }
    // A test that needs a frame mode overrides this and can return a class derived from
    // NullFrameMode.
    Drosk::IFrameMode* GetFrameMode() const override { return nullptr; }
    void SetAuxiliaryFlag(bool) override {}
    void ProbeSerialPorts() override {}
    void PauseDetection(bool, bool) override {}
    void SetRemoveRestoredSensors(bool) override {}
    void ResumeDetection() override {}
    int LoadSettings(const QDomElement&) override { return 0; }
    // Adds nothing to the element: after the call it holds just what the caller had put there.
    int SaveSettings(QDomElement&) override { return 0; }
    void RestoreHardware() override {}
    bool IsRestoredSensorName(const QString&) const override { return false; }
    // The int reference is left unwritten, here and in the next method. A caller that starts with
    // -1 still has -1 after the false answer, so the variable needs a value before the call.
    bool HasTwinSensors(int&) const override { return false; }
    bool TwinSensorsOnDifferentInterfaces(int&) const override { return false; }
    bool IsStandardHardwareType() const override { return false; }
    Drosk::IInterfaceChannel* FindFreeChannel(int) const override { return nullptr; }
    Drosk::IInterfaceChannel* FindFreeDigitalChannel() const override { return nullptr; }
    QVector<Drosk::IInterfaceChannel*> GetChannelsWithSensorId(int) const override { return {}; }
    QVector<Drosk::IInterfaceChannel*> GetChannelsOfSensor(Drosk::ISensor*) const override { return {}; }
    bool AnyInterfaceBusy() const override { return false; }
    void SetOutputLevel(Drosk::IInterface*, double) override {}
    // The double pointer is not written through, so null may be passed and a spacing already
    // stored there survives.
    bool NeedsPhotogateSpacing(const QVector<Drosk::IInterfaceChannel*>&, int, int, double*) override { return false; }
    QVector<Drosk::IInterfaceChannel*> GetChannelsWithProbe(Drosk::IProbe*) const override { return {}; }
    QVector<Drosk::IInterfaceChannel*> FindChannelOfOutput(Drosk::IOutput*) const override { return {}; }
    // The list of interfaces taken by reference is not cleared: only the returned list of outputs
    // is sure to be empty.
    QVector<Drosk::IOutput*> GetOutputsOfType(int, QVector<Drosk::IInterface*>&) const override { return {}; }
    void DeleteDigitalInterface() override {}
    // The setters return an empty text instead of echoing the argument, and the text is not
    // stored, so the label getters further down stay empty too.
    QString SetLabelTextD(const QString&) override { return {}; }
    QString SetLabelTextE(const QString&) override { return {}; }
    QString SetLabelTextA(const QString&) override { return {}; }
    QString SetLabelTextB(const QString&) override { return {}; }
    QString SetLabelTextC(const QString&) override { return {}; }
    QString GetLabelTextA() const override { return {}; }
    QString GetLabelTextB() const override { return {}; }
    QString GetLabelTextC() const override { return {}; }
    // Clears the list instead of leaving it alone: a vector that arrives holding {10, 20} comes
    // back empty, so ids from an earlier query cannot be taken for this one's answer.
    void GetBuiltInSensorIds(QVector<int>& ids) override { ids.clear(); }
    // Unlike GetBuiltInSensorIds this does not clear: a vector that arrives with two records
    // leaves with the same two.
    void GetDeviceList(Drosk::IInterface*, QVector<Drosk::DeviceRecord>&) override {}
    bool HasWirelessDongle() override { return false; }
    int StartWirelessDiscovery() override { return 0; }
    int StopWirelessDiscovery() override { return 0; }
    int GetWirelessScanResult() override { return 0; }
    void ReservedOperationA() override {}
    bool RestoreStashedUsbDevices() override { return false; }
    bool ReleaseAllUsbDevices() override { return false; }
    bool HasInterfaceType24() const override { return false; }
    bool ResyncWirelessTime() override { return false; }
    bool IsOutputType5On() const override { return false; }
    // No name is stored, so HasName stays false for a name just passed in here.
    bool RememberName(const QString&) override { return false; }
    bool ForgetName(const QString&) override { return false; }
    bool HasName(const QString&) const override { return false; }
    void PollForConnections() override {}
    void StartCollectionTimers() override {}
    void StopCollectionTimers() override {}
    // Not tied to StartCollectionTimers: it answers false before and after that call.
    bool AreCollectionTimersActive() const override { return false; }
    bool DetachSensor(Drosk::ISensor*, bool) override { return false; }
    bool AddDigitalSensor(Drosk::IInterfaceChannel*) override { return false; }
    Drosk::ISensor* AddSensorById(int) override { return nullptr; }
    void ReletterWirelessInterfaces(Drosk::IInterface*, bool) override {}
    int ReservedOperationB() override { return 0; }
    void ReservedOperationC() override {}
    void SuspendIdlePolling() override {}
    void ResumeIdlePolling() override {}
    IDerivativeSettings* GetDerivativeSettings() override { return nullptr; }
    // Returns 0 without writing to the settings, so the caller's object keeps its values. With
    // GetDerivativeSettings giving null there is no source to copy from either.
    int CopyDerivativeSettings(IDerivativeSettings&) override { return 0; }
};

}  // namespace TestSupport
