/*
 * Reads, searches and edits values through a converting adapter that sits on a fake source holding
 * 1.25, 0.5 and 3.0. The source counts in metres and the reader in centimetres, so values coming
 * down are expected times 100 and values going up divided by 100. The source can be told to fail,
 * and it records the edits and the last search that reach it, which is how the upward direction is
 * checked. Calls of the same kind are wrapped in lambdas of one signature and run through shared
 * parameterised tests. In the edit tables the case name is also the operation name the source must
 * have recorded.
 */
#include "data/adapters/FakeSourceAdapter.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/values/UnitTestUnits.h"

#include "support/TestLocale.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <functional>
#include <memory>

namespace ZUnitConverterAdapterTests {

namespace {

using namespace AdapterTests;
using Code = ZDataResultCode;

// Members are destroyed in reverse order, so the converter goes before the source it points to,
// and the locale and the units outlive both adapters.
class UnitConverterTest : public ::testing::Test {
protected:
    UnitConverterTest() : source({1.25, 0.5, 3.0})
    {
        // The base unit is the one the source stores, and the converter unit is the one the reader
        // sees. A stored 1.25 therefore reads as 125.
        converter.GetConverter().SetBaseUnit(Metre);
        converter.GetConverter().SetConverterUnit(Centimetre);
        converter.SetUpstream(&source);
    }
    // The destructor body runs while all members still exist, so the chain is undone before the
    // converter or the source is destroyed.
    ~UnitConverterTest() override { converter.RemoveFromChain(); }

    TestSupport::TestLocale locale;
    UnitTestUnits units;
    FakeSourceAdapter source;
    ZUnitConverterAdapter converter;
};

// Brings reads with different signatures to one shape: fill a value for row 0 and return the
// result code. The name becomes part of the test name, so it may hold only letters, digits and
// underscores.
struct ReadCase {
    const char* name;
    std::function<Code(const ZDataAdapter&, ZDataValue&)> read;
};

class UnitConverterReadTest : public UnitConverterTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(UnitConverterReadTest, ConvertsTheValueFromTheBaseUnit)
{
    ZDataValue value;
    ASSERT_EQ(GetParam().read(converter, value), Code::NoError);
    // Row 0 holds 1.25 m, and 1.25 × 100 = 125.
    EXPECT_DOUBLE_EQ(value.ToDouble(), 125.0);
}

TEST_P(UnitConverterReadTest, PassesAnUpstreamErrorWithoutConverting)
{
    source.failWith = Code::StorageBufferError;
    // The value starts at 1.0 so that a conversion done in spite of the error would show as 100.
    ZDataValue value(1.0);
    EXPECT_EQ(GetParam().read(converter, value), Code::StorageBufferError);
    EXPECT_EQ(value.ToDouble(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, UnitConverterReadTest,
    ::testing::Values(
        ReadCase{"GetDependentValue", [](const ZDataAdapter& a, ZDataValue& v) { return a.GetDependentValue(0, v); }},
        ReadCase{"GetDependentValues",
                 [](const ZDataAdapter& a, ZDataValue& v) {
                     // The row is copied out only on success. After an error the caller's value
                     // must stay as it was, because the error test compares it with its start
                     // value of 1.0.
                     QVector<ZDataValue> values;
                     unsigned count = 1;
                     const Code code = a.GetDependentValues(0, count, values);
                     if (code == Code::NoError)
                         v = values.value(0);
                     return code;
                 }},
        ReadCase{"FindIndexForValue",
                 [](const ZDataAdapter& a, ZDataValue& v) {
                     // Row 0 has the independent value 0.0, so the search ends on the same 1.25 as
                     // the other reads. The index found is not compared here.
                     unsigned index = 0;
                     return a.FindIndexForValue(Number(0.0), index, v);
                 }},
        ReadCase{"LookUpValue", [](const ZDataAdapter& a, ZDataValue& v) { return a.LookUpValue(Number(0.0), v); }}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(UnitConverterTest, ConvertsEveryValueOfABlockAndTheLastValues)
{
    QVector<ZDataValue> values;
    // Asks for five rows where the source has three, so the block must come back shortened to
    // three converted values.
    unsigned count = 5;
    ASSERT_EQ(converter.GetDependentValues(0, count, values), Code::NoError);
    ASSERT_EQ(values.size(), 3);
    EXPECT_DOUBLE_EQ(values[1].ToDouble(), 50.0);
    EXPECT_DOUBLE_EQ(values[2].ToDouble(), 300.0);
    ZDataValue last;
    ASSERT_EQ(converter.GetLastDependentValue(last), Code::NoError);
    EXPECT_DOUBLE_EQ(last.ToDouble(), 300.0);
    // The last stored value is a separate call from the last dependent value, and it must be
    // converted as well: 3.0 becomes 300.
    ASSERT_EQ(converter.GetLastStoredValue(last), Code::NoError);
    EXPECT_DOUBLE_EQ(last.ToDouble(), 300.0);
}

TEST_F(UnitConverterTest, IndependentValuesAndTextsPassUnconverted)
{
    ZDataValue independent;
    ASSERT_EQ(converter.GetIndependentValue(2, independent), Code::NoError);
    // Row 2 has the independent value 2.0. Had the factor been applied to it too, it would read
    // 200.
    EXPECT_EQ(independent.ToDouble(), 2.0);
    ZStringDataValue text;
    ZStringDataValue stored;
    ASSERT_EQ(converter.GetDependentValueText(0, text), Code::NoError);
    // The expected text is taken from the source itself, so the comparison does not depend on how
    // the source formats its numbers.
    ASSERT_EQ(source.GetDependentValueText(0, stored), Code::NoError);
    EXPECT_EQ(text.GetText(), stored.GetText());
}

TEST_F(UnitConverterTest, SearchesInTheBaseUnit)
{
    EXPECT_EQ(converter.FindNearestIndex(Number(150.0), false, false), 2u);
    // The source keeps the number it was asked for. 150 / 100 = 1.5 shows the conversion directly,
    // which the index alone does not.
    EXPECT_DOUBLE_EQ(source.lastSearched.ToDouble(), 1.5);
}

TEST_F(UnitConverterTest, TransformsAfterTheUpstream)
{
    // The order shows in the result: adding first gives (1 + 1) × 100 = 200, while converting
    // first would give 1 × 100 + 1 = 101.
    source.transformAddend = 1.0;
    ZDataValue value(1.0);
    converter.TransformValue(value);
    EXPECT_DOUBLE_EQ(value.ToDouble(), 200.0);
}

TEST_F(UnitConverterTest, ConvertsOffsetUnitsBothWays)
{
    converter.GetConverter().SetBaseUnit(Celsius);
    converter.GetConverter().SetConverterUnit(Fahrenheit);
    // These units differ by an offset as well as a factor: 100 × 9/5 + 32 = 212 on the way down,
    // and (32 − 32) × 5/9 = 0 on the way up.
    source.dependent = {Number(100.0)};
    ZDataValue value;
    ASSERT_EQ(converter.GetDependentValue(0, value), Code::NoError);
    EXPECT_DOUBLE_EQ(value.ToDouble(), 212.0);
    ASSERT_EQ(converter.AppendPoint(Number(0.0), Number(32.0)), Code::NoError);
    // The expected value is 0, where a comparison by relative closeness would reject even a tiny
    // rounding remainder, so an absolute tolerance is used.
    EXPECT_NEAR(source.edits.last().dependent[0].ToDouble(), 0.0, 1e-12);
}

// Every edit that carries dependent values, called with the value 250 (cm).
struct EditCase {
    // Must match the operation name the source records for the call, since the test compares the
    // two.
    const char* name;
    std::function<Code(ZDataAdapter&, const QVector<ZDataValue>&)> edit;
};

class UnitConverterEditTest : public UnitConverterTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(UnitConverterEditTest, ReachesTheUpstreamInTheBaseUnitWithoutTouchingTheCaller)
{
    const QVector<ZDataValue> independent{Number(4.0)};
    const QVector<ZDataValue> given{Number(250.0)};
    ASSERT_EQ(GetParam().edit(converter, given), Code::NoError);
    ASSERT_EQ(source.edits.size(), 1);
    EXPECT_EQ(source.edits[0].operation, QString::fromLatin1(GetParam().name));
    ASSERT_EQ(source.edits[0].dependent.size(), 1);
    EXPECT_DOUBLE_EQ(source.edits[0].dependent[0].ToDouble(), 2.5);
    // The converted number has to be written to a copy. The caller's list must still hold 250
    // after the source has received 2.5.
    EXPECT_EQ(given[0].ToDouble(), 250.0);
    // SetDependentValues carries no independent values, so the list may be empty. Where there is
    // one, its 4.0 must arrive unconverted.
    if (!source.edits[0].independent.isEmpty()) {
        EXPECT_EQ(source.edits[0].independent[0].ToDouble(), 4.0);
    }
}

TEST_P(UnitConverterEditTest, AnswersNoConnectionWithoutAnUpstream)
{
    // The fixture's destructor calls RemoveFromChain once more, so the call must also work on an
    // adapter that is no longer linked.
    converter.RemoveFromChain();
    EXPECT_EQ(GetParam().edit(converter, {Number(250.0)}), Code::NoDataConnection);
}

// Stands at namespace scope so that the lambdas below can use it without a capture.
const ZDataValue Four(4.0);

INSTANTIATE_TEST_SUITE_P(
    Edits, UnitConverterEditTest,
    ::testing::Values(
        EditCase{"WritePoint", [](ZDataAdapter& a, const QVector<ZDataValue>& v) { return a.WritePoint(1, Four, v[0]); }},
        EditCase{"AppendPoint", [](ZDataAdapter& a, const QVector<ZDataValue>& v) { return a.AppendPoint(Four, v[0]); }},
        EditCase{"InsertPoint",
                 [](ZDataAdapter& a, const QVector<ZDataValue>& v) { return a.InsertPoint(1, Four, v[0]); }},
        EditCase{"SetPoint", [](ZDataAdapter& a, const QVector<ZDataValue>& v) { return a.SetPoint(1, Four, v[0]); }},
        EditCase{"AppendPoints", [](ZDataAdapter& a, const QVector<ZDataValue>& v) { return a.AppendPoints({Four}, v); }},
        EditCase{"InsertPoints",
                 [](ZDataAdapter& a, const QVector<ZDataValue>& v) { return a.InsertPoints(1, {Four}, v); }},
        EditCase{"SetPoints", [](ZDataAdapter& a, const QVector<ZDataValue>& v) { return a.SetPoints(1, {Four}, v); }},
        EditCase{"SetDependentValues",
                 [](ZDataAdapter& a, const QVector<ZDataValue>& v) { return a.SetDependentValues(1, v); }}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Every edit that carries a text.
struct TextEditCase {
    const char* name;
    std::function<Code(ZDataAdapter&, const ZStringDataValue&)> edit;
};

class UnitConverterTextEditTest : public UnitConverterTest, public ::testing::WithParamInterface<TextEditCase> {
protected:
    // Sends one text through the edit under test and returns what reached the source. The record
    // is cleared first, so a test can call this repeatedly and still expect exactly one edit. It
    // returns a value, which rules out ASSERT macros, hence the check for an empty list before the
    // first edit is read.
    QString Passed(const QString& typed)
    {
        source.edits.clear();
        EXPECT_EQ(GetParam().edit(converter, ZStringDataValue(typed)), Code::NoError);
        EXPECT_EQ(source.edits.size(), 1);
        return source.edits.isEmpty() ? QString() : source.edits[0].text.GetText();
    }
};

TEST_P(UnitConverterTextEditTest, WritesANumericTextInTheBaseUnit)
{
    EXPECT_EQ(Passed(QStringLiteral("250")), QStringLiteral("2.5"));
    // As many decimals as the converted number needs, or as were typed.
    EXPECT_EQ(Passed(QStringLiteral("12.50")), QStringLiteral("0.125"));
    // 12.5 / 100 = 0.125 needs three decimals. Two typed decimals are too few, so three are
    // written; four typed decimals are kept, giving 0.1250.
    EXPECT_EQ(Passed(QStringLiteral("12.5000")), QStringLiteral("0.1250"));
    EXPECT_EQ(source.edits[0].operation, QString::fromLatin1(GetParam().name));
}

TEST_P(UnitConverterTextEditTest, PassesOtherTextsUnchanged)
{
    EXPECT_EQ(Passed(QStringLiteral("abc")), QStringLiteral("abc"));
    // With value type 2 even a numeric text goes through as typed.
    converter.SetValueType(2);
    EXPECT_EQ(Passed(QStringLiteral("250")), QStringLiteral("250"));
    // Type 1 is set again so that the last check rests on the equal units and not on the value
    // type.
    converter.SetValueType(1);
    converter.GetConverter().SetConverterUnit(Metre);
    EXPECT_EQ(Passed(QStringLiteral("250")), QStringLiteral("250"));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, UnitConverterTextEditTest,
    ::testing::Values(
        TextEditCase{"WriteStringPoint",
                     [](ZDataAdapter& a, const ZStringDataValue& t) { return a.WriteStringPoint(1, Four, t); }},
        TextEditCase{"AppendStringPoint",
                     [](ZDataAdapter& a, const ZStringDataValue& t) { return a.AppendStringPoint(Four, t); }},
        TextEditCase{"InsertStringPoint",
                     [](ZDataAdapter& a, const ZStringDataValue& t) { return a.InsertStringPoint(1, Four, t); }},
        TextEditCase{"SetStringPoint",
                     [](ZDataAdapter& a, const ZStringDataValue& t) { return a.SetStringPoint(1, Four, t); }}),
    [](const ::testing::TestParamInfo<TextEditCase>& info) { return std::string(info.param.name); });

TEST_F(UnitConverterTest, WithEqualUnitsNothingIsConverted)
{
    converter.GetConverter().SetConverterUnit(Metre);
    ZDataValue value;
    ASSERT_EQ(converter.GetDependentValue(0, value), Code::NoError);
    // Compared exactly, since with equal units no arithmetic should touch the number.
    EXPECT_EQ(value.ToDouble(), 1.25);
    ASSERT_EQ(converter.SetPoint(0, Number(0.0), Number(7.0)), Code::NoError);
    EXPECT_EQ(source.edits[0].dependent[0].ToDouble(), 7.0);
}

TEST_F(UnitConverterTest, CloneKeepsUnitsAndRankButNotTheValueType)
{
    converter.SetValueType(3);
    ZUnitConverterAdapter unlinked;
    unlinked.SetRank(77);
    unlinked.GetConverter() = converter.GetConverter();
    unlinked.SetValueType(3);
    // Clone hands over a raw pointer that the caller owns, so it goes straight into a unique_ptr.
    std::unique_ptr<ZDataAdapter> clone(unlinked.Clone());
    auto* copy = dynamic_cast<ZUnitConverterAdapter*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRank(), 77u);
    EXPECT_EQ(copy->GetConverter().GetBaseUnit(), Metre);
    EXPECT_EQ(copy->GetConverter().GetConverterUnit(), Centimetre);
    // The original was given value type 3, so a 0 here shows that the type is not carried over,
    // unlike the rank and the units.
    EXPECT_EQ(copy->GetValueType(), 0);
    EXPECT_EQ(copy->GetUpstream(), nullptr);
}

TEST_F(UnitConverterTest, DescribesItsUnitsInSettingsAndXml)
{
    const ZAdapterSettings settings = converter.GetAdapterSettings();
    EXPECT_EQ(settings.adapterType, 1003);
    // The fixture sets no rank, so 50 is the adapter's default. The same number must appear in the
    // XML below.
    EXPECT_EQ(settings.rank, 50);
    EXPECT_EQ(settings.first, QVariant(Metre));
    EXPECT_EQ(settings.second, QVariant(Centimetre));
    EXPECT_TRUE(settings.third.isNull());
    EXPECT_EQ(converter.GetSettingCount(), 0);

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataAdapter"));
    converter.SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("DataAdapterRank")), QStringLiteral("50"));
    EXPECT_EQ(element.attribute(QStringLiteral("ConverterBaseUnit")), QString::number(Metre));
    EXPECT_EQ(element.attribute(QStringLiteral("ConverterConverterUnit")), QString::number(Centimetre));

    // Starts from a default adapter, so the units checked below must come from the element.
    ZUnitConverterAdapter loaded;
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetConverter().GetBaseUnit(), Metre);
    EXPECT_EQ(loaded.GetConverter().GetConverterUnit(), Centimetre);
    // Restoring the two unit numbers is not enough: the loaded converter must also know that they
    // differ and that it has work to do.
    EXPECT_FALSE(loaded.GetConverter().IsIdentity());
}

}  // namespace

}  // namespace ZUnitConverterAdapterTests
