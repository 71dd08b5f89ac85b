// The params of a page request from outside: the bytes, read as JSON (or
// null when they are no JSON), go as "params" to every method of the
// data-engine handler's table on a started data library with a hardware root
// without sensors. Every request must get exactly one reply.
#include "app/engine/handler/DataEngineHandler.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/QuarvoSuiteNameFactory.h"
#include "fuzz/support/FuzzEnvironment.h"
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

// The libraries the handler reaches, made once as the engine makes them.
void EnsureLibraries()
{
    static const bool made = [] {
        FuzzSupport::EnsureEnvironment();
        ZDataRepository::Create();
        Namespaces::ZNamespaceFactory::SetInstance(std::make_unique<QuarvoSuiteNameFactory>());
        static TestSupport::FakeDrosk hardware;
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
    JSONRPCRequest request;
    request.object = "DataEngineHandler";
    if (ReadJson(std::string_view(reinterpret_cast<const char*>(data), size), request.params) != JsonReadError::None)
        request.params = JsonValue();
    for (const DataEngineHandler::MethodEntry& entry : DataEngineHandler::MethodEntries()) {
        request.method = std::string(entry.name);
        request.requestId = std::string(entry.name);
        int replies = 0;
        DataEngineHandler::OnDispatch(request, HandlerCallback(std::make_unique<CountedReplies>(replies)));
        if (replies != 1)
            std::abort();
    }
    // The columns the input made go, so inputs do not pile up.
    ZDataRepository::Instance()->Reset();
    return 0;
}
