/*
 * Takes page scripts apart strictly, answering null at the first departure from the expected form.
 * A reply is cut out between a fixed prefix and suffix and read as JSON. An event body is a script
 * object literal, so a cursor walks it instead, with values, arrays and objects calling each other
 * for nested content. Quoted texts from that walk are unescaped by DecodeScriptLiteral.
 */
#include "app/support/PageScriptDecoder.h"

#include <cctype>
#include <charconv>

namespace AppTestSupport {

namespace {

constexpr std::string_view kReplyPrefix = "nativeBridge.receive(";
constexpr std::string_view kReplySuffix = ");";
constexpr std::string_view kEventPrefix = "EventManager.Notify(";
constexpr std::string_view kCustomEventPrefix = "window.dispatchEvent(new CustomEvent(";

void AppendUtf8(unsigned codePoint, std::string& out)
{
    // The size of the code point picks the number of bytes. 0xE9 takes two: 0xC0 | 3 gives 0xC3,
    // and 0x80 | 0x29 gives 0xA9. The caller reads four hex digits, at most 0xFFFF, and so stays
    // within three bytes.
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Reads scripts left to right; every step answers false when the text does
// not continue as the form requires.
class ScriptCursor {
public:
    explicit ScriptCursor(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_at == m_text.size(); }

    bool Expect(std::string_view literal)
    {
        // The place moves only on a match, so a caller can try one literal after another from the
        // same spot, as Value does with "true" and "false".
        if (m_text.substr(m_at, literal.size()) != literal)
            return false;
        m_at += literal.size();
        return true;
    }

    void SkipSpaces()
    {
        while (m_at < m_text.size() && m_text[m_at] == ' ')
            ++m_at;
    }

    // The zero character at the end equals no bracket or quote, so the parsing loops run into a
    // failing step instead of reading past the text.
    char Peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }

    // A quoted literal with either quote; the text between read back.
    std::optional<std::string> QuotedText()
    {
        const char quote = Peek();
        if (quote != '\'' && quote != '"')
            return std::nullopt;
        const std::size_t start = ++m_at;
        while (m_at < m_text.size() && m_text[m_at] != quote) {
            // Steps onto the escaped character, and the increment below steps over it, so an
            // escaped quote does not end the literal.
            if (m_text[m_at] == '\\')
                ++m_at;
            // A raw line end or line separator would end the script line.
            if (m_at < m_text.size() && (m_text[m_at] == '\n' || m_text[m_at] == '\r'))
                return std::nullopt;
            ++m_at;
        }
        // A backslash as the last character carries the place one past the end, hence ">=" and not
        // "==". The cursor must not be used after such a null, and the callers return at once.
        if (m_at >= m_text.size())
            return std::nullopt;
        const std::string_view inside = m_text.substr(start, m_at - start);
        ++m_at;
        return DecodeScriptLiteral(inside);
    }

    // A bare name, or a quoted one as a body written as JSON has.
    std::optional<std::string> Key()
    {
        if (Peek() == '"' || Peek() == '\'')
            return QuotedText();
        const std::size_t start = m_at;
        // The cast is needed because isalnum is undefined for negative char values, which bytes
        // above 0x7F can be.
        while (m_at < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '_'))
            ++m_at;
        if (m_at == start)
            return std::nullopt;
        return std::string(m_text.substr(start, m_at - start));
    }

    std::optional<JsonValue> Value()
    {
        const char c = Peek();
        if (c == '\'' || c == '"') {
            std::optional<std::string> text = QuotedText();
            if (!text)
                return std::nullopt;
            return JsonValue(std::move(*text));
        }
        if (c == '{') {
            ++m_at;
            std::optional<JsonObject> object = ObjectBody();
            if (!object || !Expect("}"))
                return std::nullopt;
            return std::optional<JsonValue>(std::in_place, std::move(*object));
        }
        if (c == '[') {
            ++m_at;
            std::optional<JsonArray> array = ArrayBody();
            if (!array || !Expect("]"))
                return std::nullopt;
            return std::optional<JsonValue>(std::in_place, std::move(*array));
        }
        if (Expect("true"))
            return JsonValue(true);
        if (Expect("false"))
            return JsonValue(false);
        double number = 0;
        const char* first = m_text.data() + m_at;
        // from_chars accepts no leading blank or plus sign, and a "null" ends here as undecodable.
        // For "12.5," it stops at the comma, and the place moves on by four.
        const auto read = std::from_chars(first, m_text.data() + m_text.size(), number);
        if (read.ec != std::errc() || read.ptr == first)
            return std::nullopt;
        m_at += static_cast<std::size_t>(read.ptr - first);
        return JsonValue(number);
    }

    // "value, value" up to the closing bracket.
    std::optional<JsonArray> ArrayBody()
    {
        JsonArray array;
        SkipSpaces();
        // An empty array is accepted only here, before the loop. After a comma a value must
        // follow, so "[1,]" fails.
        if (Peek() == ']')
            return array;
        for (;;) {
            SkipSpaces();
            std::optional<JsonValue> value = Value();
            if (!value)
                return std::nullopt;
            array.push_back(std::move(*value));
            SkipSpaces();
            if (Peek() == ']')
                return array;
            if (!Expect(","))
                return std::nullopt;
        }
    }

    // "key: value, key: value" up to the closing brace.
    std::optional<JsonObject> ObjectBody()
    {
        JsonObject body;
        SkipSpaces();
        if (Peek() == '}')
            return body;
        for (;;) {
            SkipSpaces();
            std::optional<std::string> key = Key();
            // The colon must follow the key directly; blanks are allowed after it but not before
            // it.
            if (!key || !Expect(":"))
                return std::nullopt;
            SkipSpaces();
            std::optional<JsonValue> value = Value();
            // A repeated key makes the whole body undecodable, so that neither value silently
            // wins.
            if (!value || body.count(*key) != 0)
                return std::nullopt;
            body.emplace(std::move(*key), std::move(*value));
            SkipSpaces();
            // The closing brace is left for the caller: Value takes it alone, while the event
            // decoders match it as the start of their closing text.
            if (Peek() == '}')
                return body;
            if (!Expect(","))
                return std::nullopt;
        }
    }

private:
    // Only a view: the script text must outlive the cursor.
    std::string_view m_text;
    std::size_t m_at = 0;
};

std::optional<unsigned> HexValue(std::string_view digits)
{
    unsigned value = 0;
    const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // from_chars stops at the first character that is no hex digit, so the end is compared too;
    // otherwise "12G4" would pass as 0x12.
    if (read.ec != std::errc() || read.ptr != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> DecodeScriptLiteral(std::string_view literal)
{
    std::string text;
    for (std::size_t at = 0; at < literal.size(); ++at) {
        const char c = literal[at];
        // Both quotes are refused when unescaped, whichever one encloses the literal.
        if (c == '\'' || c == '"' || c == '\n' || c == '\r')
            return std::nullopt;
        if (literal.substr(at, 3) == "\xE2\x80\xA8" || literal.substr(at, 3) == "\xE2\x80\xA9")
            return std::nullopt;
        // A raw "</" could close a script element in HTML. The form "<\/" passes, since an escaped
        // slash is read back below.
        if (literal.substr(at, 2) == "</")
            return std::nullopt;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++at >= literal.size())
            return std::nullopt;
        switch (literal[at]) {
        case '\\':
        case '\'':
        case '"':
        case '/':
            text += literal[at];
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 'u': {
            if (at + 4 >= literal.size())
                return std::nullopt;
            std::optional<unsigned> unit = HexValue(literal.substr(at + 1, 4));
            if (!unit)
                return std::nullopt;
            AppendUtf8(*unit, text);
            // Stops on the last digit, because the loop's own increment moves past it.
            at += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return text;
}

std::optional<DecodedReply> DecodeReplyScript(std::string_view script)
{
    // The length check comes first so that prefix and suffix cannot overlap, which would make the
    // subtraction below wrap around.
    if (script.size() < kReplyPrefix.size() + kReplySuffix.size() || script.substr(0, kReplyPrefix.size()) != kReplyPrefix ||
        script.substr(script.size() - kReplySuffix.size()) != kReplySuffix)
        return std::nullopt;
    DecodedReply reply;
    reply.text = std::string(script.substr(kReplyPrefix.size(), script.size() - kReplyPrefix.size() - kReplySuffix.size()));
    JsonValue value;
    if (ReadJson(reply.text, value) != JsonReadError::None || !value.IsObject())
        return std::nullopt;
    const JsonObject& members = value.AsObject();
    const auto id = members.find("responseId");
    const auto result = members.find("result");
    const auto version = members.find("jsonrpc");
    // With the three names all found, a size of three also rules out any further member. Each
    // iterator is compared with the end before it is read.
    if (members.size() != 3 || id == members.end() || !id->second.IsString() || result == members.end() ||
        version == members.end() || !version->second.IsString())
        return std::nullopt;
    reply.responseId = id->second.AsString();
    reply.result = result->second;
    reply.jsonrpc = version->second.AsString();
    return reply;
}

std::optional<DecodedEvent> DecodeEventScript(std::string_view script)
{
    ScriptCursor cursor(script);
    DecodedEvent event;
    if (!cursor.Expect(kEventPrefix))
        return std::nullopt;
    std::optional<std::string> sender = cursor.QuotedText();
    if (!sender || !cursor.Expect(","))
        return std::nullopt;
    std::optional<std::string> name = cursor.QuotedText();
    // The opening brace is consumed here because ObjectBody starts behind it. No blanks are
    // accepted between the arguments of this form.
    if (!name || !cursor.Expect(",{"))
        return std::nullopt;
    std::optional<JsonObject> body = cursor.ObjectBody();
    // AtEnd refuses anything behind the call, such as a second statement.
    if (!body || !cursor.Expect("});") || !cursor.AtEnd())
        return std::nullopt;
    event.sender = std::move(*sender);
    event.name = std::move(*name);
    event.body = std::move(*body);
    return event;
}

std::optional<DecodedEvent> DecodeCustomEventScript(std::string_view script)
{
    ScriptCursor cursor(script);
    if (!cursor.Expect(kCustomEventPrefix))
        return std::nullopt;
    std::optional<std::string> name = cursor.QuotedText();
    if (!name || !cursor.Expect(","))
        return std::nullopt;
    cursor.SkipSpaces();
    if (!cursor.Expect("{detail:"))
        return std::nullopt;
    cursor.SkipSpaces();
    if (!cursor.Expect("{"))
        return std::nullopt;
    std::optional<JsonObject> body = cursor.ObjectBody();
    // In order these close the body, the object around "detail", the CustomEvent call and the
    // dispatchEvent call.
    if (!body || !cursor.Expect("}}))"))
        return std::nullopt;
    (void)cursor.Expect(";");
    // The semicolon is optional: when it is absent the place has not moved, and any other trailing
    // text still fails here.
    if (!cursor.AtEnd())
        return std::nullopt;
    DecodedEvent event;
    event.sender = "window";
    event.name = std::move(*name);
    event.body = std::move(*body);
    return event;
}

}  // namespace AppTestSupport
