#pragma once

#include "app/bridge/JsonValue.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KelvanePage {

// One line of a demo script (one JSON object per line):
//   {"request": {...}, "expect": value,  a request and what its result must
//    "capture": {"name": "Member"}}      hold (see ResultMatches); without
//                                        "expect" any result passes. A
//                                        capture keeps a member of the
//                                        result under a name for later
//                                        steps (see Substitute)
//   {"raw": "text"}                      a line sent as it is, which is no
//                                        request and gets no reply
//   {"waitEvent": "Name",                waits until that event has arrived,
//    "expect": {...}}                    one whose body holds the expected
//                                        members when "expect" is given
//   {"logEndsWith": ["text", ...]}       after the program ended: the last
//                                        lines of its log file hold these
//                                        texts, in this order
//   {"cuvette": A}                       puts a sample of absorbance A (a
//                                        number from 0) into the light path
//                                        of kelvane-sim's spectrometer, which
//                                        dims its light by 10^-A from its
//                                        next spectrum on; outside the
//                                        page's requests (see CuvetteFile.h).
//                                        It gets no reply: a later request
//                                        checks what the spectrometer reads
// A request or a wait may also carry the checks of a whole session (see
// SessionChecks.h):
//   "keepRun": "name"                    keeps the decoded sensor data
//                                        blocks of the result under a name
//   "check": {"kind": {...}}             a check of the result or the
//                                        event's body against kept reads
//                                        (a wait waits for an event that
//                                        passes it)
//   "summary": "phrase"                  a phrase for the session's
//                                        summary once the step passed
//   "retryWithinMs": n                   a request whose answer waits for
//                                        work the program finishes later is
//                                        sent again after a short pause
//                                        until its "expect" and its check
//                                        hold or n ms have passed
// A capture's member that starts with "/" is a JSON pointer into the result
// ("/3/measurements/0/measurementEUID"). A request that answers sensor data
// blocks ({"data": [{"EUID", "start", "count", "data"}, ...]}) may also say
//   "nextStarts": "name"                 keeps {EUID: start + count} of its
//                                        blocks, the start indices of the
//                                        next pull
//   "checkBlock": {"EUID": "$id",        decodes that measurement's block
//    "sine": [mean, amplitude, hertz],   (Base64 of 12-byte records: an
//    "samplePeriod": s, "within": d}     attribute word, then a little-endian
//                                        double) and checks every value is
//                                        present and within d of
//                                        mean + amplitude·sin(2π·hertz·t) at
//                                        t = (start + i)·s
struct DemoStep {
    enum class Kind { Request, Raw, WaitEvent, LogEnd, Cuvette };
    Kind kind = Kind::Request;
    // The raw line as sent; the event's name for a wait.
    std::string text;
    // The request as the script holds it, before substitution.
    JsonValue request;
    std::string requestId;
    std::optional<JsonValue> expected;
    // Capture name -> what of the result it keeps: a member's name, or
    // {"where": pattern, "member": name} for that member of the first
    // object at any depth that matches the pattern.
    std::map<std::string, JsonValue> captures;
    std::string nextStartsCapture;
    std::optional<JsonValue> blockCheck;
    std::string keepRunName;
    std::optional<JsonValue> sessionCheck;
    std::string summaryPhrase;
    // Time within which the request is sent again until "expect" and its
    // check hold; 0: once.
    int retryWithinMs = 0;
    // The texts the log must end with.
    std::vector<std::string> logEnd;
    // The absorbance of the cuvette put in.
    double cuvetteAbsorbance = 0.0;
    // Only the reply counts: one reply to this request, whatever it holds;
    // a wait that ends without the event is no failure either.
    bool lenient = false;
};

// Every step of the script; false with a message for a line it cannot read.
// "${dataFolder}" in a line, request or expectation, stands for the data
// folder the program is given.
bool ReadDemoScript(const std::string& path, const std::string& dataFolder, std::vector<DemoStep>& steps,
                    std::string& error);

// The script as a careless page would play it, every step lenient: each
// request once in reverse order before the script starts (out of order),
// then each request with one parameter of the wrong type before it and sent
// once more after it; "closeApp" only once, at its place. The session must
// answer each exactly once and keep going.
std::vector<DemoStep> WithCarelessRepeats(const std::vector<DemoStep>& steps);

// Values kept from earlier replies, each with its JSON kind.
using Captures = std::map<std::string, JsonValue>;

// The value with every text "$name" of a captured name replaced by the
// captured value, in objects and arrays at any depth, and every object key
// "$name" of a captured text by that text; other texts stay.
JsonValue Substitute(const JsonValue& value, const Captures& captures);

// The object's member of that key; null when the value is no object or
// lacks it.
const JsonValue* MemberOf(const JsonValue& value, const char* key);
// That member when it is a number.
std::optional<double> NumberMember(const JsonValue& value, const char* key);

// The value a JSON pointer ("/a/0/b", with "~0" and "~1" escapes) names;
// null when it names nothing.
const JsonValue* FindByPointer(const JsonValue& value, const std::string& pointer);


// {EUID: start + count} of the sensor data blocks in the result's "data";
// null when the result holds no such array.
std::optional<JsonValue> NextStartIndices(const JsonValue& result);

// The failures of a "checkBlock" (substituted) against the result; empty
// when every value matched.
std::string CheckSineBlock(const JsonValue& check, const JsonValue& result);

// Whether the result holds what is expected: an object's listed keys match
// recursively (other keys are free), an array matches element by element
// and has the same length, anything else is equal. Two objects stand for
// ranges and patterns instead:
//   {"$between": [a, b]}  a number from a to b, both included
//   {"$every": pattern}   a non-empty array whose every element matches
bool ResultMatches(const JsonValue& expected, const JsonValue& actual);

// What a capture of the step keeps from the result; none when the result
// holds nothing of the kind.
std::optional<JsonValue> CaptureFrom(const JsonValue& result, const JsonValue& capture);

}  // namespace KelvanePage
