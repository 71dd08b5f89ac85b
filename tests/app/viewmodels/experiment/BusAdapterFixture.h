#pragma once

// The experiment fixture with a sensor-bus adapter the test plugs into the
// simulated USB bus, found the way the program meets it: by the engine's own
// hardware manager over datasheets that list the tests' bus sensors among
// the program's supported ones. Sensors go into and out of the adapter's
// ports while it stays plugged.
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"

#include "app/engine/DataEngineController.h"
#include "app/engine/SupportedSensorInterfaceTypes.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "app/engine/shim/WiredInterfaceRegistration.h"
#include "hardware/manager/BusSensorDatasheets.h"
#include "hardware/wired/usb/UsbDriverMgr.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"

#include <QtCore/QCoreApplication>

#include <optional>
#include <utility>
#include <vector>

namespace ExperimentTestSupport {

class BusAdapterFixture : public ExperimentViewModelFixture {
protected:
    void PrepareResources() override
    {
        QFile file(SensorsFolder() + QStringLiteral("/datasheets.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray datasheets = TestSupport::ShippedDatasheetsWithABusSensor();
        ASSERT_EQ(file.write(datasheets), datasheets.size());
        file.close();
        ASSERT_TRUE(SupportSensors(QString::number(TestSupport::kBusSensorId)));
    }
    // The program's supported sensors take the ids ("2101,2102") in.
    bool SupportSensors(const QString& ids)
    {
        return EditDatasheets(SensorsFolder(), [&](QString& text) {
            const QString supported = QStringLiteral(R"(<Group ID="31" SensorIDs=")");
            const int at = text.indexOf(supported);
            if (at < 0)
                return false;
            text.insert(at + static_cast<int>(supported.size()), ids + QLatin1Char(','));
            return true;
        });
    }
    void SetUp() override
    {
        UseCableBusInPlaceOfMachines(&m_bus);
        ExperimentViewModelFixture::SetUp();
        ASSERT_TRUE(DataEngineController::SetSupportedSensorInterfaceTypes(SupportedSensorInterfaceTypes::Second));
        OnEngine([] {});
    }
    void TearDown() override
    {
        if (m_key != 0)
            UnplugAdapter();
        ExperimentViewModelFixture::TearDown();
        UseCableBusInPlaceOfMachines(nullptr);
        UsbDriverMgrList::InstalledCablePlatform() = {};
    }

    void PollForConnections()
    {
        OnEngine([] { QuarvoHardware::Instance()->PollForConnections(); });
        QCoreApplication::processEvents();
        OnEngine([] {});
    }
    // The adapter answers the sensor's id on the port from its next poll.
    void PutSensorInPort(int channel, int sensorId)
    {
        m_adapter.SetChannelStatus(channel, QByteArray(10, '\0') + '\x01');
        m_adapter.QueueSensorAnswers(channel, std::vector<std::optional<QByteArray>>(
                                                  4, SensorBusSim::SimulatedSensorBusDevice::SensorIdAnswer(sensorId)));
    }
    // Plugs the adapter with a sensor of each id in the ports in turn (0
    // leaves a port empty) and polls.
    void PlugAdapter(const std::vector<int>& sensorIds)
    {
        m_adapter.SetInAnswer(0xF2, 0, 0, QByteArray("\x01\x08", 2));
        for (std::size_t channel = 0; channel < sensorIds.size(); ++channel)
            if (sensorIds[channel] != 0)
                PutSensorInPort(static_cast<int>(channel), sensorIds[channel]);
        m_key = m_bus.Plug(m_adapter);
        PollForConnections();
    }
    void UnplugAdapter()
    {
        m_bus.Unplug(std::exchange(m_key, 0));
        PollForConnections();
        PastTheShimsRemoval();
    }
    // The sensor in the port leaves while the adapter stays.
    void TakeSensorFromPort(int channel)
    {
        m_adapter.SetChannelStatus(channel, QByteArray(11, '\0'));
        PollForConnections();
        PastTheShimsRemoval();
    }
    void PutSensorBack(int channel, int sensorId)
    {
        PutSensorInPort(channel, sensorId);
        PollForConnections();
    }
    // Past the shim's delayed removal of what left, and a data poll that
    // reaches every sensor the manager still holds.
    void PastTheShimsRemoval()
    {
        EXPECT_TRUE(TestSupport::ProcessEventsUntil(
            [this] {
                bool pending = false;
                OnEngine([&] {
                    if (QuarvoLibShim* shim = m_controller->Libraries().GetLibraryShim())
                        pending = shim->IsRemovalPending();
                });
                return !pending;
            },
            3000));
        TestSupport::ProcessEventsFor(50);
        OnEngine([] { QuarvoHardware::Instance()->PollForData(); });
    }
    // The first measurement's column of the sensor of that id the manager
    // holds; null when it holds none.
    QUuid FirstColumnOf(int sensorId)
    {
        QUuid column;
        OnEngine([&] {
            for (Drosk::ISensor* sensor : QuarvoHardware::Instance()->GetSensors())
                if (sensor->GetId() == sensorId && !sensor->GetMeasurements().empty())
                    column = sensor->GetMeasurements().front()->GetUuid();
        });
        return column;
    }

    Platform::SimulatedUsbBus m_bus;
    SensorBusSim::SimulatedSensorBusDevice m_adapter{2};
    std::uint64_t m_key = 0;
};

}  // namespace ExperimentTestSupport
