#include <gtest/gtest.h>

#include "hardware/wired/serial/BTSocket.h"
#include "support/LogCapture.h"
#include "updates/protocols/BluetoothModuleConfig.h"
#include "updates/protocols/IwrapModuleRig.h"

namespace {

class BluetoothModuleConfigTest : public ::testing::Test, protected IwrapModuleRig {
protected:
    BluetoothModuleConfig config{link.get()};
    TestSupport::LogCapture log;
};

TEST_F(BluetoothModuleConfigTest, ReadsVersionAddressAndName)
{
    ASSERT_TRUE(config.ReadInfo());
    EXPECT_EQ(config.FirmwareVersion().major, 5);
    EXPECT_EQ(config.FirmwareVersion().minor, 0);
    EXPECT_EQ(config.FirmwareVersion().patch, 2);
    EXPECT_EQ(config.FirmwareVersion().build, 1200);
    EXPECT_EQ(config.AddressText(), QStringLiteral("00:07:80:12:0a:bc"));
    EXPECT_EQ(config.Address(), (std::array<quint8, 6>{0x00, 0x07, 0x80, 0x12, 0x0A, 0xBC}));
    EXPECT_EQ(config.Name(), QStringLiteral("WT12-Module"));
    EXPECT_EQ(BluetoothModuleConfig::NameFromTemplate(QStringLiteral("VorrelLink Air %05d"), config.Address()),
              QStringLiteral("VorrelLink Air 02748"));
    EXPECT_GE(Seconds(), 1.0);
}

TEST_F(BluetoothModuleConfigTest, MissingPiecesAreLoggedAndTheRestIsRead)
{
    const struct {
        const char* info;
        const char* settings;
        bool result;
        const char* logged;
        const char* addressText;
        const char* name;
    } cases[] = {
        {"READY.\r\n", "SET BT BDADDR 00:07:80:12:0a:bc\nSET BT NAME Mod", false,
         "FAILED: Could not find BT Module version", "00:07:80:12:0a:bc", "Mod"},
        {"WRAP THOR AI (5.0.2)\r\n", "SET BT BDADDR 00:07:80:12:0a\nSET BT NAME Mod", false,
         "FAILED: Invalid BT Module MAC Address", "", "Mod"},
        {"WRAP THOR AI (5.0.2)\r\n", "SET BT NAME Mod", false, "FAILED: Could not find BT Module MAC Address", "",
         "Mod"},
        {"WRAP THOR AI (5.0.2)\r\n", "SET BT BDADDR 00:07:80:12:0a:bc", false, "FAILED: Could not find BT Module Name",
         "00:07:80:12:0a:bc", ""},
        {"WRAP THOR AI (5.0.2)\r\n", "SET BT BDADDR 00:07:80:12:0a:bc\nSET BT NAME 0123456789012345678901234567890123",
         true, nullptr, "00:07:80:12:0a:bc", "0123456789012345678901234567890"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        module.SetInfoAnswer(c.info);
        module.SetSettingLines(c.settings);
        log.Clear();
        BluetoothModuleConfig fresh(link.get());
        EXPECT_EQ(fresh.ReadInfo(), c.result);
        if (c.logged) {
            EXPECT_EQ(log.Count(QLatin1String(c.logged)), 1);
        }
        EXPECT_EQ(fresh.AddressText(), QLatin1String(c.addressText));
        EXPECT_EQ(fresh.Name(), QLatin1String(c.name));
    }
}

TEST_F(BluetoothModuleConfigTest, SettingsAreWrittenAndChecked)
{
    config.SetName(QStringLiteral("VorrelLink Air 02748"));
    ASSERT_TRUE(config.ApplySettings());
    EXPECT_EQ(module.PairingClears(), 1);
    EXPECT_EQ(module.SettingLines(), QByteArray("SET BT BDADDR 00:07:80:12:0a:bc\r\n"
                                                "SET BT NAME VorrelLink Air 02748\r\n"
                                                "SET BT AUTH * 8096\r\n"
                                                "SET BT SSP 3 0\r\n"
                                                "SET BT CLASS 240408\r\n"
                                                "SET CONTROL INIT sdp add 00000000-deca-fade-deca-deafdecacaff "
                                                "Wireless iAP\r\n"
                                                "SET CONTROL CD 80 0\r\n"
                                                "SET BT PAGEMODE 3 2000 1\r\n"
                                                "SET CONTROL ECHO 3\r\n"));
    EXPECT_FALSE(log.Contains(QStringLiteral("8096")));
}

TEST_F(BluetoothModuleConfigTest, TheCheckNamesTheFirstSettingThatDidNotTake)
{
    module.IgnoreSettingsStartingWith("SET BT PAGEMODE");
    config.SetName(QStringLiteral("VorrelLink Air 02748"));
    EXPECT_FALSE(config.ApplySettings());
    EXPECT_EQ(log.Count(QStringLiteral("FAILED: Could not find BT cmd 'SET BT PAGEMODE 3 2000 1'")), 1);
}

TEST_F(BluetoothModuleConfigTest, ThePinIsTheSharedSettingAndNeverLogged)
{
    const QString before = BTSocket::BluetoothPin();
    BTSocket::SetBluetoothPin(QStringLiteral("4711"));
    module.IgnoreSettingsStartingWith("SET BT AUTH");
    config.SetName(QStringLiteral("Mod"));
    EXPECT_FALSE(config.ApplySettings());
    BTSocket::SetBluetoothPin(before);
    EXPECT_EQ(log.Count(QStringLiteral("FAILED: Could not find BT cmd 'SET BT AUTH * ****'")), 1);
    EXPECT_FALSE(log.Contains(QStringLiteral("4711")));

    module.IgnoreSettingsStartingWith({});
    BTSocket::SetBluetoothPin(QStringLiteral("4711"));
    EXPECT_TRUE(config.ApplySettings());
    BTSocket::SetBluetoothPin(before);
    EXPECT_TRUE(module.SettingLines().contains("SET BT AUTH * 4711\r\n"));
}

TEST_F(BluetoothModuleConfigTest, AMissingNameFailsTheCheck)
{
    module.IgnoreSettingsStartingWith("SET BT NAME");
    config.SetName(QStringLiteral("VorrelLink Air 02748"));
    EXPECT_FALSE(config.ApplySettings());
    EXPECT_EQ(log.Count(QStringLiteral("FAILED: Could not find BT name 'VorrelLink Air 02748'")), 1);
}

}  // namespace
