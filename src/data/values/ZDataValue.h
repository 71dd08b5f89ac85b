#pragma once

#include <QtCore/QtGlobal>

#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>

#include "core/support/NumberHelpers.h"

class QDomElement;
class ZStringDataValue;

// The value type of the data library: a 32-bit attribute word and a double,
// copied by value. Bits 0-7 of the word are the kind, bits 8-31 flags that
// travel with a sample. Arithmetic and comparison never fail: each operation
// defines what an empty, imaginary or invalid operand yields.
//
// The object is its own 12-byte raw record (attribute word, then the double,
// little-endian, no padding), so the storage caches copy it in and out of
// their memory-mapped files with a plain 12-byte copy.
#pragma pack(push, 4)
class ZDataValue {
public:
    // Kinds (bits 0-7).
    static constexpr quint32 KindMask = 0x000000FF;
    static constexpr quint32 KindEmpty = 0;
    static constexpr quint32 KindReal = 1;
    static constexpr quint32 KindText = 2;  // only a ZStringDataValue carries it
    static constexpr quint32 KindImaginary = 3;  // the double d stands for d·i

    // Flags (bits 8-31). Only the negated-square marker and the invalid bits
    // mean something here; the rest are carried for other parts of the system.
    static constexpr quint32 Interpolated = 0x00000100;
    static constexpr quint32 Reference = 0x00000200;
    static constexpr quint32 Pending = 0x00000400;
    static constexpr quint32 NegatedSquare = 0x00000800;
    static constexpr quint32 SecondReference = 0x00001000;
    static constexpr quint32 Selected = 0x00010000;
    static constexpr quint32 Excluded = 0x00020000;
    static constexpr quint32 InvalidMask = 0xF0000000;

    static constexpr int RawSize = 12;

    // Comparisons treat numbers closer than this as equal.
    static constexpr double Tolerance = 1e-9;

    ZDataValue() = default;
    explicit ZDataValue(double value) : m_attributes(KindReal), m_value(value) {}
    // The flags of attributes with the kind set to real.
    ZDataValue(quint32 attributes, double value)
        : m_attributes((attributes & ~KindMask) | KindReal), m_value(value)
    {
    }
    // Empty unless the text parses as a number with the current decimal
    // separator; then that number, real, with the text value's flags. A text
    // without any character but blanks reads as empty, not as 0.
    explicit ZDataValue(const ZStringDataValue& text);

    // Value x, kind real, flags kept.
    ZDataValue& operator=(double value)
    {
        m_attributes = GetFlags() | KindReal;
        m_value = value;
        return *this;
    }

    void Clear();

    quint32 GetAttributes() const { return m_attributes; }
    void SetAttributes(quint32 attributes) { m_attributes = attributes; }
    quint32 GetKind() const { return m_attributes & KindMask; }
    quint32 GetFlags() const { return m_attributes & ~KindMask; }
    bool IsPresent() const { return GetKind() != KindEmpty; }
    bool IsImaginary() const { return GetKind() == KindImaginary; }
    // Present and not imaginary: the values arithmetic changes.
    bool IsPresentReal() const { return IsPresent() && !IsImaginary(); }
    // The number as stored, whatever the kind.
    double GetStoredValue() const { return m_value; }

    // Present, not imaginary, no invalid bit and not NaN.
    bool IsValid() const { return IsPresentReal() && (m_attributes & InvalidMask) == 0 && !std::isnan(m_value); }
    // NaN for an imaginary value, else the stored number (also when empty).
    double ToDouble() const { return IsImaginary() ? std::numeric_limits<double>::quiet_NaN() : m_value; }

    // (a OR b) without a kind.
    static quint32 CombineAttributes(quint32 a, quint32 b);
    // Value x, attributes with the kind set to real; answers RawSize.
    int SetWithAttributes(double value, quint32 attributes);
    // Copies one raw record; answers RawSize.
    static int CopyRaw(const void* source, void* destination);
    // Copies one raw record and adds offset to the copy's number whatever its
    // kind; answers RawSize.
    static int CopyPlusOffset(void* destination, const void* source, double offset);

    // Attributes "Value" (shortest text that reads back to the same double)
    // and "Attribute" (decimal) on the owner's element. Loading reads older,
    // shorter texts as well; a missing attribute reads as 0.
    void SaveToXml(QDomElement& element) const;
    void LoadFromXml(const QDomElement& element);

    // Value with value: empty when either is empty or exactly one is
    // imaginary; otherwise a's kind with the flags of both. Two real values
    // are combined inline: the formula evaluator does this for every row.
    friend ZDataValue operator+(const ZDataValue& a, const ZDataValue& b)
    {
        return BothReal(a, b) ? ZDataValue(a.m_attributes | b.m_attributes, a.m_value + b.m_value) : Sum(a, b);
    }
    friend ZDataValue operator-(const ZDataValue& a, const ZDataValue& b)
    {
        return BothReal(a, b) ? ZDataValue(a.m_attributes | b.m_attributes, a.m_value - b.m_value) : Difference(a, b);
    }
    friend ZDataValue operator*(const ZDataValue& a, const ZDataValue& b)
    {
        return BothReal(a, b) ? ZDataValue(a.m_attributes | b.m_attributes, a.m_value * b.m_value) : Product(a, b);
    }
    friend ZDataValue operator/(const ZDataValue& a, const ZDataValue& b)
    {
        return BothReal(a, b) ? ZDataValue(a.m_attributes | b.m_attributes, a.m_value / b.m_value) : Quotient(a, b);
    }

    // Value with a plain double: empty for an empty or imaginary value, else
    // real with the value's flags.
    friend ZDataValue operator+(const ZDataValue& a, double x);
    friend ZDataValue operator+(double x, const ZDataValue& a);
    friend ZDataValue operator-(const ZDataValue& a, double x);
    friend ZDataValue operator*(const ZDataValue& a, double x);
    friend ZDataValue operator/(const ZDataValue& a, double x);
    friend ZDataValue operator/(double x, const ZDataValue& a);
    ZDataValue operator-() const;

    // In place with a double: only a present, non-imaginary value changes,
    // and its attribute word stays. Inline: adapters apply them per value.
    ZDataValue& operator+=(double x) { return InPlace([x](double v) { return v + x; }); }
    ZDataValue& operator-=(double x) { return InPlace([x](double v) { return v - x; }); }
    ZDataValue& operator*=(double x) { return InPlace([x](double v) { return v * x; }); }
    ZDataValue& operator/=(double x) { return InPlace([x](double v) { return v / x; }); }
    // An empty b empties this value; an empty value stays empty; exactly one
    // imaginary leaves this value as it is; else the sum with both flags.
    ZDataValue& operator+=(const ZDataValue& b);

    // Comparisons. Two empty values are equal; otherwise only two valid
    // values compare, within Tolerance. So two imaginary values are never
    // equal, and a real and an imaginary value are neither equal nor unequal.
    friend bool operator==(const ZDataValue& a, const ZDataValue& b);
    friend bool operator!=(const ZDataValue& a, const ZDataValue& b);
    friend bool operator<(const ZDataValue& a, const ZDataValue& b);
    friend bool operator<=(const ZDataValue& a, const ZDataValue& b);
    friend bool operator>(const ZDataValue& a, const ZDataValue& b);
    friend bool operator>=(const ZDataValue& a, const ZDataValue& b);

    // The comparisons of the formula evaluator: the operator's answer as a
    // real 1 or 0 carrying the flags of both operands; never empty.
    static ZDataValue EqualTo(const ZDataValue& a, const ZDataValue& b);
    static ZDataValue NotEqualTo(const ZDataValue& a, const ZDataValue& b);
    static ZDataValue GreaterThan(const ZDataValue& a, const ZDataValue& b);
    static ZDataValue GreaterOrEqual(const ZDataValue& a, const ZDataValue& b);
    static ZDataValue LessThan(const ZDataValue& a, const ZDataValue& b);
    static ZDataValue LessOrEqual(const ZDataValue& a, const ZDataValue& b);

    // Math of the formula evaluator. Unary results keep the operand's flags
    // with the kind set to real (Sqrt gives imaginary for a negative number);
    // Mod and Pow combine both operands' flags.
    static ZDataValue Cube(const ZDataValue& v);
    static ZDataValue CubeRoot(const ZDataValue& v);
    static ZDataValue Exp(const ZDataValue& v);
    static ZDataValue Ln(const ZDataValue& v);
    static ZDataValue Square(const ZDataValue& v);
    static ZDataValue Sqrt(const ZDataValue& v);
    static ZDataValue Mod(const ZDataValue& a, const ZDataValue& b);
    static ZDataValue Pow(const ZDataValue& a, const ZDataValue& b);

    // Logic of the formula evaluator: empty for an empty operand, empty with
    // NaN for an imaginary one; otherwise a real 1 or 0 (NaN counts as true)
    // with the operands' flags.
    static ZDataValue LogicalAnd(const ZDataValue& a, const ZDataValue& b);
    static ZDataValue LogicalOr(const ZDataValue& a, const ZDataValue& b);
    static ZDataValue LogicalXor(const ZDataValue& a, const ZDataValue& b);
    static ZDataValue LogicalNot(const ZDataValue& v);

private:
    static bool BothReal(const ZDataValue& a, const ZDataValue& b)
    {
        return a.GetKind() == KindReal && b.GetKind() == KindReal;
    }
    // The operators for every other pair of kinds.
    static ZDataValue Sum(const ZDataValue& a, const ZDataValue& b);
    static ZDataValue Difference(const ZDataValue& a, const ZDataValue& b);
    static ZDataValue Product(const ZDataValue& a, const ZDataValue& b);
    static ZDataValue Quotient(const ZDataValue& a, const ZDataValue& b);
    static ZDataValue EmptyWith(double value);
    static ZDataValue WithKind(quint32 flags, quint32 kind, double value);
    // Value with value: the arithmetic operators' rule for empty and
    // imaginary operands.
    template <typename Operation>
    static ZDataValue Arithmetic(const ZDataValue& a, const ZDataValue& b, Operation operation);
    // Value with double: the rule of the plain-double operators.
    template <typename Operation>
    static ZDataValue WithDouble(const ZDataValue& a, Operation operation);
    template <typename Operation>
    ZDataValue& InPlace(Operation operation)
    {
        if (IsPresentReal())
            m_value = operation(m_value);
        return *this;
    }
    // The evaluator's rule: an empty operand gives an empty result, an
    // imaginary one an empty result with NaN; answers whether it refused.
    static bool RefusesOperands(const ZDataValue& a, const ZDataValue& b, ZDataValue& refused);
    // Real with the flags of both once no operand is refused.
    template <typename Function>
    static ZDataValue Binary(const ZDataValue& a, const ZDataValue& b, Function function);
    template <typename Function>
    static ZDataValue Unary(const ZDataValue& v, Function function);
    // The ordered comparisons: bothEmpty when both are empty, else whether
    // both are valid and their tolerant comparison is one of the accepted.
    static bool Ordered(const ZDataValue& a, const ZDataValue& b, bool bothEmpty, bool less, bool equal,
                        bool greater);
    static ZDataValue Truth(const ZDataValue& a, const ZDataValue& b, bool answer);
    template <typename Rule>
    static ZDataValue Logical(const ZDataValue& a, const ZDataValue& b, Rule rule);

    quint32 m_attributes = 0;
    // At offset 4, below a double's natural alignment: only ever copied, never
    // bound to a reference or pointer.
    double m_value = 0.0;
};
#pragma pack(pop)

static_assert(sizeof(ZDataValue) == ZDataValue::RawSize, "the raw record has no padding");
static_assert(std::is_trivially_copyable_v<ZDataValue>, "raw records are copied bytewise");
static_assert(std::endian::native == std::endian::little, "the raw record is the little-endian memory layout");

// The tolerant comparisons, inline: the alignment of inputs by value makes
// several per cell.
inline bool ZDataValue::Ordered(const ZDataValue& a, const ZDataValue& b, bool bothEmpty, bool less, bool equal,
                                bool greater)
{
    if (!a.IsPresent() && !b.IsPresent())
        return bothEmpty;
    if (!a.IsValid() || !b.IsValid())
        return false;
    switch (CompareWithTolerance(a.m_value, b.m_value, Tolerance)) {
    case -1:
        return less;
    case 0:
        return equal;
    default:
        return greater;
    }
}

inline bool operator==(const ZDataValue& a, const ZDataValue& b)
{
    return ZDataValue::Ordered(a, b, true, false, true, false);
}

inline bool operator!=(const ZDataValue& a, const ZDataValue& b)
{
    if (!a.IsPresent() && !b.IsPresent())
        return false;
    if (a.IsImaginary() != b.IsImaginary())
        return false;
    if (a.IsValid() && b.IsValid())
        return !(a == b);
    return true;  // one empty, or either not valid
}

inline bool operator<(const ZDataValue& a, const ZDataValue& b)
{
    return ZDataValue::Ordered(a, b, false, true, false, false);
}

inline bool operator<=(const ZDataValue& a, const ZDataValue& b)
{
    return ZDataValue::Ordered(a, b, true, true, true, false);
}

inline bool operator>(const ZDataValue& a, const ZDataValue& b)
{
    return ZDataValue::Ordered(a, b, false, false, false, true);
}

inline bool operator>=(const ZDataValue& a, const ZDataValue& b)
{
    return ZDataValue::Ordered(a, b, true, false, true, true);
}
