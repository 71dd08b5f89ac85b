// The transfer requests through the page channel: transfers one at a time,
// the progress answered at once beside a running download.
#include "app/bridge/transfers/FileTransferHandler.h"

#include "app/bridge/files/FilesTestSupport.h"
#include "app/support/BackEndFixture.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpsServer.h"

#include <QtNetwork/QHostAddress>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using AppTestSupport::RequestText;
using FilesTestSupport::FileText;
using TestSupport::LoopbackHttpsServer;

class FileTransferHandlerTest : public AppTestSupport::BackEndFixture {
protected:
    void SetUp() override
    {
        BackEndFixture::SetUp();
        ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost));
        FileTransferAdapter::Instance().setStallLimit(std::chrono::milliseconds(3000));
    }
    void TearDown() override
    {
        FileTransferAdapter::Instance().setStallLimit(FileTransferAdapter::DefaultStallLimit);
        BackEndFixture::TearDown();
    }

    std::string DownloadParams(const char* path, const std::string& file) const
    {
        return R"({"url":")" + m_server.Url(path).toStdString() + R"(","filePath":")" + file + "\"}";
    }
    JsonValue ReplyResult(const std::string& requestId)
    {
        const std::optional<AppTestSupport::DecodedReply> reply = m_page->WaitReply(requestId);
        EXPECT_TRUE(reply) << requestId;
        return reply ? reply->result : JsonValue("<no reply>");
    }

    FilesTestSupport::TempTree m_tree;
    LoopbackHttpsServer m_server;
};

TEST_F(FileTransferHandlerTest, TheProgressIsAnsweredAtOnceWhileADownloadRuns)
{
    // Half the body, then silence until the stall limit ends the download.
    m_server.Serve("/half", {QByteArray(100, 'h'), -1, 200, std::nullopt, QByteArray(), 50});
    const std::string file = m_tree / "half.vrlab";
    ASSERT_EQ(m_page->Send(RequestText("down", "FileTransferHandler", "download", DownloadParams("/half", file))), 0);
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([this] {
        return m_page->AskResult("FileTransferHandler", "getProgress") == JsonValue(0.5);
    }));
    const std::vector<std::string> order = m_page->ReplyOrder();
    EXPECT_EQ(std::count(order.begin(), order.end(), "down"), 0) << "the download is still running";
    EXPECT_EQ(ReplyResult("down"), (JsonValue(JsonObject{{"filePath", file}, {"isDownloaded", false}})));
    EXPECT_EQ(m_page->AskResult("FileTransferHandler", "getProgress"), JsonValue(0.5)) << "it stays";
    EXPECT_EQ(FileText(file), "<missing>");
}

TEST_F(FileTransferHandlerTest, TwoDownloadsRunOneAfterTheOtherEachWithItsOwnId)
{
    // Large enough to be still arriving when the second request comes.
    const QByteArray large(32 * 1024 * 1024, 'l');
    m_server.Serve("/slow", {large});
    m_server.Serve("/quick", {"quick"});
    ASSERT_EQ(m_page->Send(RequestText("first", "FileTransferHandler", "download",
                                       DownloadParams("/slow", m_tree / "slow"))),
              0);
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([this] { return m_server.Received().size() == 1; }));
    ASSERT_EQ(m_page->Send(RequestText("second", "FileTransferHandler", "download",
                                       DownloadParams("/quick", m_tree / "quick"))),
              0);
    EXPECT_EQ(ReplyResult("first"), (JsonValue(JsonObject{{"filePath", m_tree / "slow"}, {"isDownloaded", true}})));
    EXPECT_EQ(ReplyResult("second"), (JsonValue(JsonObject{{"filePath", m_tree / "quick"}, {"isDownloaded", true}})));
    ASSERT_EQ(m_server.Received().size(), 2);
    EXPECT_EQ(m_server.Received()[1].path, "/quick") << "the second began after the first had ended";
    const std::vector<std::string> order = m_page->ReplyOrder();
    EXPECT_LT(std::find(order.begin(), order.end(), "first"), std::find(order.begin(), order.end(), "second"));
    EXPECT_EQ(m_page->AskResult("FileTransferHandler", "getProgress"), JsonValue(1.0));
}

TEST_F(FileTransferHandlerTest, MalformedRequestsAreAnsweredNullAndLeaveTheGateFree)
{
    TestSupport::LogCapture log;
    const std::string file = m_tree / "up.bin";
    ASSERT_TRUE(FilesTestSupport::PutFile(file, "payload"));
    const std::string destination = "127.0.0.1:" + std::to_string(m_server.serverPort()) + "/put";
    EXPECT_EQ(m_page->AskResult("FileTransferHandler", "uploadTo",
                                R"({"filePath":")" + file + R"(","destinationUrl":")" + destination + "\"}"),
              JsonValue());
    EXPECT_TRUE(log.Contains("Exception caught: FileTransferHandler uploadTo: missing or mistyped parameter \"useSecure\""));
    EXPECT_EQ(m_page->AskResult("FileTransferHandler", "download", R"({"url":5,"filePath":"/x"})"), JsonValue());
    EXPECT_EQ(m_page->AskResult("FileTransferHandler", "download", "[]"), JsonValue());
    EXPECT_EQ(m_page->AskResult("FileTransferHandler", "uploadFile"), JsonValue());

    m_server.Serve("/put", {"thanks"});
    EXPECT_EQ(m_page->AskResult("FileTransferHandler", "uploadTo",
                                R"({"filePath":")" + file + R"(","destinationUrl":")" + destination +
                                    R"(","useSecure":false})"),
              (JsonValue(JsonObject{{"filePath", "thanks"}, {"isUploaded", true}})));
    EXPECT_EQ(m_page->AskResult("FileTransferHandler", "upload", R"({"filePath":")" + file + "\"}"),
              (JsonValue(JsonObject{{"filePath", ""}, {"isUploaded", false}})))
        << "no cloud store is set";
    EXPECT_TRUE(log.Contains("++ Called uploadFile in FileTransferHandler"));
    EXPECT_TRUE(log.Contains("isUploaded = 1"));
    EXPECT_TRUE(log.Contains("filePath = thanks"));
}

TEST_F(FileTransferHandlerTest, TheAddressIsDottedOrTheHostName)
{
    const JsonValue address = m_page->AskResult("FileTransferHandler", "getIPAddress");
    ASSERT_TRUE(address.IsString());
    EXPECT_FALSE(address.AsString().empty());
    EXPECT_EQ(address.AsString(), FileTransferManager::getIPAddress());
}

}  // namespace
