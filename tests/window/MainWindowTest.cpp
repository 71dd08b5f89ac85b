// The main window's start and its closing protocol over the test page.
#include "app/shell/KelvaneViewModel.h"
#include "app/shell/window/MainWindow.h"
#include "app/shell/window/QuarvoSuiteWebView.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "window/PageSession.h"

#include <QtWebEngineWidgets/QWebEngineView>

#include <gtest/gtest.h>

namespace {

using CloseCause = MainWindow::CloseCause;
using WindowTestSupport::Evaluate;
using WindowTestSupport::WaitForScript;

// Every test gets its own window over its own copy of the page. Members are destroyed in reverse
// order, so the window goes first, while its asset folder path and the log capture still exist.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override { m_window = std::make_unique<MainWindow>(m_assets.Path()); }

    // The first test finds no web view on a window that was never shown, so the pointer is checked
    // before the connection is asked for.
    void ShowAndConnect()
    {
        m_window->show();
        ASSERT_TRUE(TestSupport::ProcessEventsUntil(
            [this] { return m_window->WebView() != nullptr && m_window->WebView()->IsConnected(); }, 20000));
    }

    QWebEnginePage* Page() const { return m_window->WebView()->View()->page(); }

    // The answer is pasted in as JavaScript source: false is the boolean, while 'false' with its
    // own quotes is a string. Resetting the count lets a later wait for prompts === 1 see only the
    // next attempt.
    void SetPromptAnswer(const QString& answerLiteral)
    {
        Evaluate(Page(), QStringLiteral("testPage.promptAnswer = %1; testPage.prompts = 0;").arg(answerLiteral));
    }

    // Starts a close by one of the three ways and does not wait for the outcome; callers follow it
    // with WaitUntilClosed.
    void AttemptClose(CloseCause cause)
    {
        switch (cause) {
        case CloseCause::Window:
            m_window->close();
            break;
        case CloseCause::Signal:
            m_window->RequestClose(CloseCause::Signal);
            break;
        case CloseCause::Page:
            Evaluate(Page(), QStringLiteral("testPage.request('close', 'ApplicationService', 'closeApp');"));
            break;
        }
    }

    // Hidden counts as closed. A false result means the time ran out, so a short timeout serves as
    // the check that the window stays open.
    bool WaitUntilClosed(int timeoutMs = 5000)
    {
        return TestSupport::ProcessEventsUntil([this] { return !m_window->isVisible(); }, timeoutMs);
    }

    TestSupport::LogCapture m_log;
    WindowTestSupport::AssetFolderCopy m_assets;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowTest, ItIsTitledAndShowsThePageOnceTheBackEndRuns)
{
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Kelvane"));
    EXPECT_EQ(m_window->WebView(), nullptr);
    ShowAndConnect();
    EXPECT_TRUE(m_window->ViewModel().PostWorkOnThread([] {}));
    EXPECT_EQ(Page()->url().toString(), QStringLiteral("kelvane://app/index.html"));
}

TEST_F(MainWindowTest, EachCloseAttemptAsksThePageAndOnlyFalseCloses)
{
    struct Answer {
        const char* literal;
        bool closes;
    };
    // The first two are booleans, the quoted ones JavaScript strings. The string 'false' must not
    // pass for the boolean, so it keeps the window open.
    const Answer answers[] = {{"false", true}, {"true", false}, {"'false'", false}, {"'throw'", false}};
    const CloseCause causes[] = {CloseCause::Window, CloseCause::Signal, CloseCause::Page};
    for (const Answer& answer : answers) {
        for (const CloseCause cause : causes) {
            const std::string label = std::string(answer.literal) + " by " + std::to_string(static_cast<int>(cause));
            // A window that was allowed to close has its back end stopped, so each of the 12
            // combinations needs a new one.
            m_window = std::make_unique<MainWindow>(m_assets.Path());
            ShowAndConnect();
            SetPromptAnswer(QString::fromLatin1(answer.literal));
            AttemptClose(cause);
            // Only the answer false can close a connected page's window.
            if (!answer.closes) {
                // Without this wait the 300 ms below could pass before the page was even asked,
                // and an open window would prove nothing.
                ASSERT_TRUE(WaitForScript(Page(), QStringLiteral("testPage.prompts === 1"))) << label;
            }
            EXPECT_EQ(WaitUntilClosed(answer.closes ? 5000 : 300), answer.closes) << label;
            EXPECT_EQ(m_window->ViewModel().IsAllowedToClose(), answer.closes) << label;
            // The back end stops exactly when the window may close.
            EXPECT_EQ(m_window->ViewModel().PostWorkOnThread([] {}), !answer.closes) << label;
        }
    }
}

// A refusal must not stick: the second attempt comes from the page itself and has to prompt again
// to learn the new answer.
TEST_F(MainWindowTest, APageThatSaidNoIsAskedAgainOnCloseApp)
{
    ShowAndConnect();
    SetPromptAnswer(QStringLiteral("true"));
    AttemptClose(CloseCause::Window);
    ASSERT_TRUE(WaitForScript(Page(), QStringLiteral("testPage.prompts === 1")));
    EXPECT_FALSE(WaitUntilClosed(300));
    SetPromptAnswer(QStringLiteral("false"));
    AttemptClose(CloseCause::Page);
    EXPECT_TRUE(WaitUntilClosed());
}

TEST_F(MainWindowTest, ClosingWhileLoadingClosesAtOnceWithoutAPrompt)
{
    m_window->show();
    // No events are processed between show and close, so the page has had no chance to connect.
    m_window->close();
    EXPECT_TRUE(WaitUntilClosed());
    // Gives start-up work that is still queued time to run; even then no web view may appear in
    // the closed window.
    TestSupport::ProcessEventsFor(100);
    EXPECT_EQ(m_window->WebView(), nullptr);
    EXPECT_TRUE(m_window->ViewModel().IsAllowedToClose());
}

TEST_F(MainWindowTest, ClosingAfterTheCloseWasAllowedAsksNothing)
{
    ShowAndConnect();
    // The test page's own answer is true, which would keep the window open, so the close below
    // shows that no prompt decided it.
    m_window->ViewModel().SetIsAllowedToClose(true);
    m_window->close();
    EXPECT_TRUE(WaitUntilClosed());
}

TEST_F(MainWindowTest, ASignalClosesPastAPromptLeftUnanswered)
{
    ShowAndConnect();
    SetPromptAnswer(QStringLiteral("'hang'"));
    AttemptClose(CloseCause::Window);
    TestSupport::ProcessEventsFor(300);
    // This signal comes about 300 ms after the prompt, within the limit, and must not override it.
    // Only the signal sent after the full limit has passed closes the window, with one log line.
    AttemptClose(CloseCause::Signal);
    EXPECT_FALSE(WaitUntilClosed(300));
    TestSupport::ProcessEventsFor(MainWindow::kUnansweredPromptLimitMs);
    AttemptClose(CloseCause::Signal);
    EXPECT_TRUE(WaitUntilClosed());
    EXPECT_EQ(m_log.Count(QStringLiteral("MainWindow: close prompt unanswered, closing")), 1);
}

}  // namespace
