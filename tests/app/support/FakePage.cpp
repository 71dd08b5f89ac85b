/*
 * Collects the scripts sent to the page and lets a test wait for the one it needs. A reply arrives
 * through the callback set on the dispatcher, which builds a script of it and passes that to the
 * static sink. A wait marks its match as taken, so later waits pass over it while the full list
 * stays readable.
 */
#include "app/support/FakePage.h"

#include "app/bridge/ThreadDispatcher.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

namespace AppTestSupport {

namespace {

// The reply callback of the tests' dispatcher, as the shell installs it.
class ReplyToPage : public ICallbackWithOutput<HandlerArgs> {
public:
    void Invoke(HandlerArgs reply) override
    {
        IJavascriptSink::ExecuteJavascript(IJavascriptSink::BuildReplyScript(reply.replyText));
    }
    std::unique_ptr<ICallbackWithOutput<HandlerArgs>> Clone() const override
    {
        return std::make_unique<ReplyToPage>();
    }
};

}  // namespace

FakePage::FakePage(ThreadDispatcher* dispatcher) : m_dispatcher(dispatcher)
{
    IJavascriptSink::SetInstance(this);
    if (m_dispatcher != nullptr)
        m_dispatcher->SetReplyCallback(HandlerCallback(std::make_unique<ReplyToPage>()));
}

FakePage::~FakePage()
{
    // The sink is static and is cleared here whichever page was set last, so the lives of two
    // pages must not overlap.
    IJavascriptSink::SetInstance(nullptr);
}

void FakePage::RunScript(const std::string& script)
{
    std::scoped_lock lock(m_mutex);
    // Both lists grow under one lock, so index i means the same script in each and a reader never
    // finds a script without its mark.
    m_scripts.push_back(script);
    m_taken.push_back(false);
}

int FakePage::Send(const std::string& requestText)
{
    return m_dispatcher->_DispatchRequest(requestText);
}

template <typename Decoded, typename Decode, typename Matches>
std::optional<Decoded> FakePage::TakeFirst(Decode decode, Matches matches, int timeoutMs)
{
    std::optional<Decoded> found;
    TestSupport::ProcessEventsUntil(
        [&] {
            // Each check scans from the start, so a script that came before the wait is found too.
            // With reply "a", an event and reply "b" stored, a wait for "b" marks index 2 and
            // leaves 0 and 1 for later waits.
            std::scoped_lock lock(m_mutex);
            for (std::size_t i = 0; i < m_scripts.size(); ++i) {
                if (m_taken[i])
                    continue;
                std::optional<Decoded> decoded = decode(m_scripts[i]);
                if (decoded && matches(*decoded)) {
                    m_taken[i] = true;
                    found = std::move(decoded);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

std::optional<DecodedReply> FakePage::WaitReply(const std::string& requestId, int timeoutMs)
{
    return TakeFirst<DecodedReply>(
        DecodeReplyScript, [&](const DecodedReply& reply) { return reply.responseId == requestId; }, timeoutMs);
}

JsonValue FakePage::AskResult(const std::string& object, const std::string& method, const std::string& params)
{
    const std::string id = "ask-" + std::to_string(++m_askedRequests);
    // Ids run "ask-1", "ask-2" and so on, so a test's own ids should not take that form. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(Send(RequestText(id, object, method, params)), 0) << method;
    const std::optional<DecodedReply> reply = WaitReply(id);
    EXPECT_TRUE(reply.has_value()) << method;
    return reply ? reply->result : JsonValue();
}

std::optional<DecodedEvent> FakePage::WaitEvent(const std::string& name, int timeoutMs)
{
    return TakeFirst<DecodedEvent>(
        DecodeEventScript, [&](const DecodedEvent& event) { return event.name == name; }, timeoutMs);
}

bool FakePage::WaitScripts(std::size_t count, int timeoutMs)
{
    return TestSupport::ProcessEventsUntil(
        [&] {
            std::scoped_lock lock(m_mutex);
            // The count covers all scripts since the page was made, taken ones included, so
            // waiting for one more means passing the current total plus one.
            return m_scripts.size() >= count;
        },
        timeoutMs);
}

std::vector<std::string> FakePage::Scripts() const
{
    std::scoped_lock lock(m_mutex);
    return m_scripts;
}

std::vector<std::string> FakePage::ScriptsFrom(std::size_t first) const
{
    std::scoped_lock lock(m_mutex);
    // Without this check the start iterator would lie beyond the end. With three scripts, first =
    // 1 gives the last two and first = 3 gives none.
    if (first >= m_scripts.size())
        return {};
    return std::vector<std::string>(m_scripts.begin() + static_cast<std::ptrdiff_t>(first), m_scripts.end());
}

std::vector<std::string> FakePage::ReplyOrder() const
{
    std::vector<std::string> order;
    // Scripts returns a copy made under its own lock, so the decoding here runs unlocked.
    for (const std::string& script : Scripts()) {
        if (std::optional<DecodedReply> reply = DecodeReplyScript(script))
            order.push_back(reply->responseId);
    }
    return order;
}

std::string RequestText(const std::string& requestId, const std::string& object, const std::string& method,
                        const std::string& params)
{
    // The parts are joined unescaped: params must already be JSON, and the other texts must hold
    // no quote or backslash.
    return "{\"jsonrpc\":\"2.0\",\"requestId\":\"" + requestId + "\",\"object\":\"" + object + "\",\"method\":\"" +
           method + "\",\"sessionId\":\"\",\"params\":" + params + "}";
}

}  // namespace AppTestSupport
