#include "app/bridge/files/RequiredParams.h"

#include <QtCore/QtGlobal>

#include <algorithm>

namespace {

bool HasParamOfKind(const JsonObject& params, const RequiredParam& required)
{
    const auto found = params.find(required.key);
    if (found == params.end())
        return false;
    switch (required.kind) {
    case RequiredParam::Kind::Text:
        return found->second.IsString();
    case RequiredParam::Kind::Number:
        return found->second.IsNumber();
    case RequiredParam::Kind::Flag:
        return found->second.IsBool();
    case RequiredParam::Kind::Array:
        return found->second.IsArray();
    }
    return false;
}

}  // namespace

const RequiredParam* FirstMissingParam(const JsonObject& params, std::span<const RequiredParam> required)
{
    const auto missing = std::find_if(required.begin(), required.end(), [&params](const RequiredParam& param) {
        return !HasParamOfKind(params, param);
    });
    return missing != required.end() ? &*missing : nullptr;
}

const std::string& CheckedText(const JsonObject& params, std::string_view key)
{
    return params.find(key)->second.AsString();
}

void LogMalformedRequest(std::string_view handler, std::string_view method, std::string_view reason)
{
    qWarning("Exception caught: %.*s %.*s: %.*s", static_cast<int>(handler.size()), handler.data(),
             static_cast<int>(method.size()), method.data(), static_cast<int>(reason.size()), reason.data());
}
