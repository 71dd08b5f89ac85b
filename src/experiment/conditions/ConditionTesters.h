#pragma once

#include "data/values/ZDataValue.h"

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

    const ZDataValue& GetLevel() const { return m_level; }

    // The tester of a behaviour code with the level: none (null) for
    // "Immediate" and for codes outside 0 to 6.
    static std::unique_ptr<ConditionTester> Make(int behavior, const ZDataValue& level);

protected:
    // CompareWithTolerance of the value against the level, or 2 when either
    // is not a number (such a pair meets no test).
    int CompareToLevel(double value) const;
    static int CompareNumbers(double a, double b);

    ZDataValue m_level;
};

// Every value passes.
class NoTest final : public ConditionTester {
public:
    NoTest() : ConditionTester(ZDataValue(0.0)) {}
    bool Test(const ZDataValue&) override { return true; }
};

class ValueAboveTest final : public ConditionTester {
public:
    using ConditionTester::ConditionTester;
    bool Test(const ZDataValue& value) override;
};

class ValueBelowTest final : public ConditionTester {
public:
    using ConditionTester::ConditionTester;
    bool Test(const ZDataValue& value) override;
};

class ValueEqualsTest final : public ConditionTester {
public:
    using ConditionTester::ConditionTester;
    bool Test(const ZDataValue& value) override;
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
