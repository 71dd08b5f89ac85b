#pragma once

#include "app/bridge/JSONRPCInterface.h"
#include "core/threads/ICallback.h"

#include <memory>
#include <mutex>
#include <string>

// Makes sure a request handed to a handler is answered exactly once. The
// out-callbacks the handler receives share one guard: the first answer goes
// to the completion, later ones are dropped, and when the handler throws or
// the last out-callback goes without an answer the guard answers with a null
// result. The completion carries the answer to the asking thread from
// whichever thread it was given on; its owner keeps it beyond the guard, so
// that both can live in one allocation.
class RequestReplyGuard {
public:
    using Target = ICallbackWithOutput<HandlerArgs>;

    RequestReplyGuard(std::string requestId, Target& completion);
    // Answers null when nobody answered and the request was not withdrawn.
    ~RequestReplyGuard();
    RequestReplyGuard(const RequestReplyGuard&) = delete;
    RequestReplyGuard& operator=(const RequestReplyGuard&) = delete;

    void Deliver(HandlerArgs& payload);
    void AnswerNull();
    // The request never reached its thread: no answer is owed.
    void Withdraw();

private:
    // True for the first caller only.
    bool Claim();
    void Send(HandlerArgs& payload);

    const std::string m_requestId;
    Target& m_completion;
    std::mutex m_mutex;
    bool m_answered = false;
};

// What a handler receives inside its out-callback.
class GuardedReplyCallback : public ICallbackWithOutput<HandlerArgs> {
public:
    explicit GuardedReplyCallback(std::shared_ptr<RequestReplyGuard> guard) : m_guard(std::move(guard)) {}

    void Invoke(HandlerArgs payload) override { m_guard->Deliver(payload); }
    std::unique_ptr<ICallbackWithOutput<HandlerArgs>> Clone() const override
    {
        return std::make_unique<GuardedReplyCallback>(m_guard);
    }

private:
    std::shared_ptr<RequestReplyGuard> m_guard;
};

// The work item of one request: runs the handler's entry with a copy of the
// request and a fresh out-callback; an exception escaping the handler is
// logged ("Exception caught:" and its text) and answered null.
class GuardedRequestWork : public ICallback {
public:
    using Entry = void (*)(const JSONRPCRequest&, HandlerCallback);

    GuardedRequestWork(Entry entry, JSONRPCRequest request, std::shared_ptr<RequestReplyGuard> guard)
        : m_entry(entry), m_request(std::move(request)), m_guard(std::move(guard))
    {
    }

    void Invoke() override;
    bool Matches(const void*, const ZCallbackMemberKey& member) const override;
    bool IsSameAs(const ICallback& other) const override;

private:
    Entry m_entry;
    JSONRPCRequest m_request;
    std::shared_ptr<RequestReplyGuard> m_guard;
};
