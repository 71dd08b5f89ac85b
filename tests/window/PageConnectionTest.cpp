/*
 * Checks when a script submitted for the page is run, held or dropped, with a recording callback
 * in place of a real page. A document moves through DocumentChanged, MessageReceived and
 * ChannelUp, and the tests submit scripts between these steps. Before the document's first message
 * scripts are dropped, after it they are held up to a limit, and once the channel is up they run
 * at once. Two vectors record the scripts run and the results delivered, so empty vectors show
 * that nothing got through.
 */
#include "app/shell/window/PageConnection.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What reaches the page: each script, and the result each receiver got.
class PageConnectionTest : public testing::Test {
protected:
    // Answers within the call, so the tests need no event loop. Scripts may be submitted with an
    // empty receiver, and calling an empty std::function would throw.
    PageConnection m_connection{[this](const std::string& script, IJavascriptSink::ResultReceiver receiver) {
        m_run.push_back(script);
        if (receiver)
            receiver("result of " + script);
    }};
    std::vector<std::string> m_run;
    std::vector<std::string> m_results;

    IJavascriptSink::ResultReceiver Receiver()
    {
        return [this](const std::string& result) { m_results.push_back(result); };
    }
};

// ChannelUp must not bring back either of the two earlier scripts, and their receivers are never
// called, not even with an empty result. The channel alone is enough to connect; no message is
// needed first.
TEST_F(PageConnectionTest, ScriptsForADocumentThatAskedNothingAreDroppedAndAConnectedOneRunsThemAtOnce)
{
    m_connection.Submit("before any document", Receiver());
    m_connection.DocumentChanged();
    m_connection.Submit("before its first request", Receiver());
    m_connection.ChannelUp(true);
    EXPECT_TRUE(m_run.empty());
    EXPECT_TRUE(m_results.empty());

    ASSERT_TRUE(m_connection.IsConnected());
    m_connection.Submit("connected", Receiver());
    EXPECT_EQ(m_run, (std::vector<std::string>{"connected"}));
    EXPECT_EQ(m_results, (std::vector<std::string>{"result of connected"}));
}

// The page's first requests may be answered before its channel counts as
// up: the answers wait for it, in the order sent, results and all.
TEST_F(PageConnectionTest, WhatIsSentAfterTheDocumentsFirstRequestRunsInOrderOnceItsChannelIsUp)
{
    m_connection.DocumentChanged();
    m_connection.MessageReceived();
    m_connection.Submit("reply 1", {});
    m_connection.Submit("reply 2", Receiver());
    m_connection.Submit("event", {});
    EXPECT_TRUE(m_run.empty());
    EXPECT_FALSE(m_connection.IsConnected());

    m_connection.ChannelUp(true);
    EXPECT_EQ(m_run, (std::vector<std::string>{"reply 1", "reply 2", "event"}));
    // Only the second of the three scripts was sent with a receiver, so there is one result.
    EXPECT_EQ(m_results, (std::vector<std::string>{"result of reply 2"}));
    m_connection.Submit("later", {});
    EXPECT_EQ(m_run.back(), "later");
}

// Held scripts belong to their document: another document, or a document
// of another origin, never gets them.
TEST_F(PageConnectionTest, HeldScriptsGoWithTheirDocument)
{
    struct Case {
        const char* name;
        void (*end)(PageConnection&);
    };
    // Captureless lambdas convert to plain function pointers, which is why the connection is
    // passed in.
    const Case cases[] = {
        {"another document", [](PageConnection& connection) {
             // Bringing the new document's channel up would run any script still held from the old
             // one.
             connection.DocumentChanged();
             connection.ChannelUp(true);
         }},
        {"another origin", [](PageConnection& connection) { connection.ChannelUp(false); }},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The connection is reused by both cases and DocumentChanged starts each afresh. The
        // results are not cleared, as no case may add one.
        m_run.clear();
        m_connection.DocumentChanged();
        m_connection.MessageReceived();
        m_connection.Submit("reply", Receiver());
        entry.end(m_connection);
        EXPECT_TRUE(m_run.empty());
        EXPECT_TRUE(m_results.empty());
    }
}

TEST_F(PageConnectionTest, ADocumentThatNeverComesUpHoldsABoundedNumber)
{
    TestSupport::LogCapture log;
    m_connection.DocumentChanged();
    m_connection.MessageReceived();
    // Submits "0" up to kMaximumHeldScripts + 1, two more than fit. The earliest are kept, and
    // each of the last two is dropped with a log message of its own.
    for (std::size_t index = 0; index < PageConnection::kMaximumHeldScripts + 2; ++index)
        m_connection.Submit(std::to_string(index), {});
    EXPECT_EQ(log.Messages().count(), 2);
    m_connection.ChannelUp(true);
    ASSERT_EQ(m_run.size(), PageConnection::kMaximumHeldScripts);
    EXPECT_EQ(m_run.front(), "0");
    EXPECT_EQ(m_run.back(), std::to_string(PageConnection::kMaximumHeldScripts - 1));
}

}  // namespace
