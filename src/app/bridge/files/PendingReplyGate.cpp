#include "app/bridge/files/PendingReplyGate.h"

PendingReplyGate::Ticket PendingReplyGate::Begin(const JSONRPCRequest& request, HandlerCallback& out)
{
    m_gate.lock();
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_pendingReply = std::move(out);
    m_pendingRequestId = request.requestId;
    m_pending = true;
    return ++m_lastTicket;
}

bool PendingReplyGate::Send(JsonValue result)
{
    return SendPending(nullptr, std::move(result));
}

bool PendingReplyGate::SendIfStillPending(Ticket ticket, JsonValue result)
{
    return SendPending(&ticket, std::move(result));
}

bool PendingReplyGate::SendPending(const Ticket* ticket, JsonValue result)
{
    JSONRPCResponse reply;
    reply.result = std::move(result);
    HandlerCallback callback;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        if (!m_pending || (ticket != nullptr && *ticket != m_lastTicket))
            return false;
        callback = std::move(m_pendingReply);
        reply.responseId = std::move(m_pendingRequestId);
        m_pendingRequestId.clear();
        m_pending = false;
    }
    reply.SendResponse(callback);
    m_gate.unlock();
    return true;
}
