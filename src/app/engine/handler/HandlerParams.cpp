/*
 * Looks up a key in a request's JSON object and hands its value out only when the value has the
 * kind asked for. Every keyed reader goes through Member, so an absent key and a value of the
 * wrong kind look the same to the caller. Integer builds on Number and TruncateToInt, and
 * IntegerList puts each element through the same truncation. Text and Array return pointers into
 * the caller's object, to be used only while it lives unchanged; the other readers return values
 * of their own.
 */
#include "app/engine/handler/HandlerParams.h"

#include <cmath>
#include <limits>

namespace HandlerParams {

namespace {

const JsonValue* Member(const JsonObject& params, std::string_view key)
{
    const auto found = params.find(key);
    return found != params.end() ? &found->second : nullptr;
}

}  // namespace

const std::string* Text(const JsonObject& params, std::string_view key)
{
    const JsonValue* value = Member(params, key);
    return value != nullptr && value->IsString() ? &value->AsString() : nullptr;
}

std::optional<QString> QText(const JsonObject& params, std::string_view key)
{
    const std::string* text = Text(params, key);
    if (text == nullptr)
        return std::nullopt;
    return QString::fromStdString(*text);
}

std::optional<bool> Flag(const JsonObject& params, std::string_view key)
{
    // Only a JSON bool counts: the number 1 or the text "true" gives nothing.
    const JsonValue* value = Member(params, key);
    if (value == nullptr || !value->IsBool())
        return std::nullopt;
    return value->AsBool();
}

std::optional<double> Number(const JsonObject& params, std::string_view key)
{
    const JsonValue* value = Member(params, key);
    if (value == nullptr || !value->IsNumber())
        return std::nullopt;
    return value->AsNumber();
}

std::optional<int> Integer(const JsonObject& params, std::string_view key)
{
    const std::optional<double> number = Number(params, key);
    return number ? TruncateToInt(*number) : std::nullopt;
}

const JsonArray* Array(const JsonObject& params, std::string_view key)
{
    const JsonValue* value = Member(params, key);
    return value != nullptr && value->IsArray() ? &value->AsArray() : nullptr;
}

std::optional<int> TruncateToInt(double number)
{
    // This must come before the range check: NaN compares false with both limits and would pass
    // it, and converting NaN to int is undefined.
    if (!std::isfinite(number))
        return std::nullopt;
    // Cutting first and comparing second keeps values just past a limit: with a 32-bit int,
    // 2147483647.9 becomes 2147483647 and fits, while 2147483648 gives nothing.
    const double truncated = std::trunc(number);
    if (truncated < static_cast<double>(std::numeric_limits<int>::min()) ||
        truncated > static_cast<double>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(truncated);
}

std::optional<QList<int>> IntegerList(const JsonArray& array)
{
    QList<int> values;
    for (const JsonValue& element : array) {
        const std::optional<int> value = element.IsNumber() ? TruncateToInt(element.AsNumber()) : std::nullopt;
        // One bad element drops the whole list, so [1, "2"] gives nothing, whereas an empty array
        // gives an empty list.
        if (!value)
            return std::nullopt;
        values.append(*value);
    }
    return values;
}

QUuid ParseEuid(const std::string& text)
{
    return QUuid(QString::fromStdString(text));
}

std::string EuidText(const QUuid& euid)
{
    return euid.toString(QUuid::WithBraces).toStdString();
}

}  // namespace HandlerParams
