#pragma once

#include <QtCore/QChar>

#include <limits>

// The row limit of an export that writes every row.
constexpr int kUnlimitedRows = std::numeric_limits<int>::max();
// Ends every line of an export's text.
constexpr QChar kLineFeed = QLatin1Char('\n');
