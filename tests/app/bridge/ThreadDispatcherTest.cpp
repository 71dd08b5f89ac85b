/*
 * Drives a dispatcher through a fake page and checks which thread runs each request, what the page
 * gets back, and how shutdown waits for unfinished work. One handler function is registered under
 * "Engine" and "Pool"; it notes its thread in the shared HandlerProbe and may block at a gate
 * there. The test body holds the other end: it waits until a handler has started, opens its gate,
 * then waits for the reply at the page. Because that record outlives a single test, the fixture
 * resets it before each test and opens the gates before teardown.
 */
#include "app/bridge/ThreadDispatcher.h"

#include "app/bridge/IJavascriptSink.h"
#include "app/support/BackEndFixture.h"
#include "app/support/RecordedReplies.h"
#include "core/threads/ZCallbackLambda.h"
#include "core/threads/WinThreadWithMessageQueue.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <QtCore/QThread>

#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace {

using AppTestSupport::RequestText;

// What the test handlers did and the gates they wait at. Handlers are plain
// functions, so they share this one record.
class HandlerProbe {
public:
    // The function-local static is built once even if two handler threads get here first at the
    // same moment.
    static HandlerProbe& Instance()
    {
        static HandlerProbe probe;
        return probe;
    }

    // Run this only while no handler is at work. It also takes back the OpenAll of the previous
    // teardown; otherwise the gates of the next test would hold nobody.
    void Reset()
    {
        std::scoped_lock lock(m_mutex);
        m_open.clear();
        m_threads.clear();
        m_openAll = false;
    }

    // Runs on the handler's own thread, which is how that thread becomes known. A second record
    // under the same key replaces the first thread.
    void Record(const std::string& key)
    {
        std::scoped_lock lock(m_mutex);
        m_threads[key] = QThread::currentThread();
        m_changed.notify_all();
    }

    // Null means that nothing was recorded under the key, which the pool test reads as "this
    // request has not started yet".
    QThread* ThreadOf(const std::string& key)
    {
        std::scoped_lock lock(m_mutex);
        const auto found = m_threads.find(key);
        return found == m_threads.end() ? nullptr : found->second;
    }

    // Blocks without running Qt events and gives up after five seconds with false. Records stay
    // until Reset, so a wait that begins after the handler started returns at once.
    bool WaitStarted(const std::string& key)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_threads.count(key) != 0; });
    }

    // A gate stays open until Reset, so opening it before the handler arrives is not lost.
    void Open(const std::string& gate)
    {
        std::scoped_lock lock(m_mutex);
        m_open[gate] = true;
        m_changed.notify_all();
    }

    void OpenAll()
    {
        std::scoped_lock lock(m_mutex);
        m_openAll = true;
        m_changed.notify_all();
    }

    // There is no time limit here: the handler's thread is held until its gate or all gates open.
    // Looking up an unknown gate inserts it as closed, which is fine because the predicate runs
    // under the lock.
    void WaitAt(const std::string& gate)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_openAll || m_open[gate]; });
    }

private:
    std::mutex m_mutex;
    // Threads waiting for a start and threads waiting at a gate share this one condition, so
    // changes must use notify_all; notify_one could wake a waiter whose own condition is still
    // false.
    std::condition_variable m_changed;
    std::map<std::string, bool> m_open;
    std::map<std::string, QThread*> m_threads;
    bool m_openAll = false;
};

// The key defaults to the request id. A "gate" parameter overrides it, so two requests with the id
// "same" can be held and released separately as "one" and "two".
std::string Gate(const JSONRPCRequest& request)
{
    if (request.params.IsObject()) {
        const auto found = request.params.AsObject().find("gate");
        if (found != request.params.AsObject().end())
            return found->second.AsString();
    }
    return request.requestId;
}

// Methods: "echo" answers its params; "wait" waits at its gate, then
// answers; "throw" throws; "drop" lets its out-callback go; "twice" answers
// twice; "answerThenNotify" answers, records "<gate> answered" and raises a
// page event. Each records its thread under its gate.
void TestHandler(const JSONRPCRequest& request, HandlerCallback out)
{
    HandlerProbe& probe = HandlerProbe::Instance();
    const std::string method = *request.MethodName();
    // Recorded before any branch, so throwing and dropping handlers leave their thread too, and
    // WaitStarted can return while a "wait" handler is still held at its gate.
    probe.Record(Gate(request));
    JSONRPCResponse reply = JSONRPCResponse::For(request);
    if (method == "throw")
        throw std::runtime_error("bad params");
    if (method == "drop")
        return;
    if (method == "wait")
        probe.WaitAt(Gate(request));
    reply.result = request.params;
    reply.SendResponse(out);
    if (method == "twice") {
        reply.result = "second";
        reply.SendResponse(out);
    }
    if (method == "answerThenNotify") {
        // Reached only once SendResponse has returned, and recorded before the event is raised. A
        // test that sees this key knows that answering did not block the handler.
        probe.Record(Gate(request) + " answered");
        IJavascriptSink::NotifyEvent("test", "AfterAnswer", "");
    }
}

class ThreadDispatcherTest : public AppTestSupport::BackEndFixture {
protected:
    void SetUp() override
    {
        HandlerProbe::Instance().Reset();
        BackEndFixture::SetUp();
        // The flag picks the thread: true runs the handler on the data-engine thread, false on a
        // pooled worker. Sharing one handler makes the flag the only difference between the two
        // objects.
        m_dispatcher->RegisterHandler("Engine", true, &TestHandler);
        m_dispatcher->RegisterHandler("Pool", false, &TestHandler);
    }

    void TearDown() override
    {
        // Gates open before the base class tears down. A test that stopped at a failed assertion
        // may leave a handler in WaitAt, which would otherwise never return.
        HandlerProbe::Instance().OpenAll();
        BackEndFixture::TearDown();
    }

    int Send(const std::string& id, const std::string& object, const std::string& method,
             const std::string& params = "{}")
    {
        return m_page->Send(RequestText(id, object, method, params));
    }

    QThread* EngineThread() const { return DataEngineController::GetDataEngineThread()->GetQueue()->GetThread(); }
    HandlerProbe& Probe() { return HandlerProbe::Instance(); }
};

TEST_F(ThreadDispatcherTest, RoutesByObjectToTheEngineOrAPooledThread)
{
    EXPECT_EQ(Send("e", "Engine", "echo", R"({"n":1})"), ThreadDispatcherError::Success);
    EXPECT_EQ(Send("p", "Pool", "echo"), ThreadDispatcherError::Success);
    const auto engineReply = m_page->WaitReply("e");
    ASSERT_TRUE(engineReply.has_value());
    EXPECT_EQ(engineReply->result, JsonValue(JsonObject{{"n", 1}}));
    ASSERT_TRUE(m_page->WaitReply("p").has_value());
    EXPECT_EQ(Probe().ThreadOf("e"), EngineThread());
    EXPECT_NE(Probe().ThreadOf("p"), EngineThread());
    EXPECT_NE(Probe().ThreadOf("p"), QThread::currentThread());
    // The engine thread never joins the pool.
    EXPECT_TRUE(WaitUntilDrained());
    // Two requests were answered but only "p" used a worker, hence one idle thread and not two.
    EXPECT_EQ(m_dispatcher->IdleThreadCount(), 1);
}

// The handler's thread goes on while the back-end thread (this one) runs no
// events, yet the page sees the answer before the event raised after it.
TEST_F(ThreadDispatcherTest, AnAnsweringThreadGoesOnAtOnceAndItsLaterScriptsFollowTheAnswer)
{
    for (const char* object : {"Engine", "Pool"}) {
        const std::string gate = std::string(object) + "-order";
        // The page's scripts pile up over both rounds, so each round looks only at positions from
        // its own starting count.
        const std::size_t before = m_page->Scripts().size();
        Send(gate, object, "answerThenNotify");
        // This wait runs no events on the test thread, so it succeeds only if the handler got past
        // its answer without help from here.
        ASSERT_TRUE(Probe().WaitStarted(gate + " answered")) << object;
        ASSERT_TRUE(m_page->WaitScripts(before + 2)) << object;
        const std::vector<std::string> scripts = m_page->Scripts();
        // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
        EXPECT_EQ(scripts[before].rfind("nativeBridge.receive(", 0), 0u) << object;
        EXPECT_EQ(scripts[before + 1].rfind("EventManager.Notify('test','AfterAnswer'", 0), 0u) << object;
    }
}

TEST_F(ThreadDispatcherTest, IdleWorkersAreReusedInTheOrderTheyAnswered)
{
    Send("a", "Pool", "wait");
    Send("b", "Pool", "wait");
    // Both handlers are held at closed gates at once, so one worker cannot have served both.
    ASSERT_TRUE(Probe().WaitStarted("a") && Probe().WaitStarted("b"));
    EXPECT_NE(Probe().ThreadOf("a"), Probe().ThreadOf("b"));
    // The reply to "b" is awaited before the gate of "a" opens. That fixes the order in which the
    // workers become idle: b's first, then a's.
    Probe().Open("b");
    ASSERT_TRUE(m_page->WaitReply("b").has_value());
    Probe().Open("a");
    ASSERT_TRUE(m_page->WaitReply("a").has_value());
    ASSERT_TRUE(WaitUntilDrained());
    EXPECT_EQ(m_dispatcher->IdleThreadCount(), 2);
    Send("c", "Pool", "echo");
    ASSERT_TRUE(m_page->WaitReply("c").has_value());
    // The worker that has been idle longest is taken first; taking the most recent one would give
    // a's thread.
    EXPECT_EQ(Probe().ThreadOf("c"), Probe().ThreadOf("b"));
}

TEST_F(ThreadDispatcherTest, RefusesUnknownObjectsCaseSensitivelyAndTextsThatAreNoRequests)
{
    TestSupport::LogCapture log;
    EXPECT_EQ(Send("1", "applicationService", "closeApp"), ThreadDispatcherError::Rejected);
    EXPECT_EQ(log.Count("ThreadDispatcher::DispatchRequest, unknown object name, applicationService"), 1);
    // The object and method are ones that exist, yet the text fails as a request, so the result is
    // InvalidRequest and not Rejected.
    EXPECT_EQ(m_page->Send(R"({"requestId":"2","object":"Engine","method":"echo","id":5})"),
              ThreadDispatcherError::InvalidRequest);
    EXPECT_EQ(m_page->Send("not json"), ThreadDispatcherError::InvalidRequest);
    // A later engine request answered first shows the refused ones got nothing.
    Send("3", "Engine", "echo");
    ASSERT_TRUE(m_page->WaitReply("3").has_value());
    // Gives a stray reply to a refused request time to arrive before the order is compared.
    TestSupport::ProcessEventsFor(20);
    EXPECT_EQ(m_page->ReplyOrder(), std::vector<std::string>{"3"});
}

TEST_F(ThreadDispatcherTest, AThrowingOrSilentHandlerIsAnsweredNullOnce)
{
    TestSupport::LogCapture log;
    // The parameters are not null, so a null result cannot be mistaken for echoed parameters.
    Send("t", "Pool", "throw", R"({"x":1})");
    Send("d", "Engine", "drop", R"({"x":1})");
    Send("w", "Pool", "twice", R"({"x":1})");
    const auto thrown = m_page->WaitReply("t");
    const auto dropped = m_page->WaitReply("d");
    const auto twice = m_page->WaitReply("w");
    ASSERT_TRUE(thrown && dropped && twice);
    EXPECT_TRUE(thrown->result.IsNull());
    EXPECT_TRUE(dropped->result.IsNull());
    // The first answer wins: the page holds the echoed parameters, and the later "second" is
    // dropped.
    EXPECT_EQ(twice->result, JsonValue(JsonObject{{"x", 1}}));
    EXPECT_EQ(log.Count("Exception caught: bad params"), 1);
    ASSERT_TRUE(WaitUntilDrained());
    TestSupport::ProcessEventsFor(20);
    // One reply each for "t", "d" and "w" makes three; a second answer from "twice" would make
    // four.
    EXPECT_EQ(m_page->ReplyOrder().size(), 3u);
    // Both workers went back to the pool.
    EXPECT_EQ(m_dispatcher->IdleThreadCount(), 2);
}

TEST_F(ThreadDispatcherTest, RequestsSharingAnIdAreEachInFlightAndEachAnswered)
{
    Send("same", "Pool", "wait", R"({"gate":"one"})");
    Send("same", "Pool", "wait", R"({"gate":"two"})");
    ASSERT_TRUE(Probe().WaitStarted("one") && Probe().WaitStarted("two"));
    EXPECT_EQ(m_dispatcher->RequestsInFlight(), 2);
    Probe().Open("one");
    ASSERT_TRUE(m_page->WaitReply("same").has_value());
    // The count falls from 2 to 1 although both requests carry the same id, so they are tracked as
    // separate requests.
    EXPECT_EQ(m_dispatcher->RequestsInFlight(), 1);
    Probe().Open("two");
    ASSERT_TRUE(m_page->WaitReply("same").has_value());
    EXPECT_TRUE(WaitUntilDrained());
}

TEST_F(ThreadDispatcherTest, ThePoolIsCappedAndLaterRequestsWaitInArrivalOrder)
{
    const int cap = ThreadDispatcher::kMaximumPooledThreads;
    // Two more than the cap: the first cap requests fill the pool, and the ids cap and cap + 1
    // have to queue.
    for (int i = 0; i < cap + 2; ++i)
        Send(std::to_string(i), "Pool", "wait");
    for (int i = 0; i < cap; ++i)
        ASSERT_TRUE(Probe().WaitStarted(std::to_string(i)));
    // Queued requests count as in flight too, not only those that hold a thread.
    EXPECT_EQ(m_dispatcher->RequestsInFlight(), cap + 2);
    EXPECT_EQ(Probe().ThreadOf(std::to_string(cap)), nullptr);
    // This frees a worker only if request "5" is among those started, so the cap must be at least
    // 6.
    Probe().Open("5");
    ASSERT_TRUE(m_page->WaitReply("5").has_value());
    ASSERT_TRUE(Probe().WaitStarted(std::to_string(cap)));
    // The freed worker takes the older queued request, cap, while cap + 1 still has no thread.
    EXPECT_EQ(Probe().ThreadOf(std::to_string(cap)), Probe().ThreadOf("5"));
    EXPECT_EQ(Probe().ThreadOf(std::to_string(cap + 1)), nullptr);
    Probe().OpenAll();
    for (int i = 0; i < cap + 2; ++i) {
        // The reply to "5" was already awaited above.
        if (i != 5) {
            EXPECT_TRUE(m_page->WaitReply(std::to_string(i)).has_value()) << i;
        }
    }
    EXPECT_TRUE(WaitUntilDrained());
    EXPECT_EQ(m_dispatcher->IdleThreadCount(), cap);
}

TEST_F(ThreadDispatcherTest, TheDrainRefusesNewRequestsAndEndsOnceWhenTheLastIsAnswered)
{
    Send("before", "Engine", "wait");
    ASSERT_TRUE(Probe().WaitStarted("before"));
    int drained = 0;
    m_dispatcher->BeginShutdown(
        ZCallback(std::make_unique<ZCallbackLambda<std::function<void()>>>([&drained] { ++drained; })));
    EXPECT_EQ(Send("after", "Pool", "echo"), ThreadDispatcherError::Rejected);
    // Time passes with "before" still held, so a drain that ended too early would show up in the
    // count.
    TestSupport::ProcessEventsFor(30);
    EXPECT_EQ(drained, 0);
    Probe().Open("before");
    ASSERT_TRUE(m_page->WaitReply("before").has_value());
    EXPECT_TRUE(TestSupport::ProcessEventsUntil([&drained] { return drained > 0; }, 1000));
    // The callback has run by now; the extra time would expose a second call.
    TestSupport::ProcessEventsFor(30);
    EXPECT_EQ(drained, 1);
    EXPECT_FALSE(m_dispatcher->DrainTimedOut());
    EXPECT_EQ(m_page->ReplyOrder(), std::vector<std::string>{"before"});
}

TEST_F(ThreadDispatcherTest, TheDrainGivesUpAfterItsTimeLimitAndNamesWhatIsLeft)
{
    TestSupport::LogCapture log;
    Send("stuck", "Pool", "wait");
    ASSERT_TRUE(Probe().WaitStarted("stuck"));
    // Set before the shutdown begins. The wait below allows 2000 ms for a 40 ms limit, so a slow
    // machine does not fail the test.
    m_dispatcher->SetDrainTimeLimit(std::chrono::milliseconds(40));
    bool drained = false;
    m_dispatcher->BeginShutdown(
        ZCallback(std::make_unique<ZCallbackLambda<std::function<void()>>>([&drained] { drained = true; })));
    EXPECT_TRUE(TestSupport::ProcessEventsUntil([&drained] { return drained; }, 2000));
    EXPECT_TRUE(m_dispatcher->DrainTimedOut());
    EXPECT_TRUE(log.Contains("ThreadDispatcher::OnShutdownTimer: request stuck of Pool still in flight"));
    // The worker is still busy: it answers later, and only then may the
    // dispatcher go.
    Probe().Open("stuck");
    EXPECT_TRUE(m_page->WaitReply("stuck").has_value());
}

TEST(ThreadDispatcherWithoutEngine, RefusesDataEngineRequestsWithoutItsThread)
{
    TestSupport::LogCapture log;
    ThreadDispatcher dispatcher;
    AppTestSupport::FakePage page(&dispatcher);
    EXPECT_EQ(page.Send(RequestText("1", "SensorHandler", "getSensors")), ThreadDispatcherError::Rejected);
    EXPECT_EQ(log.Count("ThreadDispatcher::DispatchRequest: no worker thread found"), 1);
}

TEST(ThreadDispatcherWithoutEngine, TheNinePageObjectsRunWhereTheirFlagsSay)
{
    struct Object {
        const char* name;
        bool onDataEngine;
    };
    ThreadDispatcher dispatcher;
    AppTestSupport::FakePage page(&dispatcher);
    TestSupport::LogCapture log;
    // Without an engine thread the data-engine objects are refused; the
    // pooled ones are answered by their handlers.
    for (const Object& object : {Object{"DataEngineHandler", true}, Object{"FileHandler", false},
                                 Object{"FileTransferHandler", false}, Object{"FirmwareUpdaterHandler", false},
                                 Object{"SensorHandler", true}, Object{"ViewModelHandler", true},
                                 Object{"ApplicationService", false}, Object{"MeltingpointModuleHandler", true},
                                 Object{"WindowsService", false}}) {
        // The object's name also serves as the request id, so each reply can be awaited under its
        // own key.
        const int result = page.Send(RequestText(object.name, object.name, "m"));
        EXPECT_EQ(result, object.onDataEngine ? ThreadDispatcherError::Rejected : ThreadDispatcherError::Success)
            << object.name;
        if (!object.onDataEngine) {
            const auto reply = page.WaitReply(object.name);
            ASSERT_TRUE(reply.has_value()) << object.name;
            // The firmware handler is built: it answers an unknown method.
            const bool built = std::string_view(object.name) == "FirmwareUpdaterHandler";
            EXPECT_EQ(reply->result.IsObject(), built) << object.name;
            EXPECT_EQ(reply->result.IsNull(), !built) << object.name;
        }
    }
    // Four of the nine objects are flagged for the data engine: DataEngineHandler, SensorHandler,
    // ViewModelHandler and MeltingpointModuleHandler.
    EXPECT_EQ(log.Count("ThreadDispatcher::DispatchRequest: no worker thread found"), 4);
    // The dispatcher is a local of this test, so the pooled requests must be finished before it
    // goes out of scope.
    EXPECT_TRUE(TestSupport::ProcessEventsUntil([&dispatcher] { return dispatcher.RequestsInFlight() == 0; }));
}

}  // namespace
