#pragma once

#include "data/values/ZDataValue.h"

#include <cmath>
#include <memory>

// Whether one value meets a condition's test against its level. Values are
// compared with the absolute tolerance 2^-52; an imaginary value reads as
// NaN, and NaN never meets a level test.
class ConditionTester {
public:
    static constexpr double Tolerance = 2.220446049250313e-16;

    explicit ConditionTester(const ZDataValue& level) : m_level(level) {}
    virtual ~ConditionTester() = default;
    ConditionTester(const ConditionTester&) = delete;
    ConditionTester& operator=(const ConditionTester&) = delete;

    // Makes an edge tester forget its previous value; the others do nothing.
    virtual void Reset() {}
    virtual bool Test(const ZDataValue& value) = 0;
    // The index of the first of the values that can be compared (see
    // IsComparable) and passes, each tested in order; -1 when none does.
    virtual int FindFirstPass(const ZDataValue* values, int count);

    // Not excluded, a present real number, no invalid bit, not NaN.
    static bool IsComparable(const ZDataValue& value)
    {
        // The flags and the kind in one test: it runs for every sample.
        constexpr quint32 Tested = ZDataValue::Excluded | ZDataValue::InvalidMask | ZDataValue::KindMask;
        return (value.GetAttributes() & Tested) == ZDataValue::KindReal && !std::isnan(value.GetStoredValue());
    }

    const ZDataValue& GetLevel() const { return m_level; }
    // Moves the level; an edge tester keeps its previous value.
    void SetLevel(const ZDataValue& level) { m_level = level; }

    // The tester of a behaviour code with the level: none (null) for
    // "Immediate" and for codes outside 0 to 6.
    static std::unique_ptr<ConditionTester> Make(int behavior, const ZDataValue& level);

protected:
    // CompareWithTolerance of a and b (0 within the tolerance, else -1 when
    // a < b, else 1), or 2 when either is not a number (such a pair meets no
    // test). Inline: it runs for every sample a condition watches.
    static int CompareNumbers(double a, double b)
    {
        if (std::isnan(a) || std::isnan(b))
            return NotComparable;
        if (Tolerance > std::fabs(b - a))
            return 0;
        return a < b ? -1 : 1;
    }
    int CompareToLevel(double value) const { return CompareNumbers(value, m_level.ToDouble()); }

    static constexpr int NotComparable = 2;
    ZDataValue m_level;
};

// The tests against the level alone. Derived::PassesNumbers(value, level)
// decides for a value and a level that are both numbers (not NaN), in the
// order CompareNumbers gives them; a NaN on either side passes only where
// Derived::PassesEverything. So a block of values is tested without a virtual
// call per value, with the level read and checked once.
template <class Derived>
class LevelTester : public ConditionTester {
public:
    using ConditionTester::ConditionTester;
    static constexpr bool PassesEverything = false;

    static bool Passes(double value, double level)
    {
        return Derived::PassesEverything ||
               (!std::isnan(value) && !std::isnan(level) && Derived::PassesNumbers(value, level));
    }
    bool Test(const ZDataValue& value) final { return Passes(value.ToDouble(), m_level.ToDouble()); }
    int FindFirstPass(const ZDataValue* values, int count) final
    {
        const double level = m_level.ToDouble();
        if (!Derived::PassesEverything && std::isnan(level))
            return -1;
        // The order test first: until a condition is met it fails for nearly
        // every value, and on a stored number that cannot be compared its
        // answer is simply not used.
        for (int i = 0; i < count; ++i)
            if (Derived::PassesNumbers(values[i].GetStoredValue(), level) && IsComparable(values[i]))
                return i;
        return -1;
    }
};

// Every value passes.
class NoTest final : public LevelTester<NoTest> {
public:
    NoTest() : LevelTester(ZDataValue(0.0)) {}
    static constexpr bool PassesEverything = true;
    static bool PassesNumbers(double, double) { return true; }
};

class ValueAboveTest final : public LevelTester<ValueAboveTest> {
public:
    using LevelTester::LevelTester;
    // At or above the level, or below it by less than the tolerance; the
    // difference of two equal infinities is NaN, which passes as their
    // comparison does.
    static bool PassesNumbers(double value, double level) { return !(level - value >= Tolerance); }
};

class ValueBelowTest final : public LevelTester<ValueBelowTest> {
public:
    using LevelTester::LevelTester;
    // The mirror of ValueAboveTest.
    static bool PassesNumbers(double value, double level) { return !(value - level >= Tolerance); }
};

class ValueEqualsTest final : public LevelTester<ValueEqualsTest> {
public:
    using LevelTester::LevelTester;
    static bool PassesNumbers(double value, double level) { return Tolerance > std::fabs(level - value); }
};

// The edge tests: the first value after construction or Reset only becomes
// the previous value; a value at the level counts on both sides.
class EdgeTester : public ConditionTester {
public:
    using ConditionTester::ConditionTester;
    void Reset() override { m_hasPrevious = false; }
    bool Test(const ZDataValue& value) final;

protected:
    // Whether the move from the previous value to this one crosses the level.
    virtual bool Crosses(double previous, double value) const = 0;

private:
    double m_previous = 0.0;
    bool m_hasPrevious = false;
};

class ValueRisesAboveTest final : public EdgeTester {
public:
    using EdgeTester::EdgeTester;

protected:
    bool Crosses(double previous, double value) const override;
};

class ValueFallsBelowTest final : public EdgeTester {
public:
    using EdgeTester::EdgeTester;

protected:
    bool Crosses(double previous, double value) const override;
};
