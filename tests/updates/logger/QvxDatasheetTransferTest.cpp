#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <vector>

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/firmware/SimulatedLoggerFileSystem.h"
#include "support/LogCapture.h"
#include "updates/logger/QvxDatasheetTransfer.h"

namespace {

const QString kQvxTarget = QStringLiteral("\\\\__flash\\datasheets\\");

class QvxDatasheetTransferTest : public ::testing::Test {
protected:
    QvxDatasheetTransferTest() : logger(0x0006)
    {
        usb = std::make_unique<WinUsbDriver>(bus.Open(bus.Plug(logger)),
                                             FirmwareSim::SimulatedLoggerFileSystem::kVendorId, 0x0006, false);
        link = std::make_unique<QuadrinDriver>(usb.get());
        link->SetWaiter([](int) {});
    }

    void Ship(const QString& name, const QByteArray& content) const
    {
        QFile file(QDir(sensors.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    bool Transfer(const QString& language = QStringLiteral("enu"))
    {
        QvxDatasheetTransfer transfer(*link, sensors.path(), language, [this](int p) { progress.push_back(p); });
        return transfer.Run();
    }

    QStringList LoggerFiles() const
    {
        QStringList names;
        for (const auto& file : logger.Files())
            names.append(file.first);
        return names;
    }

    Platform::SimulatedUsbBus bus;
    FirmwareSim::SimulatedLoggerFileSystem logger;
    std::unique_ptr<WinUsbDriver> usb;
    std::unique_ptr<QuadrinDriver> link;
    QTemporaryDir sensors;
    std::vector<int> progress;
    TestSupport::LogCapture log;
};

TEST_F(QvxDatasheetTransferTest, SelectsTheShippedFilesInOrder)
{
    for (const char* name : {"sensors.sds", "Beta.sds", "alpha.sds", "sensor5.sds", "JXSENSOR12.sds", "sensor.sds",
                             "notes.txt"})
        Ship(QLatin1String(name), "x");
    const QStringList sds = {"alpha.sds", "Beta.sds", "sensor.sds", "sensors.sds"};
    const struct {
        const char* language;
        QStringList catalogues;
    } cases[] = {
        {"enu", {"JxSensors_enu.swr"}},
        {"deu", {"JxSensors_deu.swr", "JxSensors_enu.swr"}},
        {"de", {"JxSensors_enu.swr"}},
        {"deut", {"JxSensors_enu.swr"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(QvxDatasheetTransfer::SelectFiles(sensors.path(), QLatin1String(c.language)),
                  sds + c.catalogues + QStringList{"datasheet.lang"});
    }
}

TEST_F(QvxDatasheetTransferTest, ReplacesTheLoggersFolderAndSendsInPieces)
{
    logger.PutFile(kQvxTarget + "old.sds", "old");
    logger.PutFile(kQvxTarget + "datasheet.lang", "old");
    logger.PutFile(QStringLiteral("\\\\__flash\\data\\run1.qvx"), "kept");
    const QByteArray sheet(2500, 's');
    Ship(QStringLiteral("sensors.sds"), sheet);

    ASSERT_TRUE(Transfer());
    EXPECT_EQ(LoggerFiles(), QStringList({"\\\\__flash\\data\\run1.qvx", kQvxTarget + "sensors.sds"}));
    EXPECT_EQ(logger.Files().at(kQvxTarget + "sensors.sds"), sheet);
    EXPECT_EQ(logger.WritesTo(kQvxTarget + "sensors.sds"), (std::vector<int>{1024, 1024, 452}));
    EXPECT_EQ(progress, (std::vector<int>{40, 81, 100}));
}

TEST_F(QvxDatasheetTransferTest, WithNothingToSendTheFolderIsStillEmptied)
{
    logger.PutFile(kQvxTarget + "old.sds", "old");
    EXPECT_TRUE(Transfer(QStringLiteral("fra")));
    EXPECT_TRUE(logger.Files().empty());
    EXPECT_TRUE(progress.empty());
    // Catalogues the program does not ship are no failure.
    EXPECT_EQ(log.Count(QStringLiteral("Could not open file %1").arg(QDir(sensors.path()).filePath("JxSensors_fra.swr"))),
              1);
}

// A shipped file that cannot be read fails the transfer; the others are
// sent, and the logger keeps its old files.
TEST_F(QvxDatasheetTransferTest, AnUnreadableShippedFileFailsTheTransferButNotTheOthers)
{
    logger.PutFile(kQvxTarget + "old.sds", "old");
    Ship(QStringLiteral("a.sds"), "aaaa");
    Ship(QStringLiteral("empty.sds"), "");
    EXPECT_FALSE(Transfer());
    EXPECT_EQ(log.Count(QStringLiteral("Could not read file %1").arg(QDir(sensors.path()).filePath("empty.sds"))), 1);
    EXPECT_EQ(logger.Files().at(kQvxTarget + "a.sds"), QByteArray("aaaa"));
    EXPECT_EQ(logger.Files().count(kQvxTarget + "old.sds"), 1u);
}

TEST_F(QvxDatasheetTransferTest, AFailureHalfwayKeepsTheLoggersOldDatasheets)
{
    logger.PutFile(kQvxTarget + "old.sds", "old");
    Ship(QStringLiteral("a.sds"), "aaaa");
    Ship(QStringLiteral("b.sds"), "bbbb");
    logger.FailWritesTo(kQvxTarget + "b.sds");
    EXPECT_FALSE(Transfer());
    EXPECT_EQ(logger.Files().at(kQvxTarget + "old.sds"), QByteArray("old"));
    EXPECT_EQ(logger.Files().at(kQvxTarget + "a.sds"), QByteArray("aaaa"));
}

TEST_F(QvxDatasheetTransferTest, AFileThatFailsFailsTheTransferButNotTheOthers)
{
    Ship(QStringLiteral("a.sds"), "aaaa");
    Ship(QStringLiteral("b.sds"), "bbbb");
    Ship(QStringLiteral("c.sds"), "cccc");
    const struct {
        const char* name;
        std::function<void()> fault;
        QString logged;
    } cases[] = {
        // The old files go only after every new one was sent: the refused
        // deletion comes first, while sending still succeeds.
        {"delete", [this] { logger.FailDeleteOf(kQvxTarget + "stuck.sds"); },
         QStringLiteral("Unable to delete existing sensor file on Qvx: %1").arg(kQvxTarget + "stuck.sds")},
        {"open", [this] { logger.FailOpenOf(kQvxTarget + "a.sds"); },
         QStringLiteral("Could not open file %1 on the Qvx").arg(kQvxTarget + "a.sds")},
        {"write", [this] { logger.FailWritesTo(kQvxTarget + "b.sds"); },
         QStringLiteral("Could not write file %1 data to Qvx").arg(kQvxTarget + "b.sds")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logger.PutFile(kQvxTarget + "stuck.sds", "old");
        c.fault();
        log.Clear();
        EXPECT_FALSE(Transfer());
        EXPECT_EQ(log.Count(c.logged), 1);
        EXPECT_EQ(logger.Files().at(kQvxTarget + "c.sds"), QByteArray("cccc"));
    }
    // The copy sent before stays when the new one cannot be opened.
    EXPECT_EQ(logger.Files().at(kQvxTarget + "a.sds"), QByteArray("aaaa"));
}

}  // namespace
