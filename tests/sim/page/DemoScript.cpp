#include "sim/page/DemoScript.h"

#include <fstream>

namespace KelvanePage {

namespace {

bool ReadExpectation(const JsonObject& object, DemoStep& step)
{
    if (const auto expected = object.find("expect"); expected != object.end())
        step.expected = expected->second;
    return true;
}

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
        return ReadExpectation(object, step);
    }
    const auto request = object.find("request");
    if (request == object.end() || !request->second.IsObject()) {
        error = "neither \"request\", \"raw\" nor \"waitEvent\"";
        return false;
    }
    const JsonObject& fields = request->second.AsObject();
    const auto id = fields.find("requestId");
    if (id == fields.end() || !id->second.IsString()) {
        error = "a request without a text \"requestId\"";
        return false;
    }
    step.kind = DemoStep::Kind::Request;
    step.request = request->second;
    step.requestId = id->second.AsString();
    return ReadExpectation(object, step) && ReadCaptures(object, step, error);
}

bool IsOneKeyObject(const JsonValue& value, const char* key)
{
    return value.IsObject() && value.AsObject().size() == 1 && value.AsObject().count(key) == 1;
}

bool NumberBetween(const JsonValue& bounds, const JsonValue& actual)
{
    if (!bounds.IsArray() || bounds.AsArray().size() != 2 || !bounds.AsArray()[0].IsNumber() ||
        !bounds.AsArray()[1].IsNumber() || !actual.IsNumber())
        return false;
    return bounds.AsArray()[0].AsNumber() <= actual.AsNumber() && actual.AsNumber() <= bounds.AsArray()[1].AsNumber();
}

bool EveryElementMatches(const JsonValue& pattern, const JsonValue& actual)
{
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
    std::string quoted;
    WriteJson(JsonValue(text), quoted);
    return quoted.substr(1, quoted.size() - 2);
}

void ReplaceDataFolderMark(std::string& line, const std::string& folder)
{
    static const std::string mark = "${dataFolder}";
    for (std::size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at + folder.size()))
        line.replace(at, mark.size(), folder);
}

}  // namespace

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
            members.emplace(key, Substitute(member, captures));
        return members;
    }
    return value;
}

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
    return expected == actual;
}

std::optional<JsonValue> CaptureFrom(const JsonValue& result, const JsonValue& capture)
{
    if (capture.IsString()) {
        if (!result.IsObject())
            return std::nullopt;
        const auto member = result.AsObject().find(capture.AsString());
        return member == result.AsObject().end() ? std::nullopt : std::optional<JsonValue>(member->second);
    }
    const JsonValue& where = capture.AsObject().at("where");
    const std::string& name = capture.AsObject().at("member").AsString();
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
