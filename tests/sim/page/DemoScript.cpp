/*
 * Turns the lines of a demo script into steps and holds the functions that judge and reuse the
 * results of those steps. ReadDemoScript puts the data folder into each line, and ReadStep picks
 * the step's kind and checks the shape of its options, so later functions can rely on that shape.
 * During a run, CaptureFrom and NextStartIndices draw values out of one result, and Substitute
 * puts them into later steps, so a capture has to be taken before a step that names it.
 * ResultMatches and CheckSineBlock compare results with what the script wants. The functions keep
 * no state between calls; captures are handed in by the caller.
 */
#include "sim/page/DemoScript.h"

#include "sim/page/SessionChecks.h"

#include <cmath>
#include <fstream>

namespace KelvanePage {

namespace {

// Cannot fail, since any JSON value may be expected; it returns true only so that it fits the &&
// chains in ReadStep. An explicit "expect": null is stored as a null value and so differs from
// leaving "expect" out.
bool ReadExpectation(const JsonObject& object, DemoStep& step)
{
    if (const auto expected = object.find("expect"); expected != object.end())
        step.expected = expected->second;
    return true;
}

// Accepts a capture as a text or as an object with "where" and a text "member". CaptureFrom reads
// those two members with at() and without checks of its own, so a shape let through here must be
// one it can handle.
bool ReadCaptures(const JsonObject& object, DemoStep& step, std::string& error)
{
    const auto capture = object.find("capture");
    if (capture == object.end())
        return true;
    if (!capture->second.IsObject()) {
        error = "\"capture\" is not an object of names and members";
        return false;
    }
    for (const auto& [name, member] : capture->second.AsObject()) {
        const bool found = member.IsObject() && member.AsObject().count("where") != 0 &&
                           member.AsObject().count("member") != 0 && member.AsObject().at("member").IsString();
        if (!member.IsString() && !found) {
            error = "the capture \"" + name + "\" names no member";
            return false;
        }
        step.captures[name] = member;
    }
    return true;
}

// Both options are optional, and a missing one leaves the step's default. The members inside
// "checkBlock" are not looked at here; CheckSineBlock checks them when it has a result.
bool ReadBlockOptions(const JsonObject& object, DemoStep& step, std::string& error)
{
    if (const auto next = object.find("nextStarts"); next != object.end()) {
        if (!next->second.IsString()) {
            error = "\"nextStarts\" is no capture name";
            return false;
        }
        step.nextStartsCapture = next->second.AsString();
    }
    if (const auto check = object.find("checkBlock"); check != object.end()) {
        if (!check->second.IsObject()) {
            error = "\"checkBlock\" is not an object";
            return false;
        }
        step.blockCheck = check->second;
    }
    return true;
}

// Shared by requests and waits. An option that is present with the wrong kind of value fails the
// line instead of being ignored, so a typing mistake in a script does not silently drop a check.
bool ReadSessionOptions(const JsonObject& object, DemoStep& step, std::string& error)
{
    if (const auto keep = object.find("keepRun"); keep != object.end()) {
        if (!keep->second.IsString()) {
            error = "\"keepRun\" is no name";
            return false;
        }
        step.keepRunName = keep->second.AsString();
    }
    if (const auto check = object.find("check"); check != object.end()) {
        // The single key names the kind of check, so an object with none or with two keys would be
        // ambiguous and is refused.
        if (!check->second.IsObject() || check->second.AsObject().size() != 1) {
            error = "\"check\" is not an object of one kind";
            return false;
        }
        step.sessionCheck = check->second;
    }
    if (const auto summary = object.find("summary"); summary != object.end()) {
        if (!summary->second.IsString()) {
            error = "\"summary\" is no phrase";
            return false;
        }
        step.summaryPhrase = summary->second.AsString();
    }
    if (const auto retry = object.find("retryWithinMs"); retry != object.end()) {
        // Written as a negated "greater than" so that NaN is refused along with zero and negative
        // numbers.
        if (!retry->second.IsNumber() || !(retry->second.AsNumber() > 0)) {
            error = "\"retryWithinMs\" is no positive number";
            return false;
        }
        step.retryWithinMs = static_cast<int>(retry->second.AsNumber());
    }
    return true;
}

bool ReadLogEnd(const JsonValue& texts, DemoStep& step, std::string& error)
{
    step.kind = DemoStep::Kind::LogEnd;
    if (!texts.IsArray() || texts.AsArray().empty()) {
        error = "\"logEndsWith\" is not a list of texts";
        return false;
    }
    for (const JsonValue& text : texts.AsArray()) {
        if (!text.IsString()) {
            error = "\"logEndsWith\" holds something else than texts";
            return false;
        }
        step.logEnd.push_back(text.AsString());
    }
    return true;
}

// The finite test comes on top of the sign test because infinity and NaN both pass "not below 0".
bool ReadCuvette(const JsonValue& absorbance, DemoStep& step, std::string& error)
{
    step.kind = DemoStep::Kind::Cuvette;
    if (!absorbance.IsNumber() || !std::isfinite(absorbance.AsNumber()) || absorbance.AsNumber() < 0) {
        error = "\"cuvette\" is no absorbance (a number from 0)";
        return false;
    }
    step.cuvetteAbsorbance = absorbance.AsNumber();
    return true;
}

// The keys are tried in a fixed order and the first that fits decides the kind, so a line with
// both "raw" and "request" becomes a raw step. "raw" and "waitEvent" with a value that is no text
// fall through to the next key, while "logEndsWith" and "cuvette" are claimed by their key alone
// and then report their own error.
bool ReadStep(const std::string& line, DemoStep& step, std::string& error)
{
    JsonValue value;
    if (ReadJson(line, value) != JsonReadError::None || !value.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    const JsonObject& object = value.AsObject();
    if (const auto raw = object.find("raw"); raw != object.end() && raw->second.IsString()) {
        step.kind = DemoStep::Kind::Raw;
        step.text = raw->second.AsString();
        return true;
    }
    if (const auto wait = object.find("waitEvent"); wait != object.end() && wait->second.IsString()) {
        step.kind = DemoStep::Kind::WaitEvent;
        step.text = wait->second.AsString();
        // Captures and block options are not read for a wait, so such keys on a "waitEvent" line
        // have no effect.
        return ReadExpectation(object, step) && ReadSessionOptions(object, step, error);
    }
    if (const auto log = object.find("logEndsWith"); log != object.end())
        return ReadLogEnd(log->second, step, error);
    if (const auto cuvette = object.find("cuvette"); cuvette != object.end())
        return ReadCuvette(cuvette->second, step, error);
    const auto request = object.find("request");
    if (request == object.end() || !request->second.IsObject()) {
        error = "neither \"request\", \"raw\", \"waitEvent\", \"logEndsWith\" nor \"cuvette\"";
        return false;
    }
    const JsonObject& fields = request->second.AsObject();
    // The id is required because CarelessCopy builds the ids of its copies from it.
    const auto id = fields.find("requestId");
    if (id == fields.end() || !id->second.IsString()) {
        error = "a request without a text \"requestId\"";
        return false;
    }
    step.kind = DemoStep::Kind::Request;
    step.request = request->second;
    step.requestId = id->second.AsString();
    return ReadExpectation(object, step) && ReadCaptures(object, step, error) &&
           ReadBlockOptions(object, step, error) && ReadSessionOptions(object, step, error);
}

// Returns a pointer into the result, so the result must outlive its use. Null covers both a result
// that is no object and a "data" that is missing or no array.
const JsonArray* SensorBlocks(const JsonValue& result)
{
    if (!result.IsObject())
        return nullptr;
    const auto data = result.AsObject().find("data");
    return data != result.AsObject().end() && data->second.IsArray() ? &data->second.AsArray() : nullptr;
}

// The pointer's next reference token with its escapes undone.
std::string PointerToken(const std::string& pointer, std::size_t& at)
{
    // Expects "at" on a "/". Without another slash, find gives npos and the minimum turns that
    // into the end of the text. For "/3/name" and at 0, end is 2, the token is "3" and at moves to
    // 2, the slash the next call starts from.
    const std::size_t end = std::min(pointer.find('/', at + 1), pointer.size());
    std::string token = pointer.substr(at + 1, end - at - 1);
    // Each escape is undone once, left to right, and the search goes on behind the character just
    // written. "a~1b" becomes "a/b", and "~01" becomes "~1" and not "/", because the new "~" is
    // not read again.
    for (std::size_t tilde = token.find('~'); tilde != std::string::npos; tilde = token.find('~', tilde + 1)) {
        if (tilde + 1 < token.size() && (token[tilde + 1] == '0' || token[tilde + 1] == '1'))
            token.replace(tilde, 2, token[tilde + 1] == '0' ? "~" : "/");
    }
    at = end;
    return token;
}

// The size test keeps an ordinary expected object that merely contains such a key among others
// from being taken for a special pattern.
bool IsOneKeyObject(const JsonValue& value, const char* key)
{
    return value.IsObject() && value.AsObject().size() == 1 && value.AsObject().count(key) == 1;
}

// Malformed bounds count as a mismatch, not as an error of their own. With [1, 2], both 1 and 2
// pass and 2.1 does not.
bool NumberBetween(const JsonValue& bounds, const JsonValue& actual)
{
    if (!bounds.IsArray() || bounds.AsArray().size() != 2 || !bounds.AsArray()[0].IsNumber() ||
        !bounds.AsArray()[1].IsNumber() || !actual.IsNumber())
        return false;
    return bounds.AsArray()[0].AsNumber() <= actual.AsNumber() && actual.AsNumber() <= bounds.AsArray()[1].AsNumber();
}

bool EveryElementMatches(const JsonValue& pattern, const JsonValue& actual)
{
    // An empty array is refused first; otherwise the loop would have nothing to test and any
    // pattern would hold.
    if (!actual.IsArray() || actual.AsArray().empty())
        return false;
    for (const JsonValue& element : actual.AsArray()) {
        if (!ResultMatches(pattern, element))
            return false;
    }
    return true;
}

// The folder as it stands inside a JSON string.
std::string JsonStringContent(const std::string& text)
{
    // The writer adds the escapes and the surrounding quotes, and the quotes are cut off again.
    // The folder C:\data comes back as C:\\data, which can stand inside a text of a script line
    // without breaking its JSON.
    std::string quoted;
    WriteJson(JsonValue(text), quoted);
    return quoted.substr(1, quoted.size() - 2);
}

// Works on the raw line before it is parsed, so the folder passed in must already be escaped for
// JSON.
void ReplaceDataFolderMark(std::string& line, const std::string& folder)
{
    static const std::string mark = "${dataFolder}";
    // The search resumes behind the inserted folder, so a folder whose own name contains the mark
    // is not expanded again and the loop ends.
    for (std::size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at + folder.size()))
        line.replace(at, mark.size(), folder);
}

}  // namespace

// The pointer refers into the value passed in and is valid only while that value lives unchanged.
const JsonValue* MemberOf(const JsonValue& value, const char* key)
{
    if (!value.IsObject())
        return nullptr;
    const auto found = value.AsObject().find(key);
    return found != value.AsObject().end() ? &found->second : nullptr;
}

std::optional<double> NumberMember(const JsonValue& value, const char* key)
{
    const JsonValue* member = MemberOf(value, key);
    return member != nullptr && member->IsNumber() ? std::optional<double>(member->AsNumber()) : std::nullopt;
}

// Steps are appended to the vector without clearing it, and reading stops at the first bad line,
// so after a failure the steps of the lines before it are still there.
bool ReadDemoScript(const std::string& path, const std::string& dataFolder, std::vector<DemoStep>& steps,
                    std::string& error)
{
    const std::string folder = JsonStringContent(dataFolder);
    std::ifstream file(path);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::string line;
    // The counter also advances over empty lines, so the number in an error message is the line's
    // real place in the script.
    for (int number = 1; std::getline(file, line); ++number) {
        if (line.empty())
            continue;
        ReplaceDataFolderMark(line, folder);
        DemoStep step;
        if (!ReadStep(line, step, error)) {
            error = path + ":" + std::to_string(number) + ": " + error;
            return false;
        }
        steps.push_back(std::move(step));
    }
    return true;
}

// The key itself unless it is "$name" of a captured text.
std::string SubstituteKey(const std::string& key, const Captures& captures)
{
    // A lone "$" has no name behind it and stays a plain key.
    if (key.size() < 2 || key.front() != '$')
        return key;
    const auto captured = captures.find(key.substr(1));
    // A key can only be a text, so a captured number or object leaves the key as it was.
    return captured != captures.end() && captured->second.IsString() ? captured->second.AsString() : key;
}

// Builds a new value and leaves the script's own untouched. Only a text that is "$name" as a whole
// is replaced: with id captured, "$id" changes and "x-$id" does not. The captured value keeps its
// kind, so a captured number 5 takes the place of "$n" as the number 5, and it is not searched for
// further names.
JsonValue Substitute(const JsonValue& value, const Captures& captures)
{
    if (value.IsString() && value.AsString().size() > 1 && value.AsString().front() == '$') {
        const auto captured = captures.find(value.AsString().substr(1));
        return captured != captures.end() ? captured->second : value;
    }
    if (value.IsArray()) {
        JsonArray elements;
        for (const JsonValue& element : value.AsArray())
            elements.push_back(Substitute(element, captures));
        return elements;
    }
    if (value.IsObject()) {
        JsonObject members;
        for (const auto& [key, member] : value.AsObject())
            members.emplace(SubstituteKey(key, captures), Substitute(member, captures));
        return members;
    }
    return value;
}

// The two special patterns must be tested before the general object case, which would otherwise
// look for a member called "$between" in the result. As the function calls itself, they work at
// any depth. An expected {} accepts any object, while an expected [] accepts only an empty array.
bool ResultMatches(const JsonValue& expected, const JsonValue& actual)
{
    if (IsOneKeyObject(expected, "$between"))
        return NumberBetween(expected.AsObject().at("$between"), actual);
    if (IsOneKeyObject(expected, "$every"))
        return EveryElementMatches(expected.AsObject().at("$every"), actual);
    if (expected.IsObject()) {
        if (!actual.IsObject())
            return false;
        for (const auto& [key, value] : expected.AsObject()) {
            const auto found = actual.AsObject().find(key);
            if (found == actual.AsObject().end() || !ResultMatches(value, found->second))
                return false;
        }
        return true;
    }
    if (expected.IsArray()) {
        if (!actual.IsArray() || actual.AsArray().size() != expected.AsArray().size())
            return false;
        for (std::size_t i = 0; i < expected.AsArray().size(); ++i) {
            if (!ResultMatches(expected.AsArray()[i], actual.AsArray()[i]))
                return false;
        }
        return true;
    }
    // Numbers meet here as exact values, so a computed one is better expected through "$between".
    return expected == actual;
}

// An empty pointer names the whole value. Each round takes one token and steps one level down, and
// a failed step sets current to null, which ends the loop.
const JsonValue* FindByPointer(const JsonValue& value, const std::string& pointer)
{
    const JsonValue* current = &value;
    for (std::size_t at = 0; at < pointer.size() && current != nullptr;) {
        if (pointer[at] != '/')
            return nullptr;
        const std::string token = PointerToken(pointer, at);
        if (current->IsObject()) {
            const auto found = current->AsObject().find(token);
            current = found != current->AsObject().end() ? &found->second : nullptr;
        } else if (current->IsArray()) {
            const bool digits = !token.empty() && token.find_first_not_of("0123456789") == std::string::npos;
            // At most nine digits are converted, so std::stoul cannot overflow. Any other token
            // gets the array's size as its index, which is out of range and gives null on the next
            // line.
            const std::size_t index = digits && token.size() < 10 ? std::stoul(token) : current->AsArray().size();
            current = index < current->AsArray().size() ? &current->AsArray()[index] : nullptr;
        } else {
            current = nullptr;
        }
    }
    return current;
}

namespace {

// Can be asked of a step of any kind: where the request is no object, MemberOf gives null and the
// answer is false.
bool IsCloseApp(const DemoStep& step)
{
    const JsonValue* method = MemberOf(step.request, "method");
    return method != nullptr && method->IsString() && method->AsString() == "closeApp";
}

// A value of another JSON kind than the one given.
JsonValue OfAnotherKind(const JsonValue& value)
{
    if (value.IsString())
        return JsonValue(12345.0);
    if (value.IsNumber())
        return JsonValue(std::string("12345"));
    if (value.IsBool())
        return JsonValue(std::string("true"));
    if (value.IsObject())
        return JsonValue(JsonArray{});
    if (value.IsArray())
        return JsonValue(JsonObject{});
    return JsonValue(std::string("null"));
}

// The step under another id, lenient, with its first parameter (or, without
// parameters, the params themselves) of the wrong kind when asked.
DemoStep CarelessCopy(const DemoStep& step, const std::string& suffix, bool wrongType)
{
    // Starts from an empty step, so the expectation, captures and checks of the original are not
    // carried over and a copy can neither overwrite a kept value nor fail a check.
    DemoStep copy;
    copy.kind = DemoStep::Kind::Request;
    copy.lenient = true;
    copy.requestId = step.requestId + suffix;
    JsonObject request = step.request.AsObject();
    // The id is changed in the message too, so that the step and the request it sends agree on it.
    request["requestId"] = JsonValue(copy.requestId);
    if (wrongType) {
        // A request without "params" gets the member here, as null, and then the text in the else
        // branch. The same branch replaces empty params and params that are no object.
        JsonValue& params = request["params"];
        if (params.IsObject() && !params.AsObject().empty()) {
            JsonObject changed = params.AsObject();
            changed.begin()->second = OfAnotherKind(changed.begin()->second);
            params = JsonValue(changed);
        } else {
            params = JsonValue(std::string("12345"));
        }
    }
    copy.request = JsonValue(request);
    copy.text = step.text;
    return copy;
}

}  // namespace

// The requests A and B followed by closeApp become B-early, A-early, A-wrong, A, A-again, B-wrong,
// B, B-again, closeApp.
std::vector<DemoStep> WithCarelessRepeats(const std::vector<DemoStep>& steps)
{
    std::vector<DemoStep> careless;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        // closeApp is left out of the early round because the rest of the script still has to be
        // played.
        if (step->kind == DemoStep::Kind::Request && !IsCloseApp(*step))
            careless.push_back(CarelessCopy(*step, "-early", false));
    }
    for (const DemoStep& step : steps) {
        if (step.kind != DemoStep::Kind::Request || IsCloseApp(step)) {
            DemoStep kept = step;
            // Of the steps that are not repeated, only waits become lenient; the flag is false for
            // raw lines, log checks, cuvettes and closeApp.
            kept.lenient = step.kind == DemoStep::Kind::WaitEvent;
            careless.push_back(kept);
            continue;
        }
        careless.push_back(CarelessCopy(step, "-wrong", true));
        DemoStep original = step;
        original.lenient = true;
        careless.push_back(original);
        careless.push_back(CarelessCopy(step, "-again", false));
    }
    return careless;
}

// A block with start 40 and count 10 gives 50 for its id. One block lacking its id, start or count
// makes the whole answer none instead of a partial one, while an empty "data" array gives an empty
// object. If an id occurs twice, the later block decides.
std::optional<JsonValue> NextStartIndices(const JsonValue& result)
{
    const JsonArray* blocks = SensorBlocks(result);
    if (blocks == nullptr)
        return std::nullopt;
    JsonObject starts;
    for (const JsonValue& block : *blocks) {
        const JsonValue* id = MemberOf(block, "EUID");
        const std::optional<double> start = NumberMember(block, "start");
        const std::optional<double> count = NumberMember(block, "count");
        if (id == nullptr || !id->IsString() || !start || !count)
            return std::nullopt;
        starts[id->AsString()] = JsonValue(*start + *count);
    }
    return JsonValue(starts);
}

// Reports the first problem only. The check's own shape is tested before the result is decoded, so
// a mistake in the script is told apart from wrong data.
std::string CheckSineBlock(const JsonValue& check, const JsonValue& result)
{
    const JsonValue* id = MemberOf(check, "EUID");
    const JsonValue* sine = MemberOf(check, "sine");
    const std::optional<double> period = NumberMember(check, "samplePeriod");
    const std::optional<double> within = NumberMember(check, "within");
    if (id == nullptr || !id->IsString() || sine == nullptr || !sine->IsArray() || sine->AsArray().size() != 3 ||
        !period || !within)
        return "the block check needs \"EUID\", \"sine\" [mean, amplitude, hertz], \"samplePeriod\", \"within\"";
    for (const JsonValue& term : sine->AsArray()) {
        if (!term.IsNumber())
            return "the block check's \"sine\" holds no numbers";
    }
    const double mean = sine->AsArray()[0].AsNumber();
    const double amplitude = sine->AsArray()[1].AsNumber();
    const double hertz = sine->AsArray()[2].AsNumber();
    ReadRun run;
    std::string error;
    if (!DecodeSensorBlocks(result, run, error))
        return error;
    const auto column = run.find(id->AsString());
    if (column == run.end())
        return "no block of " + id->AsString();
    // Without this test the loop below would run zero times and a block without values would pass.
    if (column->second.values.empty())
        return "the block of " + id->AsString() + " has no values";
    constexpr double kTwoPi = 6.283185307179586;
    for (std::size_t i = 0; i < column->second.values.size(); ++i) {
        const double value = column->second.values[i];
        // Time counts from sample 0 of the measurement and not of the block, so the phase carries
        // on from one pull to the next. With start 100, i = 5 and a period of 0.01, t is 1.05.
        const double t = (column->second.start + static_cast<double>(i)) * *period;
        const double wanted = mean + amplitude * std::sin(kTwoPi * hertz * t);
        // The negated comparison also fails a NaN, for which a plain "greater than" would be
        // false.
        if (!(std::fabs(value - wanted) <= *within))
            return "value " + std::to_string(column->second.start + static_cast<int>(i)) + " of " + id->AsString() +
                   " is " + std::to_string(value) + ", not " + std::to_string(wanted);
    }
    return std::string();
}

// A text is looked up directly, as a pointer when it starts with "/" and as a member's name
// otherwise. An object is a search, which relies on the shape ReadCaptures has checked.
std::optional<JsonValue> CaptureFrom(const JsonValue& result, const JsonValue& capture)
{
    if (capture.IsString()) {
        const std::string& member = capture.AsString();
        const JsonValue* found =
            !member.empty() && member.front() == '/' ? FindByPointer(result, member) : MemberOf(result, member.c_str());
        return found != nullptr ? std::optional<JsonValue>(*found) : std::nullopt;
    }
    const JsonValue& where = capture.AsObject().at("where");
    const std::string& name = capture.AsObject().at("member").AsString();
    // The object itself is tried before what it contains, so an outer match wins over an inner
    // one. The member goes through the text branch above and may therefore be a pointer too. A
    // match that lacks the member does not end the search, which goes on below it.
    if (result.IsObject() && ResultMatches(where, result)) {
        if (std::optional<JsonValue> member = CaptureFrom(result, JsonValue(name)))
            return member;
    }
    if (result.IsObject()) {
        for (const auto& [key, value] : result.AsObject()) {
            if (std::optional<JsonValue> found = CaptureFrom(value, capture))
                return found;
        }
    }
    if (result.IsArray()) {
        for (const JsonValue& element : result.AsArray()) {
            if (std::optional<JsonValue> found = CaptureFrom(element, capture))
                return found;
        }
    }
    return std::nullopt;
}

}  // namespace KelvanePage
