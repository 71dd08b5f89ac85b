// The road of a request from the page's text to the reply script: parse,
// route, hand over to the data-engine thread or a pooled worker, answer at
// once, carry the answer back to the back-end thread and build the script.
// Beside it, a bare nlohmann parse and dump of the same texts: the bridge's
// own cost should be at most twice that on the data-engine path. The same
// road runs with the data-engine handler's real "IsDataEngineStarted". The
// latency run keeps 1,000 requests in flight and reports the 99th
// percentile of the time from dispatch to script. The threaded runs report
// the CPU time of the whole process, since the work is on other threads, and
// the heap allocations per request, of all threads and of the back-end
// thread alone.
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/bridge/IJavascriptSink.h"
#include "app/bridge/ThreadDispatcher.h"
#include "app/engine/DataEngineController.h"
#include "app/engine/DataEngineLibraries.h"
#include "app/engine/handler/DataEngineHandler.h"
#include "app/engine/PostAndWait.h"
#include "core/threads/WinThreadWithMessageQueue.h"
#include "platform/folders/StandardFolders.h"
#include "support/HeapAllocations.h"
#include "support/BenchApplication.h"
#include "support/BenchWorld.h"

namespace {

using BenchClock = std::chrono::steady_clock;

constexpr int kRequestsPerBatch = 1000;

std::string BenchRequestText(int index, const char* object)
{
    return "{\"jsonrpc\":\"2.0\",\"requestId\":\"" + std::to_string(index) + "\",\"object\":\"" + object +
           "\",\"method\":\"getValue\",\"sessionId\":\"\",\"params\":{\"measurementEUID\":"
           "\"{5d9f1a2b-3c4d-4e5f-8a9b-0c1d2e3f4a5b}\",\"index\":" +
           std::to_string(index) + ",\"flags\":[true,false,null]}}";
}

std::string IsStartedRequestText(int index)
{
    return "{\"jsonrpc\":\"2.0\",\"requestId\":\"" + std::to_string(index) +
           "\",\"object\":\"DataEngineHandler\",\"method\":\"IsDataEngineStarted\",\"sessionId\":\"\","
           "\"params\":{}}";
}

void AnswerAtOnce(const JSONRPCRequest& request, HandlerCallback out)
{
    JSONRPCResponse reply = JSONRPCResponse::For(request);
    reply.result = request.params;
    reply.SendResponse(out);
}

// Counts reply scripts and notes when each request id arrived.
class CountingSink : public IJavascriptSink {
public:
    void RunScript(const std::string& script) override
    {
        const auto now = BenchClock::now();
        const std::size_t start = script.find("\"responseId\":\"") + 14;
        const int id = std::stoi(script.substr(start, script.find('"', start) - start));
        std::scoped_lock lock(m_mutex);
        if (id >= 0 && id < static_cast<int>(arrivals.size()))
            arrivals[id] = now;
        // Only the last script wakes the waiter, so that the measured road
        // does not pay a wake-up of the benchmark's own thread per reply.
        if (++m_count == m_expected)
            m_changed.notify_all();
    }

    void Expect(int count)
    {
        std::scoped_lock lock(m_mutex);
        m_count = 0;
        m_expected = count;
        arrivals.assign(count, BenchClock::time_point());
    }

    void Wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_count >= m_expected; });
    }

    std::vector<BenchClock::time_point> arrivals;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
    int m_expected = 0;
};

class ReplyScripts : public ICallbackWithOutput<HandlerArgs> {
public:
    void Invoke(HandlerArgs reply) override
    {
        IJavascriptSink::ExecuteJavascript(IJavascriptSink::BuildReplyScript(reply.replyText));
    }
    std::unique_ptr<ICallbackWithOutput<HandlerArgs>> Clone() const override
    {
        return std::make_unique<ReplyScripts>();
    }
};

// A back end on a back-end thread of its own, as the shell brings it up.
class BenchBackEnd {
public:
    BenchBackEnd()
    {
        Platform::SetInstallationFolder(m_installation.path());
        IJavascriptSink::SetInstance(&sink);
        m_backEnd.GetQueue()->Start(QThread::InheritPriority);
        PostAndWait(&m_backEnd, [this] {
            m_controller = std::make_unique<DataEngineController>(std::make_unique<DataEngineLibraries>());
            m_controller->Initialize(QStringLiteral("en-US"));
            m_dispatcher = std::make_unique<ThreadDispatcher>();
            m_dispatcher->RegisterHandler("BenchEngine", true, &AnswerAtOnce);
            m_dispatcher->RegisterHandler("BenchPool", false, &AnswerAtOnce);
            m_dispatcher->SetReplyCallback(HandlerCallback(std::make_unique<ReplyScripts>()));
        });
    }

    ~BenchBackEnd()
    {
        PostAndWait(&m_backEnd, [this] {
            m_dispatcher.reset();
            m_controller->StopDataEngineThread();
            m_controller.reset();
        });
        IJavascriptSink::SetInstance(nullptr);
    }

    // Dispatches the texts on the back-end thread; dispatched[i] is when
    // text i went.
    void Dispatch(const std::vector<std::string>& texts, std::vector<BenchClock::time_point>& dispatched)
    {
        sink.Expect(static_cast<int>(texts.size()));
        dispatched.assign(texts.size(), BenchClock::time_point());
        PostAndWait(&m_backEnd, [&] {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                dispatched[i] = BenchClock::now();
                m_dispatcher->_DispatchRequest(texts[i]);
            }
        });
        sink.Wait();
    }

    // The heap allocations the back-end thread has made so far.
    long long BackEndAllocations()
    {
        long long count = 0;
        PostAndWait(&m_backEnd, [&count] { count = HeapAllocationCountOnThisThread(); });
        return count;
    }

    CountingSink sink;

private:
    QTemporaryDir m_installation;
    WinThreadWithMessageQueue m_backEnd;
    std::unique_ptr<DataEngineController> m_controller;
    std::unique_ptr<ThreadDispatcher> m_dispatcher;
};

BenchBackEnd& SharedBackEnd()
{
    BenchData::Application();
    return BenchData::TheWorld<BenchBackEnd>();
}

std::vector<std::string> Texts(const char* object)
{
    std::vector<std::string> texts;
    for (int i = 0; i < kRequestsPerBatch; ++i)
        texts.push_back(BenchRequestText(i, object));
    return texts;
}

std::vector<std::string> IsStartedTexts()
{
    std::vector<std::string> texts;
    for (int i = 0; i < kRequestsPerBatch; ++i)
        texts.push_back(IsStartedRequestText(i));
    return texts;
}

void RunRoad(benchmark::State& state, const std::vector<std::string>& texts)
{
    BenchBackEnd& backEnd = SharedBackEnd();
    std::vector<BenchClock::time_point> dispatched;
    std::vector<double> latenciesUs;
    long long allocations = 0;
    long long backEndAllocations = 0;
    for (auto _ : state) {
        const long long before = HeapAllocationCount();
        const long long backEndBefore = backEnd.BackEndAllocations();
        backEnd.Dispatch(texts, dispatched);
        backEndAllocations += backEnd.BackEndAllocations() - backEndBefore;
        allocations += HeapAllocationCount() - before;
        for (std::size_t i = 0; i < texts.size(); ++i)
            latenciesUs.push_back(
                std::chrono::duration<double, std::micro>(backEnd.sink.arrivals[i] - dispatched[i]).count());
    }
    state.SetItemsProcessed(state.iterations() * kRequestsPerBatch);
    std::sort(latenciesUs.begin(), latenciesUs.end());
    state.counters["p99_latency_us"] = latenciesUs[latenciesUs.size() * 99 / 100];
    const double requests = static_cast<double>(state.iterations()) * kRequestsPerBatch;
    state.counters["allocs_per_request"] = static_cast<double>(allocations) / requests;
    state.counters["backend_allocs_per_request"] = static_cast<double>(backEndAllocations) / requests;
}

void BM_RequestRoadDataEngine(benchmark::State& state)
{
    RunRoad(state, Texts("BenchEngine"));
}
BENCHMARK(BM_RequestRoadDataEngine)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_RequestRoadPooled(benchmark::State& state)
{
    RunRoad(state, Texts("BenchPool"));
}
BENCHMARK(BM_RequestRoadPooled)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_RequestRoadIsDataEngineStarted(benchmark::State& state)
{
    RunRoad(state, IsStartedTexts());
}
BENCHMARK(BM_RequestRoadIsDataEngineStarted)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Builds the reply script and drops it.
class ReplyScriptOnly : public ICallbackWithOutput<HandlerArgs> {
public:
    void Invoke(HandlerArgs reply) override
    {
        std::string script = IJavascriptSink::BuildReplyScript(reply.replyText);
        benchmark::DoNotOptimize(script);
    }
    std::unique_ptr<ICallbackWithOutput<HandlerArgs>> Clone() const override
    {
        return std::make_unique<ReplyScriptOnly>();
    }
};

// The bridge's reading, the real handler and the reply script, without the
// threads between them.
void BM_BridgeIsDataEngineStartedOnOneThread(benchmark::State& state)
{
    const std::vector<std::string> texts = IsStartedTexts();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            JSONRPCRequest request;
            ReadJSONRPCRequest(text, request);
            DataEngineHandler::OnDispatch(request, HandlerCallback(std::make_unique<ReplyScriptOnly>()));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequestsPerBatch);
}
BENCHMARK(BM_BridgeIsDataEngineStartedOnOneThread)->Unit(benchmark::kMillisecond);

// The "IsDataEngineStarted" texts parsed and answered by nlohmann alone.
void BM_BareNlohmannIsDataEngineStarted(benchmark::State& state)
{
    const std::vector<std::string> texts = IsStartedTexts();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            const nlohmann::json request = nlohmann::json::parse(text);
            nlohmann::json reply;
            reply["responseId"] = request["requestId"];
            reply["result"] = request["method"] == "IsDataEngineStarted";
            reply["jsonrpc"] = "2.0";
            std::string script = "nativeBridge.receive(" + reply.dump() + ");";
            benchmark::DoNotOptimize(script);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequestsPerBatch);
}
BENCHMARK(BM_BareNlohmannIsDataEngineStarted)->Unit(benchmark::kMillisecond);

// The same texts parsed and their replies dumped by nlohmann alone.
void BM_BareNlohmannParseAndDump(benchmark::State& state)
{
    const std::vector<std::string> texts = Texts("BenchEngine");
    for (auto _ : state) {
        for (const std::string& text : texts) {
            const nlohmann::json request = nlohmann::json::parse(text);
            nlohmann::json reply;
            reply["responseId"] = request["requestId"];
            reply["result"] = request["params"];
            reply["jsonrpc"] = "2.0";
            std::string script = "nativeBridge.receive(" + reply.dump() + ");";
            benchmark::DoNotOptimize(script);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequestsPerBatch);
}
BENCHMARK(BM_BareNlohmannParseAndDump)->Unit(benchmark::kMillisecond);

// The bridge's own reading and writing of the same texts, without threads.
void BM_BridgeReadAndWrite(benchmark::State& state)
{
    const std::vector<std::string> texts = Texts("BenchEngine");
    for (auto _ : state) {
        for (const std::string& text : texts) {
            JSONRPCRequest request;
            ReadJSONRPCRequest(text, request);
            JSONRPCResponse reply = JSONRPCResponse::For(request);
            reply.result = request.params;
            std::string replyText;
            reply.Write(replyText);
            std::string script = IJavascriptSink::BuildReplyScript(replyText);
            benchmark::DoNotOptimize(script);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequestsPerBatch);
}
BENCHMARK(BM_BridgeReadAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace
