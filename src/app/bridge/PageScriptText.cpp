#include "app/bridge/PageScriptText.h"

#include "app/bridge/Utf8Text.h"

void AppendScriptLiteralText(std::string_view text, std::string& out)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, at);
            if (length == 0) {
                AppendUnicodeEscapeSequence(0xFFFD, out);
                ++at;
                continue;
            }
            if (IsUnicodeLineSeparator(text, at))
                AppendUnicodeEscapeSequence(0x2028 + (static_cast<unsigned char>(text[at + 2]) - 0xA8), out);
            else
                out.append(text.substr(at, length));
            at += length;
            continue;
        }
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\'':
            out += "\\'";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '/':
            out += (at > 0 && text[at - 1] == '<') ? "\\/" : "/";
            break;
        default:
            if (c < 0x20 || c == 0x7F)
                AppendUnicodeEscapeSequence(c, out);
            else
                out += static_cast<char>(c);
        }
        ++at;
    }
}

void EventBodyValue::AppendTo(std::string& out) const
{
    if (const std::string* text = std::get_if<std::string>(&m_value))
        AppendScriptLiteralText(*text, out);
    else
        out += std::to_string(std::get<long long>(m_value));
}

std::string FormatEventBody(std::string_view bodyTemplate, std::initializer_list<EventBodyValue> values)
{
    std::string body;
    body.reserve(bodyTemplate.size() + 64);
    for (std::size_t at = 0; at < bodyTemplate.size(); ++at) {
        const char c = bodyTemplate[at];
        if (c == '%' && at + 1 < bodyTemplate.size() && bodyTemplate[at + 1] >= '1' && bodyTemplate[at + 1] <= '9') {
            const std::size_t index = static_cast<std::size_t>(bodyTemplate[at + 1] - '1');
            if (index < values.size()) {
                values.begin()[index].AppendTo(body);
                ++at;
                continue;
            }
        }
        body += c;
    }
    return body;
}
