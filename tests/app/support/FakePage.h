#pragma once

#include "app/bridge/IJavascriptSink.h"
#include "app/bridge/JSONRPCInterface.h"
#include "app/support/PageScriptDecoder.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ThreadDispatcher;

namespace AppTestSupport {

// The page of the tests: the static script sink while it lives, and the
// back end's reply callback. Send hands a request text to the dispatcher on
// the calling thread, which must be the back-end thread (the test's main
// thread); the waits run that thread's event loop until the script arrives.
class FakePage : public IJavascriptSink {
public:
    // Without a dispatcher the page only collects scripts.
    explicit FakePage(ThreadDispatcher* dispatcher = nullptr);
    ~FakePage() override;
    FakePage(const FakePage&) = delete;
    FakePage& operator=(const FakePage&) = delete;

    void RunScript(const std::string& script) override;

    // The dispatch result of the text.
    int Send(const std::string& requestText);

    // The reply to the request id, taken out of the received scripts; null
    // when none came within the time.
    std::optional<DecodedReply> WaitReply(const std::string& requestId, int timeoutMs = 5000);
    // Sends a request of the object with a fresh id and answers the result of
    // its reply; null, with a test failure, when no reply came.
    JsonValue AskResult(const std::string& object, const std::string& method, const std::string& params = "{}");

    // The first event of that name received and not yet taken.
    std::optional<DecodedEvent> WaitEvent(const std::string& name, int timeoutMs = 5000);
    // Runs the event loop until this many scripts have arrived.
    bool WaitScripts(std::size_t count, int timeoutMs = 5000);

    // Every script received, in order, taken or not.
    std::vector<std::string> Scripts() const;
    // Those from the one at `first` on.
    std::vector<std::string> ScriptsFrom(std::size_t first) const;
    // The request ids of the replies received, in order.
    std::vector<std::string> ReplyOrder() const;

private:
    // Takes the first script not taken yet that decodes and matches.
    template <typename Decoded, typename Decode, typename Matches>
    std::optional<Decoded> TakeFirst(Decode decode, Matches matches, int timeoutMs);

    ThreadDispatcher* m_dispatcher;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_scripts;
    std::vector<bool> m_taken;
    int m_askedRequests = 0;
};

// A request text of the page.
std::string RequestText(const std::string& requestId, const std::string& object, const std::string& method,
                        const std::string& params = "{}");

}  // namespace AppTestSupport
