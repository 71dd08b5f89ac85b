#pragma once

#include "app/bridge/JsonValue.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>
#include <string>
#include <string_view>

// The checked reading of a page request's parameters: a parameter counts as
// given only when its key is present with the kind the method reads. Numbers
// the methods need as integers are range-checked before they are truncated
// toward zero, so NaN, infinities and numbers past the integer range count
// as not given rather than converting to an arbitrary value.
namespace HandlerParams {

const std::string* Text(const JsonObject& params, std::string_view key);
std::optional<QString> QText(const JsonObject& params, std::string_view key);
std::optional<bool> Flag(const JsonObject& params, std::string_view key);
std::optional<double> Number(const JsonObject& params, std::string_view key);
std::optional<int> Integer(const JsonObject& params, std::string_view key);
const JsonArray* Array(const JsonObject& params, std::string_view key);

// The number truncated toward zero; nothing when it is not finite or the
// truncated value does not fit an int.
std::optional<int> TruncateToInt(double number);
// Every element as such an integer; nothing when one is not a number or does
// not fit.
std::optional<QList<int>> IntegerList(const JsonArray& array);

// The EUID of a text; the null EUID when the text does not parse.
QUuid ParseEuid(const std::string& text);
// Lower-case 8-4-4-4-12 hexadecimal between braces, zeros for the null EUID.
std::string EuidText(const QUuid& euid);

inline std::string Utf8(const QString& text)
{
    return text.toStdString();
}

}  // namespace HandlerParams
