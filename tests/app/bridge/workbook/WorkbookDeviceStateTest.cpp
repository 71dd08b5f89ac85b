// The remembered cart accessory settings in a workbook, through the
// "save" and "open" requests of "ApplicationService" on the real
// dispatcher and data-engine thread, over a hardware root with one cart.
#include "app/bridge/ApplicationService.h"

#include "app/bridge/workbook/WorkbookLibrarySections.h"
#include "app/bridge/workbook/StagedDeviceState.h"
#include "app/engine/shim/CartFakes.h"
#include "app/engine/shim/DeviceStateStore.h"
#include "app/support/BackEndFixture.h"
#include "app/support/FakeEngineLibraries.h"

#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <QtXml/QDomDocument>

namespace {

using AppTestSupport::RequestText;
using CartTestSupport::CartHardware;
using CartTestSupport::FakeAccessory;
using CartTestSupport::FakeCart;
using CartTestSupport::FakeCartOutput;

class CartLibraries final : public AppTestSupport::NoExtraEngineLibraries {
public:
    explicit CartLibraries(CartHardware& hardware) : m_hardware(hardware) {}
    Drosk::IDrosk* GetHardware() override { return &m_hardware; }

private:
    CartHardware& m_hardware;
};

const QString kCartId = QStringLiteral("{00000000-0000-0000-0000-0000000000c1}");
const QString kFanId = QStringLiteral("{00000000-0000-0000-0000-0000000000f1}");

class WorkbookDeviceStateTest : public AppTestSupport::BackEndFixture {
protected:
    std::unique_ptr<IDataEngineLibraries> MakeLibraries() override
    {
        return std::make_unique<CartLibraries>(m_hardware);
    }

    void SetUp() override
    {
        m_cart.uuid = QUuid(kCartId);
        m_cart.accessories = {&m_display, &m_launcher};
        m_fan.uuid = QUuid(kFanId);
        m_hardware.interfaces = {&m_cart};
        m_hardware.outputs = {&m_fan};
        BackEndFixture::SetUp();
        ForgetDeviceState();
        ASSERT_EQ(Ask("staging", "createStagingArea", R"({"clearExistingStaging":true})"), JsonValue(true));
    }

    void TearDown() override
    {
        ForgetDeviceState();
        BackEndFixture::TearDown();
    }

    void ForgetDeviceState()
    {
        OnEngine([] {
            DeviceStateStore::Instance() = DeviceStateStore();
            WorkbookLibrarySections::LegacyFan() = WorkbookLibrarySections::LegacyFanSetting();
        });
    }

    JsonValue Ask(const std::string& id, const std::string& method, const std::string& params = "{}")
    {
        m_page->Send(RequestText(id, "ApplicationService", method, params));
        const auto reply = m_page->WaitReply(id);
        EXPECT_TRUE(reply.has_value()) << method;
        return reply ? reply->result : JsonValue("no reply");
    }

    JsonValue SaveTo(const QString& name)
    {
        return Ask("save", "save", "{\"sourceFilePath\":\"" + m_outside.filePath(name).toStdString() + "\"}");
    }

    JsonValue Open(const QString& name)
    {
        return Ask("open", "open", "{\"sourceFilePath\":\"" + m_outside.filePath(name).toStdString() + "\"}");
    }

    CartHardware m_hardware;
    FakeCart m_cart;
    FakeAccessory m_display{3};
    FakeAccessory m_launcher{2};
    FakeCartOutput m_fan{7};
    QTemporaryDir m_outside;
};

TEST_F(WorkbookDeviceStateTest, AWorkbookWithAccessorySettingsOpensWithThemAndSavesThemUnchanged)
{
    EXPECT_EQ(SaveTo(QStringLiteral("plain.vrlab")), JsonValue(true));
    EXPECT_EQ(WorkbookTestSupport::StagedDeviceState(), QString()) << "nothing remembered, no element";

    OnEngine([this] {
        QDomDocument document;
        document.setContent(QStringLiteral(R"(<TrundleAccessoryState>
            <TrundleVectorDisplayState EUID="%1" VectorDisplayMeasType="1" VectorDisplayRangeF="2.5"/>
            <LobberState LobberTriggerType="1" LobberTriggerDistance="0.8"/>
            <TrundleFanState EUID="%2" Thrust="45" EnableOnRecord="TRUE"/>
            <TrundleMotorState EUID="{00000000-0000-0000-0000-0000000000e1}" Thrust="20"/>
            </TrundleAccessoryState>)")
                                .arg(kCartId, kFanId));
        DeviceStateStore::Instance().LoadFromXml(document.documentElement(), &m_hardware);
    });
    ASSERT_EQ(SaveTo(QStringLiteral("carts.vrlab")), JsonValue(true));
    const QString saved = WorkbookTestSupport::StagedDeviceState();
    EXPECT_TRUE(saved.contains(QStringLiteral("TrundleMotorState"))) << saved.toStdString();

    // A fresh process: nothing remembered, the cart as it came.
    ForgetDeviceState();
    m_cart.sent.clear();
    m_fan.amplitude = -1.0;
    m_fan.mode = -1;
    ASSERT_EQ(SaveTo(QStringLiteral("other.vrlab")), JsonValue(true));
    EXPECT_EQ(WorkbookTestSupport::StagedDeviceState(), QString());

    ASSERT_EQ(Open(QStringLiteral("carts.vrlab")), JsonValue(true));
    EXPECT_EQ(m_cart.sent, (QStringList{QStringLiteral("display 1 2.5"), QStringLiteral("trigger 1 0.8")}));
    EXPECT_EQ(m_fan.amplitude, 45.0);
    EXPECT_EQ(m_fan.mode, 2);
    ASSERT_EQ(SaveTo(QStringLiteral("again.vrlab")), JsonValue(true));
    EXPECT_EQ(WorkbookTestSupport::StagedDeviceState(), saved);
}

TEST_F(WorkbookDeviceStateTest, TheOldFanElementWaitsForAFanAndThenBecomesARememberedSetting)
{
    QDomDocument document;
    document.setContent(QStringLiteral(R"(<Workbook><AirvaneState Thrust="65" EnableOnRecord="TRUE"/>
        <AirvaneState/></Workbook>)"));
    const QDomElement full = document.documentElement().firstChildElement();
    const QDomElement empty = full.nextSiblingElement();
    WorkbookLibrarySections::LegacyFanSetting setting;
    bool remembered = true;
    const auto read = [&](const QDomElement& element) {
        OnEngine([&] {
            WorkbookLibrarySections().LoadAirvaneState(element);
            setting = WorkbookLibrarySections::LegacyFan();
            remembered = DeviceStateStore::Instance().HasActiveFanState();
        });
    };

    read(full);
    EXPECT_TRUE(setting.pending) << "no fan cart and no fan accessory";
    EXPECT_EQ(setting.thrust, 65.0);
    EXPECT_TRUE(setting.enableOnRecord);
    EXPECT_FALSE(remembered);

    read(empty);
    EXPECT_EQ(setting.thrust, 65.0) << "a missing attribute keeps the value before";
    EXPECT_TRUE(setting.pending);

    FakeAccessory fanAccessory(1, &m_fan);
    m_cart.accessories.append(&fanAccessory);
    m_fan.on = true;
    read(empty);
    EXPECT_FALSE(setting.pending) << "the fan took it";
    EXPECT_TRUE(remembered);
    EXPECT_EQ(m_fan.amplitude, 65.0);
    EXPECT_EQ(m_fan.mode, 2);
    EXPECT_FALSE(m_fan.on);

    read(QDomElement());
    EXPECT_FALSE(setting.pending) << "no element, nothing pending";
    OnEngine([this] { m_cart.accessories.removeLast(); });
}

}  // namespace
