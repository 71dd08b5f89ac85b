#pragma once

// A request asked of one view model as the registry asks it, for the fuzz
// targets of single view models.
#include "app/bridge/JSONRPCInterface.h"
#include "app/viewmodels/ViewModelBase.h"
#include "app/viewmodels/ViewModelRequestError.h"

#include <QtCore/QUuid>

#include <optional>
#include <string>

namespace ViewModelFuzzSupport {

// An id as the page writes it, in braces.
inline std::string IdText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces).toStdString();
}

// The reply's result, true on entry; nothing when the request raised the
// request error (the dispatcher then answers null).
inline std::optional<JsonValue> AskViewModel(ViewModelBase& viewModel, const JsonObject& params)
{
    JSONRPCResponse reply;
    reply.result = true;
    try {
        viewModel.HandleRequest(params, reply);
    } catch (const ViewModelRequestError&) {
        return std::nullopt;
    }
    return reply.result;
}

// The member of an object result, or null.
inline JsonValue Member(const JsonValue& result, const char* key)
{
    if (!result.IsObject())
        return JsonValue();
    const auto found = result.AsObject().find(key);
    return found != result.AsObject().end() ? found->second : JsonValue();
}

}  // namespace ViewModelFuzzSupport
