#pragma once

// The hardware manager of the settings fuzz targets: it makes sensors from
// their elements and owns those an interface hands it.
#include "fuzz/hardware/DatasheetFuzzFolder.h"
#include "hardware/api/FakeDrosk.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/interfaces/IInterfaceHost.h"

#include <QtXml/QDomElement>

#include <algorithm>
#include <memory>
#include <vector>

// A manager that owns the sensors the interface hands it.
class SettingsFuzzHost final : public TestSupport::FakeDrosk, public IInterfaceHost {
public:
    explicit SettingsFuzzHost(const ZDatasheetDatabase& database) : m_database(database) {}
    ~SettingsFuzzHost() override
    {
        for (QuarvoSensor* sensor : m_kept)
            delete sensor;
    }

    QuarvoSensor* CreateSensorFromElement(const QDomElement& element) override
    {
        auto sensor = std::make_unique<QuarvoSensor>(element.attribute(QStringLiteral("ID")).toInt(),
                                                     SensorEnvironment{this, &m_database, {}});
        return sensor->LoadFromDatasheet(element, m_database, {}) ? sensor.release() : nullptr;
    }
    void AddUnconnectedSensor(QuarvoSensor* sensor) override { Keep(sensor); }
    QuarvoSensor* FindUnconnectedSensorById(int) const override { return nullptr; }
    QuarvoSensor* TakeUnconnectedSensorById(int) override { return nullptr; }
    QuarvoSensor* TakeUnconnectedSensorByUuid(int, const QUuid&) override { return nullptr; }
    QuarvoSensor* FindDisconnectedSensor(int, int&, int&) const override { return nullptr; }
    void ClearChannelSensor(int, int) override {}
    void SetDetachedSensorChannels(QuarvoSensor* sensor, const QVector<Drosk::IInterfaceChannel*>&) override
    {
        Keep(sensor);
    }
    void ForgetDetachedSensor(QuarvoSensor* sensor) override
    {
        m_kept.erase(std::remove(m_kept.begin(), m_kept.end(), sensor), m_kept.end());
    }
    void RaiseSensorAdded(QuarvoSensor*) override {}
    bool IsSensorSupported(int) override { return true; }
    void OnSensorsChanged(QuarvoSensor*, QuarvoSensor*) override {}
    IDigitalAdapterPorts* GetDigitalAdapter(bool) override { return nullptr; }
    void CopyInterfaceList(std::vector<QuarvoInterface*>& interfaces) const override { interfaces.clear(); }
    void RemoveUnusedInterfaces() override {}
    void GetUnusedDrivers(std::vector<UsbDriver*>& drivers) const override { drivers.clear(); }
    bool ReleaseUsbDriver(UsbDriver*) override { return false; }
    bool FindStashedDriver(const QString&) override { return false; }
    void SetInterfaceBeingConnected(QuarvoInterface*) override {}
    bool RunsWithoutIdleThread() const override { return false; }
    bool IsWorkbookSaveFlagSet() const override { return true; }
    QString GetDirectUsbAddressText() const override { return {}; }
    QString GetNoDeviceAddressText() const override { return {}; }

private:
    void Keep(QuarvoSensor* sensor)
    {
        if (std::find(m_kept.begin(), m_kept.end(), sensor) == m_kept.end())
            m_kept.push_back(sensor);
    }

    const ZDatasheetDatabase& m_database;
    std::vector<QuarvoSensor*> m_kept;
};


// The run's datasheet database, loaded once from the target's datasheets.
inline const ZDatasheetDatabase& SettingsFuzzDatabase(const char* datasheets)
{
    static ZDatasheetDatabase* database = [datasheets] {
        DatasheetFuzz::WriteSensorsFile(QStringLiteral("datasheets.xml"), datasheets);
        auto* loaded = new ZDatasheetDatabase;
        loaded->Load();
        return loaded;
    }();
    return *database;
}
