#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// A key of the method table: the name with its hash, kept so that walking
// a bucket never hashes a stored name again; a look-up hashes its text once.
struct MethodName {
    explicit MethodName(std::string_view name) : text(name), hash(Fnv1a64(name)) {}

    std::string text;
    std::uint64_t hash;
};

// Names compare exactly, case-sensitive; texts are looked up as they are.
struct MethodNameHash {
    using is_transparent = void;
    std::size_t operator()(const MethodName& name) const noexcept { return static_cast<std::size_t>(name.hash); }
    std::size_t operator()(std::string_view text) const noexcept { return static_cast<std::size_t>(Fnv1a64(text)); }
};

struct MethodNameEqual {
    using is_transparent = void;
    bool operator()(const MethodName& a, const MethodName& b) const noexcept { return a.text == b.text; }
    bool operator()(const MethodName& a, std::string_view b) const noexcept { return a.text == b; }
    bool operator()(std::string_view a, const MethodName& b) const noexcept { return a == b.text; }
};
