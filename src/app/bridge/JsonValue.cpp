#include "app/bridge/JsonValue.h"

#include "app/bridge/JsonValueBuilder.h"
#include "app/bridge/Utf8Text.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace {

void AppendJsonNumber(double number, std::string& out)
{
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    // "-0" would read back as the whole number 0: negative zero keeps its
    // sign only with a fraction.
    if (number == 0 && std::signbit(number)) {
        out += "-0.0";
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

bool WriteJsonAtDepth(const JsonValue& value, std::string& out, int depth)
{
    if (depth > kJsonMaximumDepth)
        return false;
    switch (value.Value().index()) {
    case 0:
        out += "null";
        return true;
    case 1:
        AppendJsonNumber(value.AsNumber(), out);
        return true;
    case 2:
        return WriteJsonString(value.AsString(), out);
    case 3:
        out += value.AsBool() ? "true" : "false";
        return true;
    case 4: {
        out += '[';
        bool first = true;
        for (const JsonValue& element : value.AsArray()) {
            if (!first)
                out += ',';
            first = false;
            if (!WriteJsonAtDepth(element, out, depth + 1))
                return false;
        }
        out += ']';
        return true;
    }
    default: {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.AsObject()) {
            if (!first)
                out += ',';
            first = false;
            if (!WriteJsonString(key, out))
                return false;
            out += ':';
            if (!WriteJsonAtDepth(member, out, depth + 1))
                return false;
        }
        out += '}';
        return true;
    }
    }
}

// Feeds the JSON library's events into a JsonValueBuilder.
class JsonValueSax {
public:
    explicit JsonValueSax(JsonValue& root) : m_builder(root) {}

    bool null() { return m_builder.Scalar(JsonValue()); }
    bool boolean(bool flag) { return m_builder.Scalar(JsonValue(flag)); }
    bool number_integer(std::int64_t number) { return m_builder.Scalar(JsonValue(static_cast<double>(number))); }
    bool number_unsigned(std::uint64_t number) { return m_builder.Scalar(JsonValue(static_cast<double>(number))); }
    bool number_float(double number, const std::string&) { return m_builder.Scalar(JsonValue(number)); }
    bool string(std::string& text) { return m_builder.Scalar(JsonValue(std::move(text))); }
    bool binary(std::vector<std::uint8_t>&) { return false; }
    bool start_object(std::size_t) { return m_builder.StartObject(); }
    bool key(std::string& key) { return m_builder.Key(std::move(key)); }
    bool end_object() { return m_builder.End(); }
    bool start_array(std::size_t) { return m_builder.StartArray(); }
    bool end_array() { return m_builder.End(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool TooDeep() const { return m_builder.TooDeep(); }

private:
    JsonValueBuilder m_builder;
};

}  // namespace

bool WriteJsonString(std::string_view text, std::string& out)
{
    out += '"';
    if (!AppendQuotedText(text, QuotedTextRules::JsonString, out))
        return false;
    out += '"';
    return true;
}

bool WriteJson(const JsonValue& value, std::string& out)
{
    return WriteJsonAtDepth(value, out, 0);
}

const char* JsonReadErrorName(JsonReadError error)
{
    switch (error) {
    case JsonReadError::None:
        return "none";
    case JsonReadError::TooDeep:
        return "exceeded_max_depth";
    default:
        return "syntax_error";
    }
}

JsonReadError ReadJson(std::string_view text, JsonValue& value)
{
    JsonValue read;
    JsonValueSax sax(read);
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &sax))
        return sax.TooDeep() ? JsonReadError::TooDeep : JsonReadError::SyntaxError;
    value = std::move(read);
    return JsonReadError::None;
}
