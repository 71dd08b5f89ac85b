#pragma once

#include "app/bridge/JsonValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace AppTestSupport {

// A reply script taken apart: "nativeBridge.receive(<reply>);".
struct DecodedReply {
    std::string responseId;
    JsonValue result;
    std::string jsonrpc;
    // The reply text as the script carried it.
    std::string text;
};

// An event script taken apart: "EventManager.Notify('<sender>','<name>',{<body>});".
// The body is read as a script object literal: bare or quoted keys, values
// that are quoted texts (either quote, script escapes), numbers, true/false,
// arrays and objects of these.
struct DecodedEvent {
    std::string sender;
    std::string name;
    JsonObject body;
};

// Null when the script is not exactly of its form; the decoders are strict,
// so a text that escaped its literal makes the script undecodable.
std::optional<DecodedReply> DecodeReplyScript(std::string_view script);
std::optional<DecodedEvent> DecodeEventScript(std::string_view script);
// A window event: "window.dispatchEvent(new CustomEvent('<name>', {detail:
// {<body>}}))", with or without the blanks and a closing ";"; the sender
// reads "window".
std::optional<DecodedEvent> DecodeCustomEventScript(std::string_view script);

// The inside of one quoted script literal read back; null when the literal
// does not end where it should or holds a bad escape.
std::optional<std::string> DecodeScriptLiteral(std::string_view literal);

}  // namespace AppTestSupport
