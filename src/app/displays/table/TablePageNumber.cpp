/*
 * Turns a JSON number into an int, giving an empty result where the cast could not represent the
 * value.
 */
#include "app/displays/table/TablePageNumber.h"

#include <cmath>
#include <limits>

std::optional<int> TablePageInteger(const JsonValue& value)
{
    if (!value.IsNumber())
        return std::nullopt;
    const double number = std::trunc(value.AsNumber());
    // The range is tested after truncation, so 2147483647.9 passes as 2147483647, and before the
    // cast, which is undefined for values out of range.
    if (!std::isfinite(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}
