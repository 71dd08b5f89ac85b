// The params of a page request from outside: the bytes, read as JSON (or
// null when they are no JSON), go as "params" to every method of the
// data-engine handler's table on a started data library with a hardware root
// without sensors, the calculator and the experiment controller. Before each
// input the libraries hold a user-entered column with a value and a main
// scope of two formula rows, so the methods reach their inner paths. Every
// request must get exactly one reply.
#include "app/engine/handler/DataEngineHandler.h"
#include "data/calculator/manager/ZCalcManager.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/QuarvoSuiteNameFactory.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/FakeDrosk.h"

#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

class CountedReplies : public ICallbackWithOutput<HandlerArgs> {
public:
    explicit CountedReplies(int& count) : m_count(count) {}
    void Invoke(HandlerArgs) override { ++m_count; }
    std::unique_ptr<ICallbackWithOutput<HandlerArgs>> Clone() const override
    {
        return std::make_unique<CountedReplies>(m_count);
    }

private:
    int& m_count;
};

// Exactly one reply, or the run aborts.
void Answer(const std::string_view method, const JsonValue& params)
{
    JSONRPCRequest request;
    request.object = "DataEngineHandler";
    request.method = std::string(method);
    request.requestId = std::string(method);
    request.params = params;
    int replies = 0;
    DataEngineHandler::OnDispatch(request, HandlerCallback(std::make_unique<CountedReplies>(replies)));
    if (replies != 1)
        std::abort();
}

void AnswerText(const std::string_view method, const std::string_view paramsText)
{
    JsonValue params;
    if (ReadJson(paramsText, params) != JsonReadError::None)
        std::abort();
    Answer(method, params);
}

// A user-entered column with a value in its first run and two formula rows.
void SeedLibraries()
{
    AnswerText("CreateUEDMeasurement",
               R"({"measurementName":"Notes","unitName":"s","isRunTracked":true,)"
               R"("getNewSetGetsPriorSetDataBool":false,"protectDataFromRunDeletion":false,"SetNameFormat":"",)"
               R"("measurementEUID":"{6b656c76-616e-4523-8000-0000000000ed}"})");
    AnswerText("SetUserEnteredDataValue", R"({"measurementEUID":"{6b656c76-616e-4523-8000-0000000000ed}",)"
                                          R"("runNumber":1,"dataIndex":0,"stringValue":"4.2"})");
    for (const char* formula : {R"("a=5","calcIndex":0)", R"("b=a*2","calcIndex":1)"})
        AnswerText("ParseCalculation", std::string(R"({"calcUsesDegrees":false,"calcReqMeasurement":false,)"
                                                   R"("calcUsesSandbox":false,"calcStartIndex":0,"calcEquation":)") +
                                           formula + "}");
}

// The libraries the handler reaches, made once as the engine makes them.
void EnsureLibraries()
{
    static const bool made = [] {
        FuzzSupport::EnsureEnvironment();
        ZDataRepository::Create();
        ZCalcManager::Create();
        Namespaces::ZNamespaceFactory::SetInstance(std::make_unique<QuarvoSuiteNameFactory>());
        static TestSupport::FakeDrosk hardware;
        ZExperimentControl::Instance()->Initialize();
        return true;
    }();
    static_cast<void>(made);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    EnsureLibraries();
    SeedLibraries();
    JsonValue params;
    if (ReadJson(std::string_view(reinterpret_cast<const char*>(data), size), params) != JsonReadError::None)
        params = JsonValue();
    for (const DataEngineHandler::MethodEntry& entry : DataEngineHandler::MethodEntries())
        Answer(entry.name, params);
    // The rows and columns the input made go, so inputs do not pile up.
    ZCalcManager::Instance()->Reset();
    ZDataRepository::Instance()->Reset();
    return 0;
}
