#pragma once

#include <QtCore/QString>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

// Texts placed into the scripts the page runs. Every text value goes through
// one escaper, so that no name typed by a user or read from a device or a
// workbook can end its quoted literal and run as script.

// Appends the text escaped for the inside of a quoted script literal, single
// or double quotes alike: backslash, both quotes, CR, LF, U+2028, U+2029 and
// every other control character become escapes, "</" becomes "<\/", and a
// byte that is not UTF-8 becomes U+FFFD.
void AppendScriptLiteralText(std::string_view text, std::string& out);

// Appends a number as the page reads it: 'g' with six significant digits
// ("0.1", "1e+06"), NaN, Infinity and -Infinity for the values that are not
// finite (the names a script knows, where "nan" or "inf" would be undefined
// names that stop the whole script).
void AppendScriptNumber(double number, std::string& out);

// A number written in full: with decimals < 0 the shortest text that reads
// back to the same double ("0.5", "1e-07"), else fixed with that many
// decimals. Values that are not finite are written as AppendScriptNumber
// writes them.
struct ScriptNumber {
    double value = 0.0;
    int decimals = -1;
};
void AppendScriptNumber(const ScriptNumber& number, std::string& out);

// A part of an event body that the body writers built already (an object
// literal, an id between quotes): placed as it is, never escaped again.
struct ScriptFragment {
    std::string text;
};

// One value of an event body: a text (escaped where it is placed, inside the
// template's quotes), an integer written in decimal, a number written by
// AppendScriptNumber (six digits, or in full as a ScriptNumber), or a
// fragment placed as it is.
class EventBodyValue {
public:
    EventBodyValue(std::string_view text) : m_value(std::string(text)) {}
    EventBodyValue(const char* text) : m_value(std::string(text)) {}
    EventBodyValue(const std::string& text) : m_value(text) {}
    EventBodyValue(const QString& text) : m_value(text.toStdString()) {}
    EventBodyValue(long long number) : m_value(number) {}
    EventBodyValue(int number) : m_value(static_cast<long long>(number)) {}
    EventBodyValue(double number) : m_value(number) {}
    EventBodyValue(ScriptNumber number) : m_value(number) {}
    EventBodyValue(ScriptFragment fragment) : m_value(std::move(fragment)) {}

    void AppendTo(std::string& out) const;

private:
    std::variant<std::string, long long, double, ScriptNumber, ScriptFragment> m_value;
};

// Fills "%1" to "%9" of the template with the values in one pass, so a value
// holding "%2" stays as it is. A placeholder without a value stays as
// written.
std::string FormatEventBody(std::string_view bodyTemplate, std::initializer_list<EventBodyValue> values);
