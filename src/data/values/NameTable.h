#pragma once

#include <QtCore/QString>

#include <array>
#include <cstddef>

// The data library names its small integer codes through fixed tables indexed by
// the code. A code outside the table has no name, so it reads as the empty text
// instead of running past the table.
template <std::size_t N>
QString NameFromTable(const std::array<const char*, N>& table, qint64 code)
{
    if (code < 0 || code >= static_cast<qint64>(N))
        return QString();
    return QString::fromLatin1(table[static_cast<std::size_t>(code)]);
}
