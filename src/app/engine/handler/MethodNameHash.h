#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// 64-bit FNV-1a over the bytes of a text: the hash of the data-engine
// handler's method table, one pass over the name and no allocation.
constexpr std::uint64_t Fnv1a64(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The hasher of the method table; names compare exactly, case-sensitive.
struct MethodNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return static_cast<std::size_t>(Fnv1a64(name)); }
};
