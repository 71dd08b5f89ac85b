#include <gtest/gtest.h>

#include <QtCore/QtEndian>

#include "support/LogCapture.h"
#include "updates/QuarvoFirmwareDevice.h"
#include "updates/QuarvoFirmwareManager.h"
#include "updates/detection/WiredDeviceProbe.h"
#include "updates/programmer/QuadrinProgrammer.h"
#include "updates/support/FirmwareLinkRig.h"

namespace {

using Space = FirmwareSim::SimulatedFirmwareDevice::Space;

QByteArray Word(quint32 word)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(word, bytes.data());
    return bytes;
}

quint32 WordOf(const QByteArray& bytes)
{
    return qFromLittleEndian<quint32>(bytes.constData());
}

// Where each family keeps its unique ID, read and written over the link.
TEST(WiredDeviceProbe, ReadsAndWritesTheUniqueIdWhereTheFamilyKeepsIt)
{
    struct Case {
        int product;
        const char* text;
        int generation;
        Space space;
        quint32 address;
    };
    const Case cases[] = {
        {16, "F", 1, Space::Memory, 0x40008010},  // written as the ID block
        {17, "F", 1, Space::Memory, 0x20005FF0},
        {5, "F", 1, Space::External, 0x3FFF0},
        {2, "F", 1, Space::Memory, 0x40001F00},
        {12, "F", 2, Space::Memory, 0xA003FFF0},
        {1030, "F", 1, Space::Memory, 0x100001FC},
        {1030, "F", 2, Space::Memory, 0x23F8},
    };
    WiredDeviceProbe probe{FirmwarePause::Real()};
    for (const Case& test : cases) {
        FirmwareLinkRig rig(test.product);
        rig.device.SetDeviceInfo(0, 1, 0, QString::fromLatin1(test.text));
        rig.device.SetHardwareGeneration(test.generation);
        rig.device.Put(test.space, test.address, Word(0x5A5A0001));
        EXPECT_EQ(probe.ReadDeviceUniqueId(rig.usb.get()), 0x5A5A0001u) << test.product;

        QuarvoFirmwareDevice device(nullptr);
        device.SetUsbDriver(rig.usb.get());
        FirmwareComponent component;
        component.generation = test.generation;
        device.SetComponents({component});
        ASSERT_TRUE(probe.WriteUniqueId(device)) << test.product;
        EXPECT_NE(device.GetUniqueId(), 0u);
        EXPECT_EQ(WordOf(rig.device.Bytes(test.space, test.address, 4)), device.GetUniqueId()) << test.product;
        EXPECT_EQ(probe.ReadDeviceUniqueId(rig.usb.get()), device.GetUniqueId()) << test.product;
    }
    EXPECT_EQ(probe.ReadDeviceUniqueId(nullptr), 0u);
}

TEST(WiredDeviceProbe, FamiliesWithoutAPlaceReadNoneAndWriteAsTheirRowSays)
{
    WiredDeviceProbe probe{FirmwarePause::Real()};
    {
        // Product 12 at generation 1 never holds an ID but needs none.
        FirmwareLinkRig rig(12);
        rig.device.Put(Space::Memory, 0xA003FFF0, Word(7));
        EXPECT_EQ(probe.ReadDeviceUniqueId(rig.usb.get()), 0u);
        QuarvoFirmwareDevice device(nullptr);
        device.SetUsbDriver(rig.usb.get());
        device.SetComponents({FirmwareComponent{}});
        rig.device.ClearRequests();
        EXPECT_TRUE(probe.WriteUniqueId(device));
        EXPECT_TRUE(rig.device.RequestsOf(0xA0).empty());
    }
    {
        // A Cablet in its own firmware ('G') keeps none.
        FirmwareLinkRig rig(2);
        rig.device.SetDeviceInfo(0, 2, 0, QStringLiteral("G"));
        EXPECT_EQ(probe.ReadDeviceUniqueId(rig.usb.get()), 0u);
        QuarvoFirmwareDevice device(nullptr);
        device.SetUsbDriver(rig.usb.get());
        EXPECT_FALSE(probe.WriteUniqueId(device));
    }
    QuarvoFirmwareDevice unconnected(nullptr);
    EXPECT_FALSE(probe.WriteUniqueId(unconnected));
}

TEST(WiredDeviceProbe, TheTrevaxoFlashWordTakesAnIdOnlyWhileErased)
{
    WiredDeviceProbe probe{FirmwarePause::Real()};
    struct Case {
        quint32 word;
        bool written;
        bool programmed;
    };
    const Case cases[] = {{0xFFFFFFFF, true, true}, {0, false, false}, {0x12345678, true, false}};
    for (const Case& test : cases) {
        FirmwareLinkRig rig(3);
        rig.device.Put(Space::Flash, 0xFFFC, Word(test.word));
        QuarvoFirmwareDevice device(nullptr);
        device.SetUsbDriver(rig.usb.get());
        EXPECT_EQ(probe.WriteUniqueId(device), test.written) << test.word;
        EXPECT_EQ(rig.device.RequestsOf(0xFB, 0x05).size(), test.programmed ? 1u : 0u) << test.word;
        const quint32 stored = WordOf(rig.device.Bytes(Space::Flash, 0xFFFC, 4));
        EXPECT_EQ(stored, test.programmed ? device.GetUniqueId() : test.word) << test.word;
        if (test.written && !test.programmed) {
            EXPECT_EQ(device.GetUniqueId(), test.word);
        }
    }
}

TEST(WiredDeviceProbe, AFailedIdWriteIsReportedAsFailed)
{
    WiredDeviceProbe probe{FirmwarePause::Real()};
    FirmwareLinkRig rig(17);
    QuarvoFirmwareDevice device(nullptr);
    device.SetUsbDriver(rig.usb.get());
    // The device information, then the write.
    rig.device.FailRequestNumber(2);
    EXPECT_FALSE(probe.WriteUniqueId(device));
    EXPECT_EQ(WordOf(rig.device.Bytes(Space::Memory, 0x20005FF0, 4)), 0u);
}

// A device whose write failed midway stays in its boot loader; it registers
// again in boot mode under the ID written before the switch, and the next
// write brings its firmware back.
class WiredDeviceRecovery : public testing::Test {
protected:
    WiredDeviceRecovery() : rig(16), manager(&probe)
    {
        rig.device.SetDeviceInfo(0, 1, 4, QStringLiteral("F Mar052021093015"));
        rig.device.SetBootLoaderInfo(0, 9, QStringLiteral("B"));
    }

    QuarvoFirmwareDevice& Registered()
    {
        QuarvoFirmwareDevice* device = manager.FindDeviceByDriver(rig.usb.get());
        EXPECT_NE(device, nullptr);
        return *device;
    }

    // The device leaves and comes back with a new USB driver.
    void Return()
    {
        manager.RemoveDevice(rig.usb.get());
        rig.Reconnect();
        ASSERT_TRUE(manager.AddDevice(rig.usb.get()));
    }

    bool WriteFirmware()
    {
        QuadrinProgrammer programmer(rig.pause);
        programmer.SetLink(rig.link.get());
        programmer.SetImageBytes(image);
        return programmer.WriteByBootLoader();
    }

    TestSupport::LogCapture log;
    FirmwareLinkRig rig;
    WiredDeviceProbe probe{rig.pause};
    QuarvoFirmwareManager manager;
    QByteArray image = QByteArray(9000, '\x3C');
};

TEST_F(WiredDeviceRecovery, AnInterruptedWriteLeavesTheBootLoaderForTheNextUpdate)
{
    ASSERT_TRUE(manager.AddDevice(rig.usb.get()));
    QuarvoFirmwareDevice& first = Registered();
    const int firstRecord = first.GetId();
    EXPECT_FALSE(first.IsBootMode());
    ASSERT_EQ(first.Components().size(), 1);
    EXPECT_EQ(first.Components()[0].type, 35);
    EXPECT_EQ(first.Components()[0].current[1], 4);
    EXPECT_EQ(first.Components()[0].buildDate, QStringLiteral("Mar 05 2021 09:30:150"));

    // The flow's switch: an ID to be known by, then the boot loader.
    ASSERT_TRUE(first.WriteUniqueId());
    const quint32 id = first.GetUniqueId();
    first.SetUpdateState(FirmwareDeviceAwaitingReturn);
    ASSERT_TRUE(rig.link->SetDeviceMode(0));
    Return();
    QuarvoFirmwareDevice& returned = Registered();
    EXPECT_EQ(returned.GetId(), firstRecord);
    EXPECT_EQ(returned.GetUpdateState(), FirmwareDeviceUpdateDue);
    EXPECT_TRUE(returned.IsBootMode());

    // Erases, then pages: the fifth page's write fails.
    rig.device.FailRequestNumber(3 + 2 * 4 + 1);
    EXPECT_FALSE(WriteFirmware());
    EXPECT_TRUE(rig.device.IsInBootLoader());
    returned.FinishUpdate(true);

    Return();
    QuarvoFirmwareDevice& again = Registered();
    // A failed update is not waited for: the device registers anew.
    EXPECT_NE(again.GetId(), firstRecord);
    EXPECT_TRUE(again.IsBootMode());
    EXPECT_EQ(again.GetUniqueId(), id);
    EXPECT_EQ(again.Components()[0].current[0], 0);
    EXPECT_EQ(again.Components()[0].current[1], 9);

    ASSERT_TRUE(WriteFirmware());
    EXPECT_FALSE(rig.device.IsInBootLoader());
    again.FinishUpdate(false);
    Return();
    EXPECT_FALSE(Registered().IsBootMode());
    EXPECT_EQ(Registered().Components()[0].current[1], 4);
}

}  // namespace
