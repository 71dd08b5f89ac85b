/*
 * Runs the table export of ZDataExport into a staging folder and compares the bytes, with fixtures
 * or with literals. Besides the layout of runs and shared groups, the tests provoke failures: no
 * data, an unusable folder, a full disk, a size limit and a cancel, and look at what is left of an
 * earlier file. ProgressRecorder hangs on the exporter's ExportProgress event, keeps each report
 * as a line of text and can cancel at a chosen one. ProgressExport supplies a column long enough
 * for such reports to be sent.
 */
#include "data/repository/export/ExportTestSupport.h"
#include "data/repository/export/Rfc4180Reader.h"

#include "core/files/FailingFileWriteCalls.h"
#include "core/text/ZLocaleSettings.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

namespace ExportTests {
namespace {

class TableExport : public ExportTest {
protected:
    // Two runs of a time and a sensor column, the second a row shorter, and
    // a column that follows no run.
    void AddTwoRuns()
    {
        auto* time = AddMeasurement(ZDataSourceType::Time, QStringLiteral("Time"), QStringLiteral("s"));
        // The degree sign takes two bytes in UTF-8, C2 B0, so the byte comparisons also cover the
        // encoding.
        auto* sensor = AddMeasurement(ZDataSourceType::SensorMeasurement, QStringLiteral("Temperature"),
                                      QStringLiteral("°C"));
        time->AddRun(1, {0.0, 0.5, 1.0});
        time->AddRun(2, {0.0, 0.5});
        sensor->AddRun(1, {21.25, 21.5, 22.0});
        // With one value fewer than run 1, run 2 has nothing for the third row, and the table must
        // still keep its columns in place there.
        sensor->AddRun(2, {19.0, 19.5});
        AddRunName(1, QStringLiteral("Run 1"));
        AddRunName(2, QStringLiteral("Run 2"));
    }

    QByteArray Export(const QString& name, int mode, bool expected = true)
    {
        // A new exporter for each call keeps the state of one export out of the next, for tests
        // that export more than once.
        ZDataExport exporter;
        const QString path = PathOf(name);
        EXPECT_EQ(exporter.ExportData(path, mode), expected) << name.toStdString();
        return Read(path);
    }
};

// The file name matters through its suffix: "RUNS.CSV" shares the fixture of "runs.csv", and
// "runs" without a suffix that of "runs.txt".
struct GoldenCase {
    const char* fileName;
    TestSupport::LocaleKind locale;
    int mode;
    const char* golden;
};

class GoldenTable : public TableExport, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenTable, WritesTheFixtureByteForByte)
{
    const GoldenCase& c = GetParam();
    // The locale object stays in scope to the end of the test, so the export runs under it.
    TestSupport::TestLocale chosen(c.locale);
    // A decimal comma also moves the CSV field separator to a semicolon, because 1,5 would
    // otherwise read as two fields.
    if (c.locale == TestSupport::LocaleKind::German)
        TestSupport::TestLocale::SetDecimalSeparator(QStringLiteral(","));
    AddTwoRuns();
    const QByteArray expected = Golden(QString::fromLatin1(c.golden));
    // Empty expected bytes would match an export that wrote nothing, so the fixture must have
    // contents before it is compared.
    ASSERT_FALSE(expected.isEmpty()) << c.golden;
    EXPECT_EQ(Export(QString::fromLatin1(c.fileName), c.mode), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, GoldenTable,
    ::testing::Values(GoldenCase{"runs.csv", TestSupport::LocaleKind::Neutral, 2, "runs.csv"},
                      GoldenCase{"RUNS.CSV", TestSupport::LocaleKind::Neutral, 2, "runs.csv"},
                      GoldenCase{"runs.txt", TestSupport::LocaleKind::Neutral, 2, "runs.txt"},
                      GoldenCase{"runs", TestSupport::LocaleKind::Neutral, 2, "runs.txt"},
                      GoldenCase{"comma.csv", TestSupport::LocaleKind::German, 2, "runs-decimal-comma.csv"},
                      GoldenCase{"simple.csv", TestSupport::LocaleKind::Neutral, 1, "simple.csv"}));

TEST_F(TableExport, TablesBeginWithTheByteOrderMarkAndEndLinesInLineFeeds)
{
    AddTwoRuns();
    const QByteArray bytes = Export(QStringLiteral("marks.csv"), 2);
    // EF BB BF is the byte order mark U+FEFF in UTF-8.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_TRUE(bytes.endsWith('\n'));
}

TEST_F(TableExport, RightToLeftTitlesPutTheRunNameFirstAndLeaveTheRowsAlone)
{
    // The settings are one shared instance, which is how the direction reaches the exporter
    // without being passed to it.
    ZLocaleSettings::Instance().SetRightToLeft(true);
    AddTwoRuns();
    const QByteArray bytes = Export(QStringLiteral("rtl.csv"), 2);
    const QByteArray expected = Golden(QStringLiteral("runs.csv"));
    ASSERT_FALSE(expected.isEmpty());
    // The first line feed divides the file: the title line is compared with a literal, everything
    // from there on with the left-to-right fixture.
    const qsizetype titleEnd = bytes.indexOf('\n');
    // The literal is broken after \xB0 because a hex escape takes in every hex digit that follows,
    // and the C of "C)" is one.
    EXPECT_EQ(bytes.left(titleEnd), QByteArray("\xEF\xBB\xBF\"Run 1 Time (s)\",\"Run 1 Temperature (\xC2\xB0"
                                               "C)\",\"Run 2 Time (s)\",\"Run 2 Temperature (\xC2\xB0"
                                               "C)\""));
    EXPECT_EQ(bytes.mid(titleEnd), expected.mid(expected.indexOf('\n')));
}

TEST_F(TableExport, ARunWithOnlyItsTimeColumnLosesIt)
{
    auto* time = AddMeasurement(ZDataSourceType::Time, QStringLiteral("Time"), QStringLiteral("s"));
    // The mass is user-entered and not sensor data; next to it the time column is left out, so the
    // title line names the mass alone.
    auto* entered = AddMeasurement(ZDataSourceType::UserEnteredData, QStringLiteral("Mass"), QStringLiteral("g"));
    time->AddRun(1, {0.0, 1.0});
    entered->AddRun(1, {5.0, 6.0});
    AddRunName(1, QStringLiteral("Run 1"));
    const QByteArray bytes = Export(QStringLiteral("lone.csv"), 2);
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF\"Mass (g) Run 1\"\n5.00\n6.00\n"));
}

TEST_F(TableExport, NoMeasurementAnswersFalseAndLeavesTheOldFile)
{
    const QString path = PathOf(QStringLiteral("old.csv"));
    ASSERT_TRUE(TestSupport::StagingFolder::Write(path, "old"));
    ZDataExport exporter;
    EXPECT_FALSE(exporter.ExportData(path, 2));
    EXPECT_EQ(Read(path), QByteArray("old"));
    // A single file means that no temporary was left beside old.csv.
    EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files).size(), 1);
}

TEST_F(TableExport, HostileNamesReadBackWhole)
{
    // The name holds a quote, both CSV separators, a tab and a line feed, so it needs quoting in
    // the comma table and in the tab table alike.
    const QString name = QStringLiteral("=A \"quoted\", b; c\td\ne");
    auto* sensor = AddMeasurement(ZDataSourceType::SensorMeasurement, name, QStringLiteral("<&>"));
    sensor->AddRun(1, {1.0, 2.0});
    AddRunName(1, QStringLiteral("Run 1"));
    for (const QString& file : {QStringLiteral("hostile.csv"), QStringLiteral("hostile.txt")}) {
        const QByteArray bytes = Export(file, 2);
        const QChar separator = file.endsWith(QLatin1String("csv")) ? QLatin1Char(',') : QLatin1Char('\t');
        // The three bytes of the mark are cut off first; they would otherwise stand before the
        // opening quote and become part of the first field.
        const auto records = ReadRfc4180(QString::fromUtf8(bytes.mid(3)), separator);
        ASSERT_TRUE(records.has_value()) << file.toStdString();
        // One title and two values. If the line feed inside the name ended a record, there would
        // be four.
        ASSERT_EQ(records->size(), 3);
        EXPECT_EQ(records->at(0), QStringList{name + QStringLiteral(" (<&>) Run 1")});
        EXPECT_EQ(records->at(2), QStringList{QStringLiteral("2.00")});
    }
}

// The disk fills after a few bytes: the export answers false and the old
// file stays whole, without a temporary left beside it.
TEST_F(TableExport, AWriteFailingMidFileLeavesTheOldFile)
{
    AddTwoRuns();
    const QString path = PathOf(QStringLiteral("full.csv"));
    ASSERT_TRUE(TestSupport::StagingFolder::Write(path, "old contents"));
    FailingFileWriteCalls calls;
    // The title line alone is longer than 20 bytes, so the disk fills before the first row of
    // values.
    calls.bytesUntilFull = 20;
    ZDataExport exporter;
    exporter.SetFileWriteCalls(calls);
    EXPECT_FALSE(exporter.ExportData(path, 2));
    // A count of 20 proves that writing had begun, so the old contents outlived a started export
    // and not one refused beforehand.
    EXPECT_EQ(calls.BytesWritten(), 20);
    EXPECT_EQ(Read(path), QByteArray("old contents"));
    // The pattern also finds temporaries whose names extend that of the target, such as "full.csv"
    // with something appended.
    EXPECT_EQ(QDir(staging.Path()).entryList({QStringLiteral("full.csv*")}, QDir::Files).size(), 1);
}

TEST_F(TableExport, AFolderThatCannotBeWrittenAnswersFalse)
{
    AddTwoRuns();
    ZDataExport exporter;
    // The export does not create missing folders on the way to its file.
    EXPECT_FALSE(exporter.ExportData(PathOf(QStringLiteral("missing/folder/out.csv")), 2));
    // Permission bits do not hold back root, so the locked folder is tried only as another user.
    if (geteuid() != 0) {
        ASSERT_TRUE(QDir(staging.Path()).mkdir(QStringLiteral("locked")));
        // Read and execute without write: the folder can be entered, but no file can be created in
        // it.
        QFile::setPermissions(PathOf(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(exporter.ExportData(PathOf(QStringLiteral("locked/out.csv")), 2));
    }
}

// A file-size limit makes the system refuse the write itself; the export,
// in a child process, must answer false and leave the old file.
TEST_F(TableExport, AFileSizeLimitLeavesTheOldFile)
{
    AddTwoRuns();
    const QString path = PathOf(QStringLiteral("limited.csv"));
    ASSERT_TRUE(TestSupport::StagingFolder::Write(path, "old contents"));
    // The child inherits the filled repository, while the size limit and the ignored signal end
    // with it and do not touch the later tests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGXFSZ ends a process by default. Ignored, it lets the write fail with an error that
        // the export can turn into its answer.
        std::signal(SIGXFSZ, SIG_IGN);
        // Sixteen bytes, as soft and hard limit, are less than the title line needs.
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        ZDataExport exporter;
        // The answer is turned round so that 0 means the expected false. _exit leaves without
        // running the exit handlers and stream flushes inherited from the parent.
        _exit(exporter.ExportData(path, 2) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only after a normal exit; a child ended by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the export answered true";
    EXPECT_EQ(Read(path), QByteArray("old contents"));
}

// Listens to an export and writes each report down as "stage kind value", for example "0 0 2", so
// that a test can compare whole sequences. One recorder may serve several exports if seen is
// cleared in between.
class ProgressRecorder : public ZEventHandlerHost {
public:
    void OnProgress(ZData::ZExportProgressEventArgs& args)
    {
        seen.append(QStringLiteral("%1 %2 %3").arg(args.Stage).arg(args.Kind).arg(args.Value));
        // The report is already in the list when it is counted, so cancelAt starts at 1: a value
        // of 1 cancels the very first report. At the others Cancel is set to false.
        args.Cancel = seen.size() == cancelAt;
    }
    QStringList seen;
    // The size of the list never equals -1, so nothing is cancelled by default.
    int cancelAt = -1;
};

TEST_F(TableExport, SmallExportsReportNoProgress)
{
    AddTwoRuns();
    // Declared before the exporter and therefore destroyed after it, since the delegate holds a
    // pointer to the recorder.
    ProgressRecorder recorder;
    ZDataExport exporter;
    exporter.ExportProgress.AddHandler(
        ZOneArgDelegate<ProgressRecorder, ProgressRecorder, ZData::ZExportProgressEventArgs&>(
            &recorder, &ProgressRecorder::OnProgress));
    EXPECT_TRUE(exporter.ExportData(PathOf(QStringLiteral("small.csv")), 2));
    EXPECT_TRUE(recorder.seen.isEmpty());
}

TEST_F(TableExport, TheDateTimeColumnGoesOnRequestAndIndexAndClockColumnsNever)
{
    AddMeasurement(ZDataSourceType::DataTimer, QStringLiteral("Clock"), QString());
    auto* sensor = AddMeasurement(ZDataSourceType::SensorMeasurement, QStringLiteral("Force"), QStringLiteral("N"));
    const QUuid dateTime = repository->GetMasterDateTimeToken().GetEUID();
    ASSERT_FALSE(dateTime.isNull());
    for (const bool include : {true, false}) {
        ZDataExport exporter;
        exporter.IncludeDateTime = include;
        // The list starts with a random id. If that id stayed in, an answer counting only the
        // measurements found would differ from the size.
        QList<QUuid> euids{QUuid::createUuid()};
        const int answered = exporter.IdentifyAllDataMeasurements(euids);
        EXPECT_EQ(answered, euids.size());
        EXPECT_EQ(euids.contains(dateTime), include);
        EXPECT_TRUE(euids.contains(sensor->GetEUID()));
        EXPECT_FALSE(euids.contains(repository->GetMasterIndexToken().GetEUID()));
        for (const QUuid& euid : euids) {
            const ZData::IDataSource* source = repository->GetDataSource(euid);
            // Ids without a data source are passed over; the type can be checked only where there
            // is one.
            if (source != nullptr) {
                EXPECT_NE(source->GetDataSourceType(), ZDataSourceType::DataTimer);
            }
        }
    }
}

// Data sets of one id outside the runs form a block of their own, after the
// run blocks.
TEST_F(TableExport, SharedGroupsFollowTheRuns)
{
    auto* force = AddMeasurement(ZDataSourceType::SensorMeasurement, QStringLiteral("Force"), QStringLiteral("N"));
    auto* work = AddMeasurement(ZDataSourceType::Calculation, QStringLiteral("Work"), QStringLiteral("J"));
    // Both data sets carry this id, which is what joins them into one block.
    const QUuid shared = QUuid::createUuid();
    force->AddRun(1, {1.0});
    work->AddRun(1, {2.0});
    force->AddDataSet(12, 1, {3.0, 4.0}, QStringLiteral("Made"), 1, shared);
    work->AddDataSet(12, 1, {5.0}, QStringLiteral("Made"), 1, shared);
    AddRunName(1, QStringLiteral("Run 1"));
    // The second row has only the 4.00 of the shared force: the run columns and the shared work
    // each end after one value, so their cells stay empty and the row reads ",,4.00,".
    EXPECT_EQ(Export(QStringLiteral("shared.csv"), 2),
              QByteArray("\xEF\xBB\xBF\"Force (N) Run 1\",\"Work (J) Run 1\",\"Force (N) Made\",\"Work (J) Made\"\n"
                         "1.00,2.00,3.00,5.00\n,,4.00,\n"));
}

// Enough values for progress: the whole protocol in order, then cancels at
// the start (nothing written, old file kept) and at the first row report
// (the rows written so far stay).
class ProgressExport : public TableExport {
protected:
    void SetUp() override
    {
        TableExport::SetUp();
        // One column of 12000 equal values is enough for reports, and each row reads 1.50 wherever
        // a cancel stops the writing.
        std::vector<double> values(12000, 1.5);
        auto* sensor = AddMeasurement(ZDataSourceType::SensorMeasurement, QStringLiteral("Force"), QStringLiteral("N"));
        sensor->AddRun(1, values);
        AddRunName(1, QStringLiteral("Run 1"));
    }

    // Hands back the export's answer unchecked, because a cancel at the start gives false and a
    // cancel among the rows gives true.
    bool Run(ProgressRecorder& recorder, const QString& path)
    {
        ZDataExport exporter;
        exporter.ExportProgress.AddHandler(
            ZOneArgDelegate<ProgressRecorder, ProgressRecorder, ZData::ZExportProgressEventArgs&>(
                &recorder, &ProgressRecorder::OnProgress));
        return exporter.ExportData(path, 2);
    }
};

TEST_F(ProgressExport, ReportsTheExportTheBundleAndTheRows)
{
    ProgressRecorder recorder;
    ASSERT_TRUE(Run(recorder, PathOf(QStringLiteral("progress.csv"))));
    QStringList ours;
    for (const QString& line : recorder.seen) {
        // Reports of stage 1 come from the bundle; they are left out here, and only their presence
        // is checked below.
        if (!line.startsWith(QLatin1Char('1')))
            ours.append(line);
    }
    // Stage 0 frames the export from "0 0 2" to "0 3 0", and stage 2 runs inside it. The repeated
    // "2 2 1" are the reports sent while rows are written.
    EXPECT_EQ(ours, (QStringList{"0 0 2", "0 1 2", "0 2 1", "2 0 3", "2 1 3", "2 2 1", "2 2 1", "2 3 0", "0 3 0"}));
    EXPECT_GT(recorder.seen.size(), ours.size()) << "the bundle's own reports are forwarded";
}

TEST_F(ProgressExport, ACancelAtTheStartLeavesTheOldFile)
{
    const QString path = PathOf(QStringLiteral("cancelled.csv"));
    ASSERT_TRUE(TestSupport::StagingFolder::Write(path, "old"));
    ProgressRecorder recorder;
    recorder.cancelAt = 1;
    EXPECT_FALSE(Run(recorder, path));
    // Nothing may follow the cancelled report, so the list ends with it.
    EXPECT_EQ(recorder.seen, QStringList{"0 0 2"});
    EXPECT_EQ(Read(path), QByteArray("old"));
}

TEST_F(ProgressExport, ACancelWhileWritingStopsTheRows)
{
    const QString path = PathOf(QStringLiteral("partial.csv"));
    ProgressRecorder recorder;
    // A first run without a cancel shows at which position the first row report arrives; the
    // second run relies on the same sequence.
    Run(recorder, path);
    // indexOf counts from 0 and cancelAt from 1, hence the added one. A report not found gives -1
    // + 1 = 0, which the next line catches.
    recorder.cancelAt = recorder.seen.indexOf(QStringLiteral("2 2 1")) + 1;
    ASSERT_GT(recorder.cancelAt, 0);
    // Old lines would shift the count, and the cancel would miss the row report.
    recorder.seen.clear();
    EXPECT_TRUE(Run(recorder, path));
    // One row after the title: the first row report comes when that row is written. The short file
    // also shows that the second run replaced the full table of the first.
    EXPECT_EQ(Read(path), QByteArray("\xEF\xBB\xBF\"Force (N) Run 1\"\n1.50\n"));
}

}  // namespace
}  // namespace ExportTests
