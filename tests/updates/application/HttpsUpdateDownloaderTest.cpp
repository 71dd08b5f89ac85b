/*
 * Runs the downloader against loopback servers that share the test's event loop, so nothing is
 * served or completed until a test lets that loop run. The fixture offers a 200000-byte body over
 * TLS and gives the downloader the certificate of that server. Each test attaches a Completion
 * before it starts a download, then waits for the result and checks the file on disk.
 */
#include <gtest/gtest.h>

#include "core/events/ZEventHandlerHost.h"
#include "support/EventLoop.h"
#include "updates/application/HttpsUpdateDownloader.h"
#include "updates/application/UpdateFixtures.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHostAddress>

#include <optional>

namespace HttpsUpdateDownloaderTests {

using TestSupport::LoopbackHttpsServer;
using UpdateTestSupport::ReadUpdateFixture;

// Waits for the downloader's completion and keeps what it said.
class Completion : public ZEventHandlerHost {
public:
    explicit Completion(UpdateDownloader& downloader)
    {
        downloader.Complete.AddHandler(
            ZOneArgDelegate<Completion, Completion, const DownloadCompleteEventArgs&>(this, &Completion::OnComplete));
    }
    // The result is empty when no completion came in time, so the tests assert that it has a value
    // before they read it.
    std::optional<DownloadCompleteEventArgs> Wait()
    {
        TestSupport::ProcessEventsUntil([this] { return result.has_value(); }, 10000);
        return result;
    }
    std::optional<DownloadCompleteEventArgs> result;

private:
    // A later completion overwrites an earlier one, so this class cannot show how many there were.
    void OnComplete(const DownloadCompleteEventArgs& args) { result = args; }
};

class HttpsUpdateDownloaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // No port is given, so the system picks a free one; URLs can be built only after this.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        // The pattern i * 31 alone would repeat every 256 bytes. The i / 977 term shifts it by one
        // every 977 bytes, so lost or swapped blocks show up: byte 977 is 80 instead of 79.
        body = QByteArray(200000, '\0');
        for (int i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(i * 31 + i / 977);
        // Only the body is given, so the status is 200 and the length is the body's own.
        server.Serve("/Setup.zip", {body});
    }
    QString LocalPath() const { return folder.filePath(QStringLiteral("Setup.zip")); }
    QByteArray LocalBytes() const
    {
        QFile file(LocalPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    QByteArray body;
    LoopbackHttpsServer server{ReadUpdateFixture(QStringLiteral("tls/loopback-cert.pem")),
                               ReadUpdateFixture(QStringLiteral("tls/loopback-key.pem"))};
    // The same certificate the server presents, which is what makes that server trusted.
    HttpsUpdateDownloader downloader{{ReadUpdateFixture(QStringLiteral("tls/loopback-cert.pem"))}};
};

TEST_F(HttpsUpdateDownloaderTest, TrustedServerGivesTheFileAndItsDigest)
{
    Completion completion(downloader);
    downloader.Download(QUrl(server.Url(QStringLiteral("/Setup.zip"))), LocalPath());
    EXPECT_FALSE(completion.result.has_value()) << "completion comes from the event loop";
    const auto result = completion.Wait();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->success);
    // toHex gives lower-case digits and the comparison is exact, so the digest has to be in lower
    // case too.
    EXPECT_EQ(result->md5, QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(LocalBytes(), body);
}

TEST_F(HttpsUpdateDownloaderTest, HttpAddressIsFetchedOverHttps)
{
    Completion completion(downloader);
    QString address = server.Url(QStringLiteral("/Setup.zip"));
    // Only the scheme changes; the port still belongs to the TLS server, which cannot read a plain
    // request. Success therefore shows that TLS was used.
    address.replace(QStringLiteral("https://"), QStringLiteral("http://"));
    downloader.Download(QUrl(address), LocalPath());
    const auto result = completion.Wait();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->success);
    EXPECT_EQ(LocalBytes(), body);
}

// A failed download leaves the file that was there as it was.
TEST_F(HttpsUpdateDownloaderTest, FailuresLeaveNoFile)
{
    // A valid pair for serving TLS, but its certificate is not among those the downloader was
    // given.
    LoopbackHttpsServer untrusted(ReadUpdateFixture(QStringLiteral("tls/untrusted-cert.pem")),
                                  ReadUpdateFixture(QStringLiteral("tls/untrusted-key.pem")));
    ASSERT_TRUE(untrusted.listen(QHostAddress::LocalHost));
    untrusted.Serve("/Setup.zip", {body});
    // Without a certificate this server speaks plain HTTP and answers a TLS hello with a plain
    // 400.
    LoopbackHttpsServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    plain.Serve("/Setup.zip", {body});
    // Declares 5000 bytes but closes after 1000.
    server.Serve("/Short.zip", {body.left(1000), 5000});

    struct Case {
        const char* label;
        QString address;
        qint64 maxBytes;
    };
    // Setup.zip is far over the limit of 1000 at 200000 bytes, and Missing.zip has no stored
    // response, so it gets a 404. The last two addresses use schemes other than http and https.
    const Case cases[] = {
        {"untrusted certificate", untrusted.Url(QStringLiteral("/Setup.zip")), UpdateDownloader::NoSizeLimit},
        {"plain http server", plain.Url(QStringLiteral("/Setup.zip")), UpdateDownloader::NoSizeLimit},
        {"cut short", server.Url(QStringLiteral("/Short.zip")), UpdateDownloader::NoSizeLimit},
        {"over the size limit", server.Url(QStringLiteral("/Setup.zip")), 1000},
        {"not found", server.Url(QStringLiteral("/Missing.zip")), UpdateDownloader::NoSizeLimit},
        {"other scheme", QStringLiteral("ftp://127.0.0.1/Setup.zip"), UpdateDownloader::NoSizeLimit},
        {"local file", QStringLiteral("file:///etc/hostname"), UpdateDownloader::NoSizeLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            // The inner block closes the file, and so flushes it, before the download starts.
            QFile previous(LocalPath());
            ASSERT_TRUE(previous.open(QIODevice::WriteOnly | QIODevice::Truncate));
            previous.write("previous");
        }
        // A new object for each case starts without a result, so the previous case's outcome
        // cannot pass for this one's.
        Completion completion(downloader);
        downloader.Download(QUrl(c.address), LocalPath(), c.maxBytes);
        // Even an address that can be refused at once must report through the event loop, not from
        // inside Download.
        EXPECT_FALSE(completion.result.has_value());
        const auto result = completion.Wait();
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->success);
        EXPECT_TRUE(result->md5.isEmpty());
        EXPECT_EQ(LocalBytes(), QByteArray("previous"));
    }
}

// A download started while another runs (or while a refusal waits for the
// loop) replaces it: the only completion is the new download's.
TEST_F(HttpsUpdateDownloaderTest, ANewDownloadReplacesTheRunningOneWithoutItsCompletion)
{
    int completions = 0;
    // Counts the completions, since Completion keeps only the last one.
    struct Counter : ZEventHandlerHost {
        int* count;
        void OnComplete(const DownloadCompleteEventArgs&) { ++*count; }
    } counter;
    counter.count = &completions;
    downloader.Complete.AddHandler(
        ZOneArgDelegate<Counter, Counter, const DownloadCompleteEventArgs&>(&counter, &Counter::OnComplete));
    Completion completion(downloader);
    // The first call leaves a refusal waiting and the second a running download, so both kinds of
    // replacement are covered before the loop runs.
    downloader.Download(QUrl(QStringLiteral("ftp://refused.example/Setup.zip")), LocalPath());
    downloader.Download(QUrl(server.Url(QStringLiteral("/Setup.zip"))), LocalPath());
    downloader.Download(QUrl(server.Url(QStringLiteral("/Setup.zip"))), LocalPath());
    EXPECT_EQ(completions, 0);
    const auto result = completion.Wait();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->success);
    // The condition never holds, so the loop runs for the whole time and a late completion of a
    // replaced download would still be counted.
    TestSupport::ProcessEventsUntil([] { return false; }, 200);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(LocalBytes(), body);
}

TEST_F(HttpsUpdateDownloaderTest, CancelEndsTheDownloadAsFailed)
{
    Completion completion(downloader);
    downloader.Download(QUrl(server.Url(QStringLiteral("/Setup.zip"))), LocalPath());
    // The loop has not run since the start, so this cancels before any of the body has arrived.
    // The completion is still expected, as a failure.
    downloader.Cancel();
    const auto result = completion.Wait();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->success);
    // No file was there before, so none may appear. LocalBytes() would not do here: it gives empty
    // bytes for a missing file and for an empty one.
    EXPECT_FALSE(QFile::exists(LocalPath()));
}

}  // namespace HttpsUpdateDownloaderTests
