// A wireless sensor whose columns hold a recorded run outlives whatever its
// device does: the link dropping for one poll or for good, or the user
// declining to take in the device's logged data. One that holds nothing
// goes with the link and comes back as a new sensor with the device. The
// road is the page's: the sensor handler connects the simulated logger, the
// experiment view model harvests a run, the real manager, shim and
// repository follow the device.
#include "app/viewmodels/experiment/WirelessLoggerFixture.h"

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/QuarvoHardware.h"
#include "support/EventLoop.h"

#include <QtCore/QUuid>

#include <optional>
#include <string>
#include <vector>

namespace {

using ExperimentTestSupport::HarvestedSample;
using ExperimentTestSupport::kLoggedLightSensorId;
using ExperimentTestSupport::kLoggedTemperatureSensorId;
using ExperimentTestSupport::kWirelessLoggerType;

// Answers every question of a device with logged data "do not connect"
// while it lives, as a user who declines the harvest.
class DeclineHarvests final : public ZEventHandlerHost {
public:
    explicit DeclineHarvests(Drosk::IDrosk& hardware)
    {
        hardware.ConnectAndHarvestDataQuery.AddHandler(
            ZTwoArgDelegate<DeclineHarvests, DeclineHarvests, Drosk::IDrosk&,
                            Drosk::ConnectAndHarvestDataQueryEventArgs&>(this, &DeclineHarvests::OnQuery));
    }

private:
    void OnQuery(Drosk::IDrosk&, Drosk::ConnectAndHarvestDataQueryEventArgs& query) { query.connect = false; }
};

// What the device does after its sensors came up.
enum class DeviceEvent {
    LinkLostThenConnectedAgain,
    LinkLostForGood,
    HarvestDeclined,
};

struct RecordedSensorCase {
    const char* name;
    DeviceEvent event;
    bool recorded;
};

class WirelessRecordedSensorTest : public ExperimentTestSupport::WirelessLoggerFixture,
                                   public ::testing::WithParamInterface<RecordedSensorCase> {
protected:
    void TearDown() override
    {
        OnEngine([this] { m_decliner.reset(); });
        WirelessLoggerFixture::TearDown();
    }

    // Connects the logger through the page; with a recorded run, the device
    // holds a logged session that the page harvests (and has erased), so
    // both sensors' columns hold it.
    void ConnectTheLogger(bool recorded)
    {
        if (recorded)
            m_logger.HoldLoggedData(ExperimentTestSupport::LoggedTwoChannelSession());
        const std::optional<std::string> connected = ConnectLogger();
        ASSERT_TRUE(connected.has_value());
        if (!recorded)
            return;
        const JsonObject harvested = HarvestLogger(*connected, true);
        ASSERT_EQ(harvested.at("ReturnValue"), JsonValue(true));
        ASSERT_TRUE(harvested.at("RunNumber").IsNumber());
        m_run = int(harvested.at("RunNumber").AsNumber());
    }

    // The manager's connection polls, each followed by what the shim and the
    // repository queued on the way.
    void PollConnections(int polls)
    {
        for (int i = 0; i < polls; ++i) {
            OnEngine([] { QuarvoHardware::Instance()->PollForConnections(); });
            TestSupport::ProcessEventsUntil([] { return false; }, 20);
        }
    }
    void LoseTheLink()
    {
        m_logger.link.Lose();
        PollConnections(1);
    }

    bool ManagerHolds(const QUuid& sensor)
    {
        bool held = false;
        OnEngine([&] { held = QuarvoHardware::Instance()->FindSensorByUuid(sensor) != nullptr; });
        return held;
    }
    // The manager's interfaces of the logger's type, and how many of them
    // are connected.
    struct LoggerInterfaces {
        int listed = 0;
        int connected = 0;
    };
    LoggerInterfaces LoggerInterfacesNow()
    {
        LoggerInterfaces found;
        OnEngine([&] {
            for (Drosk::IInterface* interface : QuarvoHardware::Instance()->GetInterfaces())
                if (interface != nullptr && interface->GetType() == kWirelessLoggerType) {
                    ++found.listed;
                    found.connected += interface->IsConnected() ? 1 : 0;
                }
        });
        return found;
    }
    bool LoggerInterfaceConnected() { return LoggerInterfacesNow().connected > 0; }

    // The sensor of that id as the logger brought it up, with its column
    // and the values its run holds.
    struct Watched {
        int id = 0;
        QUuid sensor;
        QUuid column;
        std::vector<HarvestedSample> run;
    };
    Watched Watch(int sensorId)
    {
        Watched watched;
        watched.id = sensorId;
        if (Drosk::ISensor* sensor = LoggerSensor(sensorId))
            OnEngine([&] { watched.sensor = sensor->GetUuid(); });
        watched.column = MeasurementId(sensorId);
        if (m_run > 0)
            watched.run = ColumnRunValues(watched.column, m_run);
        return watched;
    }

    std::optional<DeclineHarvests> m_decliner;
    int m_run = 0;
};

TEST_P(WirelessRecordedSensorTest, ARecordedSensorAndItsRunStayAndOneWithoutGoes)
{
    const RecordedSensorCase& tested = GetParam();
    ConnectTheLogger(tested.recorded);
    const std::vector<Watched> before = {Watch(kLoggedTemperatureSensorId), Watch(kLoggedLightSensorId)};
    for (const Watched& sensor : before) {
        ASSERT_FALSE(sensor.sensor.isNull());
        ASSERT_EQ(sensor.run.empty(), !tested.recorded);
    }

    LoseTheLink();
    EXPECT_FALSE(LoggerInterfaceConnected());
    for (const Watched& sensor : before)
        EXPECT_EQ(ManagerHolds(sensor.sensor), tested.recorded);

    switch (tested.event) {
    case DeviceEvent::LinkLostThenConnectedAgain:
        ASSERT_TRUE(ConnectLogger().has_value());
        PollConnections(1);
        break;
    case DeviceEvent::LinkLostForGood:
        PollConnections(3);
        // The interface stays only for the sensors that keep it.
        EXPECT_EQ(LoggerInterfacesNow().listed, tested.recorded ? 1 : 0);
        break;
    case DeviceEvent::HarvestDeclined:
        // The device logged again while away; the user declines to take it
        // in, so the device is not connected.
        m_logger.HoldLoggedData(ExperimentTestSupport::LoggedTwoChannelSession());
        OnEngine([this] { m_decliner.emplace(*QuarvoHardware::Instance()); });
        EXPECT_FALSE(ConnectLogger().has_value());
        PollConnections(2);
        EXPECT_FALSE(LoggerInterfaceConnected());
        // The sensors the declined connection brought up went again; the
        // logger's sensors are the kept ones.
        for (const Watched& sensor : before)
            EXPECT_EQ(Watch(sensor.id).sensor, tested.recorded ? sensor.sensor : QUuid());
        break;
    }

    for (const Watched& sensor : before) {
        SCOPED_TRACE(sensor.sensor.toString().toStdString());
        EXPECT_EQ(ManagerHolds(sensor.sensor), tested.recorded);
        if (tested.recorded) {
            EXPECT_EQ(ColumnRunValues(sensor.column, m_run), sensor.run);
        }
    }
    if (tested.event == DeviceEvent::LinkLostThenConnectedAgain) {
        // The device is back with its sensors: the kept ones when they hold
        // a run, new ones otherwise.
        EXPECT_TRUE(LoggerInterfaceConnected());
        const std::vector<Watched> after = {Watch(kLoggedTemperatureSensorId), Watch(kLoggedLightSensorId)};
        for (size_t i = 0; i < after.size(); ++i) {
            ASSERT_FALSE(after[i].sensor.isNull());
            EXPECT_EQ(after[i].sensor == before[i].sensor, tested.recorded);
            EXPECT_EQ(after[i].run, before[i].run);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    DeviceEvents, WirelessRecordedSensorTest,
    ::testing::Values(RecordedSensorCase{"LinkLostThenConnectedAgainRecorded",
                                         DeviceEvent::LinkLostThenConnectedAgain, true},
                      RecordedSensorCase{"LinkLostThenConnectedAgainNothingRecorded",
                                         DeviceEvent::LinkLostThenConnectedAgain, false},
                      RecordedSensorCase{"LinkLostForGoodRecorded", DeviceEvent::LinkLostForGood, true},
                      RecordedSensorCase{"LinkLostForGoodNothingRecorded", DeviceEvent::LinkLostForGood, false},
                      RecordedSensorCase{"HarvestDeclinedRecorded", DeviceEvent::HarvestDeclined, true},
                      RecordedSensorCase{"HarvestDeclinedNothingRecorded", DeviceEvent::HarvestDeclined, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
