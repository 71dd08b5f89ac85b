#pragma once

#include "app/bridge/JSONRPCInterface.h"

#include <mutex>
#include <string>

// The one reply of a handler that a completion sends later, behind a gate:
// while one is pending, the next request that begins one waits. Begin and
// Send run on the same worker, since the completions arrive inside the
// request's own call.
class PendingReplyGate {
public:
    // Which Begin a pending reply came from.
    using Ticket = unsigned long long;

    // Takes the gate (waiting while another reply is pending), takes over
    // the request's out-callback, leaving it empty, and keeps the id.
    Ticket Begin(const JSONRPCRequest& request, HandlerCallback& out);
    // Answers the pending request with the result, empties the pending state
    // and lets the gate go. False, sending nothing, when none is pending.
    bool Send(JsonValue result);
    // Send, only while the pending reply is still the one of that Begin: once
    // it was sent, the next request may already have begun its own.
    bool SendIfStillPending(Ticket ticket, JsonValue result);

    // Answers the request begun with it null when it is still pending at the
    // end of the scope, however the scope ends.
    class Scope {
    public:
        Scope(PendingReplyGate& gate, const JSONRPCRequest& request, HandlerCallback& out)
            : m_gate(gate), m_ticket(gate.Begin(request, out))
        {
        }
        ~Scope() { m_gate.SendIfStillPending(m_ticket, JsonValue()); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PendingReplyGate& m_gate;
        const Ticket m_ticket;
    };

private:
    bool SendPending(const Ticket* ticket, JsonValue result);

    // Held from Begin to Send.
    std::mutex m_gate;
    // Guards the pending callback and id against a stray completion.
    std::mutex m_pendingMutex;
    HandlerCallback m_pendingReply;
    std::string m_pendingRequestId;
    bool m_pending = false;
    Ticket m_lastTicket = 0;
};
