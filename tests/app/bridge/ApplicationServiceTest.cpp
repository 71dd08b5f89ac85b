/*
 * Sends requests to the application service as a page would and checks the replies, events, log
 * lines and files that follow. A request goes out as JSON text through the fake page, and its
 * reply is found again by request id. Several tests touch state that outlives them, such as the
 * static close event, the export cancel flag and the staging path, so they put it back or check
 * that it is back.
 */
#include "app/bridge/ApplicationService.h"

#include "app/support/BackEndFixture.h"
#include "core/events/ZDelegate.h"
#include "core/files/ApplicationFolders.h"
#include "platform/folders/StandardFolders.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <atomic>

namespace {

using AppTestSupport::RequestText;

// At namespace scope because the subscriber below is a plain function with no object to count in.
// Atomic so that the count holds whichever thread raises the event.
std::atomic<int> g_closeRequests{0};

void CountCloseRequest(bool close)
{
    // A raise with false is not counted, so the expected count of 1 also shows that the event
    // carried true.
    if (close)
        ++g_closeRequests;
}

class ApplicationServiceTest : public AppTestSupport::BackEndFixture {
protected:
    // An empty optional means that no reply was obtained, so callers check has_value before they
    // read the result.
    std::optional<AppTestSupport::DecodedReply> Ask(const std::string& id, const std::string& method,
                                                    const std::string& params = "{}")
    {
        m_page->Send(RequestText(id, "ApplicationService", method, params));
        return m_page->WaitReply(id);
    }
};

TEST_F(ApplicationServiceTest, CloseAppRaisesTheCloseRequestAndAnswersTrue)
{
    g_closeRequests = 0;
    const ZOneArgStaticDelegate<bool> subscriber(&CountCloseRequest);
    ApplicationService::AppCloseRequested.AddHandler(subscriber);
    const auto reply = Ask("c", "closeApp");
    // Removed before the assertions: a failing ASSERT leaves the test at once, and the static
    // event would keep a handler from a finished test.
    ApplicationService::AppCloseRequested.RemoveHandler(subscriber);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result, JsonValue(true));
    EXPECT_EQ(g_closeRequests, 1);
}

TEST_F(ApplicationServiceTest, ResetSubsystemsAnswersAtOnceAndTheResetFollows)
{
    const auto reply = Ask("r", "resetSubsystems");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result, JsonValue(true));
    // The true reply comes without waiting for the reset, so the event is awaited separately. Its
    // name is matched as spelled here.
    EXPECT_TRUE(m_page->WaitEvent("SubsytemReset").has_value());
}

TEST_F(ApplicationServiceTest, UnknownMethodsAreLoggedAndAnsweredNull)
{
    TestSupport::LogCapture log;
    // Both are one step away from a handled name: the first lacks the final "s" of
    // commandLineArguments, the second differs from closeApp in case alone. Names must therefore
    // match exactly.
    for (const char* method : {"commandLineArgument", "CloseApp"}) {
        const auto reply = Ask(method, method);
        ASSERT_TRUE(reply.has_value()) << method;
        EXPECT_TRUE(reply->result.IsNull()) << method;
    }
    EXPECT_EQ(log.Count("ApplicationService::handle: Can't find handler commandLineArgument"), 1);
    EXPECT_EQ(log.Count("ApplicationService::handle: Can't find handler CloseApp"), 1);
    // A whole number is a valid method in a request, so this gets past the reader and the service
    // itself has to answer it.
    m_page->Send(R"({"requestId":"n","object":"ApplicationService","method":3})");
    const auto numbered = m_page->WaitReply("n");
    ASSERT_TRUE(numbered.has_value());
    EXPECT_TRUE(numbered->result.IsNull());
}

TEST_F(ApplicationServiceTest, FeaturesThisBuildLacksGetTheirFixedAnswers)
{
    TestSupport::LogCapture log;
    struct Case {
        const char* method;
        JsonValue result;
    };
    const Case cases[] = {{"commandLineArguments", JsonValue()},
                          {"supportsSendEmail", JsonValue(false)},
                          {"hasPendingCrashReport", JsonValue(false)},
                          {"sendPendingCrashReport", JsonValue(true)},
                          {"deletePendingCrashReport", JsonValue(true)},
                          {"cancelExportData", JsonValue(true)}};
    for (const Case& c : cases) {
        const auto reply = Ask(c.method, c.method);
        ASSERT_TRUE(reply.has_value()) << c.method;
        EXPECT_EQ(reply->result, c.result) << c.method;
    }
    // commandLineArguments answers null just as an unknown method does, so the results alone can't
    // tell them apart; the absent log line does.
    EXPECT_FALSE(log.Contains(QStringLiteral("Can't find handler")));
}

TEST_F(ApplicationServiceTest, ExportsThatWriteNothingAnswerFalseAndKeepTheFileThere)
{
    const QString existing = m_installation.filePath(QStringLiteral("kept.csv"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    // Closing writes the text out before the service sees the path, and lets the same QFile be
    // opened for reading below.
    file.close();
    TestSupport::LogCapture log;
    const auto empty = Ask("empty", "exportData", R"({"sourceFilePath":""})");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->result, JsonValue(false));
    // An empty path is turned down before the export is logged, whereas the export below logs its
    // path once and fails later.
    EXPECT_FALSE(log.Contains(QStringLiteral("Exporting data")));

    // Without a repository there is nothing to export: the export fails, a
    // cancel before it is forgotten, and the file stays.
    ASSERT_TRUE(Ask("cancel", "cancelExportData").has_value());
    const auto failed = Ask("export", "exportData", "{\"sourceFilePath\":\"" + existing.toStdString() + "\"}");
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->result, JsonValue(false));
    EXPECT_FALSE(ApplicationService::exportCancelled.load());
    EXPECT_EQ(log.Count(QStringLiteral("ApplicationService: Exporting data : File = ") + existing), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
}

TEST(ApplicationServiceWithoutEngine, ResetSubsystemsStillAnswersTrue)
{
    // Declared before the page, which holds a pointer to it, so the page is destroyed first.
    ThreadDispatcher dispatcher;
    AppTestSupport::FakePage page(&dispatcher);
    page.Send(RequestText("r", "ApplicationService", "resetSubsystems"));
    const auto reply = page.WaitReply("r");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result, JsonValue(true));
    // The reply can arrive while the request still counts as in flight; the dispatcher must be
    // idle before it is destroyed.
    EXPECT_TRUE(TestSupport::ProcessEventsUntil([&dispatcher] { return dispatcher.RequestsInFlight() == 0; }));
}

TEST_F(ApplicationServiceTest, TheStagingAreaIsBuiltAndItsConfigFolderTakesTheDataFiles)
{
    // createStagingArea changes a path the whole process shares, so the old one is kept here and
    // set again at the end.
    const QDir previous = GetExperimentStagingSubfolder(static_cast<StagingSubfolderKind>(0));
    const QString root = Platform::CommonAppDataFolder() + QStringLiteral("/QUARVO Scientific/Kelvane/workbook");
    // Without clearExistingStaging the answer is null, not false.
    const auto missing = Ask("m", "createStagingArea");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->result, JsonValue());

    const auto made = Ask("a", "createStagingArea", R"({"clearExistingStaging":false})");
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->result, JsonValue(true));
    for (const char* folder : {"/EPUB/images", "/EPUB/config/data", "/EPUB/config/images", "/EPUB/config/videos",
                               "/EPUB/config/sprites"})
        EXPECT_TRUE(QDir(root + QLatin1String(folder)).exists()) << folder;
    EXPECT_EQ(GetExperimentStagingSubfolder(StagingSubfolderKind::Data).absolutePath(),
              QDir(root + QStringLiteral("/EPUB/config/data")).absolutePath());

    // A marker file tells the two modes apart: it survives a call with false and is gone after one
    // with true, while its folder exists again.
    QFile kept(root + QStringLiteral("/EPUB/config/data/kept.tmp"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    ASSERT_TRUE(Ask("b", "createStagingArea", R"({"clearExistingStaging":false})").has_value());
    EXPECT_TRUE(kept.exists());
    ASSERT_TRUE(Ask("c", "createStagingArea", R"({"clearExistingStaging":true})").has_value());
    EXPECT_FALSE(kept.exists());
    EXPECT_TRUE(QDir(root + QStringLiteral("/EPUB/config/data")).exists());
    SetExperimentStagingPath(previous);
}

}  // namespace
