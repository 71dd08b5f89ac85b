// The params of a page request from outside: the bytes, read as JSON (or
// null when they are no JSON), go as "params" to each method of
// "ViewModelHandler", and, with the id of a live view model of each built
// type put in, as a "ViewModelRequest" to that view model. Each request must
// end in exactly one reply or in one request error raised before any reply.
#include "app/support/RecordedReplies.h"
#include "app/viewmodels/RecordingViewModel.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// The view-model types a "ViewModelRequest" reaches.
const int kScopeType = 2;
const int kTableType = 4;
const int kFFTType = 8;
const int kGraphModelType = 10;
const int kSoftwareUpdateType = 9;
const int kMapType = 13;
const int kVideoSnapshotType = 17;
const int kBuiltTypes[] = {ViewModelTestSupport::kRecordingType, ViewModelTestSupport::kPersistentControlType,
                           kScopeType,        kTableType,
                           kFFTType,          kGraphModelType,
                           kSoftwareUpdateType, kMapType, kVideoSnapshotType};

void SendOnce(const char* method, const JsonValue& params)
{
    JSONRPCRequest request;
    request.object = "ViewModelHandler";
    request.method = std::string(method);
    request.requestId = method;
    request.params = params;
    std::vector<HandlerArgs> replies;
    std::size_t errors = 0;
    try {
        ViewModelHandler::OnDispatch(request,
                                     HandlerCallback(std::make_unique<AppTestSupport::RecordedReplies>(replies)));
    } catch (const ViewModelRequestError&) {
        ++errors;
    }
    if (replies.size() + errors != 1)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    auto log = std::make_shared<ViewModelTestSupport::NoticeLog>();
    ViewModelHandler* registry = ViewModelHandler::Instance();
    ViewModelTestSupport::RegisterRecordingFactories(*registry, log);

    JsonValue params;
    if (ReadJson(std::string_view(reinterpret_cast<const char*>(data), size), params) != JsonReadError::None)
        params = JsonValue();
    for (const char* method : {"CreateViewModel", "CreateViewModels", "SetPersistentViewModel", "ViewModelRequest",
                               "DeleteViewModel", "viewModelRequest"})
        SendOnce(method, params);
    for (int type : kBuiltTypes) {
        QUuid id = QUuid::createUuid();
        if (registry->CreateViewModel(type, id) == nullptr)
            std::abort();
        if (params.IsObject()) {
            JsonValue addressed = params;
            addressed.AsObject()["ViewModelID"] = id.toString(QUuid::WithBraces).toStdString();
            SendOnce("ViewModelRequest", addressed);
        }
    }
    // What the input made goes with the registry, so inputs do not pile up.
    ViewModelHandler::DeleteInstance();
    return 0;
}
