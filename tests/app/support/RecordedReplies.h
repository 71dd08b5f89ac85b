#pragma once

#include "app/bridge/JSONRPCInterface.h"

#include <memory>
#include <vector>

namespace AppTestSupport {

// An out-callback that keeps every reply a handler sends it, so that tests
// can check each request got exactly one.
class RecordedReplies : public ICallbackWithOutput<HandlerArgs> {
public:
    explicit RecordedReplies(std::vector<HandlerArgs>& replies) : m_replies(replies) {}
    void Invoke(HandlerArgs reply) override { m_replies.push_back(std::move(reply)); }
    std::unique_ptr<ICallbackWithOutput<HandlerArgs>> Clone() const override
    {
        return std::make_unique<RecordedReplies>(m_replies);
    }

private:
    std::vector<HandlerArgs>& m_replies;
};

}  // namespace AppTestSupport
