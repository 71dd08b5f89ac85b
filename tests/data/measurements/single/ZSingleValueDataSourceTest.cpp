/*
 * Feeds values to a single-value source and checks which ones it keeps and which it reports
 * through its change event. Each parameterised run seeds the source if needed, attaches a
 * listener, calls SetValue once and then compares the held value with the recorded events, both as
 * raw records. A last test covers the interface pointer and a freshly made constant adapter.
 */
#include <gtest/gtest.h>

#include <QtCore/QList>

#include <limits>
#include <memory>
#include <ostream>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/adapters/ZConstantDataAdapter.h"
#include "data/measurements/single/FakeSingleValueSource.h"

namespace ZSingleValueDataSourceTests {

namespace {

using TestSupport::FakeSingleValueSource;
using ZData::ISingleValueDataSource;
using ZData::ZSingleValueChangedEventArgs;

// A value as its raw record, so that kinds and flags are compared exactly.
struct Raw {
    quint32 attributes;
    double number;

    // The number is compared with ==, so a record holding NaN would not even equal itself. The NaN
    // case is unaffected because its value is refused and only the held and earlier records are
    // compared.
    bool operator==(const Raw& other) const = default;
    friend void PrintTo(const Raw& raw, std::ostream* os)
    {
        *os << "{0x" << std::hex << raw.attributes << std::dec << ", " << raw.number << "}";
    }
};

Raw RawOf(const ZDataValue& value)
{
    return {value.GetAttributes(), value.GetStoredValue()};
}

struct Change {
    ISingleValueDataSource* sender;
    Raw oldValue;
    Raw newValue;
};

// Keeps copies of each event's values, since the arguments arrive by reference and the tests look
// at them after SetValue has returned.
class ValueListener : public ZEventHandlerHost {
public:
    explicit ValueListener(ISingleValueDataSource& source)
    {
        source.ZSingleValueChanged.AddHandler(
            ZTwoArgDelegate<ValueListener, ValueListener, ISingleValueDataSource&, ZSingleValueChangedEventArgs&>(
                this, &ValueListener::OnChanged));
    }

    QList<Change> changes;

private:
    void OnChanged(ISingleValueDataSource& sender, ZSingleValueChangedEventArgs& args)
    {
        changes.append({&sender, RawOf(args.oldValue), RawOf(args.newValue)});
    }
};

ZDataValue WithAttributes(quint32 attributes, double number)
{
    ZDataValue value(number);
    value.SetAttributes(attributes);
    return value;
}

const quint32 kReal = ZDataValue::KindReal;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct SetValueCase {
    const char* name;
    bool startsEmpty;  // else it holds the number 1.0
    ZDataValue value;
    // True demands the new record and exactly one event; false demands the old record and no
    // event.
    bool stored;
};

class SingleValueSetTest : public testing::TestWithParam<SetValueCase> {};

TEST_P(SingleValueSetTest, StoresOnlyANewUsableNumberAndAnnouncesIt)
{
    const SetValueCase& test = GetParam();
    FakeSingleValueSource source;
    if (!test.startsEmpty) {
        ASSERT_EQ(source.SetValue(ZDataValue(1.0)), ZDataResultCode::NoError);
    }
    ZDataValue before;
    // Reading the start state gives the old value the event must carry, also for an empty source.
    source.GetValue(before);
    // Attached after the seeding, so the 1.0 stored above does not count as a change.
    ValueListener listener(source);

    // A refused value gives NoError as well, so the result code alone does not tell whether the
    // value was taken.
    EXPECT_EQ(source.SetValue(test.value), ZDataResultCode::NoError);

    ZDataValue held;
    EXPECT_EQ(source.GetValue(held), ZDataResultCode::NoError);
    if (!test.stored) {
        EXPECT_EQ(RawOf(held), RawOf(before));
        EXPECT_TRUE(listener.changes.isEmpty());
        return;
    }
    EXPECT_EQ(RawOf(held), RawOf(test.value));
    ASSERT_EQ(listener.changes.size(), 1);
    EXPECT_EQ(listener.changes[0].sender, static_cast<ISingleValueDataSource*>(&source));
    EXPECT_EQ(listener.changes[0].oldValue, RawOf(before));
    EXPECT_EQ(listener.changes[0].newValue, RawOf(test.value));
}

// Against a held 1.0, the value 1.0 + 1e-12 is new because no tolerance applies, while 1.0 with
// the Selected flag is dropped, flag and all, because only the number decides. Case names become
// test name suffixes, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, SingleValueSetTest,
    testing::Values(SetValueCase{"FirstNumber", true, ZDataValue(9.81), true},
                    // An empty value holds 0.0 too, yet 0 is a new value for it.
                    SetValueCase{"ZeroOnAnEmptyValue", true, ZDataValue(0.0), true},
                    SetValueCase{"AnotherNumber", false, ZDataValue(2.0), true},
                    SetValueCase{"NumbersCompareExactly", false, ZDataValue(1.0 + 1e-12), true},
                    SetValueCase{"FlagsTravelWithTheNumber", false, ZDataValue(ZDataValue::Selected, 3.0), true},
                    SetValueCase{"SameNumber", false, ZDataValue(1.0), false},
                    SetValueCase{"SameNumberOtherFlags", false, ZDataValue(ZDataValue::Selected, 1.0), false},
                    SetValueCase{"NaN", false, ZDataValue(kNaN), false},
                    SetValueCase{"Empty", false, ZDataValue(), false},
                    SetValueCase{"Imaginary", false, WithAttributes(ZDataValue::KindImaginary, 2.0), false},
                    SetValueCase{"InvalidBit28", false, WithAttributes(kReal | 0x10000000, 2.0), false},
                    SetValueCase{"InvalidBit29", false, WithAttributes(kReal | 0x20000000, 2.0), false},
                    SetValueCase{"InvalidBit30", false, WithAttributes(kReal | 0x40000000, 2.0), false},
                    SetValueCase{"InvalidBit31", false, WithAttributes(kReal | 0x80000000, 2.0), false}),
    [](const testing::TestParamInfo<SetValueCase>& info) { return info.param.name; });

TEST(SingleValueDataSourceTest, MakesConstantAdaptersAndRaisesThroughItsFace)
{
    FakeSingleValueSource source;
    EXPECT_EQ(source.GetSingleValueInterface(), static_cast<ISingleValueDataSource*>(&source));

    // The caller owns the returned adapter; declared after the source, it is destroyed before it.
    std::unique_ptr<ZConstantDataAdapter> adapter(source.CreateConstantAdapter());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetSource(), &source);
    EXPECT_EQ(adapter->GetUpstream(), nullptr);
    EXPECT_EQ(adapter->GetDownstream(), nullptr);
}

}  // namespace

}  // namespace ZSingleValueDataSourceTests
