// Data-URL payloads from the page: the tolerant decoder must never write past
// the capacity it is given, and without a buffer must report the length a
// large enough buffer receives. The first two bytes are the capacity.
#include "app/bridge/WindowsService.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > FuzzSupport::MaxInputSize)
        return 0;
    const std::size_t capacity = data[0] | (std::size_t(data[1]) << 8);
    const std::uint8_t* text = data + 2;
    const std::size_t count = size - 2;

    constexpr std::uint8_t guard = 0xA5;
    constexpr std::size_t guardBytes = 16;
    std::vector<std::uint8_t> buffer(capacity + guardBytes, guard);
    std::size_t length = capacity;
    const bool complete = Base64Decode(text, count, buffer.data(), &length);
    for (std::size_t at = capacity; at < buffer.size(); ++at) {
        if (buffer[at] != guard)
            std::abort();
    }

    std::size_t needed = 0;
    if (Base64Decode(text, count, nullptr, &needed) || needed != length)
        std::abort();
    if (complete != (length <= capacity))
        std::abort();

    // One byte more than the text, so that even an empty one has a buffer.
    std::vector<std::uint8_t> large(count + 1);
    std::size_t largeLength = large.size();
    if (!Base64Decode(text, count, large.data(), &largeLength) || largeLength != needed)
        std::abort();
    return 0;
}
