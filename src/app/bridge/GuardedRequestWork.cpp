#include "app/bridge/GuardedRequestWork.h"

#include <QtCore/QtGlobal>

#include <exception>

RequestReplyGuard::RequestReplyGuard(std::string requestId, Target& completion)
    : m_requestId(std::move(requestId)), m_completion(completion)
{
}

RequestReplyGuard::~RequestReplyGuard()
{
    AnswerNull();
}

bool RequestReplyGuard::Claim()
{
    std::scoped_lock lock(m_mutex);
    if (m_answered)
        return false;
    m_answered = true;
    return true;
}

void RequestReplyGuard::Send(HandlerArgs& payload)
{
    m_completion.Invoke(std::move(payload));
}

void RequestReplyGuard::Deliver(HandlerArgs& payload)
{
    if (Claim())
        Send(payload);
}

void RequestReplyGuard::AnswerNull()
{
    if (!Claim())
        return;
    HandlerArgs payload;
    payload.requestId = m_requestId;
    JSONRPCResponse response;
    response.responseId = m_requestId;
    if (response.Write(payload.replyText))
        Send(payload);
}

void RequestReplyGuard::Withdraw()
{
    Claim();
}

void GuardedRequestWork::Invoke()
{
    try {
        m_entry(m_request, HandlerCallback(std::make_unique<GuardedReplyCallback>(m_guard)));
    } catch (const std::exception& exception) {
        qWarning("Exception caught: %s", exception.what());
        m_guard->AnswerNull();
    } catch (...) {
        qWarning("Exception caught: an exception of unknown type");
        m_guard->AnswerNull();
    }
}

bool GuardedRequestWork::Matches(const void*, const ZCallbackMemberKey& member) const
{
    return member.IsAt(this);
}

bool GuardedRequestWork::IsSameAs(const ICallback& other) const
{
    return other.Matches(nullptr, ZCallbackMemberKey::Of(*this));
}
