// The web view over the test page with a real back end behind it.
#include "app/shell/KelvaneViewModel.h"
#include "app/shell/window/AssetPage.h"
#include "app/shell/window/QuarvoSuiteWebView.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "window/PageSession.h"

#include <QtCore/QJsonDocument>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using WindowTestSupport::Evaluate;
using WindowTestSupport::WaitForScript;

// Runs the web view without a main window around it. SetUp shows the view but does not open the
// page, so a test can act before anything is loaded.
class QuarvoSuiteWebViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_viewModel.StartDispatcher({QStringLiteral("en-US")});
        m_webView = std::make_unique<QuarvoSuiteWebView>(m_assets.Path());
        m_webView->OnNavigatedTo(&m_viewModel);
        m_webView->resize(400, 300);
        m_webView->show();
    }

    void TearDown() override
    {
        // The view was given a pointer to the view model, so it is destroyed before the back end
        // is shut down.
        m_webView.reset();
        m_viewModel.Shutdown();
    }

    // Connected means more than loaded: the page's channel must be up, since scripts sent before
    // that are dropped.
    void OpenAndConnect()
    {
        m_webView->Open();
        ASSERT_TRUE(TestSupport::ProcessEventsUntil([this] { return m_webView->IsConnected(); }, 20000));
    }

    QWebEnginePage* Page() const { return m_webView->View()->page(); }

    // What a script run through the program's sink gives back, if anything.
    std::optional<std::string> ResultThroughSink(const std::string& script)
    {
        // Stays empty when the receiver is not called within 3 s, which is how the tests recognise
        // a dropped script. That differs from the text "null", which is a real result. The
        // receiver shares ownership because it may be called after this function has returned.
        auto result = std::make_shared<std::optional<std::string>>();
        m_webView->RunScriptForResult([result](const std::string& text) { *result = text; }, script);
        TestSupport::ProcessEventsUntil([&] { return result->has_value(); }, 3000);
        return *result;
    }

    TestSupport::LogCapture m_log;
    WindowTestSupport::AssetFolderCopy m_assets;
    KelvaneViewModel m_viewModel;
    std::unique_ptr<QuarvoSuiteWebView> m_webView;
};

TEST_F(QuarvoSuiteWebViewTest, ARequestOfThePageIsAnsweredThroughNativeBridgeReceive)
{
    OpenAndConnect();
    Evaluate(Page(), QStringLiteral("testPage.request('7', 'DataEngineHandler', 'IsDataEngineStarted')"));
    ASSERT_TRUE(WaitForScript(Page(), QStringLiteral("testPage.replies.some(r => r.responseId === '7')")));
    // What the page posted while it loaded came first, in order.
    const QStringList messages = m_log.Messages();
    // indexOf gives -1 for a missing message. The two checks together therefore require both
    // messages: the first at 0 or later, the second after it.
    const auto first = messages.indexOf(QStringLiteral("ThreadDispatcher::DispatchRequest, unknown object name, EarlyFirst"));
    const auto second = messages.indexOf(QStringLiteral("ThreadDispatcher::DispatchRequest, unknown object name, EarlySecond"));
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first);
}

TEST_F(QuarvoSuiteWebViewTest, OnlyTextMessagesAreForwarded)
{
    OpenAndConnect();
    // The number, the null and the bare object are not text; the same kind of object passed
    // through JSON.stringify is. The request 'last' is posted after them, so its reply marks the
    // point at which the log is checked.
    Evaluate(Page(), QStringLiteral(R"(
        testPage.post(5);
        testPage.post(null);
        testPage.post({requestId: 'o', object: 'NotAString', method: 'm', params: {}});
        testPage.post(JSON.stringify({requestId: 's', object: 'AString', method: 'm', params: {}}));
        testPage.request('last', 'DataEngineHandler', 'IsDataEngineStarted');)"));
    ASSERT_TRUE(WaitForScript(Page(), QStringLiteral("testPage.replies.some(r => r.responseId === 'last')")));
    // The back end knows no object of this name, so its complaint in the log is the proof that the
    // message arrived.
    EXPECT_EQ(m_log.Count(QStringLiteral("ThreadDispatcher::DispatchRequest, unknown object name, AString")), 1);
    EXPECT_FALSE(m_log.Contains(QStringLiteral("NotAString")));
}

TEST_F(QuarvoSuiteWebViewTest, ScriptsBeforeThePageIsConnectedAreDroppedWithoutResult)
{
    m_webView->RunScript("window.early = 1;");
    // Uses up the full 3 s wait, as no result ever comes.
    EXPECT_FALSE(ResultThroughSink("1").has_value());
    OpenAndConnect();
    // Read directly from the page, not through the sink. It shows that the early script was
    // dropped and not kept for the connected page.
    EXPECT_EQ(Evaluate(Page(), QStringLiteral("typeof window.early")).toString(), QStringLiteral("undefined"));

    // A reload disconnects the page until its channel is up again.
    Page()->triggerAction(QWebEnginePage::Reload);
    // The disconnect has to be seen first. Otherwise the next wait would be met at once by the
    // connection from before the reload.
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([this] { return !m_webView->IsConnected(); }));
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([this] { return m_webView->IsConnected(); }, 20000));
    EXPECT_EQ(ResultThroughSink("'again'"), std::optional<std::string>("\"again\""));
}

// The quotes in the JSON text keep the string 'false' apart from the boolean false, a difference
// the close prompt depends on. A script that throws and one that yields undefined both give null,
// so a receiver cannot tell them apart.
TEST_F(QuarvoSuiteWebViewTest, AScriptsResultComesBackAsJsonText)
{
    OpenAndConnect();
    const std::pair<const char*, const char*> cases[] = {
        {"false", "false"},
        {"'false'", "\"false\""},
        {"undefined", "null"},
        {"(function () { throw new Error('no'); })()", "null"},
        {"5", "5"},
        {"testPage.promptAnswer", "true"},
    };
    for (const auto& [script, expected] : cases)
        EXPECT_EQ(ResultThroughSink(script), std::optional<std::string>(expected)) << script;
}

// Only the order within one sender is promised; scripts of different senders may interleave
// freely.
TEST_F(QuarvoSuiteWebViewTest, ScriptsFromConcurrentSendersArriveInEachSendersOrder)
{
    OpenAndConnect();
    Evaluate(Page(), QStringLiteral("testPage.sequence = [];"));
    constexpr int kSenders = 4;
    constexpr int kScriptsEach = 50;
    std::vector<std::thread> senders;
    for (int sender = 0; sender < kSenders; ++sender) {
        senders.emplace_back([this, sender] {
            for (int index = 0; index < kScriptsEach; ++index)
                m_webView->RunScript("testPage.sequence.push([" + std::to_string(sender) + "," +
                                     std::to_string(index) + "]);");
        });
    }
    // The GUI thread handles no events while it joins. RunScript must therefore return without
    // waiting for that thread, or the senders would never finish.
    for (std::thread& sender : senders)
        sender.join();
    // All 4 * 50 = 200 entries must have arrived before their order is checked.
    ASSERT_TRUE(WaitForScript(Page(), QStringLiteral("testPage.sequence.length === %1").arg(kSenders * kScriptsEach)));
    // Keeps the next expected index for each sender. The entries [2,0], [0,0], [2,1] pass, while
    // [2,1] ahead of [2,0] fails because 1 is not 0. The array needs one zero for each of the
    // kSenders threads.
    const QString inOrder = QStringLiteral(R"(
        (function () {
          var next = [0, 0, 0, 0];
          return testPage.sequence.every(function (entry) { return entry[1] === next[entry[0]]++; });
        })())");
    EXPECT_TRUE(Evaluate(Page(), inOrder).toBool());
}

TEST_F(QuarvoSuiteWebViewTest, AFileActivationReachesThePageWithItsFirstPathUnchanged)
{
    OpenAndConnect();
    // Each name holds something that could end or alter a JavaScript string if pasted in without
    // escaping: quotes, backslashes, line breaks, the line separator U+2028 or a closing script
    // tag. The last literal is split after \xA8 because the a that follows would otherwise be read
    // as another hex digit.
    const QString names[] = {
        QStringLiteral("/data/it's.vrlab"),
        QStringLiteral("/data/say \"hi\".vrlab"),
        QStringLiteral("/data/back\\slash.vrlab"),
        QStringLiteral("C:\\Data\\Lab 1.vrlab"),
        QStringLiteral("/data/line\nbreak\r.vrlab"),
        QString::fromUtf8("/data/sep\xE2\x80\xA8" "arator</script>.vrlab"),
    };
    int expectedCount = 0;
    for (const QString& name : names) {
        // The second path is there to be ignored; the check after the loop makes sure the page
        // never got it.
        m_viewModel.OnFileActivated({name, QStringLiteral("/data/second.vrlab")});
        ++expectedCount;
        // Waiting for the exact count makes sure that the last entry read below belongs to this
        // name and not to the one before.
        ASSERT_TRUE(WaitForScript(Page(), QStringLiteral("testPage.fileOpens.length === %1").arg(expectedCount)))
            << name.toStdString();
        EXPECT_EQ(Evaluate(Page(), QStringLiteral("testPage.fileOpens[testPage.fileOpens.length - 1]")).toString(),
                  name);
    }
    EXPECT_FALSE(Evaluate(Page(), QStringLiteral("testPage.fileOpens.includes('/data/second.vrlab')")).toBool());
}

TEST_F(QuarvoSuiteWebViewTest, TheAssetSchemeServesFilesUnderItsRootOnlyAndByGet)
{
    OpenAndConnect();
    // A script element loads what the scheme serves, an XMLHttpRequest reads
    // it, and a form posts to it in a frame.
    const QString byScript = QStringLiteral(R"(
        (function (path) {
          var script = document.createElement('script');
          script.onload = function () { testPage.loaded = 'served'; };
          script.onerror = function () { testPage.loaded = 'failed'; };
          script.src = path;
          document.head.appendChild(script);
        }))");
    // Checks the status as well, since onload also fires for a response that carries an error
    // status.
    const QString byRequest = QStringLiteral(R"(
        (function (path) {
          var request = new XMLHttpRequest();
          request.onload = function () { testPage.loaded = request.status === 200 ? 'served' : 'failed'; };
          request.onerror = function () { testPage.loaded = 'failed'; };
          request.open('GET', path);
          request.send();
        }))");
    // The form's outcome is not reported back to the page, so the script sets 'failed' itself. For
    // this case the refusal in the log is the real evidence.
    const QString byPost = QStringLiteral(R"(
        (function (path) {
          var frame = document.createElement('iframe');
          frame.name = 'posted';
          document.body.appendChild(frame);
          var form = document.createElement('form');
          form.method = 'post';
          form.target = 'posted';
          form.action = path;
          document.body.appendChild(form);
          form.submit();
          testPage.loaded = 'failed';
        }))");
    struct Case {
        const QString& loader;
        const char* path;
        bool served;
        bool refusedInLog;
    };
    // A missing file fails without being logged as refused. The refusals are for a link that leads
    // out of the root, a path with an encoded backslash (%5C), and a POST to a file that a GET is
    // served.
    const Case cases[] = {
        {byScript, "/probe.js", true, false},
        {byRequest, "/probe.js", true, false},
        {byScript, "/missing.js", false, false},
        {byScript, "/out.txt", false, true},
        {byScript, "/js%5Cprobe.js", false, true},
        {byPost, "/probe.js", false, true},
    };
    for (const Case& entry : cases) {
        // A refusal logged for an earlier case must not count for this one.
        m_log.Clear();
        // Clears the last outcome and then calls the loader, a parenthesised function expression,
        // with the path. Without the reset the wait below would end at once on the previous case's
        // value.
        Evaluate(Page(), QStringLiteral("testPage.loaded = undefined; %1('%2');").arg(entry.loader, QLatin1String(entry.path)));
        ASSERT_TRUE(WaitForScript(Page(), QStringLiteral("testPage.loaded !== undefined"))) << entry.path;
        EXPECT_EQ(Evaluate(Page(), QStringLiteral("testPage.loaded")).toString(),
                  entry.served ? QStringLiteral("served") : QStringLiteral("failed"))
            << entry.path;
        if (entry.refusedInLog) {
            // Waits for the log because the POST case sets its outcome right after submitting,
            // possibly before the handler has seen the request.
            EXPECT_TRUE(TestSupport::ProcessEventsUntil(
                [this] { return m_log.Contains(QStringLiteral("AssetSchemeHandler::requestStarted: refused")); }))
                << entry.path;
        } else {
            EXPECT_FALSE(m_log.Contains(QStringLiteral("AssetSchemeHandler::requestStarted: refused"))) << entry.path;
        }
    }
}

TEST_F(QuarvoSuiteWebViewTest, ThePageStaysOnItsOriginAndOpensNoWindows)
{
    OpenAndConnect();
    // Compared with the count after the attempts, so widgets that were already there do not
    // matter.
    const int windows = QApplication::topLevelWidgets().size();
    Evaluate(Page(), QStringLiteral("window.open('kelvane://app/index.html');"));
    Evaluate(Page(), QStringLiteral("location.href = 'https://example.org/';"));
    // Neither attempt reports a failure to the test, so both get time to take effect before the
    // page is checked.
    TestSupport::ProcessEventsFor(300);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    EXPECT_EQ(Page()->url().toString(), QStringLiteral("kelvane://app/index.html"));
    EXPECT_TRUE(m_webView->IsConnected());
    EXPECT_EQ(m_webView->View()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(AssetPagePermissionTest, OnlyTheAssetOriginIsGranted)
{
    const std::pair<const char*, QWebEnginePage::PermissionPolicy> cases[] = {
        {"kelvane://app", QWebEnginePage::PermissionGrantedByUser},
        {"kelvane://app/index.html", QWebEnginePage::PermissionGrantedByUser},
        {"kelvane://other", QWebEnginePage::PermissionDeniedByUser},
        {"https://app", QWebEnginePage::PermissionDeniedByUser},
        {"file:///", QWebEnginePage::PermissionDeniedByUser},
    };
    for (const auto& [origin, policy] : cases)
        EXPECT_EQ(AssetPage::PermissionPolicyFor(QUrl(QString::fromLatin1(origin))), policy) << origin;
}

TEST_F(QuarvoSuiteWebViewTest, AllowingTheCloseShutsTheBackEndDownAndStopsTheScripts)
{
    OpenAndConnect();
    // A change notice for some other property must leave the back end running; the work posted
    // next is still accepted.
    m_viewModel.PropertyChanged.Raise(QStringLiteral("SomethingElse"));
    EXPECT_TRUE(m_viewModel.PostWorkOnThread([] {}));
    m_viewModel.SetIsAllowedToClose(true);
    // No events are processed since the close was allowed, so the back end must already be stopped
    // when the setter returns.
    EXPECT_FALSE(m_viewModel.PostWorkOnThread([] {}));
    // The page itself is still open here, yet the sink no longer delivers scripts to it.
    EXPECT_FALSE(ResultThroughSink("1").has_value());
}

TEST(QuarvoSuiteWebViewWithoutContextTest, ItLogsTheMissingDataContext)
{
    TestSupport::LogCapture log;
    WindowTestSupport::AssetFolderCopy assets;
    QuarvoSuiteWebView webView(assets.Path());
    // A null view model must be survived and logged once; the view is never opened in this test.
    webView.OnNavigatedTo(nullptr);
    EXPECT_EQ(log.Count(QStringLiteral("QuarvoSuiteWebView::OnNavigatedTo: Error -> DataContext is null")), 1);
}

}  // namespace
