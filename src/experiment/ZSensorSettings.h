#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "experiment/ISensorSettings.h"

#include <QtCore/QMap>
#include <QtCore/QUuid>

namespace ExperimentControls {
class IExperimentControl;
class ZExperimentControlEventArgs;
}  // namespace ExperimentControls

// The sampling settings of one attached sensor: the chosen rate, the
// standard rates the sensor can take, the links to the settings of sensors
// that share its sampling clock, and its zeroing at start. The hardware
// sensor is not owned; the settings set that holds the object owns it.
class ZSensorSettings : public ExperimentControls::ISensorSettings, public ZEventHandlerHost {
public:
    // The rate starts as the sensor's current period (1 s written as 1 Hz);
    // the options are built and kept in step with the controller's settings.
    ZSensorSettings(int ownerSettingsId, Drosk::ISensor* sensor);
    ~ZSensorSettings() override;
    ZSensorSettings(const ZSensorSettings&) = delete;
    ZSensorSettings& operator=(const ZSensorSettings&) = delete;

    // ---- ISavable: the attributes of a "SensorSettings" element ----
    void SaveToXml(QDomElement& element) const override;
    // Rates from the attributes (a missing Units is seconds); options and
    // links are left as they are. True.
    bool LoadFromXml(const QDomElement& element) override;

    // ---- ExperimentControls::ISensorSettings ----
    bool IsSensorConnected() const override { return m_connected != 0; }
    SamplingRate GetSamplingRate() const override { return m_samplingRate; }
    // Stores the rate and, when the sensor shares its clock, copies it to
    // every linked settings; a call made while one is under way does nothing.
    void SetSamplingRate(SamplingRate rate, bool flag) override;
    bool GetZeroOnStart() const override;
    bool RunZeroOnStart() override;
    QVector<SamplingRate>& GetRateOptions() override { return m_rateOptions; }
    bool IsAvailable() const override { return true; }
    void StepRateFaster() override;
    void StepRateSlower() override;
    bool CanStepRateFaster() override;
    bool CanStepRateSlower() override;
    bool ClampToSensorRange(SamplingRate& rate) override;
    // The sensor as the hardware manager holds it now; null once it is gone.
    Drosk::ISensor* GetSensor() const override { return LiveSensor(); }
    // "[<sensor name>], SR = <rate>".
    QString ToString() const override;

    void SetConnectedFlag(int connected) { m_connected = connected; }

    // A copy with the rates and the sensor, new options and no links, owned
    // by the settings set newOwnerSettingsId.
    ZSensorSettings* Clone(int newOwnerSettingsId) const;
    // Links the two when the hardware groups their sensors; other then takes
    // this rate.
    void LinkWith(ZSensorSettings* other);
    void UnlinkAll();
    int GetLinkCount() const { return m_links.size(); }
    // Clamps the rate to the sensor's limits and, when asked, gives it to
    // the hardware sensor and keeps the period the sensor took. 0.
    int ApplySamplingRate(const SamplingRate& rate, bool applyToHardware);
    // The standard rates within the sensor's limits (the fast-monitor limit
    // while the active settings record in that mode).
    void RebuildRateOptions();
    void SubscribeToController();
    void UnsubscribeFromController();

    int GetOwnerSettingsId() const { return m_ownerSettingsId; }
    void SetOwnerSettingsId(int id) { m_ownerSettingsId = id; }
    const SamplingRate& GetTrueSamplingRate() const { return m_trueSamplingRate; }

private:
    void OnExperimentSettingsChanged(ExperimentControls::IExperimentControl& sender,
                                     ExperimentControls::ZExperimentControlEventArgs& args);
    // Whether the owner set may change rates now; the stepped rate when it
    // may and the step moves the rate the asked way.
    bool StepsTo(bool faster, SamplingRate& stepped);
    void StepRate(bool faster);
    QUuid SensorUuid() const;
    Drosk::ISensor* FindHardwareSensor() const;
    // A hardware reset or a workbook's hardware deletes sensors and makes
    // new ones under the same ids while settings still name them, and the
    // news of the removal may come later: the sensor is found by its id at
    // each use, never kept.
    Drosk::ISensor* LiveSensor() const;

    int m_connected = 0;
    SamplingRate m_samplingRate;
    SamplingRate m_trueSamplingRate;
    QVector<SamplingRate> m_rateOptions;
    QUuid m_sensorUuid;
    int m_ownerSettingsId;
    QMap<QUuid, ZSensorSettings*> m_links;
    int m_setRateDepth = 0;
};
