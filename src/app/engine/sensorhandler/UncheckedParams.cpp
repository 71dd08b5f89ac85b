/*
 * Looks up members of a JSON object by key and hands them back as plain values, with every failure
 * raised as an exception. The keyed readers all go through Member, and Integer adds the range
 * check of ToInteger.
 */
#include "app/engine/sensorhandler/UncheckedParams.h"

#include "app/engine/handler/HandlerParams.h"

#include <optional>
#include <stdexcept>

namespace UncheckedParams {

// The reference points into the object, so it must not outlive it.
const JsonValue& Member(const JsonObject& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end())
        throw std::out_of_range("invalid map<K, T> key");
    return found->second;
}

bool Flag(const JsonObject& object, std::string_view key)
{
    return Member(object, key).AsBool();
}

double Number(const JsonObject& object, std::string_view key)
{
    return Member(object, key).AsNumber();
}

// A value of 3.9 gives 3, while 3000000000 does not fit an int and throws.
int Integer(const JsonObject& object, std::string_view key)
{
    return ToInteger(Number(object, key));
}

const std::string& Text(const JsonObject& object, std::string_view key)
{
    return Member(object, key).AsString();
}

const JsonObject& Object(const JsonObject& object, std::string_view key)
{
    return Member(object, key).AsObject();
}

QVector<double> Numbers(const JsonArray& array)
{
    QVector<double> numbers;
    numbers.reserve(static_cast<int>(array.size()));
    for (const JsonValue& element : array)
        numbers.append(element.AsNumber());
    // Reached only if every element was a number; otherwise the exception discards the partial
    // list.
    return numbers;
}

int ToInteger(double number)
{
    const std::optional<int> integer = HandlerParams::TruncateToInt(number);
    if (!integer)
        throw std::range_error("number outside the integer range");
    return *integer;
}

}  // namespace UncheckedParams
