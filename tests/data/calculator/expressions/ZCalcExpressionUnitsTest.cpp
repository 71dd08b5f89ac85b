#include <gtest/gtest.h>

#include "data/calculator/expressions/ExpressionFixture.h"
#include "data/measurements/single/ZExperimentalConstant.h"
#include "data/values/UnitTestUnits.h"

namespace CalculatorTest {
namespace {

using AdapterTests::Celsius;
using AdapterTests::Centimetre;
using AdapterTests::Fahrenheit;
using AdapterTests::Metre;

constexpr int kNoUnit = -1;
constexpr int kAnyGenericType = 7;

// A constant is held in its base unit; a reference to it answers in the
// reference's unit, which is the constant's shown unit when none is written.
class UnitReferenceTest : public ExpressionTest {
protected:
    ZExperimentalConstant* AddConstant(const QString& name, int baseUnit, int shownUnit, double value)
    {
        auto* constant = new ZExperimentalConstant(QUuid::createUuid(), true);
        if (baseUnit != kNoUnit)
            constant->SetGenericTypeAndUnits(kAnyGenericType, baseUnit, true, false, 0);
        if (shownUnit != kNoUnit)
            constant->SetDefaultUnit(shownUnit);
        repository->RegisterSingleValueSource(name, constant, ZDataValue(value));
        return constant;
    }
    // The folded value of the formula, as the container computes it.
    static double ConstantOf(ZCalcExpression& expression)
    {
        bool valid = false;
        ZDataValue value;
        EXPECT_TRUE(expression.GetConstantValue(valid, value));
        EXPECT_TRUE(valid);
        return value.ToDouble();
    }

    AdapterTests::UnitTestUnits units;
};

TEST_F(UnitReferenceTest, AReferenceConvertsTheConstantFromItsBaseUnit)
{
    const struct {
        const char* name;
        int baseUnit;
        int shownUnit;
        double stored;
        double expected;  // by hand
    } cases[] = {
        {"L", Metre, Centimetre, 2.0, 200.0},
        {"T", Celsius, Fahrenheit, 100.0, 212.0},
        {"Tc", Celsius, Fahrenheit, -40.0, -40.0},
        {"Same", Metre, Metre, 2.5, 2.5},
        {"n", kNoUnit, kNoUnit, 7.0, 7.0},
    };
    for (const auto& c : cases) {
        AddConstant(QString::fromLatin1(c.name), c.baseUnit, c.shownUnit, c.stored);
        std::unique_ptr<ZCalcExpression> expression = Analysed(QByteArray("[") + c.name + "] * 1");
        ASSERT_TRUE(expression) << c.name;
        EXPECT_DOUBLE_EQ(ConstantOf(*expression), c.expected) << c.name;
    }
}

TEST_F(UnitReferenceTest, AUnitChangedAfterParsingIsConvertedFromAtEvaluation)
{
    ZExperimentalConstant* length = AddConstant(QStringLiteral("L"), Metre, Centimetre, 2.0);
    std::unique_ptr<ZCalcExpression> expression = Parse("[L] + 0");
    ASSERT_TRUE(expression);
    // The reference was parsed in centimetres; the 2 now means 2 cm.
    length->SetGenericTypeAndUnits(kAnyGenericType, Centimetre, false, true, 0);
    ZCalcChecker record;
    expression->InitFreshChecker(record);
    expression->Analyse(record, nullptr, nullptr, true);
    EXPECT_DOUBLE_EQ(ConstantOf(*expression), 2.0);
}

}  // namespace
}  // namespace CalculatorTest
