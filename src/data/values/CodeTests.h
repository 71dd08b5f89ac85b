#pragma once

#include <algorithm>
#include <initializer_list>
#include <type_traits>

// The two shapes every code predicate of the data library takes. The code's own
// type decides, so named enumerators compare as plain numbers.
template <typename T>
constexpr bool IsAnyOf(T code, std::initializer_list<std::type_identity_t<T>> members)
{
    return std::find(members.begin(), members.end(), code) != members.end();
}

template <typename T>
constexpr bool IsInRange(T code, std::type_identity_t<T> first, std::type_identity_t<T> last)
{
    return code >= first && code <= last;
}
