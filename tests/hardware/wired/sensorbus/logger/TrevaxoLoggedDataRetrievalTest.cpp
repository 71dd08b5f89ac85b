#include "hardware/wired/sensorbus/logger/TrevaxoLoggedDataRetrieval.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"
#include "hardware/sensors/virtual/VirtualInterfaceRig.h"
#include "hardware/wired/sensorbus/QuadrinInterface.h"
#include "hardware/wired/sensorbus/logger/TrevaxoLogBuilder.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"
#include "support/LogCapture.h"

namespace {

using namespace TrevaxoLogBuilder;
using SensorBusSim::SimulatedSensorBusDevice;

const char* const kTrevaxoDatasheets = R"(<?xml version="1.0" encoding="UTF-8"?>
<Datasheets>
  <Sensors>
    <Sensor ID="2101" Tag="Voltage" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
    <Sensor ID="2102" Tag="Current" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
  </Sensors>
  <Interfaces>
    <Interface ID="3" NameTag="Adapter">
      <Channel ID="0" Type="Quadrin" PlugDetect="1"/>
    </Interface>
  </Interfaces>
</Datasheets>
)";

constexpr int kTrevaxoProduct = 3;

// The manager's three logged-data events, in order, and the answer to the
// download query.
class LoggedRunRecorder : public ZEventHandlerHost {
public:
    explicit LoggedRunRecorder(Drosk::IDrosk& hardware)
    {
        hardware.DownloadLoggedDataQuery.AddHandler(
            ZTwoArgDelegate<LoggedRunRecorder, LoggedRunRecorder, Drosk::IDrosk&, Drosk::DownloadLoggedDataQueryArgs&>(
                this, &LoggedRunRecorder::OnQuery));
        hardware.LoggedDataRunStarted.AddHandler(
            ZTwoArgDelegate<LoggedRunRecorder, LoggedRunRecorder, Drosk::IDrosk&, Drosk::StartLoggedDataRunArgs&>(
                this, &LoggedRunRecorder::OnStart));
        hardware.LoggedDataRunEnded.AddHandler(
            ZTwoArgDelegate<LoggedRunRecorder, LoggedRunRecorder, Drosk::IDrosk&, Drosk::EndLoggedDataRunArgs&>(
                this, &LoggedRunRecorder::OnEnd));
    }

    bool accept = true;
    bool option = false;
    QStringList events;
    std::vector<Drosk::StartLoggedDataRunArgs> starts;

private:
    void OnQuery(Drosk::IDrosk&, Drosk::DownloadLoggedDataQueryArgs& args)
    {
        events << QStringLiteral("query");
        args.accept = accept;
        args.option = option;
    }
    void OnStart(Drosk::IDrosk&, Drosk::StartLoggedDataRunArgs& args)
    {
        events << QStringLiteral("start");
        starts.push_back(args);
    }
    void OnEnd(Drosk::IDrosk&, Drosk::EndLoggedDataRunArgs& args)
    {
        events << QStringLiteral("end \"%1\"").arg(args.runName);
    }
};

QDateTime LoggerEpochPlus(qint64 milliseconds)
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime).addMSecs(milliseconds);
}

class TrevaxoLoggedDataRetrievalTest : public testing::Test {
protected:
    TrevaxoLoggedDataRetrievalTest()
    {
        m_folder.Write(QStringLiteral("Sensors/datasheets.xml"), kTrevaxoDatasheets);
        m_folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"), "[SensorStrings]\n");
        EXPECT_GT(m_database.Load(), 0);
        m_usb = std::make_unique<WinUsbDriver>(m_bus.Open(m_bus.Plug(m_device)), SimulatedSensorBusDevice::kVendorId,
                                               kTrevaxoProduct, false);
        m_interface = std::make_unique<QuadrinInterface>(3, InterfaceEnvironment{&m_manager, &m_database});
        m_manager.interfaces.push_back(m_interface.get());
    }
    ~TrevaxoLoggedDataRetrievalTest() override
    {
        m_manager.interfaces.clear();
        m_interface.reset();
    }

    // Datasheet files 1.. naming these sensor ids, and the log files.
    void SetUpLogger(const std::vector<int>& sensorIds, const std::vector<QByteArray>& logFiles)
    {
        SensorBusSim::SimulatedLoggerFiles& files = m_device.LoggerFiles();
        files.SetLoggedFileCounts(int(sensorIds.size()), int(logFiles.size()));
        for (std::size_t k = 1; k <= sensorIds.size(); ++k)
            files.SetLoggedFile(0x1000 | int(k), Le<quint16>(quint16(sensorIds[k - 1])) + "datasheet");
        for (std::size_t k = 1; k <= logFiles.size(); ++k)
            files.SetLoggedFile(0x2000 | int(k), logFiles[k - 1]);
    }

    // Attaching a product-3 device replays its logged runs.
    void Attach() { ASSERT_TRUE(m_interface->AttachUsbDriver(m_usb.get())); }

    std::vector<SimulatedSensorBusDevice::Request> RequestsOf(std::uint8_t request) const
    {
        std::vector<SimulatedSensorBusDevice::Request> found;
        for (const auto& sent : m_device.Requests())
            if (sent.request == request)
                found.push_back(sent);
        return found;
    }

    QuarvoSensor* Unconnected(int sensorId) const { return m_manager.FindUnconnectedSensorById(sensorId); }

    TestSupport::TemporaryResourceFolder m_folder{QStringLiteral("interfaces-none")};
    ZDatasheetDatabase m_database;
    InterfaceTestSupport::FakeManager m_manager{m_database};
    LoggedRunRecorder m_runs{m_manager};
    Platform::SimulatedUsbBus m_bus;
    SimulatedSensorBusDevice m_device{kTrevaxoProduct};
    std::unique_ptr<WinUsbDriver> m_usb;
    std::unique_ptr<QuadrinInterface> m_interface;
};

TEST_F(TrevaxoLoggedDataRetrievalTest, AttachmentReplaysEveryLogFileAsOneRunInOrder)
{
    // One sensor is already known to the manager, the other is made.
    ASSERT_NE(m_manager.AddSensorById(2101), nullptr);
    QuarvoSensor* known = Unconnected(2101);
    m_manager.log.clear();
    SetUpLogger({2101, 0, 2102},
                {Name("Pond") + StampMs(0, 500) + Select(2101) + SingleValues({{0, 1.5f}}) + StampMs(2, 0) +
                     SingleValues({{0, 2.5f}}) + Select(2102) + Calibration(6, 0, 3, 0.5, 1.0) + StampMs(60, 0),
                 Select(2101) + SingleValues({{0, 9.0f}})});
    m_runs.option = true;
    VirtualInterfaceTestSupport::DeliveryRecorder delivered;
    delivered.Follow(*known->FindMeasurementById(0));

    Attach();

    EXPECT_EQ(m_runs.events, (QStringList{"query", "start", "end \"Pond\"", "end \"\""}));
    ASSERT_EQ(m_runs.starts.size(), 1u);
    EXPECT_EQ(m_runs.starts[0].start, LoggerEpochPlus(500));
    EXPECT_EQ(m_runs.starts[0].end, LoggerEpochPlus(60'000));
    EXPECT_TRUE(m_runs.starts[0].option);
    EXPECT_EQ(delivered.times, (std::vector<double>{0.0, 1.5, 0.0}));
    EXPECT_EQ(delivered.values, (std::vector<double>{1.5, 2.5, 9.0}));
    EXPECT_EQ(Unconnected(2101), known);
    EXPECT_EQ(m_manager.Entries(QStringLiteral("SensorAdded")), QStringList{"SensorAdded 2102"});
    QuarvoSensor* made = Unconnected(2102);
    ASSERT_NE(made, nullptr);
    const QuarvoMeasurementMacro* macro = made->FindMeasurementById(0)->GetMacro();
    EXPECT_EQ(macro->GetParam(0), 0.5);
    EXPECT_EQ(macro->GetParam(2), 2.5);
    // Nothing on the logger is changed.
    for (const auto& request : m_device.Requests())
        EXPECT_TRUE(request.in || request.request == 0x87) << int(request.request);
}

TEST_F(TrevaxoLoggedDataRetrievalTest, RawSamplesAreDecodedAtTheLoggedPeriod)
{
    ASSERT_NE(m_manager.AddSensorById(2101), nullptr);
    QuarvoSensor* sensor = Unconnected(2101);
    SetUpLogger({2101}, {StampMs(10, 0) + Select(2101) + Period(0.25f) +
                         RawSamples(QByteArray("\x10\x00\x20\x00\x30\x00", 6))});
    VirtualInterfaceTestSupport::DeliveryRecorder delivered;
    delivered.Follow(*sensor->FindMeasurementById(0));
    Attach();
    EXPECT_EQ(sensor->GetSampleRate(false), 0.25);
    ASSERT_EQ(delivered.times.size(), 3u);
    EXPECT_DOUBLE_EQ(delivered.times[2] - delivered.times[1], 0.25);
}

TEST_F(TrevaxoLoggedDataRetrievalTest, NothingIsAskedWithoutFilesOrSensors)
{
    struct Case {
        const char* what;
        std::vector<int> sensors;
        int logFiles;
        const char* logLine;
    };
    const Case cases[] = {
        {"no datasheet files", {}, 1, nullptr},
        {"no log files", {2101}, 0, nullptr},
        {"only empty and unknown ids", {0, 4242}, 1, "RetrieveLoggedTrevaxoData: No valid sensors were found"},
    };
    for (const Case& c : cases) {
        TestSupport::LogCapture log;
        m_device.LoggerFiles().SetLoggedFileCounts(int(c.sensors.size()), c.logFiles);
        for (std::size_t k = 1; k <= c.sensors.size(); ++k)
            m_device.LoggerFiles().SetLoggedFile(0x1000 | int(k), Le<quint16>(quint16(c.sensors[k - 1])));
        Attach();
        EXPECT_FALSE(m_interface->RetrieveLoggedTrevaxoData()) << c.what;
        EXPECT_TRUE(m_runs.events.isEmpty()) << c.what;
        if (c.logLine) {
            EXPECT_EQ(log.Count(QLatin1String(c.logLine)), 2) << c.what;
        }
        EXPECT_TRUE(RequestsOf(0x86).empty()) << c.what;
    }
}

TEST_F(TrevaxoLoggedDataRetrievalTest, UnreadableDatasheetFilesArePassedOver)
{
    TestSupport::LogCapture log;
    // File 1 is missing, file 2 holds a single byte, file 3 names 2101.
    m_device.LoggerFiles().SetLoggedFileCounts(3, 1);
    m_device.LoggerFiles().SetLoggedFile(0x1002, QByteArray(1, '\x35'));
    m_device.LoggerFiles().SetLoggedFile(0x1003, Le<quint16>(2101));
    m_device.LoggerFiles().SetLoggedFile(0x2001, Select(2101));
    Attach();
    EXPECT_EQ(log.Count(QStringLiteral("RetrieveLoggedTrevaxoData: failed to set file position for datasheet file 0")),
              1);
    EXPECT_EQ(log.Count(QStringLiteral("RetrieveLoggedTrevaxoData: Failed to read sensor ID from datasheet file 1")),
              1);
    EXPECT_EQ(m_runs.events, (QStringList{"query", "end \"\""}));
}

TEST_F(TrevaxoLoggedDataRetrievalTest, AnUnansweredQueryReadsNoLogFile)
{
    SetUpLogger({2101}, {StampMs(1, 0)});
    m_runs.accept = false;
    Attach();
    EXPECT_FALSE(m_interface->RetrieveLoggedTrevaxoData());
    EXPECT_EQ(m_runs.events, (QStringList{"query", "query"}));
    EXPECT_TRUE(RequestsOf(0x86).empty());
    EXPECT_EQ(RequestsOf(0x88).size(), 2u);
}

TEST_F(TrevaxoLoggedDataRetrievalTest, LogFilesAreReadWholeInPiecesOrNotAtAll)
{
    TestSupport::LogCapture log;
    const QByteArray name = Name("Big");
    const QByteArray big = name + Block(0x40, QByteArray(4097 - name.size() - 4, 'p'));
    ASSERT_EQ(big.size(), 4097);
    const QByteArray tooLarge = QByteArray(0x20001, '\0');
    const QByteArray broken = Name("Broken") + QByteArray(5000, '\0');
    SetUpLogger({2101}, {big, tooLarge, broken, Name("Last")});
    m_device.LoggerFiles().FailLoggedFileFrom(0x2003, 4097);

    Attach();

    std::vector<int> bigPieces;
    for (const auto& request : RequestsOf(0x88))
        if (request.value == 0x2001)
            bigPieces.push_back(request.length);
    EXPECT_EQ(bigPieces, (std::vector<int>{4096, 1}));
    EXPECT_EQ(log.Count(QStringLiteral("RetrieveLoggedTrevaxoData: Failed to get log file size")), 1);
    EXPECT_EQ(log.Count(QStringLiteral("RetrieveLoggedTrevaxoData: Failed to read log file data")), 1);
    EXPECT_EQ(m_runs.events, (QStringList{"query", "end \"Big\"", "end \"Last\""}));
    EXPECT_TRUE(m_interface->RetrieveLoggedTrevaxoData());
}

}  // namespace
