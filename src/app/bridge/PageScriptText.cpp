/*
 * Turns C++ values into script text: strings are escaped, numbers are written free of the locale,
 * and the placeholders of a template are filled with both. FormatEventBody walks the template once
 * and lets the chosen EventBodyValue append itself, which picks the text or number writer by the
 * type it holds. The writers only append to the caller's string, so several calls can build one
 * script.
 */
#include "app/bridge/PageScriptText.h"

#include "app/bridge/Utf8Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

void AppendScriptLiteralText(std::string_view text, std::string& out)
{
    AppendQuotedText(text, QuotedTextRules::ScriptLiteral, out);
}

void AppendScriptNumber(double number, std::string& out)
{
    if (std::isnan(number)) {
        out += "NaN";
    } else if (std::isinf(number)) {
        out += number < 0 ? "-Infinity" : "Infinity";
    } else {
        // to_chars does not follow the C locale, which may use a decimal comma.
        std::array<char, 32> digits;
        // Six digits in this format need at most 13 characters, as in "-1.23457e-308", so the
        // buffer cannot run out and the error code is not looked at.
        const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number,
                                           std::chars_format::general, 6);
        out.append(digits.data(), written.ptr);
    }
}

void AppendScriptNumber(const ScriptNumber& number, std::string& out)
{
    if (!std::isfinite(number.value)) {
        AppendScriptNumber(number.value, out);
        return;
    }
    // The longest fixed text has a sign, 309 digits, a point and 30 decimals, 341 characters in
    // all; the cap of 30 keeps it inside the buffer.
    std::array<char, 400> digits;
    const auto written = number.decimals < 0
                             ? std::to_chars(digits.data(), digits.data() + digits.size(), number.value)
                             : std::to_chars(digits.data(), digits.data() + digits.size(), number.value,
                                             std::chars_format::fixed, std::min(number.decimals, 30));
    out.append(digits.data(), written.ptr);
}

void EventBodyValue::AppendTo(std::string& out) const
{
    if (const std::string* text = std::get_if<std::string>(&m_value))
        AppendScriptLiteralText(*text, out);
    else if (const long long* integer = std::get_if<long long>(&m_value))
        out += std::to_string(*integer);
    else if (const double* number = std::get_if<double>(&m_value))
        AppendScriptNumber(*number, out);
    else if (const ScriptNumber* full = std::get_if<ScriptNumber>(&m_value))
        AppendScriptNumber(*full, out);
    else
        out += std::get<ScriptFragment>(m_value).text;
}

std::string FormatEventBody(std::string_view bodyTemplate, std::initializer_list<EventBodyValue> values)
{
    std::string body;
    body.reserve(bodyTemplate.size() + 64);
    for (std::size_t at = 0; at < bodyTemplate.size(); ++at) {
        const char c = bodyTemplate[at];
        // Only one digit is read, so "%12" is the first value followed by "2".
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
