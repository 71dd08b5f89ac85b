#include "app/bridge/transfers/FileTransferAdapter.h"

#include "app/bridge/files/FilesTestSupport.h"
#include "app/bridge/transfers/TransferServerSupport.h"
#include "app/bridge/transfers/UploadFileBody.h"
#include "support/LogCapture.h"

#include <QtCore/QDir>
#include <QtNetwork/QHostAddress>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace FilesTestSupport;
using TestSupport::LoopbackHttpsServer;
using TestSupport::RunBesideEventLoop;

struct TransferOutcome {
    bool flag = false;
    std::string text;
    int calls = 0;
};

class RecordingTransferDelegate final : public FileTransferAdapterDelegate {
public:
    void onDownloadCompleted(bool downloaded, const std::string& filePath) override
    {
        outcome = {downloaded, filePath, outcome.calls + 1};
    }
    void onUploadCompleted(bool uploaded, const std::string& text) override
    {
        outcome = {uploaded, text, outcome.calls + 1};
    }
    TransferOutcome outcome;
};

class FileTransferAdapterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_plain.listen(QHostAddress::LocalHost));
        m_adapter.setDelegate(&m_delegate);
        m_adapter.setStallLimit(std::chrono::milliseconds(300));
    }

    // Downloads on a worker; the delivered outcome, checked to be the
    // answered one and the only one.
    TransferOutcome Download(const QString& url, const std::string& path)
    {
        bool answered = false;
        EXPECT_TRUE(RunBesideEventLoop([&] { answered = m_adapter.downloadFile(url.toStdString(), path); }));
        EXPECT_EQ(m_delegate.outcome.calls, 1);
        EXPECT_EQ(m_delegate.outcome.flag, answered);
        EXPECT_EQ(m_delegate.outcome.text, path);
        return std::exchange(m_delegate.outcome, {});
    }
    TransferOutcome Upload(const std::string& path, const std::string& destination, bool secure)
    {
        EXPECT_TRUE(RunBesideEventLoop([&] { EXPECT_TRUE(m_adapter.uploadFile(path, destination, secure)); }));
        EXPECT_EQ(m_delegate.outcome.calls, 1);
        return std::exchange(m_delegate.outcome, {});
    }
    // "127.0.0.1:<port>/path" of the plain server, for uploads.
    std::string UploadDestination(const char* path) const
    {
        return "127.0.0.1:" + std::to_string(m_plain.serverPort()) + path;
    }

    TempTree m_tree;
    LoopbackHttpsServer m_plain;
    TransferTestSupport::TrustedLoopbackServer m_tls;
    RecordingTransferDelegate m_delegate;
    FileTransferAdapter m_adapter;
};

TEST_F(FileTransferAdapterTest, DownloadsSucceedOnlyOnAWhole200Answer)
{
    EXPECT_EQ(m_adapter.progress(), 0.0) << "before any download";
    const QByteArray body(1000, 'b');
    using Response = LoopbackHttpsServer::Response;
    struct Case {
        const char* label;
        Response response;
        bool downloaded;
        double progress;
    };
    const Case cases[] = {
        {"whole", Response{body}, true, 1.0},
        {"short", Response{body, 4000}, false, 0.25},
        {"no length", Response{body, -1, 200, QByteArray()}, true, 1.0},
        {"garbage length", Response{body, -1, 200, QByteArray("ten")}, true, 1.0},
        {"zero length", Response{QByteArray(), -1, 200, QByteArray("0")}, true, 1.0},
        {"not found", Response{"missing page", -1, 404}, false, 0.0},
        {"server error", Response{"oops", -1, 500}, false, 0.0},
        {"accepted", Response{body, -1, 202}, false, 0.0},
        {"stalled", Response{body, -1, 200, std::nullopt, QByteArray(), 100}, false, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_plain.Serve("/lab.vrlab", c.response);
        const std::string path = m_tree / "downloads/lab.vrlab";
        ASSERT_TRUE(PutFile(path, "previous"));
        const TransferOutcome outcome = Download(m_plain.Url("/lab.vrlab"), path);
        EXPECT_EQ(outcome.flag, c.downloaded);
        EXPECT_DOUBLE_EQ(m_adapter.progress(), c.progress);
        EXPECT_EQ(FileText(path), c.downloaded ? c.response.body.toStdString() : "previous");
        EXPECT_EQ(QDir(QString::fromStdString(m_tree / "downloads")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"lab.vrlab"})
            << "no temporary file is left";
    }
    EXPECT_EQ(m_plain.Received().front().headers.value("user-agent"), "WinHTTP Example/1.0");
}

TEST_F(FileTransferAdapterTest, DownloadsMakeTheirFolderAndFollowRedirectsIntoTheGivenFileOnly)
{
    m_plain.Serve("/old", {"", -1, 302, std::nullopt, "Location: /new/Other%20Name.vrlab\r\n"});
    m_plain.Serve("/new/Other%20Name.vrlab", {"lab bytes"});
    const std::string path = m_tree / "a/b/mine.vrlab";
    EXPECT_TRUE(Download(m_plain.Url("/old"), path).flag);
    EXPECT_EQ(FileText(path), "lab bytes");
    EXPECT_EQ(QDir(QString::fromStdString(m_tree / "a/b")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"mine.vrlab"});
}

TEST_F(FileTransferAdapterTest, TlsDownloadsCheckTheCertificate)
{
    m_tls.Server().Serve("/s.vrlab", {"secret lab"});
    EXPECT_TRUE(Download(m_tls.Server().Url("/s.vrlab"), m_tree / "s.vrlab").flag);
    EXPECT_EQ(FileText(m_tree / "s.vrlab"), "secret lab");

    LoopbackHttpsServer untrusted(TestSupport::ReadFixtureBytes("updates/tls/untrusted-cert.pem"),
                                  TestSupport::ReadFixtureBytes("updates/tls/untrusted-key.pem"));
    ASSERT_TRUE(untrusted.listen(QHostAddress::LocalHost));
    untrusted.Serve("/s.vrlab", {"forged lab"});
    EXPECT_FALSE(Download(untrusted.Url("/s.vrlab"), m_tree / "u.vrlab").flag);
    EXPECT_EQ(FileText(m_tree / "u.vrlab"), "<missing>");
}

TEST_F(FileTransferAdapterTest, AFailedConnectionAnswersFalseAfterASuccess)
{
    m_plain.Serve("/a", {"a"});
    EXPECT_TRUE(Download(m_plain.Url("/a"), m_tree / "a").flag);
    const QString closedPort = QStringLiteral("http://127.0.0.1:%1/a").arg(m_plain.serverPort());
    m_plain.close();
    EXPECT_FALSE(Download(closedPort, m_tree / "b").flag);
    EXPECT_DOUBLE_EQ(m_adapter.progress(), 0.0);
    EXPECT_FALSE(Download("http://127.0.0.1:99999/a", m_tree / "c").flag);
}

TEST(UploadFileBody, TheFileIsReadAHundredBytesAtATime)
{
    TempTree tree;
    ASSERT_TRUE(PutFile(tree / "250.bin", std::string(250, 'u')));
    UploadFileBody body(QString::fromStdString(tree / "250.bin"));
    ASSERT_TRUE(body.OpenFile());
    EXPECT_EQ(body.size(), 250);
    std::vector<qint64> reads;
    char buffer[4096];
    for (qint64 read = body.read(buffer, sizeof buffer); read > 0; read = body.read(buffer, sizeof buffer))
        reads.push_back(read);
    EXPECT_EQ(reads, (std::vector<qint64>{100, 100, 50}));
    ASSERT_TRUE(body.seek(200));
    EXPECT_EQ(body.read(buffer, sizeof buffer), 50);
}

TEST_F(FileTransferAdapterTest, UploadsPostTheFileAndAnswerTheServersText)
{
    const std::string file = m_tree / "250.bin";
    ASSERT_TRUE(PutFile(file, std::string(250, 'u')));
    m_plain.Serve("/api/put", {QByteArray("stored as 42\0tail", 17)});
    const TransferOutcome outcome = Upload(file, "http://" + UploadDestination("/api/put"), false);
    EXPECT_TRUE(outcome.flag);
    EXPECT_EQ(outcome.text, "stored as 42");
    ASSERT_EQ(m_plain.Received().size(), 1);
    const LoopbackHttpsServer::ReceivedRequest& request = m_plain.Received().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/put");
    EXPECT_EQ(request.headers.value("content-type"), "application/octet-stream");
    EXPECT_EQ(request.headers.value("content-length"), "250");
    EXPECT_EQ(request.body, QByteArray(250, 'u'));
}

TEST_F(FileTransferAdapterTest, UploadsFailOnAnythingButA2xxAnswer)
{
    const std::string file = m_tree / "f.bin";
    ASSERT_TRUE(PutFile(file, "data"));
    m_plain.Serve("/created", {"made", -1, 201});
    m_plain.Serve("/broken", {"error page", -1, 500});
    m_plain.Serve("/moved", {"", -1, 302, std::nullopt, "Location: /created\r\n"});
    m_plain.Serve("/slow", {"partial answer", -1, 200, std::nullopt, QByteArray(), 3});
    EXPECT_EQ(Upload(file, UploadDestination("/created"), false).text, "made");
    for (const char* path : {"/broken", "/moved", "/slow", "/absent"}) {
        const TransferOutcome outcome = Upload(file, UploadDestination(path), false);
        EXPECT_FALSE(outcome.flag) << path;
        EXPECT_EQ(outcome.text, "") << path;
    }
    // The secure flag, not the scheme, makes it TLS.
    m_tls.Server().Serve("/tls", {"over tls"});
    const std::string tls = "http://127.0.0.1:" + std::to_string(m_tls.Server().serverPort()) + "/tls";
    EXPECT_EQ(Upload(file, tls, true).text, "over tls");
    EXPECT_FALSE(Upload(file, tls, false).flag);
}

TEST_F(FileTransferAdapterTest, AMissingFileSendsNothing)
{
    TestSupport::LogCapture log;
    const std::string file = m_tree / "absent.bin";
    const TransferOutcome outcome = Upload(file, UploadDestination("/put"), false);
    EXPECT_FALSE(outcome.flag);
    EXPECT_EQ(outcome.text, "");
    EXPECT_TRUE(log.Contains(QString::fromStdString("can not open file:" + file)));
    EXPECT_TRUE(m_plain.Received().isEmpty());
}

TEST_F(FileTransferAdapterTest, TheCloudStoreIsReachedOverTlsWithItsKeyOnlyWhenSet)
{
    const std::string file = m_tree / "lab.vrlab";
    ASSERT_TRUE(PutFile(file, "lab"));
    qunsetenv("KELVANE_CLOUD_STORE_HOST");
    qunsetenv("KELVANE_CLOUD_STORE_KEY");
    EXPECT_FALSE(Upload(file, "", false).flag);

    const QByteArray key = "Ab3dEf6hIj9lMn2pQr5tUv";
    qputenv("KELVANE_CLOUD_STORE_HOST", "127.0.0.1:" + QByteArray::number(m_tls.Server().serverPort()));
    qputenv("KELVANE_CLOUD_STORE_KEY", key);
    const QByteArray path = "/api/store/S3?key=" + key + "&filename=temp.vrlab";
    m_tls.Server().Serve(path, {"https://store.example/temp.vrlab"});
    TestSupport::LogCapture log;
    EXPECT_EQ(Upload(file, "", false).text, "https://store.example/temp.vrlab");
    m_tls.Server().Serve(path, {"denied", -1, 403});
    EXPECT_FALSE(Upload(file, "", false).flag);
    qunsetenv("KELVANE_CLOUD_STORE_HOST");
    qunsetenv("KELVANE_CLOUD_STORE_KEY");
    ASSERT_EQ(m_tls.Server().Received().size(), 2);
    EXPECT_EQ(m_tls.Server().Received().front().path, path);
    EXPECT_FALSE(log.Messages().join("\n").contains(QString::fromLatin1(key))) << "the key is never logged";
}

}  // namespace
