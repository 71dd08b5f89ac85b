/*
 * Builds a sensor with real measurement objects on a fake interface, so that tests can load, save
 * and calibrate without a device. SensorRig owns the parts, and its sensor holds pointers to
 * several of them. A test calls Add for each measurement and then Attach if it needs the interface
 * and a channel. The hardware root records the events the sensor raises, and the group database
 * answers from sets that the test fills.
 */
#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/FakeDrosk.h"
#include "hardware/manager/IDatasheetDatabase.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/FakeInterface.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtXml/QDomDocument>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace HardwareTestSupport {

// Sensor groups by hand: (sensor id, group) pairs.
class FakeSensorGroups final : public IDatasheetDatabase {
public:
    QDomElement GetDocumentRoot() const override { return {}; }
    // Returns false without touching the two output arguments, so a caller must not read them.
    bool GetMeasurementUnitInfo(int, int, int&, int&) const override { return false; }
    // The set starts empty, so a sensor is in no group until a test inserts its pair, for example
    // {500, 2}.
    bool IsSensorInGroup(int sensorId, int group) const override { return members.count({sensorId, group}) != 0; }
    bool IsInterfaceInGroup(int interfaceType, int group) const override
    {
        return interfaceMembers.count({interfaceType, group}) != 0;
    }

    std::set<std::pair<int, int>> members;
    // (interface type, group) pairs.
    std::set<std::pair<int, int>> interfaceMembers;
};

// A hardware root that can be sampling and counts the sensor events.
class CountingDrosk final : public TestSupport::FakeDrosk, public ZEventHandlerHost {
public:
    CountingDrosk()
    {
        // The object subscribes to its own events, so handlers and events share one lifetime and
        // need no removal.
        SensorSamplePeriodChanged.AddHandler(
            ZTwoArgDelegate<CountingDrosk, CountingDrosk, Drosk::IDrosk&, Drosk::SensorEventArgs&>(
                this, &CountingDrosk::OnPeriodChanged));
        SensorRenamed.AddHandler(
            ZTwoArgDelegate<CountingDrosk, CountingDrosk, Drosk::IDrosk&, Drosk::SensorEventArgs&>(
                this, &CountingDrosk::OnRenamed));
        HardwareError.AddHandler(ZTwoArgDelegate<CountingDrosk, CountingDrosk, Drosk::IDrosk&, Drosk::ErrorEventArgs&>(
            this, &CountingDrosk::OnError));
    }
    // Tests set the flag directly; nothing here starts or stops any sampling.
    bool IsSampling() const override { return sampling; }

    bool sampling = false;
    // Pointers kept to identify which sensor changed, one per event and in order. They own
    // nothing.
    std::vector<Drosk::ISensor*> periodChanges;
    std::vector<int> errorCodes;
    int renames = 0;

private:
    void OnPeriodChanged(Drosk::IDrosk&, Drosk::SensorEventArgs& args) { periodChanges.push_back(args.sensor); }
    void OnRenamed(Drosk::IDrosk&, Drosk::SensorEventArgs&) { ++renames; }
    void OnError(Drosk::IDrosk&, Drosk::ErrorEventArgs& args) { errorCodes.push_back(args.code); }
};

// One sensor with measurements built from Measurement elements inside a
// Sensor element, on a scripted interface with one channel, under a
// counting hardware root.
class SensorRig {
public:
    // The wait function logs a line such as "Wait 50" in the interface and returns at once, so
    // tests do not pause and can check waits among the other logged calls. It captures this, and
    // the sensor keeps addresses of other members, so a rig must stay where it was constructed.
    explicit SensorRig(int sensorId = 1, const QString& sensorAttributes = {})
        : sensor(sensorId, SensorEnvironment{&hardware, &groups, [this](int ms) { interfaceCalls("Wait", ms); }}),
          m_sensorAttributes(sensorAttributes)
    {
    }

    QuarvoMeasurement& Add(const QString& attributes)
    {
        // Each document has its own heap allocation, so it does not move when the vector grows
        // with the next Add.
        QDomDocument& document = *m_documents.emplace_back(std::make_unique<QDomDocument>());
        // Both strings go into one arg call, which fills the places together, so a percent sign in
        // the first is not taken for a place to fill.
        document.setContent(QStringLiteral("<Sensor %1><Measurement %2/></Sensor>").arg(m_sensorAttributes, attributes));
        auto measurement = std::make_unique<QuarvoMeasurement>();
        measurement->SetSensor(&sensor);
        measurement->LoadFromDatasheet(document.documentElement().firstChildElement(), database, {});
        // Ownership passes to the sensor, and the reference returned is to the object it now
        // holds.
        return *sensor.AddMeasurement(std::move(measurement));
    }

    // Attaches the sensor to the interface on channel index.
    void Attach(int channelIndex = 3)
    {
        channel = std::make_unique<QuarvoInterfaceChannel>(channelIndex);
        sensor.AttachToInterface(&interface);
        // The sensor gets a plain pointer while the rig owns the channel. The next line makes the
        // link in the other direction.
        sensor.SetChannels({channel.get()});
        channel->SetSensor(&sensor);
    }

    void interfaceCalls(const char* name, int value) { interface.Log(QStringLiteral("%1 %2").arg(name).arg(value)); }

    ZDatasheetDatabase database;
    FakeSensorGroups groups;
    CountingDrosk hardware;
    FakeInterface interface;
    std::unique_ptr<QuarvoInterfaceChannel> channel;
    // Declared after the hardware root, groups, interface and channel, so it is destroyed before
    // the objects it points to.
    QuarvoSensor sensor;

private:
    QString m_sensorAttributes;
    std::vector<std::unique_ptr<QDomDocument>> m_documents;
};

}  // namespace HardwareTestSupport
