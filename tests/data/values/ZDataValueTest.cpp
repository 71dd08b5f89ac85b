/*
 * Checks the arithmetic, comparisons, raw records and XML form of a data value, which pairs a
 * number with an attribute word holding its kind and flags. Two tables drive the bulk of it: one
 * row names an operation, its operands and the exact attributes and number expected, and the tests
 * loop over the rows. Make builds operands of any kind and ExpectValue compares results. The later
 * tests cover construction, the 12-byte record and saving and loading, where the bits of a number
 * must survive.
 */
#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <cmath>
#include <cstring>
#include <limits>

#include "data/values/ZDataValue.h"

namespace ZDataValueTests {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr quint32 Real = ZDataValue::KindReal;
constexpr quint32 Text = ZDataValue::KindText;
constexpr quint32 Imag = ZDataValue::KindImaginary;
constexpr quint32 Sel = ZDataValue::Selected;
constexpr quint32 Exc = ZDataValue::Excluded;
constexpr quint32 Pend = ZDataValue::Pending;
// A high bit of the attribute word that marks a value as invalid. The tests also use 0x20000000
// and 0x80000000 this way, so the mark is not tied to a single bit.
constexpr quint32 Bad = 0x10000000;

// The attributes are set after construction because the constructors turn the kind into real.
// Setting the word afterwards is what allows imaginary and text-kind operands, and also a value of
// no kind that still holds a number, such as Make(0, 7).
ZDataValue Make(quint32 attributes, double value)
{
    ZDataValue v(value);
    v.SetAttributes(attributes);
    return v;
}

// Also fills the second operand in rows whose operation ignores it. It has to be defined above the
// tables, since objects in one source file are initialised in order and the tables copy it.
const ZDataValue E;  // empty

struct Expected {
    quint32 attributes;
    double value;  // NaN: the result must hold NaN
};

// The attribute words must match exactly, flags included. NaN needs its own branch because it
// compares unequal to itself, while EXPECT_DOUBLE_EQ allows for rounding in the last digits and
// still accepts equal infinities.
void ExpectValue(const ZDataValue& actual, const Expected& expected)
{
    EXPECT_EQ(actual.GetAttributes(), expected.attributes);
    if (std::isnan(expected.value))
        EXPECT_TRUE(std::isnan(actual.GetStoredValue())) << actual.GetStoredValue();
    else
        EXPECT_DOUBLE_EQ(actual.GetStoredValue(), expected.value);
}

using Operation = ZDataValue (*)(ZDataValue a, const ZDataValue& b);

// The operations are lambdas without captures, so they convert to plain function pointers. They
// take the first operand by value, which lets the in-place operators change a copy and return it
// without touching the const table.
struct ValueCase {
    const char* name;
    Operation operation;
    ZDataValue a;
    ZDataValue b;
    Expected result;
};

// Every operation that gives a value, over the kinds of operand: empty,
// real, imaginary, text-kind, flagged and invalid.
const ValueCase ValueCases[] = {
    // value op value
    {"real + real", [](ZDataValue a, const ZDataValue& b) { return a + b; }, Make(Real, 2), Make(Real, 3), {Real, 5}},
    {"flags of both", [](ZDataValue a, const ZDataValue& b) { return a + b; }, Make(Real | Sel, 2), Make(Real | Exc, 3), {Real | Sel | Exc, 5}},
    {"empty + real", [](ZDataValue a, const ZDataValue& b) { return a + b; }, E, Make(Real, 3), {0, 0}},
    {"real - empty", [](ZDataValue a, const ZDataValue& b) { return a - b; }, Make(Real, 3), E, {0, 0}},
    {"imaginary + real", [](ZDataValue a, const ZDataValue& b) { return a + b; }, Make(Imag, 2), Make(Real, 3), {0, 0}},
    {"real * imaginary", [](ZDataValue a, const ZDataValue& b) { return a * b; }, Make(Real, 2), Make(Imag, 3), {0, 0}},
    {"imaginary + imaginary", [](ZDataValue a, const ZDataValue& b) { return a + b; }, Make(Imag, 2), Make(Imag, 3), {Imag, 5}},
    {"imaginary - imaginary", [](ZDataValue a, const ZDataValue& b) { return a - b; }, Make(Imag, 2), Make(Imag, 3), {Imag, -1}},
    {"i·i is -1", [](ZDataValue a, const ZDataValue& b) { return a * b; }, Make(Imag | Sel, 2), Make(Imag, 2), {Real | Sel, -4}},
    {"i/i is 1", [](ZDataValue a, const ZDataValue& b) { return a / b; }, Make(Imag, 2), Make(Imag, 2), {Real, 1}},
    {"division by zero", [](ZDataValue a, const ZDataValue& b) { return a / b; }, Make(Real, 6), Make(Real, 0), {Real, Infinity}},
    {"invalid bit carried", [](ZDataValue a, const ZDataValue& b) { return a * b; }, Make(Real | Bad, 2), Make(Real, 3), {Real | Bad, 6}},
    {"left kind kept", [](ZDataValue a, const ZDataValue& b) { return a + b; }, Make(Text, 2), Make(Real, 1), {Text, 3}},
    // value op double, double op value, unary minus
    {"real + x", [](ZDataValue a, const ZDataValue&) { return a + 1.5; }, Make(Real | Sel, 2), E, {Real | Sel, 3.5}},
    {"x + real", [](ZDataValue a, const ZDataValue&) { return 1.5 + a; }, Make(Real, 2), E, {Real, 3.5}},
    {"real - x", [](ZDataValue a, const ZDataValue&) { return a - 0.5; }, Make(Real, 2), E, {Real, 1.5}},
    {"real * x", [](ZDataValue a, const ZDataValue&) { return a * 3.0; }, Make(Real | Pend, 2), E, {Real | Pend, 6}},
    {"real / x", [](ZDataValue a, const ZDataValue&) { return a / 2.0; }, Make(Real, 3), E, {Real, 1.5}},
    {"x / real", [](ZDataValue a, const ZDataValue&) { return 3.0 / a; }, Make(Real, 2), E, {Real, 1.5}},
    {"text kind + x is real", [](ZDataValue a, const ZDataValue&) { return a + 1.0; }, Make(Text | Sel, 2), E, {Real | Sel, 3}},
    {"empty + x", [](ZDataValue a, const ZDataValue&) { return a + 1.0; }, E, E, {0, 0}},
    {"imaginary * x", [](ZDataValue a, const ZDataValue&) { return a * 3.0; }, Make(Imag, 2), E, {0, 0}},
    {"-real", [](ZDataValue a, const ZDataValue&) { return -a; }, Make(Real | Sel, 2), E, {Real | Sel, -2}},
    {"-imaginary", [](ZDataValue a, const ZDataValue&) { return -a; }, Make(Imag, 2), E, {0, 0}},
    {"-empty", [](ZDataValue a, const ZDataValue&) { return -a; }, E, E, {0, 0}},
    // in place with a double: the attribute word stays
    {"real += x", [](ZDataValue a, const ZDataValue&) { return a += 1.0; }, Make(Real | Sel, 2), E, {Real | Sel, 3}},
    {"text kind += x keeps kind", [](ZDataValue a, const ZDataValue&) { return a += 1.0; }, Make(Text, 2), E, {Text, 3}},
    {"real -= x", [](ZDataValue a, const ZDataValue&) { return a -= 0.5; }, Make(Real, 2), E, {Real, 1.5}},
    {"real *= x", [](ZDataValue a, const ZDataValue&) { return a *= 3.0; }, Make(Real, 2), E, {Real, 6}},
    {"real /= x", [](ZDataValue a, const ZDataValue&) { return a /= 4.0; }, Make(Real, 6), E, {Real, 1.5}},
    {"empty += x", [](ZDataValue a, const ZDataValue&) { return a += 1.0; }, E, E, {0, 0}},
    {"imaginary *= x", [](ZDataValue a, const ZDataValue&) { return a *= 3.0; }, Make(Imag, 2), E, {Imag, 2}},
    // in place with a value
    {"real += real", [](ZDataValue a, const ZDataValue& b) { return a += b; }, Make(Real | Sel, 2), Make(Real | Exc, 3), {Real | Sel | Exc, 5}},
    {"real += empty", [](ZDataValue a, const ZDataValue& b) { return a += b; }, Make(Real | Sel, 2), E, {0, 0}},
    {"empty += real", [](ZDataValue a, const ZDataValue& b) { return a += b; }, E, Make(Real, 3), {0, 0}},
    {"imaginary += real", [](ZDataValue a, const ZDataValue& b) { return a += b; }, Make(Imag, 2), Make(Real, 3), {Imag, 2}},
    {"real += imaginary", [](ZDataValue a, const ZDataValue& b) { return a += b; }, Make(Real, 2), Make(Imag, 3), {Real, 2}},
    {"imaginary += imaginary", [](ZDataValue a, const ZDataValue& b) { return a += b; }, Make(Imag, 2), Make(Imag, 3), {Imag, 5}},
    // mathematical functions
    {"Sqrt(-4) is imaginary 2", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Sqrt(a); }, Make(Real | Sel, -4), E, {Imag | Sel, 2}},
    {"Sqrt(4)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Sqrt(a); }, Make(Real, 4), E, {Real, 2}},
    {"Sqrt of a negated square", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Sqrt(a); }, Make(Real | ZDataValue::NegatedSquare, 4), E, {Real | ZDataValue::NegatedSquare, -2}},
    {"Sqrt(imaginary)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Sqrt(a); }, Make(Imag, 4), E, {0, NaN}},
    {"Sqrt(empty)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Sqrt(a); }, E, E, {0, 0}},
    {"Square(imaginary 2) is -4", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Square(a); }, Make(Imag | Sel, 2), E, {Real | Sel, -4}},
    {"Square(-3)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Square(a); }, Make(Real, -3), E, {Real, 9}},
    {"Square(empty)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Square(a); }, E, E, {0, 0}},
    {"Cube(-2)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Cube(a); }, Make(Real, -2), E, {Real, -8}},
    {"Cube(imaginary)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Cube(a); }, Make(Imag, 2), E, {0, NaN}},
    {"CubeRoot(-8)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::CubeRoot(a); }, Make(Real, -8), E, {Real, -2}},
    {"CubeRoot(empty)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::CubeRoot(a); }, E, E, {0, 0}},
    {"Exp(1)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Exp(a); }, Make(Real | Pend, 1), E, {Real | Pend, std::exp(1.0)}},
    {"Exp(imaginary)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Exp(a); }, Make(Imag, 1), E, {0, NaN}},
    {"Ln(-1)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Ln(a); }, Make(Real | Sel, -1), E, {0, NaN}},
    {"Ln(0) is minus infinity", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Ln(a); }, Make(Real, 0), E, {Real, -Infinity}},
    {"Ln(e)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Ln(a); }, Make(Real | Sel, std::exp(1.0)), E, {Real | Sel, 1}},
    {"Ln(imaginary -1)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Ln(a); }, Make(Imag, -1), E, {0, NaN}},
    {"Ln(empty)", [](ZDataValue a, const ZDataValue&) { return ZDataValue::Ln(a); }, E, E, {0, 0}},
    {"Mod", [](ZDataValue a, const ZDataValue& b) { return ZDataValue::Mod(a, b); }, Make(Real | Pend, 7), Make(Real | Sel, 3), {Real | Pend | Sel, 1}},
    {"Mod(empty, real)", [](ZDataValue a, const ZDataValue& b) { return ZDataValue::Mod(a, b); }, E, Make(Real, 3), {0, 0}},
    {"Mod(real, imaginary)", [](ZDataValue a, const ZDataValue& b) { return ZDataValue::Mod(a, b); }, Make(Real, 7), Make(Imag, 3), {0, NaN}},
    {"Pow", [](ZDataValue a, const ZDataValue& b) { return ZDataValue::Pow(a, b); }, Make(Real, 2), Make(Real, 10), {Real, 1024}},
    {"Pow(imaginary, empty): empty wins", [](ZDataValue a, const ZDataValue& b) { return ZDataValue::Pow(a, b); }, Make(Imag, 2), E, {0, 0}},
    // logic
    {"NaN and 1", [](ZDataValue a, const ZDataValue& b) { return ZDataValue::LogicalAnd(a, b); }, Make(Real, NaN), Make(Real, 1), {Real, 1}},
    {"0 and 1", [](ZDataValue a, const ZDataValue& b) { return ZDataValue::LogicalAnd(a, b); }, Make(Real, 0), Make(Real, 1), {Real, 0}},
    {"imaginary or real", [](ZDataValue a, const ZDataValue& b) { return ZDataValue::LogicalOr(a, b); }, Make(Imag, 1), Make(Real, 1), {0, NaN}},
    {"empty or imaginary", [](ZDataValue a, const ZDataValue& b) { return ZDataValue::LogicalOr(a, b); }, E, Make(Imag, 1), {0, 0}},
    {"0 or 0", [](ZDataValue a, const ZDataValue& b) { return ZDataValue::LogicalOr(a, b); }, Make(Real, 0), Make(Real, 0), {Real, 0}},
    {"1 xor 2", [](ZDataValue a, const ZDataValue& b) { return ZDataValue::LogicalXor(a, b); }, Make(Real, 1), Make(Real, 2), {Real, 0}},
    {"1 xor 0 with flags", [](ZDataValue a, const ZDataValue& b) { return ZDataValue::LogicalXor(a, b); }, Make(Real | Sel, 1), Make(Real | Exc, 0), {Real | Sel | Exc, 1}},
    {"not NaN", [](ZDataValue a, const ZDataValue&) { return ZDataValue::LogicalNot(a); }, Make(Real, NaN), E, {Real, 0}},
    {"not 0", [](ZDataValue a, const ZDataValue&) { return ZDataValue::LogicalNot(a); }, Make(Real | Sel, 0), E, {Real | Sel, 1}},
    {"not empty", [](ZDataValue a, const ZDataValue&) { return ZDataValue::LogicalNot(a); }, E, E, {0, 0}},
    {"not imaginary", [](ZDataValue a, const ZDataValue&) { return ZDataValue::LogicalNot(a); }, Make(Imag, 0), E, {0, NaN}},
};

// For two values, an empty operand gives {0, 0}, flags dropped. Mixing real and imaginary also
// gives {0, 0} with + or *, but += leaves the left side as it was: imaginary 2 += real 3 stays
// imaginary 2. Two imaginary values add as imaginary, while their product is real and negated, so
// 2i times 2i is -4. Flags of both operands are joined: Selected 2 plus Excluded 3 gives 5 with
// both flags.
TEST(ZDataValue, OperationsOverAllKinds)
{
    // The functions tell two failures apart. An empty operand gives {0, 0}, whereas an imaginary
    // one that the function cannot take, or Ln of -1, gives no kind with NaN. Empty wins when both
    // occur, as in Pow(imaginary, empty). Infinity is no failure: 6 / 0 and Ln(0) keep the real
    // kind. In the logic rows any non-zero number counts as true, NaN included, so "NaN and 1" is
    // 1 and "1 xor 2" is 0.
    for (const ValueCase& c : ValueCases) {
        SCOPED_TRACE(c.name);
        // Text-kind operands show which side decides the kind. Text 2 + real 1 keeps the left kind
        // and gives text 3, text 2 + 1.0 turns real, and text 2 += 1.0 stays text because the
        // in-place form with a double leaves the attribute word alone. Sqrt has a special case
        // too: 4 with the NegatedSquare flag gives -2 and keeps the flag, while a plain -4 gives
        // imaginary 2.
        ExpectValue(c.operation(c.a, c.b), c.result);
    }
}

// The answers string must hold six letters in the order of the operators table in the test,
// because both are read with the same index.
struct ComparisonCase {
    const char* name;
    ZDataValue a;
    ZDataValue b;
    // The answers of ==, !=, <, <=, >, >= in that order, T or F.
    const char* answers;
};

// Equality has a tolerance: 3 and 3.0000000005 differ by 5e-10 and count as equal, so <= and >=
// hold and < does not, whereas a gap of 2e-9 separates them. Nor is != simply the opposite of ==,
// since imaginary against real, or empty against imaginary, answers false to both. Two empty
// values are equal, but two equal imaginary values, or two NaNs, answer true only to !=.
const ComparisonCase ComparisonCases[] = {
    {"both empty", E, E, "TFFTFT"},
    {"within tolerance", Make(Real, 3), Make(Real, 3.0000000005), "TFFTFT"},
    {"2e-9 below", Make(Real, 3), Make(Real, 3.000000002), "FTTTFF"},
    {"2e-9 above", Make(Real, 3.000000002), Make(Real, 3), "FTFFTT"},
    {"flags do not matter", Make(Real | Sel, 1), Make(Real | Exc, 2), "FTTTFF"},
    {"imaginary and real", Make(Imag, 2), Make(Real, 2), "FFFFFF"},
    {"two imaginary", Make(Imag, 2), Make(Imag, 2), "FTFFFF"},
    {"invalid bit left", Make(Real | Bad, 2), Make(Real, 2), "FTFFFF"},
    {"invalid bit right", Make(Real, 2), Make(Real | 0x20000000, 5), "FTFFFF"},
    {"empty and real", E, Make(Real, 0), "FTFFFF"},
    {"real and empty", Make(Real, 0), E, "FTFFFF"},
    {"empty and imaginary", E, Make(Imag, 2), "FFFFFF"},
    {"NaN", Make(Real, NaN), Make(Real, NaN), "FTFFFF"},
};

TEST(ZDataValue, ComparisonsOverAllKinds)
{
    using Compare = bool (*)(const ZDataValue&, const ZDataValue&);
    using Evaluate = ZDataValue (*)(const ZDataValue&, const ZDataValue&);
    // Each comparison exists twice, as an operator returning bool and as a static function
    // returning a data value. Keeping both in one row makes them answer to the same expected
    // letter. The order of the rows must stay as it is, or the letters in the cases would be read
    // for the wrong operator.
    const struct {
        const char* name;
        Compare compare;
        Evaluate evaluate;
    } operators[] = {
        {"==", [](const ZDataValue& a, const ZDataValue& b) { return a == b; }, &ZDataValue::EqualTo},
        {"!=", [](const ZDataValue& a, const ZDataValue& b) { return a != b; }, &ZDataValue::NotEqualTo},
        {"<", [](const ZDataValue& a, const ZDataValue& b) { return a < b; }, &ZDataValue::LessThan},
        {"<=", [](const ZDataValue& a, const ZDataValue& b) { return a <= b; }, &ZDataValue::LessOrEqual},
        {">", [](const ZDataValue& a, const ZDataValue& b) { return a > b; }, &ZDataValue::GreaterThan},
        {">=", [](const ZDataValue& a, const ZDataValue& b) { return a >= b; }, &ZDataValue::GreaterOrEqual},
    };
    for (const ComparisonCase& c : ComparisonCases) {
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << operators[i].name);
            const bool answer = c.answers[i] == 'T';
            EXPECT_EQ(operators[i].compare(c.a, c.b), answer);
            // The evaluator's form never gives an empty value.
            const quint32 flags = ZDataValue::CombineAttributes(c.a.GetAttributes(), c.b.GetAttributes());
            // CombineAttributes returns flags without a kind, so the real kind is added here.
            // Selected 1 < Excluded 2 thus gives a real 1 with both flags, and even empty == empty
            // gives a real 1. An invalid bit in an operand is carried over in the same way.
            ExpectValue(operators[i].evaluate(c.a, c.b), {flags | Real, answer ? 1.0 : 0.0});
        }
    }
}

TEST(ZDataValue, ConstructionAndState)
{
    ExpectValue(ZDataValue(), {0, 0});
    ExpectValue(ZDataValue(2.5), {Real, 2.5});
    // The constructor replaces the kind it is given with real but keeps the other bits, so a flag
    // word copied from an imaginary value cannot make the new one imaginary.
    ExpectValue(ZDataValue(Imag | Sel | Bad, 2.5), {Real | Sel | Bad, 2.5});

    // Assigning a plain number changes the kind to real and keeps the flags, here Pending.
    ZDataValue assigned = Make(Imag | Pend, 1);
    assigned = 4.0;
    ExpectValue(assigned, {Real | Pend, 4});

    // Validity asks for a present, real value without an invalid bit and with a number that is not
    // NaN. Ordinary flags such as Selected do not matter. Each line after the first breaks one of
    // these conditions.
    EXPECT_TRUE(Make(Real | Sel, 1).IsValid());
    EXPECT_FALSE(E.IsValid());
    EXPECT_FALSE(Make(Imag, 1).IsValid());
    EXPECT_FALSE(Make(Real | 0x80000000, 1).IsValid());
    EXPECT_FALSE(Make(Real, NaN).IsValid());

    // Reading an imaginary value as a double gives NaN rather than 2, so it cannot slip into real
    // arithmetic. GetStoredValue is the call that returns the number whatever the kind.
    EXPECT_TRUE(std::isnan(Make(Imag, 2).ToDouble()));
    EXPECT_EQ(Make(0, 7).ToDouble(), 7);  // an empty value still answers its number

    // The kinds of both operands are dropped and only their flags joined, so a caller has to add
    // the kind of its result.
    EXPECT_EQ(ZDataValue::CombineAttributes(Real | Sel, Imag | Exc), Sel | Exc);

    // Clearing removes the flags and the number along with the kind, leaving the same state as a
    // default-constructed value.
    ZDataValue cleared = Make(Real | Sel, 3);
    cleared.Clear();
    ExpectValue(cleared, {0, 0});
}

TEST(ZDataValue, RawRecordIsTwelveLittleEndianBytes)
{
    // The record is 4 bytes of attributes and 8 of number. Where a double is aligned to 8 bytes,
    // padding would stretch it to 16 and three records to 48, which would break code that steps
    // through raw data 12 bytes at a time.
    static_assert(sizeof(ZDataValue[3]) == 36, "records lie back to back");

    ZDataValue value;
    // The return value is the size of a record, so a caller can advance by it. As in the
    // constructor, the imaginary kind is replaced by real.
    EXPECT_EQ(value.SetWithAttributes(1.5, Imag | Pend | Exc), 12);
    ExpectValue(value, {Real | Pend | Exc, 1.5});

    unsigned char raw[12];
    EXPECT_EQ(ZDataValue::CopyRaw(&value, raw), 12);
    // The first four bytes are 0x00020401 with the lowest byte first: real 1, Pending 0x400 and
    // Excluded 0x20000. The other eight are 1.5, whose bits are 0x3FF8000000000000.
    const unsigned char expected[12] = {0x01, 0x04, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    EXPECT_EQ(std::memcmp(raw, expected, 12), 0);

    ZDataValue back;
    // The same call works in both directions, from a value to bytes above and from bytes to a
    // value here.
    ZDataValue::CopyRaw(raw, &back);
    ExpectValue(back, {Real | Pend | Exc, 1.5});
}

// Unlike operator+, this call does not look at the kind. The empty source ends up with 10 stored
// while its attributes stay 0, and imaginary 2 becomes imaginary 12, where adding with the
// operator would give {0, 0}.
TEST(ZDataValue, CopyPlusOffsetAddsWhateverTheKind)
{
    const ZDataValue sources[] = {Make(Real | Sel, 1.5), E, Make(Imag, 2)};
    ZDataValue copies[3];
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ZDataValue::CopyPlusOffset(&copies[i], &sources[i], 10), 12);
    ExpectValue(copies[0], {Real | Sel, 11.5});
    ExpectValue(copies[1], {0, 10});
    ExpectValue(copies[2], {Imag, 12});
}

// Saving only sets attributes on the element it is handed, so the element need not be inserted
// into the document.
QDomElement SavedElement(QDomDocument& document, const ZDataValue& value)
{
    QDomElement element = document.createElement(QStringLiteral("V"));
    value.SaveToXml(element);
    return element;
}

TEST(ZDataValue, XmlRoundTripKeepsEveryDouble)
{
    // The numbers are picked to expose lost digits: 0.1 and 1/3 have no exact binary form,
    // 1.7976931348623157e308 is the largest double, and 123456789012345678 lies above 2^53, where
    // not every integer can be represented.
    const double numbers[] = {1.23456789, 0.1, 1.0 / 3.0, -2.5e-300, 1.7976931348623157e308, 0.0, 123456789012345678.0};
    QDomDocument document;
    for (double number : numbers) {
        SCOPED_TRACE(number);
        const ZDataValue value = Make(Real | Pend | Sel, number);
        QDomElement element = SavedElement(document, value);
        EXPECT_EQ(element.attribute("Attribute"), QString::number(Real | Pend | Sel));
        ZDataValue loaded;
        loaded.LoadFromXml(element);
        EXPECT_EQ(loaded.GetAttributes(), value.GetAttributes());
        // Comparing the 12 bytes is stricter than EXPECT_DOUBLE_EQ, which would accept a result
        // that is off in the last bits. On failure the saved text is printed.
        EXPECT_EQ(std::memcmp(&loaded, &value, 12), 0) << element.attribute("Value").toStdString();
    }
}

TEST(ZDataValue, XmlWritesShortTextAndReadsOlderForms)
{
    QDomDocument document;
    // The text is the short form that still reads back to the same double, not one padded to 17
    // digits. The attribute word is decimal: real 1 plus Pending 1024 is 1025.
    QDomElement element = SavedElement(document, Make(Real | Pend, 1.23456789));
    EXPECT_EQ(element.attribute("Value"), "1.23456789");
    EXPECT_EQ(element.attribute("Attribute"), "1025");
    EXPECT_EQ(SavedElement(document, ZDataValue(0.1)).attribute("Value"), "0.1");

    // A number saved with only six significant digits must still load, and it loads as exactly
    // that rounded number.
    QDomElement old = document.createElement("V");
    old.setAttribute("Value", "1.23457");
    old.setAttribute("Attribute", "1");
    ZDataValue loaded;
    loaded.LoadFromXml(old);
    ExpectValue(loaded, {Real, 1.23457});

    // The target still holds 1.23457 from the step above, so {0, 0} proves that missing attributes
    // reset the value instead of being skipped.
    QDomElement bare = document.createElement("V");
    loaded.LoadFromXml(bare);
    ExpectValue(loaded, {0, 0});
}

TEST(ZDataValue, XmlRoundTripOfSpecialNumbers)
{
    QDomDocument document;
    // The words written for NaN and the infinities must be understood again by the loader. The NaN
    // is imaginary to show that loading restores the kind as saved, although the constructors
    // would turn it into real.
    const ZDataValue values[] = {Make(Imag, NaN), Make(Real, Infinity), Make(Real, -Infinity)};
    for (const ZDataValue& value : values) {
        ZDataValue loaded;
        loaded.LoadFromXml(SavedElement(document, value));
        EXPECT_EQ(loaded.GetAttributes(), value.GetAttributes());
        // NaN never equals itself, so the plain comparison below would fail even after a correct
        // round trip.
        if (std::isnan(value.GetStoredValue()))
            EXPECT_TRUE(std::isnan(loaded.GetStoredValue()));
        else
            EXPECT_EQ(loaded.GetStoredValue(), value.GetStoredValue());
    }
}

}  // namespace

}  // namespace ZDataValueTests
