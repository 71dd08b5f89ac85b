#pragma once

#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/IDrosk.h"
#include "experiment/ZDerivativeSettings.h"

// The hardware manager: the only implementation of the hardware root. It
// registers interfaces as they are found, keeps sensors without hardware,
// polls for connections and samples, starts and stops sampling on all
// interfaces together, raises the hardware events, and saves and restores
// the hardware set-up of a workbook. Lives on the data-engine thread.
//
// So far it holds its own identifiers, flags, label texts and name list;
// the operations that reach interfaces, sensors, outputs, drivers and
// scanners answer null, false, 0 or an empty list until those exist.
class QuarvoHardware final : public Drosk::IDrosk, public ZEventHandlerHost {
public:
    QuarvoHardware() = default;
    ~QuarvoHardware() override = default;

    // The standard hardware types: the wired sensor-bus and wireless families
    // (3-8, 13, 16, 17, 18, 21, 22, 25, 26, 28, 29, 30 and 1024-1279).
    static bool IsStandardType(int type);

    // Raises SensorSupportQuery (preset true) and answers it; interfaces ask
    // before they build a sensor.
    bool IsSensorSupported(int sensorId);
    // What SetAuxiliaryFlag stored; every measurement copies it when a run
    // starts.
    bool GetAuxiliaryFlag() const { return m_auxiliaryFlag; }

    // ---- The operations of the hardware root the manager answers itself ----
    int QueryReserved() override;
    bool SetConfigurationId(const QUuid& id) override;
    bool ClearConfigurationId() override;
    QUuid GetConfigurationId() const override;
    bool IsInterfaceTypeSupported(int type) override;
    QUuid GetDefaultConfigurationId() const override;
    QUuid SetDefaultConfigurationId(const QUuid& id) override;
    QVector<Drosk::ISensor*> GetReservedListA() const override;
    QVector<Drosk::ISensor*> GetReservedListB() const override;
    QVector<Drosk::ISensor*> GetReservedListC() const override;
    void SetAuxiliaryFlag(bool flag) override;
    bool IsStandardHardwareType() const override;
    QString SetLabelTextD(const QString& text) override;
    QString SetLabelTextE(const QString& text) override;
    QString SetLabelTextA(const QString& text) override;
    QString SetLabelTextB(const QString& text) override;
    QString SetLabelTextC(const QString& text) override;
    QString GetLabelTextA() const override;
    QString GetLabelTextB() const override;
    QString GetLabelTextC() const override;
    void GetBuiltInSensorIds(QVector<int>& ids) override;
    void ReservedOperationA() override;
    bool RestoreStashedUsbDevices() override;
    bool RememberName(const QString& name) override;
    bool ForgetName(const QString& name) override;
    bool HasName(const QString& name) const override;
    int ReservedOperationB() override;
    void ReservedOperationC() override;

    // ---- Operations that reach hardware objects; they give the empty answer
    // until interfaces, sensors and drivers exist ----
    int StartSampling(bool quiet) override;
    int StopSampling(bool raise, bool quiet) override;
    bool IsSampling() const override;
    QDateTime GetSamplingStartTime() const override;
    bool ExportLoggedDataForSensors(const QVector<Drosk::ISensor*>& sensors, bool flag) override;
    bool HasMultipleWirelessInterfaces() override;
    Drosk::IInterface* AddInterface(Drosk::IInterface* interface, const Drosk::SensorChannelMap& sensors) override;
    Drosk::IInterface* CreateInterface(int type, int subtype) override;
    Drosk::IInterface* ConnectWirelessDevice(int type, int subtype, const QString& deviceName, bool useMatcher,
                                             int mode) override;
    Drosk::IOutput* CreateAccessory(int type, Drosk::IInterface* interface, int extra) override;
    bool SetInterfaceMode(int mode, Drosk::IInterface* interface, int extra) override;
    bool ApplyInterfaceMode(int mode, Drosk::IInterface* interface, int extra) override;
    void DetachInterfaceSensors(Drosk::IInterface* interface, Drosk::SensorChannelMap sensors,
                                bool keepDetached) override;
    void RemoveInterface(Drosk::IInterface* interface, bool reset, bool keepDetached) override;
    Drosk::ISensor* AddUnconnectedSensorFromXml(const QDomElement& element) override;
    Drosk::ISensor* AddUnconnectedSensorForward(int id) override;
    bool RemoveConnectedSensor(Drosk::ISensor* sensor, bool keep, int extra) override;
    bool RemoveSensor(Drosk::ISensor* sensor, bool keep, int extra) override;
    bool RemoveSensorByUuid(const QUuid& id) override;
    bool ReattachSensorToChannels(Drosk::ISensor* sensor, Drosk::IInterface* interface,
                                  QVector<Drosk::IInterfaceChannel*> channels) override;
    bool ReattachSensor(Drosk::ISensor* sensor) override;
    bool DetachAccessory(Drosk::IOutput* accessory, bool keep, int extra) override;
    bool RemoveAccessoryByUuid(const QUuid& id) override;
    int ReattachAccessory(Drosk::IOutput* accessory) override;
    QVector<Drosk::IInterface*> GetInterfaces() const override;
    Drosk::IDigitalInterface* GetDigitalInterface() override;
    QVector<Drosk::ISensor*> GetSensors() const override;
    bool AreAllSensorsOff() const override;
    bool IsSensorKnown(const QUuid& id, Drosk::ISensor* sensor) const override;
    QVector<Drosk::ISensor*> GetInterfaceSensors() const override;
    QVector<Drosk::ISensor*> GetSwitchedOnInterfaceSensors() const override;
    QVector<Drosk::ISensor*> GetNonDigitalInterfaceSensors() const override;
    QVector<Drosk::ISensor*> GetNonDigitalSensors() const override;
    QVector<Drosk::ISensor*> GetPlainAnalogSensors() const override;
    QVector<Drosk::ISensor*> GetUnconnectedSensors() const override;
    Drosk::ISensor* FindSensorById(int id) const override;
    Drosk::ISensor* FindSensorByUuid(const QUuid& id) const override;
    Drosk::IMeasurement* FindMeasurementByUuid(const QUuid& id) const override;
    Drosk::IOutput* FindOutputByUuid(const QUuid& id) const override;
    Drosk::IInterface* FindInterfaceByUuid(const QUuid& id) const override;
    Drosk::IInterface* FindInterfaceByConnectionId(const QString& connectionId) const override;
    QVector<Drosk::IMeasurement*> GetMeasurements() const override;
    Drosk::IFrameMode* GetFrameMode() const override;
    void ProbeSerialPorts() override;
    void PauseDetection(bool paused, bool removeRestored) override;
    void SetRemoveRestoredSensors(bool remove) override;
    void ResumeDetection() override;
    int LoadSettings(const QDomElement& element) override;
    int SaveSettings(QDomElement& element) override;
    void RestoreHardware() override;
    bool IsRestoredSensorName(const QString& name) const override;
    bool HasTwinSensors(int& id) const override;
    bool TwinSensorsOnDifferentInterfaces(int& id) const override;
    Drosk::IInterfaceChannel* FindFreeChannel(int kind) const override;
    Drosk::IInterfaceChannel* FindFreeDigitalChannel() const override;
    QVector<Drosk::IInterfaceChannel*> GetChannelsWithSensorId(int id) const override;
    QVector<Drosk::IInterfaceChannel*> GetChannelsOfSensor(Drosk::ISensor* sensor) const override;
    bool AnyInterfaceBusy() const override;
    void SetOutputLevel(Drosk::IInterface* interface, double level) override;
    bool NeedsPhotogateSpacing(const QVector<Drosk::IInterfaceChannel*>& channels, int sensorId, int measurementId,
                               double* spacing) override;
    QVector<Drosk::IInterfaceChannel*> GetChannelsWithProbe(Drosk::IProbe* probe) const override;
    QVector<Drosk::IInterfaceChannel*> FindChannelOfOutput(Drosk::IOutput* output) const override;
    QVector<Drosk::IOutput*> GetOutputsOfType(int type, QVector<Drosk::IInterface*>& interfaces) const override;
    void DeleteDigitalInterface() override;
    void GetDeviceList(Drosk::IInterface* filter, QVector<Drosk::DeviceRecord>& devices) override;
    bool HasWirelessDongle() override;
    int StartWirelessDiscovery() override;
    int StopWirelessDiscovery() override;
    int GetWirelessScanResult() override;
    bool ReleaseAllUsbDevices() override;
    bool HasInterfaceType24() const override;
    bool ResyncWirelessTime() override;
    bool IsOutputType5On() const override;
    void PollForConnections() override;
    void StartCollectionTimers() override;
    void StopCollectionTimers() override;
    bool AreCollectionTimersActive() const override;
    bool DetachSensor(Drosk::ISensor* sensor, bool keep) override;
    bool AddDigitalSensor(Drosk::IInterfaceChannel* channel) override;
    Drosk::ISensor* AddSensorById(int id) override;
    void ReletterWirelessInterfaces(Drosk::IInterface* interface, bool relabel) override;
    void SuspendIdlePolling() override;
    void ResumeIdlePolling() override;
    IDerivativeSettings* GetDerivativeSettings() override;
    int CopyDerivativeSettings(IDerivativeSettings& settings) override;

private:
    QUuid m_configurationId;
    bool m_auxiliaryFlag = false;
    // The type of the last interface that decided the hardware family.
    int m_currentHardwareType = 0;
    QStringList m_names;
    // The one set of derivative settings of the system, read by the derivative
    // measurement macros.
    ZDerivativeSettings m_derivativeSettings;
};
