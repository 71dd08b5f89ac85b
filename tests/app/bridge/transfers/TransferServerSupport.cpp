#include "app/bridge/transfers/TransferServerSupport.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslCertificate>

namespace TransferTestSupport {

TrustedLoopbackServer::TrustedLoopbackServer()
    : m_previous(QSslConfiguration::defaultConfiguration()),
      m_server(TestSupport::ReadFixtureBytes("updates/tls/loopback-cert.pem"),
               TestSupport::ReadFixtureBytes("updates/tls/loopback-key.pem"))
{
    QSslConfiguration trusting = m_previous;
    trusting.setCaCertificates(trusting.caCertificates() +
                               QSslCertificate::fromData(TestSupport::ReadFixtureBytes("updates/tls/loopback-cert.pem")));
    QSslConfiguration::setDefaultConfiguration(trusting);
    m_server.listen(QHostAddress::LocalHost);
}

TrustedLoopbackServer::~TrustedLoopbackServer()
{
    QSslConfiguration::setDefaultConfiguration(m_previous);
}

}  // namespace TransferTestSupport
