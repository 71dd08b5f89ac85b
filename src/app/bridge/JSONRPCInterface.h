#pragma once

#include "app/bridge/JsonValue.h"
#include "core/threads/ZCallbackOut1.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// The records that carry one request of the page and its answer, in UTF-8.

struct JSONRPCRequest {
    // The method's two alternatives: a name, or the integer a few handlers
    // dispatch by.
    using Method = std::variant<std::string, std::int32_t>;

    std::string jsonrpc;
    std::string requestId;
    std::string object;
    Method method;
    std::string sessionId;
    JsonValue params;

    // The method name; null for the integer alternative.
    const std::string* MethodName() const { return std::get_if<std::string>(&method); }
};

// What a handler thread hands back: the reply text and the id it answers.
struct HandlerArgs {
    std::string replyText;
    std::string requestId;
};

using HandlerCallback = ZCallbackOut1<HandlerArgs>;

struct JSONRPCResponse {
    std::string responseId;
    JsonValue result;
    std::string jsonrpc = "2.0";

    // The response a handler starts from: the request's id, a null result.
    static JSONRPCResponse For(const JSONRPCRequest& request);

    // Writes {"responseId":…,"result":…,"jsonrpc":"2.0"} into out; false
    // when the result cannot be written (a text that is not UTF-8, nesting
    // too deep).
    bool Write(std::string& out) const;

    // Answers through the out-callback: nothing at all when it is empty. A
    // result that cannot be written is logged and answered null instead, so
    // the request still gets its one reply.
    void SendResponse(HandlerCallback& out) const;
};

// Reads one request text. False, with the request in an unspecified state,
// when the text is not a request: not an object, a member other than the six,
// a member of the wrong kind, an integer method outside 32 bits. A repeated
// member counts with its later value; text after the closing brace is not
// looked at.
bool ReadJSONRPCRequest(std::string_view text, JSONRPCRequest& request);

// The request back as text, its members in the order of the record; params
// last. What a request reads back to is what it was written from.
bool WriteJSONRPCRequest(const JSONRPCRequest& request, std::string& out);
