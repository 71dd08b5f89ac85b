// The manager's digital timing service as the manager keeps it: saved and
// loaded with the hardware settings, thrown away by a restore, reset when
// sampling starts, and never left holding channels of a deleted interface.
#include <gtest/gtest.h>

#include "core/support/XmlDocumentLoader.h"
#include "hardware/api/ICustomTimer.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/MacroRig.h"
#include "hardware/wired/sensorbus/digital/QuarvoDigitalInterface.h"

#include <QtXml/QDomDocument>

namespace {

using HardwareTestSupport::ManagedInterface;

constexpr int kDigitalPortsType = 5;

class QuarvoHardwareDigitalService : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write(QStringLiteral("Sensors/datasheets.xml"),
                     "<Datasheets><Sensors><Sensor ID=\"21000\"/></Sensors></Datasheets>");
        ASSERT_GT(database.Load(), 0);
        hardware.SetDatasheetDatabase(&database);
        // Interfaces whose two channels (indexes 1 and 2) are digital.
        QuarvoHardware::RegisterInterfaceMaker(kDigitalPortsType, kDigitalPortsType, [this](int type, int subtype) {
            auto* made = new ManagedInterface(type, subtype, 2, &hardware);
            for (QuarvoInterfaceChannel* channel : made->GetChannelList())
                channel->SetKind(QuarvoInterfaceChannel::JxDigitalKind);
            return made;
        });
    }
    void TearDown() override { QuarvoHardware::ClearInterfaceMakers(); }

    QuarvoDigitalInterface& Service() { return *static_cast<QuarvoDigitalInterface*>(hardware.GetDigitalInterface()); }
    QuarvoInterfaceChannel* DigitalChannel(int interfaceIndex, int channel) const
    {
        return dynamic_cast<QuarvoInterface*>(hardware.GetInterfaces()[interfaceIndex])->GetChannelList()[channel];
    }
    std::vector<Drosk::ICustomTimer*> Timers()
    {
        std::vector<Drosk::ICustomTimer*> timers;
        Service().GetCustomTimers(timers);
        return timers;
    }
    QDomElement Save()
    {
        written.clear();
        QDomElement element = written.createElement(QStringLiteral("Hardware"));
        written.appendChild(element);
        hardware.SaveSettings(element);
        return element;
    }
    void LoadCopyOf(const QDomElement& saved)
    {
        ASSERT_TRUE(XmlDocumentLoader::Load(loaded, saved.ownerDocument().toString(), QStringLiteral("saved")));
        hardware.LoadSettings(loaded.documentElement());
    }

    TestSupport::TemporaryResourceFolder folder{QStringLiteral("resources")};
    ZDatasheetDatabase database;
    QuarvoHardware hardware;
    QDomDocument written;
    QDomDocument loaded;
};

TEST_F(QuarvoHardwareDigitalService, CustomTimersAreSavedAfterTheInterfacesAndComeBackOnTheirChannels)
{
    hardware.CreateInterface(kDigitalPortsType, 0);
    EXPECT_TRUE(Save().firstChildElement(QStringLiteral("Interface")).nextSiblingElement().isNull())
        << "no service yet, no element for it";
    Drosk::ICustomTimer* timer = Service().CreateCustomTimer(QStringLiteral("Gate time"));
    ASSERT_NE(timer, nullptr);
    timer->AddTest(DigitalChannel(0, 1), 2);

    const QDomElement saved = Save();
    const QDomElement last = saved.lastChildElement(QStringLiteral("Interface"));
    EXPECT_EQ(last.attribute(QStringLiteral("Type")), QStringLiteral("15"));
    EXPECT_EQ(last.previousSiblingElement(QStringLiteral("Interface")).attribute(QStringLiteral("Type")),
              QStringLiteral("5"));

    LoadCopyOf(saved);
    ASSERT_EQ(hardware.GetInterfaces().size(), 1) << "the type-15 element is no interface";
    const std::vector<Drosk::ICustomTimer*> timers = Timers();
    ASSERT_EQ(timers.size(), 1u);
    Drosk::IInterfaceChannel* source = nullptr;
    int kind = 0;
    ASSERT_TRUE(timers[0]->GetTest(0, &source, &kind));
    EXPECT_EQ(source, DigitalChannel(0, 1)) << "the channel of the interface loaded with it";
    EXPECT_EQ(kind, 2);
}

TEST_F(QuarvoHardwareDigitalService, ATimerLosesTheChannelsOfAnInterfaceALoadDeletes)
{
    hardware.CreateInterface(kDigitalPortsType, 0);
    Drosk::ICustomTimer* timer = Service().CreateCustomTimer(QStringLiteral("A"));
    timer->AddTest(DigitalChannel(0, 0), 1);
    QDomDocument empty;
    ASSERT_TRUE(XmlDocumentLoader::Load(empty, QStringLiteral("<Hardware/>"), QStringLiteral("empty")));
    hardware.LoadSettings(empty.documentElement());
    ASSERT_TRUE(hardware.GetInterfaces().isEmpty());

    Drosk::IInterfaceChannel* source = nullptr;
    int kind = 0;
    ASSERT_TRUE(timer->GetTest(0, &source, &kind));
    EXPECT_EQ(source, nullptr);
    Service().UpdateDigitalChannels();
    const QDomElement custom = Save().lastChildElement(QStringLiteral("Interface"));
    EXPECT_EQ(custom.attribute(QStringLiteral("Type")), QStringLiteral("15"));
    EXPECT_EQ(custom.elementsByTagName(QStringLiteral("Event")).size(), 0);
}

TEST_F(QuarvoHardwareDigitalService, ARestoreThrowsTheCustomTimersAway)
{
    Service().CreateCustomTimer(QStringLiteral("A"));
    hardware.RestoreHardware();
    EXPECT_TRUE(Save().firstChildElement(QStringLiteral("Interface")).isNull());
    EXPECT_TRUE(Timers().empty());
}

TEST_F(QuarvoHardwareDigitalService, StartingSamplingStartsTheCustomTimersAfresh)
{
    hardware.CreateInterface(kDigitalPortsType, 0);
    QuarvoInterfaceChannel* gate = DigitalChannel(0, 0);
    Drosk::ICustomTimer* timer = Service().CreateCustomTimer(QStringLiteral("A"));
    timer->AddTest(gate, 1);
    timer->AddTest(gate, 2);
    QuarvoMeasurement& measurement = *Service().GetCustomTimerSensor()->GetMeasurementAt(0);
    TestSupport::DeliveryRecorder samples(measurement);
    // Half a sequence before the start.
    Service().DispatchTransition({0.5, 0, gate, 1});

    ASSERT_EQ(hardware.StartSampling(false), 0);
    EXPECT_TRUE(measurement.GetMacro()->GetDeliveryBuffer().IsDirect());
    Service().DispatchTransition({1.0, 0, gate, 2});
    Service().DispatchTransition({2.0, 0, gate, 1});
    Service().DispatchTransition({2.25, 0, gate, 2});
    EXPECT_EQ(samples.Values(), std::vector<double>{0.25});
    hardware.StopSampling(false, false);
}

}  // namespace
