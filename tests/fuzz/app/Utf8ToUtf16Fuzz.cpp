// Path and name bytes on their way to UTF-16: nothing past the input may be
// read (the bytes sit in a heap block of exactly their size, so the address
// sanitizer sees any over-read), the count must match what was written, and
// the units must convert back without harm.
#include "app/bridge/files/Utf16Conversion.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    const std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
    if (size > 0)
        std::memcpy(bytes.get(), data, size);

    std::u16string units;
    int count = -1;
    if (ConvertUtf8ToUtf16(units, count, bytes.get(), size) != 0)
        std::abort();
    // One or two units per byte at most, and the terminating zero.
    if (count != static_cast<int>(units.size()) || units.empty() || units.back() != u'\0' ||
        units.size() > size + 1)
        std::abort();

    std::string back;
    const int result = ConvertUtf16ToUtf8(back, units.c_str());
    if (result < -2 || (result >= 0 && result != static_cast<int>(back.size())))
        std::abort();
    // Counted input without a terminating zero, cut anywhere.
    const std::size_t cut = units.size() / 2;
    const std::unique_ptr<char16_t[]> counted(new char16_t[cut == 0 ? 1 : cut]);
    std::memcpy(counted.get(), units.data(), cut * sizeof(char16_t));
    ConvertUtf16ToUtf8(back, counted.get(), cut);
    return 0;
}
