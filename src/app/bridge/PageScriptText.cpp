#include "app/bridge/PageScriptText.h"

#include "app/bridge/Utf8Text.h"

void AppendScriptLiteralText(std::string_view text, std::string& out)
{
    AppendQuotedText(text, QuotedTextRules::ScriptLiteral, out);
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
