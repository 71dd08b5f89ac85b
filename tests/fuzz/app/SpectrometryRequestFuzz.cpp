// The params of a spectrometry module request from outside: the first byte
// picks "Function" (0-54, else a raw value around and outside that range,
// fractions included), the rest, read as JSON, is the rest of the params.
// They go to a module view model whose controller works over the real
// repository, parameter manager, experiment control and hardware manager with
// a simulated spectrometer on the simulated USB bus, connected and named
// with quotes and line breaks, whose dark and reference readings wait on a
// simulated clock. Calibrations, searches and recordings run for real. Every
// request ends with exactly one reply: an object for the codes 0-54, the
// registry's true for anything else.
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"
#include "app/spectrometry/requests/SpectrometryViewModelFactory.h"
#include "app/spectrometry/support/SpectrometryLibraries.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/spectrometer/SimulatedSpectrometer.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

class CountedSpectrometryReplies : public ICallbackWithOutput<HandlerArgs> {
public:
    explicit CountedSpectrometryReplies(int& count) : m_count(count) {}
    void Invoke(HandlerArgs) override { ++m_count; }
    std::unique_ptr<ICallbackWithOutput<HandlerArgs>> Clone() const override
    {
        return std::make_unique<CountedSpectrometryReplies>(m_count);
    }

private:
    int& m_count;
};

// The libraries as the engine's start makes them, one simulated spectrometer
// plugged in, and a started module, made once for the whole run.
struct SpectrometryFuzzEngine {
    SpectrometryFuzzEngine()
    {
        FuzzSupport::EnsureEnvironment();
        SpectrometryTestSupport::StartSpectrometryLibraries(bus, [this](int milliseconds) {
            simulatedMs += milliseconds;
        });
        SpectrometryTestSupport::CalibrateSpectrometer(spectrometer);
        bus.Plug(spectrometer);
        QuarvoHardware::Instance()->PollForConnections();
        for (Drosk::IInterface* found : QuarvoHardware::Instance()->GetInterfaces()) {
            if (auto* own = dynamic_cast<QuarvoInterface*>(found))
                own->SetLabel(QStringLiteral("it's \"Q\"\\\n\u2028spec"));
        }
        RegisterSpectrometryViewModelFactory();
        ViewModelHandler::Instance()->CreateViewModel(kSpectrometryModuleViewModelType, viewModelId);
        JSONRPCResponse reply;
        ViewModel().HandleRequest(JsonObject{{"Function", 1}}, reply);
        if (ViewModel().GetController() == nullptr)
            std::abort();
    }

    SpectrometryModuleViewModel& ViewModel() const
    {
        auto* found = dynamic_cast<SpectrometryModuleViewModel*>(ViewModelHandler::Instance()->FindViewModel(viewModelId));
        if (found == nullptr)
            std::abort();
        return *found;
    }

    Platform::SimulatedUsbBus bus;
    SimulatedDevices::SimulatedSpectrometer spectrometer{SpectrometerModels::Usb2000ProductId};
    QUuid viewModelId = QUuid::createUuid();
    std::int64_t simulatedMs = 0;
};

double FunctionOfByte(std::uint8_t byte)
{
    if (byte < kSpectrometryFunctionCount)
        return byte;
    // Around and outside the range: negative, fractional and large codes.
    return (static_cast<int>(byte) - 128) * 0.75;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > FuzzSupport::MaxInputSize)
        return 0;
    static SpectrometryFuzzEngine engine;
    JsonValue params;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (ReadJson(rest, params) != JsonReadError::None || !params.IsObject())
        params = JsonObject();
    const double function = FunctionOfByte(data[0]);
    params.AsObject()["Function"] = function;

    // Straight to the view model: the result's kind.
    JSONRPCResponse reply;
    reply.result = true;
    engine.ViewModel().HandleRequest(params.AsObject(), reply);
    const bool inRange = function >= 0 && function < kSpectrometryFunctionCount;
    if (inRange ? !reply.result.IsObject() : reply.result != JsonValue(true))
        std::abort();

    // Through the registry: one reply.
    JSONRPCRequest request;
    request.requestId = "fuzz";
    request.object = "ViewModelHandler";
    request.method = std::string("ViewModelRequest");
    request.params = params;
    request.params.AsObject()["ViewModelID"] = engine.viewModelId.toString().toStdString();
    int replies = 0;
    try {
        ViewModelHandler::Instance()->HandleRequest(request,
                                                    HandlerCallback(std::make_unique<CountedSpectrometryReplies>(replies)));
    } catch (const ViewModelRequestError&) {
        std::abort();
    }
    if (replies != 1)
        std::abort();
    return 0;
}
