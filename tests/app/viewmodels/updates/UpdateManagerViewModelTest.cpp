// The update view on the data-engine thread, without an update manager (the
// default state push on the view's own timer) and with the real manager over
// a scripted downloader (state and progress pushes).
#include "app/viewmodels/updates/UpdateManagerViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/support/BackEndFixture.h"
#include "app/viewmodels/ViewModelAsk.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "updates/application/ScriptedDownloader.h"
#include "updates/application/ZUpdateManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QVariant>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string UpdateJsonText(const JsonValue& value)
{
    std::string out;
    WriteJson(value, out);
    return out;
}

// The body text of the one script that pushed the event.
std::vector<std::string> PushedBodies(const std::vector<std::string>& scripts, const std::string& event)
{
    std::vector<std::string> bodies;
    const std::string marker = "','" + event + "',{";
    for (const std::string& script : scripts) {
        const std::size_t at = script.find(marker);
        if (at == std::string::npos)
            continue;
        const std::size_t begin = at + marker.size();
        bodies.push_back(script.substr(begin, script.rfind("});") - begin));
    }
    return bodies;
}

class UpdateManagerViewModelTest : public AppTestSupport::BackEndFixture {
protected:
    void TearDown() override
    {
        OnEngine([this] { m_view.reset(); });
        BackEndFixture::TearDown();
        QCoreApplication::instance()->setProperty("DisableSoftwareUpdates", QVariant());
    }

    void MakeView()
    {
        OnEngine([this] { m_view = std::make_unique<UpdateManagerViewModel>(QUuid::createUuid()); });
    }

    JsonValue Ask(const JsonObject& params) { return ViewModelTestSupport::AskOnEngine(*m_view, params); }
    bool RaisesRequestError(const JsonObject& params)
    {
        return ViewModelTestSupport::RaisesRequestErrorOnEngine(*m_view, params);
    }

    std::vector<std::string> Bodies(const std::string& event) const { return PushedBodies(m_page->Scripts(), event); }

    std::unique_ptr<UpdateManagerViewModel> m_view;
};

TEST(UpdateRevisionText, FourSignedDecimalNumbersWithoutLeadingZeros)
{
    EXPECT_EQ(RevisionToString({3, 1, 0, 45}), QStringLiteral("3.1.0.45"));
    EXPECT_EQ(RevisionToString({}), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(RevisionToString({-1, 10, 200, 7}), QStringLiteral("-1.10.200.7"));
}

TEST_F(UpdateManagerViewModelTest, EveryCodeAnswersReturnValueTrueAndAnUnknownOneIsLogged)
{
    MakeView();
    TestSupport::LogCapture log;
    const std::vector<JsonObject> answered = {
        {{"Function", 0}},
        {{"Function", 1}, {"IsAutoCheckForUpdates", false}},
        {{"Function", 2}},
        {{"Function", 3}},
        {{"Function", 4}},
        {{"Function", 9}},
        {{"Function", 2.9}},
    };
    for (const JsonObject& params : answered) {
        SCOPED_TRACE(UpdateJsonText(params));
        EXPECT_EQ(UpdateJsonText(Ask(params)), R"({"ReturnValue":true})");
    }
    EXPECT_EQ(log.Count(QStringLiteral("UpdateManagerViewModel::HandleRequest Undefined function 9")), 1);
    // 2.9 reads as 2.
    EXPECT_FALSE(log.Contains(QStringLiteral("Undefined function 2")));
}

TEST_F(UpdateManagerViewModelTest, AMissingOrMistypedFunctionOrFlagIsARequestError)
{
    MakeView();
    const std::vector<JsonObject> refused = {
        {},
        {{"Function", "1"}},
        {{"Function", 1}},
        {{"Function", 1}, {"IsAutoCheckForUpdates", 1}},
    };
    for (const JsonObject& params : refused) {
        SCOPED_TRACE(UpdateJsonText(params));
        EXPECT_TRUE(RaisesRequestError(params));
    }
    EXPECT_FALSE(m_view->IsAutoCheckForUpdates());
}

// ---- without an update manager ----

TEST_F(UpdateManagerViewModelTest, WithoutAManagerOneDefaultStateIsPushedAfterItsDelay)
{
    ASSERT_EQ(ZUpdateManager::Instance(), nullptr);
    QElapsedTimer clock;
    clock.start();
    MakeView();
    const auto pushed = m_page->WaitEvent("StateChanged", 5000);
    ASSERT_TRUE(pushed.has_value());
    // Coarse timers may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), UpdateManagerViewModel::kDefaultStateDelayMs * 9 / 10);
    EXPECT_EQ(pushed->sender, HandlerParams::EuidText(m_view->GetID()));
    EXPECT_EQ(Bodies("StateChanged"),
              std::vector<std::string>{"State:1,CurrentRevision:'0.0.0.0',UpdateRevision:'0.0.0.0',"
                                       "AutoCheckForUpdatesComplete:0,DisableSoftwareUpdates:false"});
    // Only one.
    EXPECT_FALSE(m_page->WaitEvent("StateChanged", UpdateManagerViewModel::kDefaultStateDelayMs + 200).has_value());
}

TEST_F(UpdateManagerViewModelTest, TheDefaultStateCarriesTheAutoCheckAndDisabledFlags)
{
    QCoreApplication::instance()->setProperty("DisableSoftwareUpdates", true);
    MakeView();
    Ask({{"Function", 1}, {"IsAutoCheckForUpdates", true}});
    ASSERT_TRUE(m_page->WaitEvent("StateChanged", 5000).has_value());
    EXPECT_EQ(Bodies("StateChanged"),
              std::vector<std::string>{"State:1,CurrentRevision:'0.0.0.0',UpdateRevision:'0.0.0.0',"
                                       "AutoCheckForUpdatesComplete:1,DisableSoftwareUpdates:true"});
}

// ---- with the update manager ----

class UpdateManagerViewModelWithManagerTest : public UpdateManagerViewModelTest {
protected:
    void SetUp() override
    {
        UpdateManagerViewModelTest::SetUp();
        ZUpdateManager::Settings settings;
        settings.metadataUrl = QUrl(QStringLiteral("https://updates.example/feed/updates.xml"));
        settings.applicationId = QStringLiteral("Kelvane");
        settings.platform = QStringLiteral("linux");
        settings.installedVersion = {3, 1, 0, 45};
        m_manager = std::make_unique<ZUpdateManager>(m_downloader, settings);
        ZUpdateManager::SetInstance(m_manager.get());
        MakeView();
    }
    void TearDown() override
    {
        UpdateManagerViewModelTest::TearDown();
        ZUpdateManager::SetInstance(nullptr);
        m_manager.reset();
    }

    TestSupport::TempHome m_home;
    UpdateTestSupport::ScriptedDownloader m_downloader;
    std::unique_ptr<ZUpdateManager> m_manager;
};

TEST_F(UpdateManagerViewModelWithManagerTest, TheManagersStatesAndProgressArePushedFromTheEngineThread)
{
    Ask({{"Function", 1}, {"IsAutoCheckForUpdates", true}});
    ASSERT_EQ(m_downloader.requests, std::vector<QString>{QStringLiteral("https://updates.example/feed/updates.xml")});
    m_downloader.files[QStringLiteral("https://updates.example/feed/updates.xml")] =
        QStringLiteral("<Applications><Application id=\"kelvane\"><Update Platform=\"linux\" Revision=\"3.2\" "
                       "InstallerURL=\"https://updates.example/Setup.exe\" MD5FileHash=\"%1\"/></Application>"
                       "</Applications>")
            .arg(UpdateTestSupport::Md5Of("installer"))
            .toUtf8();
    // The download completes on this thread; the push comes from the
    // engine's.
    m_downloader.Finish();
    ASSERT_TRUE(m_page->WaitEvent("StateChanged").has_value());
    EXPECT_EQ(Bodies("StateChanged"),
              std::vector<std::string>{"State:2,CurrentRevision:'3.1.0.45',UpdateRevision:'3.2.0.0',"
                                       "AutoCheckForUpdatesComplete:1,DisableSoftwareUpdates:false"});

    Ask({{"Function", 2}});
    ASSERT_TRUE(m_page->WaitEvent("StateChanged").has_value());
    EXPECT_EQ(Bodies("StateChanged").back(), "State:3,CurrentRevision:'3.1.0.45',UpdateRevision:'3.2.0.0',"
                                             "AutoCheckForUpdatesComplete:1,DisableSoftwareUpdates:false");
    m_downloader.Progress.Raise(DownloadProgressEventArgs(5, 4294967296));
    ASSERT_TRUE(m_page->WaitEvent("DownloadProgress").has_value());
    EXPECT_EQ(Bodies("DownloadProgress"), std::vector<std::string>{"BytesReceived:5,BytesTotal:4294967296"});
    EXPECT_EQ(m_manager->GetState(), SoftwareUpdateState::Downloading);
    Ask({{"Function", 3}});
    EXPECT_TRUE(m_downloader.cancelled);
    // With a manager there is no default push.
    EXPECT_FALSE(m_page->WaitEvent("StateChanged", UpdateManagerViewModel::kDefaultStateDelayMs + 200)
                     .has_value());
}

TEST_F(UpdateManagerViewModelWithManagerTest, AViewDeletedBeforeItsPushRunsPushesNothing)
{
    // The push is queued behind the work that deletes the view.
    OnEngine([this] {
        m_downloader.Progress.Raise(DownloadProgressEventArgs(1, 2));
        m_view.reset();
    });
    EXPECT_FALSE(m_page->WaitEvent("DownloadProgress", 300).has_value());
}

}  // namespace
