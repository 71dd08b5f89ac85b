#pragma once

#include "app/bridge/JsonValue.h"

#include <optional>

// A number from the page as an integer, truncated toward zero; nothing for a
// value that is no number, not finite, or does not fit.
std::optional<int> TablePageInteger(const JsonValue& value);
