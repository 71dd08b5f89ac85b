#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The request bridge's own JSON value, so that handlers never see the JSON
// library behind it. The alternatives are, in this order: null, number (a
// double), string (UTF-8), boolean, array, object. An object is a map sorted
// by key, so it is always written with its keys in ascending byte order.
class JsonValue;

using JsonArray = std::vector<JsonValue>;
using JsonObject = std::map<std::string, JsonValue, std::less<>>;

class JsonValue {
public:
    using Variant = std::variant<std::nullptr_t, double, std::string, bool, JsonArray, JsonObject>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(double number) : m_value(number) {}
    JsonValue(int number) : m_value(static_cast<double>(number)) {}
    JsonValue(std::string text) : m_value(std::move(text)) {}
    JsonValue(const char* text) : m_value(std::string(text)) {}
    JsonValue(bool flag) : m_value(flag) {}
    JsonValue(JsonArray array) : m_value(std::move(array)) {}
    JsonValue(JsonObject object) : m_value(std::move(object)) {}

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(m_value); }
    bool IsNumber() const { return std::holds_alternative<double>(m_value); }
    bool IsString() const { return std::holds_alternative<std::string>(m_value); }
    bool IsBool() const { return std::holds_alternative<bool>(m_value); }
    bool IsArray() const { return std::holds_alternative<JsonArray>(m_value); }
    bool IsObject() const { return std::holds_alternative<JsonObject>(m_value); }

    // Each throws std::bad_variant_access for another kind, which the
    // handler's work item turns into a null answer.
    double AsNumber() const { return std::get<double>(m_value); }
    const std::string& AsString() const { return std::get<std::string>(m_value); }
    bool AsBool() const { return std::get<bool>(m_value); }
    const JsonArray& AsArray() const { return std::get<JsonArray>(m_value); }
    JsonArray& AsArray() { return std::get<JsonArray>(m_value); }
    const JsonObject& AsObject() const { return std::get<JsonObject>(m_value); }
    JsonObject& AsObject() { return std::get<JsonObject>(m_value); }

    const Variant& Value() const { return m_value; }

    bool operator==(const JsonValue& other) const = default;

private:
    Variant m_value;
};

// The deepest nesting of arrays and objects a reader accepts: deeper texts
// are refused rather than built, since writing and destroying a value
// recurse once per level.
constexpr int kJsonMaximumDepth = 256;

// Appends the compact JSON text of the value: keys in byte order, strings
// escaped, whole numbers without a fraction ("5", not "5.0") but negative
// zero as "-0.0", which keeps its sign when read back, other numbers in the
// shortest form that reads back to the same double, NaN and
// infinities as null. Answers false, leaving out partly written, when a
// string is not valid UTF-8 or the value nests deeper than the reader allows.
bool WriteJson(const JsonValue& value, std::string& out);

// Appends the JSON string literal of the text (quotes included); false when
// the text is not valid UTF-8.
bool WriteJsonString(std::string_view text, std::string& out);

// Why a text did not read as a JSON value; the names of the JSON reader's
// errors that the preferences log line reports.
enum class JsonReadError {
    None,
    SyntaxError,  // "syntax_error"
    TooDeep,      // "exceeded_max_depth"
};

const char* JsonReadErrorName(JsonReadError error);

// Reads one whole JSON text (surrounding white space allowed) into the
// value, in one pass; a repeated key keeps the later value.
JsonReadError ReadJson(std::string_view text, JsonValue& value);
