/*
 * Checks the fields that the ZAdapterSettings factories fill in. A table lists one request per
 * row; the test copies it and compares action, adapter type, rank and three QVariant parameters.
 * ExpectParameter compares type and value separately. NaN has its own test because it is unequal
 * to itself.
 */
#include <gtest/gtest.h>

#include "data/values/ZAdapterSettings.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <cmath>

namespace {

// A parameter as it must come out: its QVariant type and its value as text
// (a null QVariant is the invalid type).
struct Parameter {
    int type;
    QVariant value;
};

struct RequestCase {
    const char* name;
    ZAdapterSettings settings;
    int action;
    int adapterType;
    int rank;
    Parameter first;
    Parameter second;
    Parameter third;
};

// The defaults differ by position: an unset first or second parameter is a double 0.0, an unset
// third one is an invalid QVariant.
const Parameter Zero{QMetaType::Double, 0.0};
const Parameter Null{QMetaType::UnknownType, QVariant()};

void ExpectParameter(const QVariant& actual, const Parameter& expected, const char* which)
{
    // QVariant equality can convert between numeric types, so an Int 7 could equal a UInt 7; the
    // type needs its own check.
    EXPECT_EQ(actual.userType(), expected.type) << which;
    EXPECT_EQ(actual, expected.value) << which;
}

TEST(ZAdapterSettings, RequestsCarryTheirActionTypeRankAndTypedParameters)
{
    // Smoothing and quick calc store a signed Int, while the preview requests store their leading
    // numbers as UInt. Value objects are unwrapped: ZDataValue(2.5) arrives as a plain Double and
    // ZStringDataValue as a QString.
    const RequestCase cases[] = {
        {"null", ZAdapterSettings::Null, 0, 0, 0, Zero, Zero, Null},
        {"default", ZAdapterSettings(), 0, 0, 0, Zero, Zero, Null},
        {"remove", ZAdapterSettings::MakeRemoveRequest(1010), 2, 1010, 0, Zero, Zero, Null},
        {"smoothing", ZAdapterSettings::MakeSmoothingRequest(7), 4, 1010, 49, {QMetaType::Int, 7}, Zero, Null},
        {"quick calc", ZAdapterSettings::MakeQuickCalcRequest(3), 4, 1006, 75, {QMetaType::Int, 3}, Zero, Null},
        {"fixed value", ZAdapterSettings::MakePreviewFixedValueRequest(5, 9, ZDataValue(2.5)), 4, 1013, 1,
         {QMetaType::UInt, 5u}, {QMetaType::UInt, 9u}, {QMetaType::Double, 2.5}},
        {"fixed length", ZAdapterSettings::MakePreviewFixedLengthRequest(4, 0.25), 4, 1014, 2,
         {QMetaType::UInt, 4u}, {QMetaType::Double, 0.25}, Null},
        {"sliding window", ZAdapterSettings::MakePreviewSlidingWindowRequest(2, 30), 4, 1015, 3,
         {QMetaType::UInt, 2u}, {QMetaType::UInt, 30u}, Null},
        {"fixed string", ZAdapterSettings::MakePreviewFixedStringRequest(1, 6, ZStringDataValue("pH 7")), 4, 1016,
         4, {QMetaType::UInt, 1u}, {QMetaType::UInt, 6u}, {QMetaType::QString, QString("pH 7")}},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies must carry all six fields.
        const ZAdapterSettings copy = c.settings;
        EXPECT_EQ(copy.action, c.action);
        EXPECT_EQ(copy.adapterType, c.adapterType);
        EXPECT_EQ(copy.rank, c.rank);
        ExpectParameter(copy.first, c.first, "first");
        ExpectParameter(copy.second, c.second, "second");
        ExpectParameter(copy.third, c.third, "third");
    }
}

TEST(ZAdapterSettings, FixedValueOfAnImaginaryValueIsNaN)
{
    ZDataValue imaginary(2.0);
    // Marking the value imaginary takes away its real number, so the request carries NaN instead
    // of 2.0, still typed as Double.
    imaginary.SetAttributes(ZDataValue::KindImaginary);
    const ZAdapterSettings settings = ZAdapterSettings::MakePreviewFixedValueRequest(0, 1, imaginary);
    EXPECT_EQ(settings.third.userType(), QMetaType::Double);
    EXPECT_TRUE(std::isnan(settings.third.toDouble()));
}

}  // namespace
