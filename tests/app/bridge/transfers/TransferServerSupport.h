#pragma once

#include "support/LoopbackHttpsServer.h"

#include <QtNetwork/QSslConfiguration>

namespace TransferTestSupport {

// The loopback server with the tests' certificate, which is trusted by
// every TLS connection of the process while the object lives.
class TrustedLoopbackServer {
public:
    TrustedLoopbackServer();
    ~TrustedLoopbackServer();
    TrustedLoopbackServer(const TrustedLoopbackServer&) = delete;
    TrustedLoopbackServer& operator=(const TrustedLoopbackServer&) = delete;

    TestSupport::LoopbackHttpsServer& Server() { return m_server; }

private:
    QSslConfiguration m_previous;
    TestSupport::LoopbackHttpsServer m_server;
};

}  // namespace TransferTestSupport
