// The params of a "ViewModelRequest" from outside: the bytes, read as JSON,
// go to the live experiment-control view model over the real controller,
// repository and hardware manager with the computer's sensors restored from
// the shipped default hardware settings, on the simulated clock. Every
// request ends with exactly one reply or one request error, and the
// controller can always be brought back to idle afterwards.
#include "app/viewmodels/ViewModelHandler.h"
#include "app/viewmodels/experiment/ExperimentEngineSetUp.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "experiment/ZExperimentControl.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/manager/QuarvoHardware.h"
#include "platform/clock/SimulatedClock.h"
#include "support/ShippedResources.h"

#include <QtCore/QCoreApplication>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

class CountedViewModelReplies : public ICallbackWithOutput<HandlerArgs> {
public:
    explicit CountedViewModelReplies(int& count) : m_count(count) {}
    void Invoke(HandlerArgs) override { ++m_count; }
    std::unique_ptr<ICallbackWithOutput<HandlerArgs>> Clone() const override
    {
        return std::make_unique<CountedViewModelReplies>(m_count);
    }

private:
    int& m_count;
};

// The engine's libraries as its start makes them, and the view model, made
// once for the whole run.
struct ExperimentFuzzEngine {
    ExperimentFuzzEngine()
    {
        FuzzSupport::EnsureEnvironment();
        ExperimentTestSupport::StartLibrariesWithComputerSensors(TestSupport::ShippedResourcesFolder());
        ViewModelHandler::Instance()->CreateViewModel(7, viewModelId);
    }

    Platform::SimulatedClock clock;
    QUuid viewModelId = QUuid::createUuid();
};

// A while of sampling, then back to idle: a recording the input started
// stops through the view model, a playback through the controller.
void SettleController(ExperimentFuzzEngine& engine)
{
    for (int poll = 0; poll < 4; ++poll) {
        engine.clock.AdvanceMilliseconds(50.0);
        QuarvoHardware::Instance()->PollForData();
        QCoreApplication::processEvents();
    }
    ZExperimentControl* control = ZExperimentControl::Instance();
    if (ViewModelBase* viewModel = ViewModelHandler::Instance()->FindViewModel(engine.viewModelId))
        viewModel->StopRecordingIfActive();
    if (control->IsPlaybackRunning())
        control->StopPlayback();
    if (!control->IsIdle())
        control->Stop();
    QCoreApplication::processEvents();
    if (!control->IsIdle())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    static ExperimentFuzzEngine engine;
    JSONRPCRequest request;
    request.requestId = "fuzz";
    request.object = "ViewModelHandler";
    request.method = std::string("ViewModelRequest");
    if (ReadJson(std::string_view(reinterpret_cast<const char*>(data), size), request.params) != JsonReadError::None)
        return 0;
    if (request.params.IsObject())
        request.params.AsObject()["ViewModelID"] = engine.viewModelId.toString().toStdString();
    int replies = 0;
    bool requestError = false;
    try {
        ViewModelHandler::Instance()->HandleRequest(request,
                                                    HandlerCallback(std::make_unique<CountedViewModelReplies>(replies)));
    } catch (const ViewModelRequestError&) {
        requestError = true;
    }
    if (requestError ? replies != 0 : replies != 1)
        std::abort();
    SettleController(engine);
    return 0;
}
