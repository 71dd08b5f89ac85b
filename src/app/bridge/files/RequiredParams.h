#pragma once

#include "app/bridge/JsonValue.h"

#include <span>
#include <string_view>

// The parameters a page method cannot do without, each of one JSON kind.
struct RequiredParam {
    enum class Kind { Text, Number, Flag, Array };

    std::string_view key;
    Kind kind;
};

// The first required parameter that params lack or hold with another kind;
// null when all are there.
const RequiredParam* FirstMissingParam(const JsonObject& params, std::span<const RequiredParam> required);

// A parameter FirstMissingParam found present as a text.
const std::string& CheckedText(const JsonObject& params, std::string_view key);

// Logs a request that cannot be run: "Exception caught: <handler> <method>:
// <reason>", the line the workers write for a failed request.
void LogMalformedRequest(std::string_view handler, std::string_view method, std::string_view reason);
