// A cart's remembered accessory settings through "save", "resetSubsystems"
// and "open" of "ApplicationService", over the program's own libraries with
// a simulated wireless cart connected to the real hardware manager: what
// the workbook brings back is checked where the cart receives it.
#include "app/engine/handler/RealLibrariesFixture.h"

#include "app/bridge/workbook/StagedDeviceState.h"
#include "app/engine/shim/DeviceStateStore.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IHardwareAsset.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IOutput.h"
#include "hardware/bluetooth/IBLEScanner.h"
#include "hardware/bluetooth/protocol/SensorCommands.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "platform/bluetooth/BleRadio.h"
#include "platform/bluetooth/SimulatedBleRadio.h"
#include "sim/devices/bluetooth/NamedDeviceScanner.h"
#include "sim/devices/bluetooth/SimulatedSensorLink.h"
#include "sim/devices/bluetooth/SimulatedWirelessSensor.h"

#include <QtCore/QFile>
#include <QtXml/QDomDocument>

#include <vector>

namespace {

constexpr int kCartType = 1029;
constexpr int kFanKind = 1;
constexpr int kLauncherKind = 2;
// The fan's level command on the accessory port.
constexpr quint8 kFanLevelCommand = 166;
const QString kCartName = QStringLiteral("Cart 123-456");

class WorkbookCartStateTest : public AppTestSupport::RealLibrariesFixture {
protected:
    std::unique_ptr<IDataEngineLibraries> MakeLibraries() override
    {
        auto libraries = RealLibrariesFixture::MakeLibraries();
        // The shipped set names no wireless interface: the cart's is added.
        QFile file(SensorsFolder() + QStringLiteral("/datasheets.xml"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        text.replace(QStringLiteral("</Interfaces>"), QStringLiteral(R"(
    <Interface ID="1029" NameTag="Cart">
      <Channel ID="0" Type="Quadrin"/>
      <Channel ID="1" Type="Quadrin"/>
      <Channel ID="2" Type="Quadrin"/>
      <Channel ID="3" Type="Quadrin"/>
    </Interface>
  </Interfaces>)"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return libraries;
    }

    void SetUp() override
    {
        Platform::InstallBleRadio(&m_radio);
        m_cart.SetDeviceNames(kCartName.toStdString(), "Cart");
        m_systemScanner.devices[kCartName] = &m_link;
        RealLibrariesFixture::SetUp();
        ForgetDeviceState();
        ASSERT_EQ(Ask("createStagingArea", R"({"clearExistingStaging":true})"), JsonValue(true));
    }

    void TearDown() override
    {
        OnEngine([this] {
            if (Drosk::IInterface* cart = Cart())
                cart->ConnectToHardware(QString());
        });
        ForgetDeviceState();
        RealLibrariesFixture::TearDown();
        Platform::InstallBleRadio(nullptr);
    }

    // The store lives as long as the process: each test starts and ends
    // with nothing remembered.
    static void ForgetDeviceState()
    {
        OnEngine([] { DeviceStateStore::Instance() = DeviceStateStore(); });
    }

    JsonValue Ask(const std::string& method, const std::string& params = "{}")
    {
        return m_page->AskResult("ApplicationService", method, params);
    }
    JsonValue SaveTo(const QString& name)
    {
        return Ask("save", "{\"sourceFilePath\":\"" + m_outside.filePath(name).toStdString() + "\"}");
    }
    JsonValue Open(const QString& name)
    {
        return Ask("open", "{\"sourceFilePath\":\"" + m_outside.filePath(name).toStdString() + "\"}");
    }

    // Runs on the engine thread: the manager's cart, null without one.
    Drosk::IInterface* Cart() const
    {
        QuarvoLibShim* shim = m_controller->Libraries().GetLibraryShim();
        if (shim == nullptr || shim->GetHardware() == nullptr)
            return nullptr;
        for (Drosk::IInterface* interface : shim->GetHardware()->GetInterfaces())
            if (interface != nullptr && interface->GetType() == kCartType && interface->IsConnected())
                return interface;
        return nullptr;
    }

    // The user connects the cart: the manager makes its interface, which
    // finds the accessory on its port at its first connection poll.
    bool ConnectCart()
    {
        bool connected = false;
        OnEngine([&] {
            Drosk::IDrosk* hardware = m_controller->Libraries().GetLibraryShim()->GetHardware();
            Drosk::IInterface* cart = hardware->ConnectWirelessDevice(kCartType, 0, kCartName, false, 0);
            connected = cart != nullptr && cart->ConnectToHardware(kCartName);
            if (auto* polled = dynamic_cast<QuarvoInterface*>(cart))
                polled->PollForConnections();
        });
        m_cart.WaitUntilIdle();
        return connected;
    }

    // What the cart hears when a run is prepared: the last CUSTOM_CMD 2
    // payload (its launcher's trigger) and the commands of its accessory
    // port; each empty when none came.
    struct Prepared {
        std::vector<quint8> trigger;
        std::vector<std::vector<quint8>> accessoryCommands;
    };
    Prepared PrepareRun()
    {
        const size_t commandsBefore = m_cart.Commands().size();
        const size_t accessoryBefore = m_cart.AccessoryPort().Commands().size();
        OnEngine([this] {
            auto* cart = dynamic_cast<QuarvoInterface*>(Cart());
            ASSERT_NE(cart, nullptr);
            EXPECT_TRUE(cart->PrepareSampling());
        });
        m_cart.WaitUntilIdle();
        Prepared heard;
        const auto commands = m_cart.Commands();
        for (size_t i = commandsBefore; i < commands.size(); ++i)
            if (commands[i].code == SensorCommand::CustomCmd && !commands[i].payload.empty() &&
                commands[i].payload[0] == 2)
                heard.trigger = commands[i].payload;
        const auto accessory = m_cart.AccessoryPort().Commands();
        for (size_t i = accessoryBefore; i < accessory.size(); ++i)
            heard.accessoryCommands.push_back(accessory[i].bytes);
        return heard;
    }

    // The uses the connected cart's accessory of the kind carries; -1
    // without a connected cart or such an accessory.
    int AccessoryUses(int kind)
    {
        int uses = -1;
        OnEngine([&] {
            if (Drosk::IInterface* cart = Cart())
                for (Drosk::IHardwareAccessory* accessory : cart->GetAccessoriesOfKind(kind))
                    uses = int(accessory->GetHardwareAsset()->GetUseCount());
        });
        return uses;
    }

    // The EUID text of the connected cart's fan output; empty without one.
    QString FanId()
    {
        QString id;
        OnEngine([&] {
            if (Drosk::IInterface* cart = Cart())
                for (Drosk::IHardwareAccessory* accessory : cart->GetAccessoriesOfKind(kFanKind))
                    if (accessory->GetOutput() != nullptr)
                        id = accessory->GetOutput()->GetUuid().toString(QUuid::WithBraces);
        });
        return id;
    }

    // The shim's store reads the element, as a workbook's reading gives it.
    void ReadDeviceState(const QString& element)
    {
        OnEngine([&] {
            QDomDocument document;
            ASSERT_TRUE(document.setContent(element));
            DeviceStateStore::Instance().LoadFromXml(document.documentElement(),
                                                     m_controller->Libraries().GetLibraryShim()->GetHardware());
        });
    }

    // A new experiment: the hardware starts afresh, so the user connects
    // the cart again.
    void ResetAndReconnect(int kind)
    {
        ASSERT_EQ(Ask("resetSubsystems"), JsonValue(true));
        ASSERT_TRUE(m_page->WaitEvent("SubsytemReset", 5000).has_value());
        ASSERT_EQ(AccessoryUses(kind), -1) << "the reset let the cart go";
        ASSERT_TRUE(ConnectCart());
    }
    // Opening starts the hardware afresh too; the cart is connected after.
    void OpenAndReconnect(const QString& name, int kind)
    {
        ASSERT_EQ(Open(name), JsonValue(true));
        ASSERT_EQ(AccessoryUses(kind), -1) << "the open let the cart go";
        ASSERT_TRUE(ConnectCart());
    }

    // Discovery and connections use this radio and these scanners, not the
    // computer's.
    Platform::SimulatedBleRadio m_radio;
    Sim::SimulatedWirelessSensor m_cart;
    Sim::SimulatedSensorLink m_link{m_cart};
    Sim::NamedDeviceScanner m_systemScanner{BLEScanners::WindowsStandIn()};
    Sim::NamedDeviceScanner m_dongleScanner{BLEScanners::DongleStandIn()};
    QTemporaryDir m_outside;
};

TEST_F(WorkbookCartStateTest, AWorkbooksLauncherTriggerReachesTheCartAfterOpenAndIsSavedUnchanged)
{
    m_cart.AccessoryPort().Plug(kLauncherKind);
    ASSERT_TRUE(ConnectCart());
    ASSERT_EQ(PrepareRun().trigger, (std::vector<quint8>{2, 0, 0, 0})) << "no trigger yet";

    // A launcher set to fire after 0.8 m.
    ReadDeviceState(QStringLiteral(
        R"(<TrundleAccessoryState><LobberState LobberTriggerType="1" LobberTriggerDistance="0.8"/></TrundleAccessoryState>)"));
    ASSERT_EQ(SaveTo(QStringLiteral("launcher.vrlab")), JsonValue(true));
    const QString saved = WorkbookTestSupport::StagedDeviceState();
    ASSERT_TRUE(saved.contains(QStringLiteral("LobberState"))) << saved.toStdString();

    // Nothing remembered after a reset: no element, no trigger.
    ResetAndReconnect(kLauncherKind);
    ASSERT_EQ(SaveTo(QStringLiteral("plain.vrlab")), JsonValue(true));
    EXPECT_EQ(WorkbookTestSupport::StagedDeviceState(), QString());
    EXPECT_EQ(PrepareRun().trigger, (std::vector<quint8>{2, 0, 0, 0}));

    // The cart connected after the open finds the workbook's trigger: 0.8 m
    // in tenths, as a distance trigger (kind 2 with the set bit).
    OpenAndReconnect(QStringLiteral("launcher.vrlab"), kLauncherKind);
    EXPECT_EQ(PrepareRun().trigger, (std::vector<quint8>{2, 0x82, 8, 0}));
    EXPECT_GT(AccessoryUses(kLauncherKind), 0) << "the restored launcher counts as in use";

    ASSERT_EQ(SaveTo(QStringLiteral("again.vrlab")), JsonValue(true));
    EXPECT_EQ(WorkbookTestSupport::StagedDeviceState(), saved);
}

TEST_F(WorkbookCartStateTest, AWorkbooksFanSettingRunsTheFanWithTheRecordingAfterOpen)
{
    m_cart.AccessoryPort().Plug(kFanKind);
    ASSERT_TRUE(ConnectCart());
    const QString fan = FanId();
    ASSERT_FALSE(fan.isEmpty());
    EXPECT_TRUE(PrepareRun().accessoryCommands.empty()) << "a new fan is not switched on with the run";

    // The fan at 45 % while recording.
    ReadDeviceState(
        QStringLiteral(R"(<TrundleAccessoryState><TrundleFanState EUID="%1" Thrust="45" EnableOnRecord="TRUE"/>)"
                       R"(</TrundleAccessoryState>)")
            .arg(fan));
    const std::vector<std::vector<quint8>> running{{kFanLevelCommand, 45}};
    EXPECT_EQ(PrepareRun().accessoryCommands, running) << "applied to the connected fan at once";
    ASSERT_EQ(SaveTo(QStringLiteral("fan.vrlab")), JsonValue(true));
    const QString saved = WorkbookTestSupport::StagedDeviceState();
    ASSERT_TRUE(saved.contains(QStringLiteral("TrundleFanState"))) << saved.toStdString();

    ResetAndReconnect(kFanKind);
    ASSERT_EQ(SaveTo(QStringLiteral("plain.vrlab")), JsonValue(true));
    EXPECT_EQ(WorkbookTestSupport::StagedDeviceState(), QString());
    EXPECT_TRUE(PrepareRun().accessoryCommands.empty());

    OpenAndReconnect(QStringLiteral("fan.vrlab"), kFanKind);
    EXPECT_EQ(FanId(), fan) << "the workbook's fan output";
    EXPECT_EQ(PrepareRun().accessoryCommands, running);

    ASSERT_EQ(SaveTo(QStringLiteral("again.vrlab")), JsonValue(true));
    EXPECT_EQ(WorkbookTestSupport::StagedDeviceState(), saved);
}

}  // namespace
