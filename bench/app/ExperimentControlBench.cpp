// The experiment-control view model's request road through the registry:
// the page's text read as JSON, routed to the live view model over the real
// controller and the computer's sensors restored from the shipped hardware
// settings, answered, and written as the reply script. Codes 2 (can start)
// and 27 (rate information, the largest reply of the common ones), beside a
// bare nlohmann parse and dump of the same request texts: the road should
// cost at most twice that. Repetitions run interleaved (--benchmark_
// enable_random_interleaving).
#include "AppBenchEngine.h"
#include "app/bridge/IJavascriptSink.h"
#include "app/bridge/JSONRPCInterface.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "app/viewmodels/experiment/ExperimentEngineSetUp.h"
#include "support/BenchApplication.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace {

class ReplyScriptLength : public ICallbackWithOutput<HandlerArgs> {
public:
    explicit ReplyScriptLength(std::size_t& length) : m_length(length) {}
    void Invoke(HandlerArgs reply) override { m_length = IJavascriptSink::BuildReplyScript(reply.replyText).size(); }
    std::unique_ptr<ICallbackWithOutput<HandlerArgs>> Clone() const override
    {
        return std::make_unique<ReplyScriptLength>(m_length);
    }

private:
    std::size_t& m_length;
};

// The view model over the libraries as the engine's start makes them; the
// registry and its view models go before the libraries.
class ExperimentBenchEngine {
public:
    ExperimentBenchEngine() { ViewModelHandler::Instance()->CreateViewModel(7, m_id); }
    ~ExperimentBenchEngine() { ViewModelHandler::DeleteInstance(); }
    ExperimentBenchEngine(const ExperimentBenchEngine&) = delete;
    ExperimentBenchEngine& operator=(const ExperimentBenchEngine&) = delete;

    std::string RequestText(int function) const
    {
        return R"({"jsonrpc":"2.0","requestId":"7","object":"ViewModelHandler","method":"ViewModelRequest",)"
               R"("sessionId":"","params":{"ViewModelID":")" +
               m_id.toString().toStdString() + R"(","Function":)" + std::to_string(function) + "}}";
    }

private:
    QUuid m_id = QUuid::createUuid();
};

ExperimentBenchEngine& Engine()
{
    return AppBenchEngine::OnComputerSensors<ExperimentBenchEngine>();
}

// The registry's road: read, route, answer, reply script.
void BM_ExperimentRequestRoad(benchmark::State& state)
{
    const std::string text = Engine().RequestText(static_cast<int>(state.range(0)));
    std::size_t scriptLength = 0;
    for (auto _ : state) {
        JsonValue value;
        ReadJson(text, value);
        const JsonObject& fields = value.AsObject();
        JSONRPCRequest request;
        request.requestId = fields.at("requestId").AsString();
        request.object = fields.at("object").AsString();
        request.method = fields.at("method").AsString();
        request.params = fields.at("params");
        ViewModelHandler::Instance()->HandleRequest(request,
                                                    HandlerCallback(std::make_unique<ReplyScriptLength>(scriptLength)));
        benchmark::DoNotOptimize(scriptLength);
    }
    state.counters["script bytes"] = static_cast<double>(scriptLength);
}
BENCHMARK(BM_ExperimentRequestRoad)->Arg(2)->Arg(27);

// The floor: nlohmann's parse and dump of the same request text.
void BM_ExperimentRequestBareJson(benchmark::State& state)
{
    const std::string text = Engine().RequestText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const nlohmann::json parsed = nlohmann::json::parse(text);
        std::string dumped = parsed.dump();
        benchmark::DoNotOptimize(dumped);
    }
}
BENCHMARK(BM_ExperimentRequestBareJson)->Arg(2)->Arg(27);

}  // namespace
