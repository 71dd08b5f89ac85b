// Two instances in one process: the lock decides as it does between two
// processes (the program's own start is tested with two processes in the
// window tests).
#include "platform/appinstance/SingleInstance.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QLocalSocket>

#include <gtest/gtest.h>

#include <future>

namespace {

using Platform::Activation;
using Platform::SingleInstance;
using ClaimResult = Platform::SingleInstance::ClaimResult;
using namespace std::chrono_literals;

class SingleInstanceTest : public testing::Test {
protected:
    // Runs the redirect on a thread of its own while this thread's loop
    // serves the first instance.
    bool RedirectFromSecond(const Activation& activation)
    {
        SingleInstance second(Folder());
        EXPECT_EQ(second.Claim(), ClaimResult::HeldElsewhere);
        auto sent = std::async(std::launch::async, [&] { return second.Redirect(activation, 3s); });
        TestSupport::ProcessEventsUntil([&] { return sent.wait_for(0s) == std::future_status::ready; });
        return sent.get();
    }

    bool ListenRecording(SingleInstance& instance)
    {
        return instance.Listen([this](const Activation& activation) { m_received.push_back(activation); });
    }

    // A data folder not made yet: the first claim makes it.
    QString Folder() const { return m_home.Path() + QStringLiteral("/data"); }

    TestSupport::TempHome m_home;
    std::vector<Activation> m_received;
};

TEST_F(SingleInstanceTest, TheFirstHoldsTheKeyAndHearsEachLaterStart)
{
    SingleInstance first(Folder());
    ASSERT_EQ(first.Claim(), ClaimResult::Claimed);
    EXPECT_EQ(first.ServerName(), Folder() + QStringLiteral("/.Kelvane"));
    ASSERT_TRUE(ListenRecording(first));
    // Only its user may connect.
    EXPECT_EQ(QFileInfo(first.ServerName()).permissions() &
                  (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFileDevice::Permissions{});

    const Activation launch;
    const Activation file{Activation::Kind::File, {QStringLiteral("/data/a.vrlab"), QStringLiteral("/data/b.vrlab")}};
    EXPECT_TRUE(RedirectFromSecond(launch));
    EXPECT_TRUE(RedirectFromSecond(file));
    EXPECT_EQ(m_received, (std::vector<Activation>{launch, file}));
}

TEST_F(SingleInstanceTest, TheKeyPassesOnWhenItsHolderGoesAndAStaleSocketIsReplaced)
{
    {
        SingleInstance first(Folder());
        ASSERT_EQ(first.Claim(), ClaimResult::Claimed);
    }
    SingleInstance next(Folder());
    ASSERT_EQ(next.Claim(), ClaimResult::Claimed);
    // A socket file left by a holder that died.
    QFile stale(next.ServerName());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(ListenRecording(next));
    EXPECT_TRUE(RedirectFromSecond(Activation{}));
    EXPECT_EQ(m_received.size(), 1u);
}

TEST_F(SingleInstanceTest, ARedirectWithoutAListenerGivesUpAtItsLimit)
{
    SingleInstance first(Folder());
    ASSERT_EQ(first.Claim(), ClaimResult::Claimed);
    SingleInstance second(Folder());
    EXPECT_FALSE(second.Redirect(Activation{}, 200ms));
}

TEST_F(SingleInstanceTest, LinesTooLongOrOfAnotherShapeAreLoggedAndDropped)
{
    SingleInstance first(Folder());
    ASSERT_EQ(first.Claim(), ClaimResult::Claimed);
    ASSERT_TRUE(ListenRecording(first));
    const QByteArray lines[] = {
        "{\"kind\":\"file\",\"files\":[\"relative\"]}\n",
        QByteArray(Platform::kMaximumActivationLineLength + 10, 'x'),
    };
    for (const QByteArray& line : lines) {
        TestSupport::LogCapture log;
        QLocalSocket socket;
        socket.connectToServer(first.ServerName());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(line);
        ASSERT_TRUE(TestSupport::ProcessEventsUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
        EXPECT_TRUE(log.Contains(QStringLiteral("activation dropped"))) << line.left(40).toStdString();
        EXPECT_TRUE(socket.readAll().isEmpty());
    }
    EXPECT_TRUE(m_received.empty());
}

// A folder that cannot be made (below a file, which binds root as well)
// keeps no instance, and nothing goes anywhere else in its place.
TEST_F(SingleInstanceTest, AFolderThatCannotBeWrittenIsSaidSoAndNothingIsWrittenElsewhere)
{
    const QString file = m_home.Path() + QStringLiteral("/file");
    QFile blocker(file);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TestSupport::LogCapture log;
    SingleInstance instance(file + QStringLiteral("/data"));
    EXPECT_EQ(instance.Claim(), ClaimResult::FolderUnwritable);
    EXPECT_TRUE(log.Contains(QStringLiteral("SingleInstance::Claim: the folder ") + file + QStringLiteral("/data")));
    EXPECT_FALSE(instance.Listen([](const Activation&) {}));
    EXPECT_EQ(QDir(m_home.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("file")});
}

}  // namespace
