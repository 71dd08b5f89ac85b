#pragma once

#include "app/bridge/JsonValue.h"

#include <stdexcept>
#include <string>
#include <string_view>

// The one error a view-model request raises when a member it needs is
// missing or of the wrong JSON kind. It is raised before the request has
// changed anything; the dispatcher's guard logs its text ("Exception caught:"
// and the text, which names the method and the member) and answers null.
class ViewModelRequestError : public std::runtime_error {
public:
    ViewModelRequestError(std::string_view method, std::string_view key, std::string_view problem);
};

// Reads the members a request cannot do without; each throws
// ViewModelRequestError naming the method and the key when the member is
// missing or of another kind.
namespace RequiredParams {

const std::string& Text(const JsonObject& params, std::string_view method, std::string_view key);
double Number(const JsonObject& params, std::string_view method, std::string_view key);
bool Flag(const JsonObject& params, std::string_view method, std::string_view key);
const JsonArray& Array(const JsonObject& params, std::string_view method, std::string_view key);
const JsonObject& Object(const JsonValue& value, std::string_view method, std::string_view what);
const JsonObject& ObjectMember(const JsonObject& params, std::string_view method, std::string_view key);

}  // namespace RequiredParams
