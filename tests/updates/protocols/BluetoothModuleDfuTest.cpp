#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <memory>
#include <vector>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "support/LogCapture.h"
#include "updates/protocols/BluetoothModuleDfu.h"
#include "updates/protocols/DfuFileSuffix.h"
#include "updates/protocols/IwrapModuleRig.h"
#include "updates/support/DfuFiles.h"

namespace {

class DfuProgressRecorder final : public ZEventHandlerHost {
public:
    explicit DfuProgressRecorder(BluetoothModuleDfu& dfu)
    {
        dfu.Progress.AddHandler(ZOneArgDelegate<DfuProgressRecorder, DfuProgressRecorder, int>(this, &DfuProgressRecorder::On));
    }
    void On(int percent) { values.push_back(percent); }
    std::vector<int> values;
};

class BluetoothModuleDfuTest : public ::testing::Test, protected IwrapModuleRig {
protected:
    BluetoothModuleDfuTest() { dfu.SetDriver(link.get()); }

    QString WriteFile(const QByteArray& bytes)
    {
        const QString path = folder.filePath(QStringLiteral("module.dfu"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder;
    BluetoothModuleDfu dfu;
    DfuProgressRecorder progress{dfu};
    TestSupport::LogCapture log;
};

TEST_F(BluetoothModuleDfuTest, DownloadsTheImageInBlocksAndFinishes)
{
    const QByteArray image = DfuImageOf(2046);
    ASSERT_TRUE(dfu.OpenFile(WriteFile(DfuFileOf(image))));
    ASSERT_TRUE(dfu.Run());
    EXPECT_EQ(dfu.GetState(), BluetoothModuleDfu::kComplete);
    EXPECT_EQ(module.TextReceived(), QByteArray("BOOT 0001\r\n"));
    EXPECT_EQ(module.BlockSizes(), (std::vector<int>{1023, 1023}));
    EXPECT_EQ(module.Downloaded(), image);
    EXPECT_TRUE(module.IsManifested());
    EXPECT_EQ(module.Restarts(), 1);
    EXPECT_EQ(module.ParityChanges(), (std::vector<int>{0, 2, 0}));
    EXPECT_EQ(module.BootPinChanges(), (std::vector<int>{0, 1}));
    // Status, detach, status, reset in the application; then in DFU mode
    // status and download per block, status and the empty end block.
    EXPECT_EQ(module.RequestCodes(), (std::vector<int>{3, 0, 3, 0x107, 3, 3, 1, 3, 1, 3, 1}));
    EXPECT_EQ(module.AcknowledgementsReceived(), 11);
    EXPECT_TRUE(log.Contains(QStringLiteral("Link established, beginning download")));
    EXPECT_TRUE(log.Contains(QStringLiteral("BT Upgrade Complete!")));

    std::vector<int> expected = {0, 25};
    for (int i = 0; i < 60; ++i)
        expected.push_back(50 + i / 2);
    for (int i = 0; i < 40; ++i)
        expected.push_back(80 + i / 2);
    expected.push_back(100);
    EXPECT_EQ(progress.values, expected);
    EXPECT_GE(Seconds(), 100.0);
}

TEST_F(BluetoothModuleDfuTest, TheLinkMessagesAreEchoedAsReceived)
{
    ASSERT_TRUE(dfu.OpenFile(WriteFile(DfuFileOf({}))));
    ASSERT_TRUE(dfu.Run());
    const std::vector<QByteArray> sent = module.LinkFramesSent();
    const std::vector<QByteArray> echoed = module.LinkFramesReceived();
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(echoed, sent);
    // An empty image goes straight to the end block.
    EXPECT_TRUE(module.BlockSizes().empty());
    EXPECT_TRUE(module.IsManifested());
}

TEST_F(BluetoothModuleDfuTest, AnEarlierErrorIsClearedAndAbortedFirst)
{
    module.SetInitialDfuState(BluetoothModuleDfu::kDfuError);
    ASSERT_TRUE(dfu.OpenFile(WriteFile(DfuFileOf(DfuImageOf(10)))));
    ASSERT_TRUE(dfu.Run());
    const std::vector<int> codes = module.RequestCodes();
    ASSERT_GE(codes.size(), 5u);
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 5), (std::vector<int>{3, 4, 6, 3, 0}));
}

TEST_F(BluetoothModuleDfuTest, BadCrcsAndDuplicatesAreSkipped)
{
    module.CorruptNextReplies(2);
    module.SetDuplicateReplies(true);
    ASSERT_TRUE(dfu.OpenFile(WriteFile(DfuFileOf(DfuImageOf(100)))));
    ASSERT_TRUE(dfu.Run());
    EXPECT_EQ(module.BlockSizes(), (std::vector<int>{100}));
    EXPECT_EQ(log.Messages().filter(QStringLiteral("Pkt Failed CRC: ")).size(), 2);
    // Each duplicate is acknowledged again but not taken as the next reply:
    // two acknowledgements per request, but for the reset's and the end
    // block's duplicates, which come when no request waits.
    EXPECT_EQ(module.AcknowledgementsReceived(), 2 * int(module.RequestCodes().size()) - 2);
    EXPECT_EQ(module.RequestCodes(), (std::vector<int>{3, 0, 3, 0x107, 3, 3, 1, 3, 1}));
}

TEST_F(BluetoothModuleDfuTest, ASilentModuleEndsTheLinkSetUp)
{
    module.SetSilent(true);
    ASSERT_TRUE(dfu.OpenFile(WriteFile(DfuFileOf(DfuImageOf(10)))));
    EXPECT_FALSE(dfu.Run());
    EXPECT_TRUE(log.Contains(QStringLiteral("Error!!!: Init failed")));
    EXPECT_GT(Seconds(), 10.0);
    EXPECT_LT(Seconds(), 10.1);
}

TEST_F(BluetoothModuleDfuTest, AReplyLargerThanTheBufferIsNotTaken)
{
    module.SetOversizedStatus(true);
    ASSERT_TRUE(dfu.OpenFile(WriteFile(DfuFileOf(DfuImageOf(10)))));
    EXPECT_FALSE(dfu.Run());
    EXPECT_TRUE(log.Contains(QStringLiteral("!!! Error: Packet response timeout")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Can't get status: ")));
    EXPECT_EQ(module.RequestCodes(), std::vector<int>(1, 3));
}

TEST_F(BluetoothModuleDfuTest, UnsoundFilesAreRefusedBeforeTheModuleIsTouched)
{
    const QByteArray sound = DfuFileOf(DfuImageOf(40));
    QByteArray badSignature = sound;
    badSignature[sound.size() - 6] = 'X';
    QByteArray badLength = sound;
    badLength[sound.size() - 5] = 17;
    QByteArray badCrc = sound;
    badCrc[3] = char(badCrc[3] ^ 0x20);
    const QByteArray cases[] = {sound.right(15), badSignature, badLength, badCrc};
    for (const QByteArray& file : cases) {
        EXPECT_FALSE(dfu.OpenFile(WriteFile(file)));
        EXPECT_FALSE(dfu.Run());
    }
    EXPECT_TRUE(module.ParityChanges().empty());
    EXPECT_TRUE(module.TextReceived().isEmpty());
    EXPECT_TRUE(dfu.OpenFile(WriteFile(DfuFileOf({}))));
}

}  // namespace
