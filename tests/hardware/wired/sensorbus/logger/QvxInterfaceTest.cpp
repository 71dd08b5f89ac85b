/*
 * Tests QvxInterface's copying, listing and deleting of experiment files against a simulated USB
 * logger and a temporary local folder. The fixture loads a small datasheet, plugs the simulated
 * device into a simulated bus and attaches a driver to the logger, so each call travels as device
 * requests to the simulated file store. Tests set up that store directly through m_files, call the
 * logger, then check the files on both sides, the lengths of the requests and that no handle stays
 * open. Detaching the driver shows how the calls answer without a device.
 */
#include "hardware/wired/sensorbus/logger/QvxInterface.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"
#include "hardware/wired/WiredInterfaces.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/sensorbus/QuadrinRequestCodes.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"

namespace {

using SensorBusSim::SimulatedSensorBusDevice;

// The smallest datasheet the fixture needs. Interface 6 is the type under test; the constructor
// expects Load to find something here.
const char* const kLoggerDatasheets = R"(<?xml version="1.0" encoding="UTF-8"?>
<Datasheets>
  <Sensors>
    <Sensor ID="2101" Tag="Voltage" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
  </Sensors>
  <Interfaces>
    <Interface ID="6" NameTag="Logger">
      <Channel ID="0" Type="Quadrin" PlugDetect="1"/>
      <Channel ID="1" Type="Quadrin"/>
    </Interface>
  </Interfaces>
</Datasheets>
)";

// Used for both the simulated device and the driver opened on it, so the two agree on the product.
constexpr int kLoggerProduct = 6;
constexpr std::uint16_t kReadOperation = QuadrinFileOperation::kRead;
constexpr std::uint16_t kWriteOperation = QuadrinFileOperation::kWrite;
// Unescaped, this reads as two backslashes, the volume __ram, one backslash and the folder
// experiments.
const QString kRamExperiments = QStringLiteral("\\\\__ram\\experiments");

// Names on the device carry no .qvx extension, so pass the bare name: Run1 here stands for the
// local file Run1.qvx.
QString RamFile(const QString& name)
{
    return kRamExperiments + QLatin1Char('\\') + name;
}

// Repeats the 23 letters from a to w. 1024 is not a multiple of 23, so a piece that is lost,
// repeated or out of order changes the content. There is no line break in it, which makes it one
// long line for an upload.
QByteArray Pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray ReadLocal(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns void because the ASSERT macros need that. A failure ends this function but not the test
// that called it.
void WriteLocal(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Files this process writes may not grow past `bytes` while it lives.
class FileSizeLimit {
public:
    // The signal is ignored before the limit is set, since by default SIGXFSZ ends the process.
    // Ignored, it leaves the write itself to fail, as on a full disk.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        // Only the soft limit changes. The hard limit stays, so the destructor may raise the soft
        // one again without special rights.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undone in reverse order: the signal stays ignored until the old limit is back.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousSignal);
    }

private:
    rlimit m_previous{};
    void (*m_previousSignal)(int);
};

class QvxInterfaceTest : public testing::Test {
protected:
    // The order matters: the datasheet files must be written before Load, and the device must be
    // plugged in before the driver can be opened and attached.
    QvxInterfaceTest()
    {
        m_folder.Write(QStringLiteral("Sensors/datasheets.xml"), kLoggerDatasheets);
        m_folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"), "[SensorStrings]\n");
        EXPECT_GT(m_database.Load(), 0);
        m_usb = std::make_unique<WinUsbDriver>(m_bus.Open(m_bus.Plug(m_device)), SimulatedSensorBusDevice::kVendorId,
                                               kLoggerProduct, false);
        m_files.AddFolder(kRamExperiments);
        m_files.AddFolder(QStringLiteral("\\\\__flash\\experiments"));
        EXPECT_TRUE(m_logger.AttachUsbDriver(m_usb.get()));
        EXPECT_TRUE(m_local.isValid());
    }

    QString Local(const QString& name) const { return m_local.filePath(name); }

    // The lengths of the device requests 0x90 with that operation.
    std::vector<int> FileRequestLengths(std::uint16_t operation) const
    {
        std::vector<int> lengths;
        // An inbound request counts with the length asked for, an outbound one with the bytes it
        // carried. That lets one helper serve both reads and writes.
        for (const auto& request : m_device.Requests())
            if (request.request == 0x90 && request.value == operation)
                lengths.push_back(request.in ? request.length : int(request.data.size()));
        return lengths;
    }
    // Looks for open and delete requests. The tests use it to show that a call was turned down
    // before it touched a file on the device.
    bool AnyFileRequest() const
    {
        return !FileRequestLengths(QuadrinFileOperation::kOpen).empty() ||
               !FileRequestLengths(QuadrinFileOperation::kDelete).empty();
    }

    TestSupport::TemporaryResourceFolder m_folder{QStringLiteral("interfaces-none")};
    ZDatasheetDatabase m_database;
    InterfaceTestSupport::FakeManager m_manager{m_database};
    Platform::SimulatedUsbBus m_bus;
    SimulatedSensorBusDevice m_device{kLoggerProduct};
    // A shorthand for the store inside m_device, which must therefore be declared first.
    SensorBusSim::SimulatedLoggerFiles& m_files = m_device.LoggerFiles();
    // The logger is given a plain pointer to this driver. Declared before m_logger, the driver
    // outlives it.
    std::unique_ptr<WinUsbDriver> m_usb;
    QvxInterface m_logger{InterfaceEnvironment{&m_manager, &m_database}};
    QTemporaryDir m_local;
};

TEST_F(QvxInterfaceTest, NamesOfDeviceAndLocalFiles)
{
    EXPECT_EQ(m_logger.MakeDeviceFileName(QStringLiteral("__ram"), QStringLiteral("Run1.QVX")),
              QStringLiteral("\\\\__ram\\experiments\\Run1"));
    // Only the final extension is removed, in upper or lower case, so a dot inside the name
    // survives.
    EXPECT_EQ(m_logger.MakeDeviceFileName(QStringLiteral("__flash"), QStringLiteral("a.b.qvx")),
              QStringLiteral("\\\\__flash\\experiments\\a.b"));
    // A name without the .qvx extension gives an empty result, and qvx alone has no dot and so
    // counts as one.
    EXPECT_EQ(m_logger.MakeDeviceFileName(QStringLiteral("__ram"), QStringLiteral("Run1.txt")), QString());
    EXPECT_EQ(m_logger.MakeDeviceFileName(QStringLiteral("__ram"), QStringLiteral("qvx")), QString());
    EXPECT_EQ(m_logger.MakeLocalFileName(QStringLiteral("C:\\data"), QStringLiteral("Run1")),
              QStringLiteral("C:/data/Run1.qvx"));
}

TEST_F(QvxInterfaceTest, TheHandheldLoggerIsMadeForTypeSix)
{
    std::unique_ptr<QuarvoInterface> made;
    // The callback is offered a maker for each registered type; the test runs just the one for the
    // logger and keeps what it made.
    RegisterWiredInterfaces([&](int type, const WiredInterfaceMaker& maker) {
        if (type == QvxInterface::InterfaceType)
            made = maker(type, {&m_manager, &m_database});
    });
    ASSERT_NE(dynamic_cast<QvxInterface*>(made.get()), nullptr);
    EXPECT_EQ(made->GetType(), 6);
}

TEST_F(QvxInterfaceTest, ListingStopsAfterTwoHundredNamesAndClosesEveryHandle)
{
    // The number is padded to three digits, so Run002 sorts before Run010 and the order of names
    // is the order of creation.
    for (int i = 0; i < 230; ++i)
        m_files.SetFile(RamFile(QStringLiteral("Run%1").arg(i, 3, 10, QLatin1Char('0'))), "x");
    QStringList names{QStringLiteral("kept")};
    m_logger.ListExperimentFiles(QStringLiteral("__ram"), names);
    // Listing appends to what the caller already has: the one entry kept plus 200 names gives 201,
    // and Run200 to Run229 are left out.
    ASSERT_EQ(names.size(), 201);
    EXPECT_EQ(names[1], QStringLiteral("Run000"));
    EXPECT_EQ(names[200], QStringLiteral("Run199"));
    EXPECT_EQ(m_files.OpenHandles(), 0);

    QStringList none;
    m_logger.ListExperimentFiles(QStringLiteral("__nowhere"), none);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(QvxInterfaceTest, TheScanReadsTheRootAndBothExperimentsFolders)
{
    m_files.SetFile(RamFile(QStringLiteral("A")), "1");
    m_files.SetFile(QStringLiteral("\\\\__flash\\experiments\\B"), "2");
    m_logger.ScanFileSystem();
    // The names of the root come first, then the files of __ram, then those of __flash, although
    // the root lists __flash first.
    EXPECT_EQ(m_logger.GetScannedNames(), (QStringList{"__flash", "__ram", "A", "B"}));
    m_logger.AttachUsbDriver(nullptr);
    m_logger.ScanFileSystem();
    // Without a driver the scan keeps the last result; it neither empties the four names nor adds
    // to them.
    EXPECT_EQ(m_logger.GetScannedNames().size(), 4);
    EXPECT_FALSE(m_logger.DownloadExperimentFile(QStringLiteral("__ram"), QStringLiteral("A"), Local("A"), false));
}

TEST_F(QvxInterfaceTest, ADownloadCopiesTheDeviceFileInPiecesOverALongerLocalFile)
{
    const QByteArray content = Pattern(2500);
    m_files.SetFile(RamFile(QStringLiteral("Run1")), content);
    WriteLocal(Local(QStringLiteral("Run1.qvx")), Pattern(5000));
    // The local folder as a Windows caller writes it.
    QString folder = QDir::toNativeSeparators(m_local.path());
    // On a system with forward slashes toNativeSeparators changes nothing, so the backslashes are
    // put in by hand.
    folder.replace(QLatin1Char('/'), QLatin1Char('\\'));

    ASSERT_TRUE(m_logger.DownloadExperimentFile(QStringLiteral("__ram"), QStringLiteral("Run1"), folder, true));
    EXPECT_EQ(ReadLocal(Local(QStringLiteral("Run1.qvx"))), content);
    // 2500 bytes take two full pieces of 1024 and a last one of 452. Check this before the second
    // download, which adds its own requests to the list.
    EXPECT_EQ(FileRequestLengths(kReadOperation), (std::vector<int>{1024, 1024, 452}));
    EXPECT_EQ(m_files.OpenHandles(), 0);

    // With true, as above, the path is a folder and the local name is made from the device name;
    // with false it is the complete target file.
    ASSERT_TRUE(
        m_logger.DownloadExperimentFile(QStringLiteral("__ram"), QStringLiteral("Run1"), Local("copy.bin"), false));
    EXPECT_EQ(ReadLocal(Local(QStringLiteral("copy.bin"))), content);
}

TEST_F(QvxInterfaceTest, DownloadsThatCannotBeMadeAnswerFalse)
{
    m_files.SetFile(RamFile(QStringLiteral("Empty")), {});
    m_files.SetFile(RamFile(QStringLiteral("Huge")), "abc");
    // The file holds three bytes but declares one more than the maximum, so it is the declared
    // size that gets it refused, before any read.
    m_files.DeclareFileSize(RamFile(QStringLiteral("Huge")), QvxInterface::kMaxDownloadBytes + 1);
    for (const char* name : {"Empty", "Huge", "Missing"}) {
        EXPECT_FALSE(
            m_logger.DownloadExperimentFile(QStringLiteral("__ram"), QLatin1String(name), m_local.path(), true))
            << name;
        EXPECT_FALSE(QFile::exists(Local(QLatin1String(name) + QStringLiteral(".qvx")))) << name;
    }
    EXPECT_TRUE(FileRequestLengths(kReadOperation).empty());
    EXPECT_EQ(m_files.OpenHandles(), 0);
}

TEST_F(QvxInterfaceTest, ADownloadCutOffHalfwayLeavesTheLocalFileAsItWas)
{
    const QByteArray content = Pattern(3000);
    const QByteArray before = "the copy made last week";
    m_files.SetFile(RamFile(QStringLiteral("Run1")), content);
    struct CutOff {
        const char* what;
        bool failDeviceRead;
        bool oldFileThere;
    };
    // Both causes of failure are tried with and without an earlier local file, as the file must
    // survive in one case and must not appear in the other.
    const CutOff cases[] = {
        {"device read fails, old file", true, true},
        {"device read fails, no file", true, false},
        {"local disk full, old file", false, true},
        {"local disk full, no file", false, false},
    };
    for (const CutOff& cut : cases) {
        const QString target = Local(QStringLiteral("Run1.qvx"));
        QFile::remove(target);
        if (cut.oldFileThere)
            WriteLocal(target, before);
        // The download needs three reads, of 1024, 1024 and 952 bytes. With 1 the second read
        // fails; 100 is never reached, so the size limit alone cuts the copy off.
        m_files.FailOperationAfter(kReadOperation, cut.failDeviceRead ? 1 : 100);
        {
            // 1500 lies below the 3000 bytes to be written. The inner block ends the limit at
            // once, so that the next round can write its files freely.
            const FileSizeLimit limit(cut.failDeviceRead ? RLIM_INFINITY : 1500);
            EXPECT_FALSE(m_logger.DownloadExperimentFile(QStringLiteral("__ram"), QStringLiteral("Run1"),
                                                         m_local.path(), true))
                << cut.what;
        }
        EXPECT_EQ(ReadLocal(target), cut.oldFileThere ? before : QByteArray("<missing>")) << cut.what;
        EXPECT_EQ(QDir(m_local.path()).entryList(QDir::Files), cut.oldFileThere ? QStringList{"Run1.qvx"}
                                                                               : QStringList())
            << cut.what << ": no temporary file is left behind";
        EXPECT_EQ(m_files.OpenHandles(), 0) << cut.what;
    }
}

TEST_F(QvxInterfaceTest, NamesThatAreNotPlainFileNamesAreRefused)
{
    // This file lies beside the experiments folder, just where the name ..\secret would lead if it
    // were joined to the path unchecked.
    m_files.SetFile(QStringLiteral("\\\\__ram\\secret"), "keep");
    const QString names[] = {QStringLiteral(".."),       QStringLiteral("..\\secret"), QStringLiteral("a/b"),
                             QStringLiteral("C:evil"),   QStringLiteral("bad\x01"),    QString(),
                             QStringLiteral("\\\\x")};
    for (const QString& name : names) {
        EXPECT_FALSE(m_logger.DownloadExperimentFile(QStringLiteral("__ram"), name, m_local.path(), true))
            << name.toStdString();
        EXPECT_FALSE(m_logger.DeleteExperimentFile(QStringLiteral("__ram"), name)) << name.toStdString();
        // The extension is added so that an upload is refused because of the name and not for lack
        // of .qvx.
        EXPECT_FALSE(m_logger.UploadExperimentFile(QStringLiteral("__ram"), name + QStringLiteral(".qvx"),
                                                   m_local.path()))
            << name.toStdString();
    }
    EXPECT_FALSE(AnyFileRequest());
    EXPECT_EQ(QDir(m_local.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_EQ(m_files.File(QStringLiteral("\\\\__ram\\secret")), QByteArray("keep"));
}

TEST_F(QvxInterfaceTest, AnUploadReplacesTheDeviceFileLineByLineFromAReadOnlySource)
{
    const QByteArray content = "first line\n" + Pattern(2000) + "\nlast";
    const QString local = Local(QStringLiteral("Run2.QVX"));
    WriteLocal(local, content);
    // Set after the content is written. The upload must open its source for reading only, or it
    // would fail here.
    ASSERT_TRUE(QFile::setPermissions(local, QFileDevice::ReadOwner));
    m_files.SetFile(RamFile(QStringLiteral("Run2")), Pattern(9000));

    ASSERT_TRUE(m_logger.UploadExperimentFile(QStringLiteral("__ram"), QStringLiteral("Run2.QVX"), m_local.path()));
    EXPECT_EQ(m_files.File(RamFile(QStringLiteral("Run2"))), content);
    // The first line has 11 bytes with its line break. The long one has 2001 and is split into
    // 1023 and 978, and the last 4 have no line break. The total of 2016 replaces all 9000 old
    // bytes.
    EXPECT_EQ(FileRequestLengths(kWriteOperation), (std::vector<int>{11, 1023, 978, 4}));
    EXPECT_EQ(m_files.OpenHandles(), 0);
    EXPECT_TRUE(m_logger.DeviceFileExists(RamFile(QStringLiteral("Run2"))));
}

TEST_F(QvxInterfaceTest, UploadsThatCannotBeMadeLeaveTheDeviceFileAlone)
{
    m_files.SetFile(RamFile(QStringLiteral("Kept")), "device copy");
    WriteLocal(Local(QStringLiteral("Kept.qvx")), {});
    WriteLocal(Local(QStringLiteral("Kept.txt")), "text");
    // In turn: an empty local file, a wrong extension and a local file that does not exist. Each
    // must be found out before the device file is opened, as the old content would otherwise be at
    // risk.
    EXPECT_FALSE(m_logger.UploadExperimentFile(QStringLiteral("__ram"), QStringLiteral("Kept.qvx"), m_local.path()));
    EXPECT_FALSE(m_logger.UploadExperimentFile(QStringLiteral("__ram"), QStringLiteral("Kept.txt"), m_local.path()));
    EXPECT_FALSE(m_logger.UploadExperimentFile(QStringLiteral("__ram"), QStringLiteral("Other.qvx"), m_local.path()));
    EXPECT_EQ(m_files.File(RamFile(QStringLiteral("Kept"))), QByteArray("device copy"));
    EXPECT_FALSE(AnyFileRequest());

    // No experiments folder on that volume: the file cannot be made.
    WriteLocal(Local(QStringLiteral("New.qvx")), "new\n");
    EXPECT_FALSE(m_logger.UploadExperimentFile(QStringLiteral("__nowhere"), QStringLiteral("New.qvx"), m_local.path()));
}

TEST_F(QvxInterfaceTest, AFailedUploadWriteKeepsWhatWasWritten)
{
    WriteLocal(Local(QStringLiteral("Run3.qvx")), "one\ntwo\nthree\n");
    // The first write succeeds and the second fails. Unlike a download, an upload is not undone:
    // the first line stays on the device, but the handle is still closed.
    m_files.FailOperationAfter(kWriteOperation, 1);
    EXPECT_FALSE(m_logger.UploadExperimentFile(QStringLiteral("__ram"), QStringLiteral("Run3.qvx"), m_local.path()));
    EXPECT_EQ(m_files.File(RamFile(QStringLiteral("Run3"))), QByteArray("one\n"));
    EXPECT_EQ(m_files.OpenHandles(), 0);
}

TEST_F(QvxInterfaceTest, DeletingAndFindingDeviceFiles)
{
    m_files.SetFile(RamFile(QStringLiteral("Old")), "x");
    EXPECT_FALSE(m_logger.DeviceFileExists(QString()));
    EXPECT_FALSE(m_logger.DeviceFileExists(RamFile(QStringLiteral("Nothing"))));
    EXPECT_TRUE(m_logger.DeviceFileExists(RamFile(QStringLiteral("Old"))));
    EXPECT_TRUE(m_logger.DeleteExperimentFile(QStringLiteral("__ram"), QStringLiteral("Old")));
    EXPECT_FALSE(m_logger.DeviceFileExists(RamFile(QStringLiteral("Old"))));
    // Deleting a file that is no longer there answers false, so a true result means that a file
    // was really removed.
    EXPECT_FALSE(m_logger.DeleteExperimentFile(QStringLiteral("__ram"), QStringLiteral("Old")));
    EXPECT_EQ(m_files.OpenHandles(), 0);
    m_logger.AttachUsbDriver(nullptr);
    // The file is put back straight into the store, so the two false results that follow come from
    // the missing driver and not from a missing file.
    m_files.SetFile(RamFile(QStringLiteral("Old")), "x");
    EXPECT_FALSE(m_logger.DeviceFileExists(RamFile(QStringLiteral("Old"))));
    EXPECT_FALSE(m_logger.DeleteExperimentFile(QStringLiteral("__ram"), QStringLiteral("Old")));
}

}  // namespace
