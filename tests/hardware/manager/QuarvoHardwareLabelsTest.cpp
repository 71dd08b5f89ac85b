#include <gtest/gtest.h>

#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/ManagerSensors.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "support/LogCapture.h"

namespace {

using HardwareTestSupport::AsManaged;
using HardwareTestSupport::HardwareEventLog;
using HardwareTestSupport::ManagedInterface;
using HardwareTestSupport::ManagedInterfaceMaker;
using HardwareTestSupport::ManagerSensors;

class QuarvoHardwareLabelling : public ::testing::Test {
protected:
    ManagedInterface* Add(int type, int subtype = 0, const QString& deviceName = {})
    {
        auto* interface = new ManagedInterface(type, subtype);
        interface->deviceName = deviceName;
        hardware.AddInterface(interface, {});
        return interface;
    }
    static QStringList Labels(const std::vector<ManagedInterface*>& interfaces)
    {
        QStringList labels;
        for (const ManagedInterface* interface : interfaces)
            labels.append(interface->label);
        return labels;
    }

    ManagedInterfaceMaker maker;
    QuarvoHardware hardware;
};

TEST_F(QuarvoHardwareLabelling, PlainInterfacesAreLetteredFromAToZAndThenWithTwoLetters)
{
    std::vector<ManagedInterface*> plain;
    for (int i = 0; i < 28; ++i)
        plain.push_back(Add(5));
    EXPECT_EQ(Labels(plain).mid(0, 3), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(plain[25]->label, QStringLiteral("Z"));
    EXPECT_EQ(plain[26]->label, QStringLiteral("AA"));
    EXPECT_EQ(plain[27]->label, QStringLiteral("AB"));
}

TEST_F(QuarvoHardwareLabelling, NeverLetteredTypesAndEmptyBuiltInInterfacesAreSkipped)
{
    ManagedInterface* first = Add(5);
    Add(12);
    Add(15);
    ManagedInterface* builtIn = Add(23);
    builtIn->label = QStringLiteral("keep");
    ManagedInterface* second = Add(5);
    EXPECT_EQ(Labels({first, second}), (QStringList{"A", "B"}));
    EXPECT_EQ(builtIn->label, QStringLiteral("keep"));
}

TEST_F(QuarvoHardwareLabelling, AWirelessSensorShowsItsDeviceNameAndTheModeDecidesThePlainLabel)
{
    struct Case {
        int mode;
        const char* plainLabel;
    };
    for (const Case& test : {Case{0, "old"}, Case{1, ""}, Case{2, ""}}) {
        ManagedInterfaceMaker localMaker;
        QuarvoHardware local;
        auto* plain = new ManagedInterface(5, 0);
        auto* wireless = new ManagedInterface(1030, 0);
        wireless->deviceName = QStringLiteral("GDX-TMP 0P1");
        local.AddInterface(plain, {});
        plain->label = QStringLiteral("old");
        local.AddInterface(wireless, {});
        local.AssignInterfaceLetters(test.mode, false);
        EXPECT_EQ(wireless->label, QStringLiteral("GDX-TMP 0P1")) << test.mode;
        EXPECT_EQ(plain->label, QString::fromLatin1(test.plainLabel)) << test.mode;
    }
}

TEST_F(QuarvoHardwareLabelling, ASinglePlainInterfaceKeepsItsLabelUnderModeZero)
{
    ManagedInterface* plain = Add(5);
    plain->label = QStringLiteral("mine");
    hardware.AssignInterfaceLetters(0, false);
    EXPECT_EQ(plain->label, QStringLiteral("mine"));
    // Mode 1 counts it; alone, it is cleared.
    hardware.AssignInterfaceLetters(1, false);
    EXPECT_TRUE(plain->label.isEmpty());
}

TEST_F(QuarvoHardwareLabelling, ARedAndABlueCartGetTheirTranslatedQualifiers)
{
    TestSupport::LogCapture capture;
    ManagedInterface* red = Add(1029, 1);
    ManagedInterface* blue = Add(1029, 2);
    const QString redText = ZHWResourceInfo::Instance().TranslateInterfaceString(QStringLiteral("TrundleRedQualifier"));
    const QString blueText = ZHWResourceInfo::Instance().TranslateInterfaceString(QStringLiteral("TrundleBlueQualifier"));
    EXPECT_EQ(red->label, redText);
    EXPECT_EQ(blue->label, blueText);
    EXPECT_TRUE(capture.Contains(QStringLiteral("Trying to localize tag TrundleRedQualifier yielded ") + redText));
    EXPECT_TRUE(capture.Contains(QStringLiteral("Trying to localize tag TrundleBlueQualifier yielded ") + blueText));
}

TEST_F(QuarvoHardwareLabelling, SeveralCartsOfAColourShowDeviceNamesOrNumbersPerColour)
{
    ManagedInterface* firstRed = Add(1029, 1);
    ManagedInterface* blue = Add(1029, 2);
    ManagedInterface* secondRed = Add(1029, 1);
    EXPECT_EQ(Labels({firstRed, secondRed, blue}), (QStringList{"1", "2", "1"}));
    firstRed->deviceName = QStringLiteral("CART-7");
    hardware.RefreshTrundleQualifiers();
    EXPECT_EQ(Labels({firstRed, secondRed, blue}), (QStringList{"CART-7", "1", "1"}));
}

TEST_F(QuarvoHardwareLabelling, CartsAreColouredRedAndBlueWhenBothArePresent)
{
    auto* blue = AsManaged(hardware.CreateInterface(1029, 2));
    EXPECT_TRUE(blue->preferredColours.empty());
    auto* red = AsManaged(hardware.CreateInterface(1029, 1));
    EXPECT_EQ(blue->preferredColours, std::vector<quint32>{0xFF0000FFu});
    EXPECT_EQ(red->preferredColours, std::vector<quint32>{0xFFFF0000u});
    auto* secondRed = AsManaged(hardware.CreateInterface(1029, 1));
    EXPECT_EQ(secondRed->preferredColours, std::vector<quint32>{0xFFFF0000u});
    EXPECT_EQ(blue->preferredColours.size(), 1u);
    EXPECT_EQ(red->preferredColours.size(), 1u);
}

TEST_F(QuarvoHardwareLabelling, RelabellingAnnouncesTheSensorsAndTheAccessoryMode)
{
    ManagerSensors sensors(hardware);
    HardwareEventLog log(hardware);
    ManagedInterface* first = Add(5);
    first->Place(*sensors.Make(1), 0);
    first->Place(*sensors.Make(2), 1);
    first->mode = 3;
    log.Clear();
    hardware.RenameInterface(first, QStringLiteral("Q"));
    EXPECT_EQ(first->label, QStringLiteral("Q"));
    EXPECT_EQ(log.Events(),
              (QStringList{"SensorNameChanged", "SensorNameChanged", "AccessoryModeAnnounced 3"}));
    // Letters change only what differs, unless forced.
    hardware.AssignInterfaceLetters(0, false);
    log.Clear();
    Add(5);
    EXPECT_EQ(first->label, QStringLiteral("A"));
    hardware.AssignInterfaceLetters(0, false);
    EXPECT_EQ(log.Count("SensorNameChanged"), 2);
    hardware.AssignInterfaceLetters(0, true);
    EXPECT_EQ(log.Count("SensorNameChanged"), 4);
}

}  // namespace

namespace {

TEST(QuarvoHardwareRelettering, AWirelessInterfaceWithItsLinkRelettersEveryLabelByForce)
{
    QuarvoHardware hardware;
    HardwareTestSupport::ManagerSensors sensors(hardware);
    HardwareEventLog log(hardware);
    auto* first = new ManagedInterface(5, 0);
    auto* wireless = new ManagedInterface(1030, 0);
    hardware.AddInterface(first, {});
    hardware.AddInterface(wireless, {});
    first->Place(*sensors.Make(1), 0);
    log.Clear();
    hardware.ReletterWirelessInterfaces(wireless, true);
    EXPECT_EQ(log.Count("SensorNameChanged"), 0);
    wireless->bleDriver = true;
    hardware.ReletterWirelessInterfaces(wireless, false);
    EXPECT_EQ(log.Count("SensorNameChanged"), 0);
    hardware.ReletterWirelessInterfaces(wireless, true);
    EXPECT_EQ(first->label, QStringLiteral("A"));
    EXPECT_EQ(log.Count("SensorNameChanged"), 1);
}

}  // namespace
