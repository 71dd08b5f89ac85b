// The application view model on the test's main thread as its UI thread,
// over fake engine libraries.
#include "app/shell/KelvaneViewModel.h"
#include "app/shell/UiThreadQueue.h"
#include "app/support/FakeEngineLibraries.h"
#include "core/events/ZDelegate.h"
#include "support/EventLoop.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

using AppTestSupport::FakeEngineLibraries;

// Keeps what the view model raises, in the order it arrives. The order list is shared with work
// the tests post themselves, so the two kinds can be compared in one sequence.
class RecordingSubscriber : public ZEventHandlerHost {
public:
    void OnPropertyChanged(QString name) { properties.append(name); }
    void OnFileActivated(QStringList files)
    {
        activations.append(files);
        // Taken inside the handler, so it is the thread the event was raised on and not the one
        // that reported the files.
        raisingThreads.push_back(QThread::currentThread());
        order.append(QStringLiteral("file"));
    }

    QStringList properties;
    QList<QStringList> activations;
    std::vector<QThread*> raisingThreads;
    QStringList order;
};

class KelvaneViewModelTest : public testing::Test {
protected:
    // Subscribes to both events before a test body runs, so no early event is missed. The view
    // model gets a factory, and each call of it makes fake libraries with a fresh record.
    KelvaneViewModelTest()
        : m_viewModel([] { return std::make_unique<FakeEngineLibraries>(std::make_shared<FakeEngineLibraries::Record>()); })
    {
        m_viewModel.PropertyChanged.AddHandler(ZOneArgDelegate<RecordingSubscriber, RecordingSubscriber, QString>(
            &m_subscriber, &RecordingSubscriber::OnPropertyChanged));
        m_viewModel.FileActivated.AddHandler(ZOneArgDelegate<RecordingSubscriber, RecordingSubscriber, QStringList>(
            &m_subscriber, &RecordingSubscriber::OnFileActivated));
    }

    // Reads the local right after posting, which relies on PostWorkOnThread having run the work by
    // the time it returns. The result stays null if the work was not run.
    QThread* BackEndThread()
    {
        QThread* thread = nullptr;
        m_viewModel.PostWorkOnThread([&thread] { thread = QThread::currentThread(); });
        return thread;
    }

    // Declared before the view model, so it is destroyed after it; the delegates hold its address.
    RecordingSubscriber m_subscriber;
    KelvaneViewModel m_viewModel;
};

TEST_F(KelvaneViewModelTest, IsAllowedToCloseChangesOnceAndTellsOnlyOfChanges)
{
    struct Step {
        bool value;
        int changesAfter;
    };
    // The value starts as false, so setting false raises nothing. The first true raises one event,
    // and the repeated true leaves the count at 1.
    const Step steps[] = {{false, 0}, {true, 1}, {true, 1}};
    for (const Step& step : steps) {
        m_viewModel.SetIsAllowedToClose(step.value);
        EXPECT_EQ(m_viewModel.IsAllowedToClose(), step.value);
        EXPECT_EQ(m_subscriber.properties.size(), step.changesAfter) << step.value;
    }
    EXPECT_EQ(m_subscriber.properties, QStringList{QStringLiteral("IsAllowedToClose")});
}

TEST_F(KelvaneViewModelTest, AFileActivationFromAnyThreadIsRaisedOnTheUiThreadAfterNormalWork)
{
    UiThreadQueue normalWork;
    std::thread activator([this] { m_viewModel.OnFileActivated({QStringLiteral("/data/a.vrlab")}); });
    // The join makes sure the activation was handed over before the normal work is posted. The
    // expected order, normal before file, therefore comes from priority and not from arrival.
    activator.join();
    normalWork.Post([this] { m_subscriber.order.append(QStringLiteral("normal")); });
    // The event loop has to run here, since the activation is delivered on this thread. Waiting
    // for the file event is enough, because the normal work is expected to have run before it.
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([this] { return !m_subscriber.activations.isEmpty(); }));
    EXPECT_EQ(m_subscriber.activations, QList<QStringList>{{QStringLiteral("/data/a.vrlab")}});
    EXPECT_EQ(m_subscriber.raisingThreads, std::vector<QThread*>{QThread::currentThread()});
    EXPECT_EQ(m_subscriber.order, (QStringList{QStringLiteral("normal"), QStringLiteral("file")}));
}

TEST_F(KelvaneViewModelTest, StartingTwiceKeepsOneBackEndThreadAndShutdownEndsIt)
{
    m_viewModel.StartDispatcher({QStringLiteral("de-DE")});
    QThread* first = BackEndThread();
    m_viewModel.StartDispatcher({QStringLiteral("fr-FR")});
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, QThread::currentThread());
    // The second start must not replace the thread: the same pointer comes back although other
    // arguments were passed.
    EXPECT_EQ(BackEndThread(), first);

    m_viewModel.Shutdown();
    // After the shutdown, work is refused with false. The second shutdown below must be harmless,
    // and the drain must not have run into its time limit.
    EXPECT_FALSE(m_viewModel.PostWorkOnThread([] {}));
    m_viewModel.Shutdown();
    EXPECT_FALSE(m_viewModel.DrainTimedOut());
}

TEST_F(KelvaneViewModelTest, ShutdownBeforeTheStartReturnsAtOnce)
{
    // StartDispatcher was not called, so there is no back-end thread to wait for. Both calls must
    // return, and posting must fail as it does after a normal shutdown.
    m_viewModel.Shutdown();
    m_viewModel.Shutdown();
    EXPECT_FALSE(m_viewModel.PostWorkOnThread([] {}));
}

}  // namespace
