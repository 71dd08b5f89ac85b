/*
 * Turns a missing or wrongly typed request member into an exception, so that a handler can read
 * its parameters without testing each one. The typed readers first fetch the member through
 * RequiredMember, then check its JSON kind and convert nothing: the text "5" is refused where a
 * number is needed. Object differs in that it takes a value already in hand.
 */
#include "app/viewmodels/ViewModelRequestError.h"

namespace {

std::string RequestErrorText(std::string_view method, std::string_view key, std::string_view problem)
{
    // Method "Start", key "Rate" and problem "is missing" give: Start: "Rate" is missing.
    std::string text;
    text.append(method).append(": \"").append(key).append("\" ").append(problem);
    return text;
}

// The result refers into params, as do the references that Text, Array and ObjectMember hand on,
// so params must outlive them and stay unmodified meanwhile. A member that is present but null
// passes here and fails the caller's kind check.
const JsonValue& RequiredMember(const JsonObject& params, std::string_view method, std::string_view key)
{
    const auto member = params.find(key);
    if (member == params.end())
        throw ViewModelRequestError(method, key, "is missing");
    return member->second;
}

}  // namespace

ViewModelRequestError::ViewModelRequestError(std::string_view method, std::string_view key,
                                             std::string_view problem)
    : std::runtime_error(RequestErrorText(method, key, problem))
{
}

namespace RequiredParams {

const std::string& Text(const JsonObject& params, std::string_view method, std::string_view key)
{
    const JsonValue& value = RequiredMember(params, method, key);
    if (!value.IsString())
        throw ViewModelRequestError(method, key, "is not a string");
    return value.AsString();
}

double Number(const JsonObject& params, std::string_view method, std::string_view key)
{
    const JsonValue& value = RequiredMember(params, method, key);
    if (!value.IsNumber())
        throw ViewModelRequestError(method, key, "is not a number");
    return value.AsNumber();
}

bool Flag(const JsonObject& params, std::string_view method, std::string_view key)
{
    const JsonValue& value = RequiredMember(params, method, key);
    if (!value.IsBool())
        throw ViewModelRequestError(method, key, "is not a bool");
    return value.AsBool();
}

const JsonArray& Array(const JsonObject& params, std::string_view method, std::string_view key)
{
    const JsonValue& value = RequiredMember(params, method, key);
    if (!value.IsArray())
        throw ViewModelRequestError(method, key, "is not an array");
    return value.AsArray();
}

// For values without a key of their own, such as array elements; what takes the key's place in the
// error text.
const JsonObject& Object(const JsonValue& value, std::string_view method, std::string_view what)
{
    if (!value.IsObject())
        throw ViewModelRequestError(method, what, "is not an object");
    return value.AsObject();
}

const JsonObject& ObjectMember(const JsonObject& params, std::string_view method, std::string_view key)
{
    return Object(RequiredMember(params, method, key), method, key);
}

}  // namespace RequiredParams
