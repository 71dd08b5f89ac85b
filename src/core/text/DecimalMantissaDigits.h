#pragma once

#include <cstdint>

#include <QtCore/QChar>

// The decimal digits of a mantissa as number text takes them: a digit is the
// integer part, and the rest times ten, rounded to the nearest double, gives
// the next. These are not always the exact decimal digits of the double (a
// product can round), and the text's rounding was settled on exactly these,
// so they are reproduced bit for bit: in 64-bit fixed point, with each
// product rounded as the double would be, and that rounding skipped once no
// product can need it. A mantissa the fixed point cannot hold exactly (other
// than 0, one below 2^-8; one of 10 or more; one not finite) is worked in
// doubles.
class DecimalMantissaDigits {
public:
    explicit DecimalMantissaDigits(double mantissa);

    // Writes the next count digits, '0' to '9', to out; none for a count of 0
    // or less.
    void Write(int32_t count, QChar* out);
    // Whether a digit other than 0 was written.
    bool NonZeroWritten() const { return m_written != 0; }

private:
    void WriteInDoubles(int32_t count, QChar* out);

    bool m_fixed;
    // What is left of the mantissa, times 2^60 in fixed point, or as it is
    // in doubles.
    uint64_t m_state = 0;
    double m_rest = 0.0;
    uint64_t m_written = 0;
};
