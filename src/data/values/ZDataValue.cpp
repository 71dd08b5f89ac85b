/*
 * Implements the value arithmetic that is not done inline, the formula evaluator's comparisons,
 * math and logic, and the raw and XML copies of a value. Operators between two values come here
 * unless both are real; Arithmetic then accepts two imaginary operands, whereas most evaluator
 * functions go through Binary, which refuses them. A present result carries the operands' flags,
 * with its kind set separately because kinds are numbers, not independent bits. Numeric failures
 * are not reported: they show as an empty kind or as NaN or infinity in the number.
 */
#include "data/values/ZDataValue.h"

#include <QtXml/QDomElement>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/support/NumberHelpers.h"
#include "core/support/XmlAttributes.h"
#include "core/text/ZNumberFormatter.h"
#include "data/values/ZStringDataValue.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
const QString ValueAttribute = QStringLiteral("Value");
const QString AttributeAttribute = QStringLiteral("Attribute");

}  // namespace

ZDataValue::ZDataValue(const ZStringDataValue& text)
{
    // Blank text returns with the empty defaults, before the parser is asked.
    if (!text.IsPresent() || text.GetText().trimmed().isEmpty())
        return;
    bool error = false;
    const double number = ZNumberFormatter::ParseNumberLocal(text.GetText(), &error);
    if (!error)
        *this = ZDataValue(text.GetAttributes(), number);
}

void ZDataValue::Clear()
{
    *this = ZDataValue();
}

quint32 ZDataValue::CombineAttributes(quint32 a, quint32 b)
{
    // The kind must be masked off because OR would mix kinds: real 1 with text 2 would read as 3,
    // imaginary.
    return (a | b) & ~KindMask;
}

// The parameters are in the opposite order to the constructor's, and swapped arguments would still
// compile through implicit conversion. Attributes of 0 still give a present value, since the kind
// becomes real.
int ZDataValue::SetWithAttributes(double value, quint32 attributes)
{
    *this = ZDataValue(attributes, value);
    return RawSize;
}

int ZDataValue::CopyRaw(const void* source, void* destination)
{
    std::memcpy(destination, source, RawSize);
    return RawSize;
}

int ZDataValue::CopyPlusOffset(void* destination, const void* source, double offset)
{
    // Working on a local copy leaves the source record untouched, lets source and destination be
    // the same record, and needs no alignment of either pointer.
    ZDataValue copy;
    std::memcpy(&copy, source, RawSize);
    copy.m_value += offset;
    return CopyRaw(&copy, destination);
}

void ZDataValue::SaveToXml(QDomElement& element) const
{
    WriteDoubleAttribute(element, ValueAttribute, m_value);
    element.setAttribute(AttributeAttribute, QString::number(m_attributes));
}

void ZDataValue::LoadFromXml(const QDomElement& element)
{
    m_value = element.attribute(ValueAttribute).toDouble();
    // A missing or unreadable word becomes 0, which is kind empty, so the value is then absent
    // even if its number was read.
    m_attributes = element.attribute(AttributeAttribute).toUInt(nullptr, 10);
}

ZDataValue ZDataValue::EmptyWith(double value)
{
    ZDataValue result;
    result.m_value = value;
    return result;
}

// The kind must fit in the low byte, as it is ORed in unmasked; any kind already in flags is
// dropped.
ZDataValue ZDataValue::WithKind(quint32 flags, quint32 kind, double value)
{
    ZDataValue result;
    result.m_attributes = (flags & ~KindMask) | kind;
    result.m_value = value;
    return result;
}

template <typename Operation>
ZDataValue ZDataValue::Arithmetic(const ZDataValue& a, const ZDataValue& b, Operation operation)
{
    // Two imaginary operands pass and keep their kind: 2i + 3i gives 5i, while 2i + 3 gives empty.
    if (!a.IsPresent() || !b.IsPresent() || a.IsImaginary() != b.IsImaginary())
        return ZDataValue();
    return WithKind(a.m_attributes | b.m_attributes, a.GetKind(), operation(a.m_value, b.m_value));
}

ZDataValue ZDataValue::Sum(const ZDataValue& a, const ZDataValue& b)
{
    return Arithmetic(a, b, [](double x, double y) { return x + y; });
}

ZDataValue ZDataValue::Difference(const ZDataValue& a, const ZDataValue& b)
{
    return Arithmetic(a, b, [](double x, double y) { return x - y; });
}

ZDataValue ZDataValue::Product(const ZDataValue& a, const ZDataValue& b)
{
    // For 2i · 3i this first yields 6 of kind imaginary; the step below turns it into a real -6.
    // Real times imaginary is already empty here.
    ZDataValue product = Arithmetic(a, b, [](double x, double y) { return x * y; });
    if (a.IsImaginary() && b.IsImaginary())
        product = ZDataValue(product.m_attributes, -product.m_value);  // i·i = -1
    return product;
}

ZDataValue ZDataValue::Quotient(const ZDataValue& a, const ZDataValue& b)
{
    // 6i / 3i arrives as 2 of kind imaginary and is rebuilt as a real 2. A zero divisor is not
    // refused, so the number becomes infinity or NaN.
    ZDataValue quotient = Arithmetic(a, b, [](double x, double y) { return x / y; });
    if (a.IsImaginary() && b.IsImaginary())
        quotient = ZDataValue(quotient.m_attributes, quotient.m_value);  // i/i = 1
    return quotient;
}

template <typename Operation>
ZDataValue ZDataValue::WithDouble(const ZDataValue& a, Operation operation)
{
    if (!a.IsPresentReal())
        return ZDataValue();
    return ZDataValue(a.m_attributes, operation(a.m_value));
}

ZDataValue operator+(const ZDataValue& a, double x)
{
    return ZDataValue::WithDouble(a, [x](double v) { return v + x; });
}

ZDataValue operator+(double x, const ZDataValue& a)
{
    return ZDataValue::WithDouble(a, [x](double v) { return x + v; });
}

ZDataValue operator-(const ZDataValue& a, double x)
{
    return ZDataValue::WithDouble(a, [x](double v) { return v - x; });
}

ZDataValue operator*(const ZDataValue& a, double x)
{
    return ZDataValue::WithDouble(a, [x](double v) { return v * x; });
}

ZDataValue operator/(const ZDataValue& a, double x)
{
    return ZDataValue::WithDouble(a, [x](double v) { return v / x; });
}

ZDataValue operator/(double x, const ZDataValue& a)
{
    return ZDataValue::WithDouble(a, [x](double v) { return x / v; });
}

// Negating an imaginary value gives empty, not its negative, because WithDouble accepts only real
// operands.
ZDataValue ZDataValue::operator-() const
{
    return WithDouble(*this, [](double x) { return -x; });
}

// Differs from a + b when exactly one operand is imaginary: there the sum is empty, here the value
// stays. Only b's flags are ORed in, so this value's kind is kept.
ZDataValue& ZDataValue::operator+=(const ZDataValue& b)
{
    if (!b.IsPresent())
        Clear();
    else if (IsPresent() && IsImaginary() == b.IsImaginary()) {
        m_value += b.m_value;
        m_attributes |= b.GetFlags();
    }
    return *this;
}

template <typename Function>
ZDataValue ZDataValue::Unary(const ZDataValue& v, Function function)
{
    // Passing v twice reuses Binary's refusal rule, and ORing its attributes with themselves
    // changes nothing.
    return Binary(v, v, [function](double x, double) { return function(x); });
}

ZDataValue ZDataValue::Truth(const ZDataValue& a, const ZDataValue& b, bool answer)
{
    return ZDataValue(a.m_attributes | b.m_attributes, answer ? 1.0 : 0.0);
}

ZDataValue ZDataValue::EqualTo(const ZDataValue& a, const ZDataValue& b)
{
    return Truth(a, b, a == b);
}

// Not the negation of EqualTo: for a real 2 and an imaginary 2 both answer 0.
ZDataValue ZDataValue::NotEqualTo(const ZDataValue& a, const ZDataValue& b)
{
    return Truth(a, b, a != b);
}

ZDataValue ZDataValue::GreaterThan(const ZDataValue& a, const ZDataValue& b)
{
    return Truth(a, b, a > b);
}

// Two empty values answer 1 here but 0 in GreaterThan.
ZDataValue ZDataValue::GreaterOrEqual(const ZDataValue& a, const ZDataValue& b)
{
    return Truth(a, b, a >= b);
}

ZDataValue ZDataValue::LessThan(const ZDataValue& a, const ZDataValue& b)
{
    return Truth(a, b, a < b);
}

ZDataValue ZDataValue::LessOrEqual(const ZDataValue& a, const ZDataValue& b)
{
    return Truth(a, b, a <= b);
}

bool ZDataValue::RefusesOperands(const ZDataValue& a, const ZDataValue& b, ZDataValue& refused)
{
    // Empty is tested before imaginary, so an empty and an imaginary operand give a plain empty
    // value holding 0, not NaN. When nothing is refused, the output is left untouched.
    if (!a.IsPresent() || !b.IsPresent())
        refused = ZDataValue();
    else if (a.IsImaginary() || b.IsImaginary())
        refused = EmptyWith(NaN);
    else
        return false;
    return true;
}

template <typename Function>
ZDataValue ZDataValue::Binary(const ZDataValue& a, const ZDataValue& b, Function function)
{
    ZDataValue refused;
    if (RefusesOperands(a, b, refused))
        return refused;
    return ZDataValue(a.m_attributes | b.m_attributes, function(a.m_value, b.m_value));
}

ZDataValue ZDataValue::Cube(const ZDataValue& v)
{
    return Unary(v, [](double x) { return std::pow(x, 3.0); });
}

ZDataValue ZDataValue::CubeRoot(const ZDataValue& v)
{
    return Unary(v, [](double x) {
        // pow gives NaN for a negative base with a fractional exponent, so the root is taken of
        // the magnitude and the sign put back: -8 gives about -2.
        const double root = std::pow(std::abs(x), 0.3333333333333333);
        return x < 0 ? -root : root;
    });
}

ZDataValue ZDataValue::Exp(const ZDataValue& v)
{
    return Unary(v, [](double x) { return std::exp(x); });
}

ZDataValue ZDataValue::Ln(const ZDataValue& v)
{
    // A negative number becomes empty and loses its flags; without this test it would be a present
    // real holding NaN. Zero passes and gives minus infinity.
    if (v.IsPresentReal() && v.m_value < 0)
        return EmptyWith(NaN);
    return Unary(v, [](double x) { return std::log(x); });
}

// Accepts imaginary values, unlike the functions built on Unary: 3i gives a real -9.
ZDataValue ZDataValue::Square(const ZDataValue& v)
{
    if (!v.IsPresent())
        return ZDataValue();
    const double square = v.m_value * v.m_value;
    return ZDataValue(v.m_attributes, v.IsImaginary() ? -square : square);
}

ZDataValue ZDataValue::Sqrt(const ZDataValue& v)
{
    ZDataValue refused;
    if (RefusesOperands(v, v, refused))
        return refused;
    double root = std::sqrt(std::abs(v.m_value));
    // The square of a negative number carries the marker, so the root gives
    // back the signed number.
    if (v.m_attributes & NegatedSquare)
        root = -root;
    // Built by WithKind because the public constructor would force the kind to real. For example,
    // -9 without the marker gives 3i.
    return WithKind(v.m_attributes, v.m_value < 0 ? KindImaginary : KindReal, root);
}

// The result takes the sign of a, so -7 mod 3 is -1; a zero b gives NaN in a present value.
ZDataValue ZDataValue::Mod(const ZDataValue& a, const ZDataValue& b)
{
    return Binary(a, b, [](double x, double y) { return std::fmod(x, y); });
}

// A negative base with a fractional exponent yields a present value holding NaN, not an empty one.
ZDataValue ZDataValue::Pow(const ZDataValue& a, const ZDataValue& b)
{
    return Binary(a, b, [](double x, double y) { return std::pow(x, y); });
}

// The test against 0 is exact, without Tolerance: 1e-12 counts as true although EqualTo finds it
// equal to 0. Both operands are checked first, so 1 OR empty is empty.
template <typename Rule>
ZDataValue ZDataValue::Logical(const ZDataValue& a, const ZDataValue& b, Rule rule)
{
    // NaN is not 0, so it counts as true.
    return Binary(a, b, [rule](double x, double y) { return rule(x != 0, y != 0) ? 1.0 : 0.0; });
}

ZDataValue ZDataValue::LogicalAnd(const ZDataValue& a, const ZDataValue& b)
{
    return Logical(a, b, [](bool x, bool y) { return x && y; });
}

ZDataValue ZDataValue::LogicalOr(const ZDataValue& a, const ZDataValue& b)
{
    return Logical(a, b, [](bool x, bool y) { return x || y; });
}

ZDataValue ZDataValue::LogicalXor(const ZDataValue& a, const ZDataValue& b)
{
    return Logical(a, b, [](bool x, bool y) { return x != y; });
}

// NaN gives 0, in line with its counting as true.
ZDataValue ZDataValue::LogicalNot(const ZDataValue& v)
{
    return Unary(v, [](double x) { return x == 0 ? 1.0 : 0.0; });
}
