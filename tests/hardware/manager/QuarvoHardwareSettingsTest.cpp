// The hardware set-up of a workbook: saved, loaded again, and thrown away by
// a restore.
#include <gtest/gtest.h>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "core/support/XmlDocumentLoader.h"
#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/SavedHardwareSettings.h"
#include "hardware/manager/SupportEverything.h"
#include "hardware/manager/detection/DetectionFakes.h"

#include <QtXml/QDomDocument>

namespace {

using HardwareTestSupport::AsManaged;
using HardwareTestSupport::HardwareEventLog;
using HardwareTestSupport::ManagedInterfaceMaker;
using HardwareTestSupport::ScriptedBLEScanner;

// Each test starts with a fresh hardware object, a maker and a log tied to it. Save and Load work
// on separate documents, so a test can write the set-up, change the hardware and load something
// else without one overwriting the other.
class QuarvoHardwareSettings : public ::testing::Test {
protected:
    // Loads the text as the saved hardware settings.
    void Load(const QString& text)
    {
        // A failed ASSERT returns from this helper only, not from the test that called it. After a
        // parse failure the hardware is left as it was, and the test runs on with its own
        // expectations.
        ASSERT_TRUE(XmlDocumentLoader::Load(m_saved, text, QStringLiteral("test settings")));
        hardware.LoadSettings(m_saved.documentElement());
    }
    QDomElement Save() { return HardwareTestSupport::SaveHardwareSettings(hardware, m_written); }
    QVector<int> InterfaceTypes() const
    {
        QVector<int> types;
        // The types keep the order in which the hardware lists its interfaces, so comparisons with
        // this list check order as well as content.
        for (Drosk::IInterface* interface : hardware.GetInterfaces())
            types.append(dynamic_cast<QuarvoInterface*>(interface)->GetType());
        return types;
    }

    // Members are built in declaration order and destroyed in reverse, so the maker is there
    // before the hardware and outlives it. At this point only the address of the hardware can be
    // used, not the object itself.
    ManagedInterfaceMaker maker{&hardware};
    QuarvoHardware hardware;
    // Must stay below the hardware, which has to be constructed before the log is given it, and
    // which is then still alive when the log is destroyed.
    HardwareEventLog log{hardware};

private:
    QDomDocument m_saved;
    QDomDocument m_written;
};

TEST_F(QuarvoHardwareSettings, SavingNothingGivesTheAttributesTheDerivativeSettingsAndAnEmptySensorList)
{
    // 7 differs from the 1 that a restore sets, so finding it in the saved attribute shows that
    // the current index was written.
    hardware.SetVirtualWirelessSensorIndex(7);
    const QDomElement saved = Save();
    EXPECT_EQ(saved.attribute(QStringLiteral("Version")), QStringLiteral("1"));
    EXPECT_EQ(saved.attribute(QStringLiteral("VirtualWirelessSensorIndex")), QStringLiteral("7"));
    const QDomElement drosk = saved.firstChildElement(QStringLiteral("DroskSettings"));
    EXPECT_FALSE(drosk.firstChildElement(QStringLiteral("Derivative")).isNull());
    const QDomElement unconnected = saved.firstChildElement(QStringLiteral("UnconnectedSensor"));
    // A missing element also reports no child nodes, so its presence has to be settled before the
    // check for emptiness means anything.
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
    // Going through text means that only what survives being written out is loaded, and that the
    // copy shares nothing with the saved document.
    ASSERT_TRUE(XmlDocumentLoader::Load(copy, saved.ownerDocument().toString(), QStringLiteral("saved")));

    // Registered after the save, so the list is 5, 13, 6 before the load. A load that added to the
    // list instead of replacing it would leave the 6 in place.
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
    // Type 30 stands first, the hardest position for it: linking as soon as it was made would find
    // one interface registered, not three.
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
    // 0 and 1000 lie just outside the range and 999 is its last valid value. The 999 case must
    // stay last, because the check for a missing attribute below relies on the index it leaves
    // behind.
    const std::pair<const char*, int> cases[] = {{"0", 1}, {"1000", 1}, {"-4", 1}, {"12", 12}, {"999", 999}};
    for (const auto& [text, index] : cases) {
        // Starting from 500 tells a rejected value that becomes 1 from one that is merely ignored,
        // which would leave 500.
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
    // The first interface takes 998 and moves the index to 999, the second takes 999. The next
    // step would be 1000, outside the range, so the index wraps to 1.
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
    // The entry that is kept comes last, which shows that a dropped entry does not end the load.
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
    // Both old interfaces were removed, so the type 9 now listed is a newly made one and not the
    // earlier one left standing.
    EXPECT_EQ(log.Count(QStringLiteral("InterfaceRemoved 0")), 2);

    // With 5 as the current type the restore makes nothing in its place, and the type 9 interface
    // from the first restore goes as well.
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
    // Three polls have already run, so a completion logged before the restore must not reach the
    // counts below.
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
    // The counters run on through the test, so 2 after the restore means one further release, not
    // two.
    EXPECT_EQ(windows.releases, 1);
    EXPECT_EQ(dongle.releases, 1);
    hardware.RestoreHardware();
    EXPECT_EQ(windows.releases, 2);
    EXPECT_EQ(dongle.releases, 2);
}

// The view models' part in a restore: a removed sensor or interface makes
// them forget the names they remembered for it.
class NameForgetter final : public ZEventHandlerHost {
public:
    // The delegates hold this object's address and the handlers use the hardware by reference, so
    // it must stay in place while events are raised, and the hardware must outlive it.
    NameForgetter(QuarvoHardware& hardware, QString name) : m_hardware(hardware), m_name(std::move(name))
    {
        hardware.SensorRemoved.AddHandler(
            ZTwoArgDelegate<NameForgetter, NameForgetter, Drosk::IDrosk&, Drosk::SensorEventArgs&>(
                this, &NameForgetter::OnSensorRemoved));
        hardware.InterfaceRemoved.AddHandler(
            ZTwoArgDelegate<NameForgetter, NameForgetter, Drosk::IDrosk&, Drosk::InterfaceRemovedEventArgs&>(
                this, &NameForgetter::OnInterfaceRemoved));
    }

private:
    // The arguments are ignored: the removal of whichever sensor or interface forgets the one name
    // given at construction.
    void OnSensorRemoved(Drosk::IDrosk&, Drosk::SensorEventArgs&) { m_hardware.ForgetName(m_name); }
    void OnInterfaceRemoved(Drosk::IDrosk&, Drosk::InterfaceRemovedEventArgs&) { m_hardware.ForgetName(m_name); }
    QuarvoHardware& m_hardware;
    QString m_name;
};

TEST_F(QuarvoHardwareSettings, RestorePutsBackTheNamesItsEventsMadeListenersForget)
{
    auto* interface = AsManaged(hardware.CreateInterface(5, 0));
    // With a sensor on the interface, the restore has both a sensor and an interface to remove, so
    // both handlers come into play.
    interface->Place(*new QuarvoSensor(500), 0);
    hardware.RememberName(QStringLiteral("SN-4411"));
    const NameForgetter forgetter(hardware, QStringLiteral("SN-4411"));
    hardware.RestoreHardware();
    // The handlers forget the name while the restore is running, so it can only be present now if
    // the restore puts the names back after raising those events.
    EXPECT_TRUE(hardware.HasName(QStringLiteral("SN-4411"))) << "an answered prompt is not asked again";
    // Forgetting still works afterwards: the restore brings a name back once and does not pin it.
    hardware.ForgetName(QStringLiteral("SN-4411"));
    EXPECT_FALSE(hardware.HasName(QStringLiteral("SN-4411")));
}

TEST_F(QuarvoHardwareSettings, RestoreResetsOnlyTheWiredInterfacesAndKeepsEveryWantedSensor)
{
    int wiredResets = 0;
    int wirelessResets = 0;
    bool wirelessDeleted = false;
    auto* wired = AsManaged(hardware.CreateInterface(5, 0));
    auto* wireless = AsManaged(hardware.CreateInterface(1030, 0));
    wired->resets = &wiredResets;
    wireless->resets = &wirelessResets;
    // The flag lives in the test because the interface cannot be asked about its own deletion.
    // After the restore the wireless pointer dangles, so only the flag, the counters and the kept
    // sensors may be read.
    wireless->deleted = &wirelessDeleted;
    auto* wiredKept = new QuarvoSensor(500);
    auto* wirelessKept = new QuarvoSensor(501);
    wired->Place(*wiredKept, 0);
    wireless->Place(*wirelessKept, 0);
    wireless->Place(*new QuarvoSensor(502), 1);
    // Their columns hold a run.
    wiredKept->SetLocked(true);
    // Of the three sensors placed, 500 and 501 are locked and 502 is not. That lock decides which
    // ones the restore keeps.
    wirelessKept->SetLocked(true);
    log.Clear();

    hardware.RestoreHardware();
    EXPECT_EQ(wiredResets, 1);
    EXPECT_EQ(wirelessResets, 0) << "a wireless interface is deleted, not reset";
    EXPECT_TRUE(wirelessDeleted);
    EXPECT_EQ(log.Count(QStringLiteral("InterfaceRemoved 0")), 1) << "announced for the wired one only";
    const QVector<Drosk::ISensor*> unconnected = hardware.GetUnconnectedSensors();
    EXPECT_TRUE(unconnected.contains(wiredKept));
    EXPECT_TRUE(unconnected.contains(wirelessKept));
    EXPECT_EQ(unconnected.size(), 2) << "the sensor without data goes";
    // The sensor outlives its interface, so its link must be cleared or it would point at a
    // deleted object.
    EXPECT_EQ(wirelessKept->GetInterface(), nullptr);
    EXPECT_TRUE(hardware.GetInterfaces().isEmpty());
}

TEST_F(QuarvoHardwareSettings, TheOnBoardInterfaceComesBackAfterEveryLoadAndRestore)
{
    const HardwareTestSupport::SupportEverything support(hardware);
    // Looks the interface up afresh on each call, since every load and restore replaces it and a
    // stored pointer would dangle. The result is -1 when no type 23 is registered.
    auto onBoardSubType = [this] {
        for (Drosk::IInterface* interface : hardware.GetInterfaces())
            if (AsManaged(interface)->GetType() == 23)
                return AsManaged(interface)->GetSubType();
        return -1;
    };
    log.Clear();
    Load(QStringLiteral("<Hardware/>"));
    EXPECT_EQ(InterfaceTypes(), QVector<int>{23}) << "never loaded: made empty";
    EXPECT_EQ(log.Count(QStringLiteral("InterfaceAdded")), 1);

    // Saved settings of the interface apply when the set-up holds them ...
    Load(QStringLiteral(
        "<Hardware Version=\"1\"><Interface Type=\"23\" SubType=\"3\"/><Interface Type=\"5\"/></Hardware>"));
    // Type 23 stays where the set-up lists it and is not added a second time at the end.
    EXPECT_EQ(InterfaceTypes(), (QVector<int>{23, 5}));
    EXPECT_EQ(onBoardSubType(), 3);
    // ... and a set-up without it gets it back with them, announced once.
    log.Clear();
    Load(QStringLiteral("<Hardware><Interface Type=\"5\"/></Hardware>"));
    EXPECT_EQ(InterfaceTypes(), (QVector<int>{5, 23}));
    // The set-up just loaded gives no sub type, so this 3 is carried over from the load before.
    EXPECT_EQ(onBoardSubType(), 3);
    // One for type 5 and one for type 23.
    EXPECT_EQ(log.Count(QStringLiteral("InterfaceAdded")), 2);
    EXPECT_FALSE(hardware.IsLoading());
    // The load before had version 1. Bringing the interface back with its earlier settings must
    // not bring that version back too.
    EXPECT_EQ(hardware.GetLoadedSettingsVersion(), 0) << "the version of the set-up just loaded";

    // A restore makes it again without taking the detectionless family's
    // place: a second restore still makes that interface.
    hardware.CreateInterface(9, 0);
    hardware.RestoreHardware();
    EXPECT_EQ(InterfaceTypes(), (QVector<int>{9, 23}));
    hardware.RestoreHardware();
    // Had the remade type 23 become the current hardware type in the first restore, the second
    // would have had no reason to make type 9.
    EXPECT_EQ(InterfaceTypes(), (QVector<int>{9, 23}));
    EXPECT_EQ(onBoardSubType(), 3);
}

}  // namespace
