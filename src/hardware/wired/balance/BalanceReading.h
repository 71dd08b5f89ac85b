#pragma once

#include <QtCore/QString>

#include <optional>

// The mass a balance line states, in grams: "12.50 g" is 12.5, "-1.2 kg"
// -1200, "10 GN" (grains) 0.647989. The unit is matched without regard to
// case, since one maker's replies arrive lower-cased. Nothing for a line
// without a number before its first blank.
std::optional<double> ParseBalanceReading(const QString& line);
