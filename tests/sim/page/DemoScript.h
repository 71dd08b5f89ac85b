#pragma once

#include "app/bridge/JsonValue.h"

#include <optional>
#include <string>
#include <vector>

namespace KelvanePage {

// One line of a demo script (one JSON object per line):
//   {"request": {...}, "expect": value}  a request and what its result must
//                                        hold (see ResultMatches); without
//                                        "expect" any result passes
//   {"raw": "text"}                      a line sent as it is, which is no
//                                        request and gets no reply
//   {"waitEvent": "Name"}                waits until that event has arrived
struct DemoStep {
    enum class Kind { Request, Raw, WaitEvent };
    Kind kind = Kind::Request;
    // The request or raw line as sent; the event's name for a wait.
    std::string text;
    std::string requestId;
    std::optional<JsonValue> expected;
};

// Every step of the script; false with a message for a line it cannot read.
// "${dataFolder}" in a line, request or expectation, stands for the data
// folder the program is given.
bool ReadDemoScript(const std::string& path, const std::string& dataFolder, std::vector<DemoStep>& steps,
                    std::string& error);

// Whether the result holds what is expected: an object's listed keys match
// recursively (other keys are free), an array matches element by element
// and has the same length, anything else is equal.
bool ResultMatches(const JsonValue& expected, const JsonValue& actual);

}  // namespace KelvanePage
