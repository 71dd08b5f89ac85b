#include "core/text/DecimalMantissaDigits.h"

#include <algorithm>
#include <bit>

namespace {

// The fixed point: a mantissa below 10 is a multiple of 2^-60 from 2^-8 on,
// and 10 × 2^60 still fits into 64 bits.
constexpr int kFractionBits = 60;
constexpr double kFixedScale = 0x1p60;
constexpr double kSmallestFixedMantissa = 0x1p-8;
constexpr uint64_t kFractionMask = (uint64_t{1} << kFractionBits) - 1;
// Ten times a multiple of 2^10 is a multiple of 2^11, which has at most 53
// bits below 10 × 2^60, and so is every product after it: none rounds.
constexpr uint64_t kBelowExactGrid = (uint64_t{1} << 10) - 1;
constexpr int kDoubleBits = 53;
// Digits one product gives at most: below 10^18 they stay under 2^60.
constexpr int32_t kDigitsAtOnce = 18;
constexpr uint64_t kPowersOfTen[kDigitsAtOnce] = {1ULL,
                                                  10ULL,
                                                  100ULL,
                                                  1000ULL,
                                                  10000ULL,
                                                  100000ULL,
                                                  1000000ULL,
                                                  10000000ULL,
                                                  100000000ULL,
                                                  1000000000ULL,
                                                  10000000000ULL,
                                                  100000000000ULL,
                                                  1000000000000ULL,
                                                  10000000000000ULL,
                                                  100000000000000ULL,
                                                  1000000000000000ULL,
                                                  10000000000000000ULL,
                                                  100000000000000000ULL};
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

QChar DigitCharacter(uint64_t digit)
{
    return QChar(static_cast<char16_t>(u'0' + digit));
}

// The count decimal digits of value, with leading zeros, two at a time from
// the last.
void WriteDigitRun(uint64_t value, int32_t count, QChar* out)
{
    for (; count >= 2; count -= 2) {
        const uint64_t pair = value % 100;
        value /= 100;
        out[count - 1] = QLatin1Char(kDigitPairs[2 * pair + 1]);
        out[count - 2] = QLatin1Char(kDigitPairs[2 * pair]);
    }
    if (count == 1)
        out[0] = DigitCharacter(value);
}

// Ten times the fraction of the state, rounded to 53 significant bits with
// ties to even, as the double product is.
uint64_t NextRoundedState(uint64_t state)
{
    const uint64_t product = (state & kFractionMask) * 10;
    const int dropped = std::bit_width(product) - kDoubleBits;
    if (dropped <= 0)
        return product;
    const uint64_t unit = uint64_t{1} << dropped;
    const uint64_t rest = product & (unit - 1);
    const uint64_t kept = product - rest;
    const uint64_t half = unit >> 1;
    return rest > half || (rest == half && (kept & unit) != 0) ? kept + unit : kept;
}

}  // namespace

DecimalMantissaDigits::DecimalMantissaDigits(double mantissa)
    : m_fixed((mantissa >= kSmallestFixedMantissa && mantissa < 10.0) || mantissa == 0.0)
{
    // Exact: a power of two scales the double, and its bits lie on the grid.
    if (m_fixed)
        m_state = static_cast<uint64_t>(mantissa * kFixedScale);
    else
        m_rest = mantissa;
}

void DecimalMantissaDigits::Write(int32_t count, QChar* out)
{
    if (!m_fixed) {
        WriteInDoubles(count, out);
        return;
    }
    uint64_t state = m_state;
    uint64_t written = 0;
    int32_t i = 0;
    for (; i < count && (state & kBelowExactGrid) != 0; ++i) {
        const uint64_t digit = state >> kFractionBits;
        out[i] = DigitCharacter(digit);
        written |= digit;
        state = NextRoundedState(state);
    }
    // No product rounds any more: the digits are those of the state exactly,
    // many from one product.
    while (i < count) {
        const int32_t run = std::min(count - i, kDigitsAtOnce);
        const unsigned __int128 product = static_cast<unsigned __int128>(state) * kPowersOfTen[run - 1];
        const auto digits = static_cast<uint64_t>(product >> kFractionBits);
        state = (static_cast<uint64_t>(product) & kFractionMask) * 10;
        written |= digits;
        WriteDigitRun(digits, run, out + i);
        i += run;
    }
    m_state = state;
    m_written |= written;
}

void DecimalMantissaDigits::WriteInDoubles(int32_t count, QChar* out)
{
    double rest = m_rest;
    for (int32_t i = 0; i < count; ++i) {
        // Clamped before the conversion, which a rest at or above 10 would
        // otherwise leave undefined.
        const int digit = static_cast<int>(std::clamp(rest, 0.0, 9.0));
        out[i] = DigitCharacter(static_cast<uint64_t>(digit));
        m_written |= static_cast<uint64_t>(digit);
        rest = (rest - digit) * 10.0;
    }
    m_rest = rest;
}
