// The hardware set-up of a workbook: saved, loaded again, and thrown away by
// a restore.
#include <gtest/gtest.h>

#include "core/support/XmlDocumentLoader.h"
#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/SavedHardwareSettings.h"
#include "hardware/manager/detection/DetectionFakes.h"

#include <QtXml/QDomDocument>

namespace {

using HardwareTestSupport::AsManaged;
using HardwareTestSupport::HardwareEventLog;
using HardwareTestSupport::ManagedInterfaceMaker;
using HardwareTestSupport::ScriptedBLEScanner;

class QuarvoHardwareSettings : public ::testing::Test {
protected:
    // Loads the text as the saved hardware settings.
    void Load(const QString& text)
    {
        ASSERT_TRUE(XmlDocumentLoader::Load(m_saved, text, QStringLiteral("test settings")));
        hardware.LoadSettings(m_saved.documentElement());
    }
    QDomElement Save() { return HardwareTestSupport::SaveHardwareSettings(hardware, m_written); }
    QVector<int> InterfaceTypes() const
    {
        QVector<int> types;
        for (Drosk::IInterface* interface : hardware.GetInterfaces())
            types.append(dynamic_cast<QuarvoInterface*>(interface)->GetType());
        return types;
    }

    ManagedInterfaceMaker maker{&hardware};
    QuarvoHardware hardware;
    HardwareEventLog log{hardware};

private:
    QDomDocument m_saved;
    QDomDocument m_written;
};

TEST_F(QuarvoHardwareSettings, SavingNothingGivesTheAttributesTheDerivativeSettingsAndAnEmptySensorList)
{
    hardware.SetVirtualWirelessSensorIndex(7);
    const QDomElement saved = Save();
    EXPECT_EQ(saved.attribute(QStringLiteral("Version")), QStringLiteral("1"));
    EXPECT_EQ(saved.attribute(QStringLiteral("VirtualWirelessSensorIndex")), QStringLiteral("7"));
    const QDomElement drosk = saved.firstChildElement(QStringLiteral("DroskSettings"));
    EXPECT_FALSE(drosk.firstChildElement(QStringLiteral("Derivative")).isNull());
    const QDomElement unconnected = saved.firstChildElement(QStringLiteral("UnconnectedSensor"));
    ASSERT_FALSE(unconnected.isNull());
    EXPECT_FALSE(unconnected.hasChildNodes());
    EXPECT_TRUE(saved.firstChildElement(QStringLiteral("Interface")).isNull());
}

TEST_F(QuarvoHardwareSettings, SavedInterfacesComeBackInOrderAndReplaceTheOnesRegistered)
{
    hardware.CreateInterface(5, 0);
    hardware.CreateInterface(13, 2);
    const QDomElement saved = Save();
    QDomDocument copy;
    ASSERT_TRUE(XmlDocumentLoader::Load(copy, saved.ownerDocument().toString(), QStringLiteral("saved")));

    hardware.CreateInterface(6, 0);
    log.Clear();
    hardware.LoadSettings(copy.documentElement());
    EXPECT_EQ(InterfaceTypes(), (QVector<int>{5, 13}));
    EXPECT_EQ(AsManaged(hardware.GetInterfaces()[1])->GetSubType(), 2);
    EXPECT_EQ(log.Count(QStringLiteral("InterfaceAdded")), 2) << "once each, after its identity";
    EXPECT_EQ(log.Count(QStringLiteral("SettingsLoaded")), 1);
    EXPECT_FALSE(hardware.IsLoading());
    EXPECT_EQ(hardware.GetLoadedSettingsVersion(), 1);
}

TEST_F(QuarvoHardwareSettings, ThePairingInterfaceLinksItsSensorsOnceEveryInterfaceIsBack)
{
    Load(QStringLiteral("<Hardware Version=\"1\"><Interface Type=\"30\"/><Interface Type=\"5\"/>"
                        "<Interface Type=\"6\"/></Hardware>"));
    ASSERT_EQ(InterfaceTypes(), (QVector<int>{30, 5, 6}));
    // Once, after the last interface, so that sensors saved after it are
    // there to be paired.
    EXPECT_EQ(AsManaged(hardware.GetInterfaces()[0])->restoredAmong, std::vector<int>{3});
    EXPECT_TRUE(AsManaged(hardware.GetInterfaces()[1])->restoredAmong.empty());
}

TEST_F(QuarvoHardwareSettings, TheWirelessIndexOutsideOneTo999BecomesOne)
{
    const std::pair<const char*, int> cases[] = {{"0", 1}, {"1000", 1}, {"-4", 1}, {"12", 12}, {"999", 999}};
    for (const auto& [text, index] : cases) {
        hardware.SetVirtualWirelessSensorIndex(500);
        Load(QStringLiteral("<Hardware VirtualWirelessSensorIndex=\"%1\"/>").arg(QLatin1String(text)));
        EXPECT_EQ(hardware.GetVirtualWirelessSensorIndex(), index) << text;
    }
    Load(QStringLiteral("<Hardware/>"));
    EXPECT_EQ(hardware.GetVirtualWirelessSensorIndex(), 999) << "absent: unchanged";
    EXPECT_EQ(hardware.GetLoadedSettingsVersion(), 0);
}

TEST_F(QuarvoHardwareSettings, WirelessInterfacesWithoutIdentityAreNamedFromTheIndex)
{
    Load(QStringLiteral("<Hardware VirtualWirelessSensorIndex=\"998\">"
                        "<Interface Type=\"1030\"/><Interface Type=\"1031\"/></Hardware>"));
    const QVector<Drosk::IInterface*> interfaces = hardware.GetInterfaces();
    ASSERT_EQ(interfaces.size(), 2);
    EXPECT_EQ(AsManaged(interfaces[0])->deviceName, QStringLiteral("xxx-998"));
    EXPECT_EQ(AsManaged(interfaces[1])->deviceName, QStringLiteral("xxx-999"));
    EXPECT_EQ(hardware.GetVirtualWirelessSensorIndex(), 1);
}

TEST_F(QuarvoHardwareSettings, UnknownTypesAndSensorlessSensorOnlyInterfacesAreNotKept)
{
    Load(QStringLiteral("<Hardware><Interface/><Interface Type=\"1057\"/><Interface Type=\"x\"/>"
                        "<Interface Type=\"7\"/></Hardware>"));
    EXPECT_EQ(InterfaceTypes(), (QVector<int>{7}));
    EXPECT_FALSE(hardware.IsLoading());
}

TEST_F(QuarvoHardwareSettings, LoadingTakesTheSensorsOffTheInterfacesItReplaces)
{
    auto* interface = AsManaged(hardware.CreateInterface(5, 0));
    auto* sensor = new QuarvoSensor(500);
    interface->Place(*sensor, 0);
    log.Clear();
    Load(QStringLiteral("<Hardware/>"));
    EXPECT_EQ(log.Count(QStringLiteral("SensorRemoved")), 1);
    EXPECT_TRUE(hardware.GetInterfaces().isEmpty());
}

TEST_F(QuarvoHardwareSettings, RestoreLeavesOneInterfaceOfADetectionlessTypeAndResetsTheIndex)
{
    hardware.CreateInterface(5, 0);
    hardware.CreateInterface(9, 0);
    hardware.SetVirtualWirelessSensorIndex(40);
    log.Clear();
    hardware.RestoreHardware();
    EXPECT_EQ(InterfaceTypes(), (QVector<int>{9}));
    EXPECT_EQ(hardware.GetVirtualWirelessSensorIndex(), 1);
    EXPECT_EQ(log.Count(QStringLiteral("HardwareRestored")), 1);
    EXPECT_EQ(log.Count(QStringLiteral("InterfaceRemoved 0")), 2);

    hardware.SetCurrentHardwareType(5);
    hardware.RestoreHardware();
    EXPECT_TRUE(hardware.GetInterfaces().isEmpty());
}

TEST_F(QuarvoHardwareSettings, RestoreCountsThePollsAfreshAndKeepsTheNamesAndTheRunningTimers)
{
    for (int poll = 0; poll < 3; ++poll)
        hardware.PollForConnections();
    hardware.RememberName(QStringLiteral("Lab cart"));
    hardware.StartCollectionTimers();
    log.Clear();
    hardware.RestoreHardware();
    EXPECT_TRUE(hardware.AreCollectionTimersActive());
    EXPECT_TRUE(hardware.HasName(QStringLiteral("Lab cart")));
    hardware.StopCollectionTimers();
    for (int poll = 0; poll < 2; ++poll)
        hardware.PollForConnections();
    EXPECT_EQ(log.Count(QStringLiteral("HardwareResetComplete")), 0);
    hardware.PollForConnections();
    EXPECT_EQ(log.Count(QStringLiteral("HardwareResetComplete")), 1) << "the third poll after the restore";
}

TEST_F(QuarvoHardwareSettings, ALoadAndARestoreEachHaveBothBleScannersReleaseTheirDevices)
{
    ScriptedBLEScanner windows(BLEScanners::WindowsStandIn());
    ScriptedBLEScanner dongle(BLEScanners::DongleStandIn());
    Load(QStringLiteral("<Hardware/>"));
    EXPECT_EQ(windows.releases, 1);
    EXPECT_EQ(dongle.releases, 1);
    hardware.RestoreHardware();
    EXPECT_EQ(windows.releases, 2);
    EXPECT_EQ(dongle.releases, 2);
}

}  // namespace
