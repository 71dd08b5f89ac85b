/*
 * Checks how a constant adapter shows a source's single value as a column of one point, whose
 * independent value is 0.0 and whose dependent value is the constant. The fixture stores 9.81 in a
 * fake source and has that source create the adapter. Reads and edits go from the adapter to the
 * source. Changes come back as the source's events, which the adapter turns into DataChanged
 * notices for point 0. Two tables of cases drive the reads and edits through function objects, and
 * single tests cover the chain, the deletion of the source and the refused edits.
 */
#include <gtest/gtest.h>

#include <QtCore/QList>

#include <functional>
#include <limits>
#include <memory>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/adapters/ZConstantDataAdapter.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/measurements/single/FakeSingleValueSource.h"
#include "data/values/UnitTestUnits.h"
#include "support/LogCapture.h"
#include "support/TestLocale.h"

namespace ZConstantDataAdapterTests {

namespace {

using Code = ZDataResultCode;
using TestSupport::FakeSingleValueSource;
using ZData::ZDataChangedEventArgs;

// Differs from the point's independent value 0.0 and from the numbers the edit cases try to write,
// so a read of the wrong value or an edit that slipped through shows up.
constexpr double kConstant = 9.81;

// Every change notice a reader raises, with all its fields.
class NoticeRecorder : public ZEventHandlerHost {
public:
    // Hears only what is raised after this point, so a test builds the recorder just before the
    // change it wants to count. The delegate holds this object's address, so the recorder has to
    // stay in place while the reader can raise events.
    explicit NoticeRecorder(ZData::IDataRead& reader)
    {
        reader.DataChanged.AddHandler(
            ZTwoArgDelegate<NoticeRecorder, NoticeRecorder, ZData::IDataRead&, ZDataChangedEventArgs&>(
                this, &NoticeRecorder::OnChanged));
    }

    // Copies of the arguments, still readable after the raise has returned.
    QList<ZDataChangedEventArgs> notices;

private:
    void OnChanged(ZData::IDataRead&, ZDataChangedEventArgs& args) { notices.append(args); }
};

// The notice expected for a change of the constant, whether it began at the source or as an edit
// through the adapter. First and last are both 0 because the column has one point.
void ExpectModifiedPointZero(const ZDataChangedEventArgs& notice)
{
    EXPECT_EQ(notice.firstIndex, 0);
    EXPECT_EQ(notice.lastIndex, 0);
    EXPECT_EQ(notice.changeKind, 3);
    EXPECT_FALSE(notice.fromCollection);
    EXPECT_FALSE(notice.rebuild);
    EXPECT_FALSE(notice.dependentOnly);
    EXPECT_FALSE(notice.visibilityOnly);
}

// Reads the source directly and not through the adapter, so an edit test sees what was really
// stored. It also works after the source has announced its deletion, because the fake object
// itself lives on.
double Held(const FakeSingleValueSource& source)
{
    ZDataValue value;
    source.GetValue(value);
    return value.GetStoredValue();
}

// Member order matters here. The adapter is declared last and so destroyed first, while the source
// it must unsubscribe from still exists.
class ConstantAdapterTest : public testing::Test {
protected:
    ConstantAdapterTest()
    {
        // The value goes in before the adapter exists, so each test starts with the constant in
        // place and with no change raised through the adapter.
        source.SetValue(ZDataValue(kConstant));
        // The source hands back a raw pointer, and the fixture takes ownership of it.
        adapter.reset(source.CreateConstantAdapter());
    }

    // Declared first, so it is in place before the source and adapter are built and is still there
    // when they are destroyed.
    TestSupport::TestLocale locale;
    FakeSingleValueSource source;
    std::unique_ptr<ZConstantDataAdapter> adapter;
};

// ---- Reads ----

struct ReadCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // Reads into value; a text read gives the number its text reads as.
    std::function<Code(const ZConstantDataAdapter&, ZDataValue&)> read;
    // The answer while the source is there.
    Code code;
    double number;  // when the code is NoError
    // The answer once the column is gone.
    Code codeWithoutSource;
};

// Each case runs on a fresh fixture, so a case can't see what an earlier one did to the source.
class ConstantReadTest : public ConstantAdapterTest, public testing::WithParamInterface<ReadCase> {};

// The number is compared only after NoError, so the 0 in a refused case is just a filler.
// DependentValue, for example, must give NoError and 9.81, while IndependentValue must give
// NoError and 0.0.
TEST_P(ConstantReadTest, PresentsTheConstantAsOnePoint)
{
    const ReadCase& test = GetParam();
    ZDataValue value;
    // An assertion, since the value means nothing once the code is not the expected one.
    ASSERT_EQ(test.read(*adapter, value), test.code);
    if (test.code == Code::NoError) {
        EXPECT_EQ(value.GetKind(), ZDataValue::KindReal);
        EXPECT_DOUBLE_EQ(value.GetStoredValue(), test.number);
    }
}

// An adapter can be without a source in two ways: its source announced its deletion, or it was
// built on null. Both must answer alike. The table also fixes the order of the checks: an index
// beyond point 0 answers InvalidIndex even with no source, and the independent value still reads
// as 0.0 because it does not come from the source.
TEST_P(ConstantReadTest, AnswersNoDataConnectionWhereTheSourceIsNeededOnceItIsGone)
{
    const ReadCase& test = GetParam();
    source.AnnounceDeletion();
    ZConstantDataAdapter withoutSource(nullptr);
    for (const ZConstantDataAdapter* gone : {adapter.get(), &withoutSource}) {
        ZDataValue value;
        EXPECT_EQ(test.read(*gone, value), test.codeWithoutSource);
    }
}

// Turns a text read back into a number, so the cases compare values and do not depend on how the
// text is formatted. After a failed read the result is not looked at.
ZDataValue Number(const ZStringDataValue& text)
{
    return ZDataValue(text);
}

// Each row gives the name, the call, the answer with a source, the number read, and the answer
// without a source.
INSTANTIATE_TEST_SUITE_P(
    Reads, ConstantReadTest,
    testing::Values(
        ReadCase{"DependentValue", [](const ZConstantDataAdapter& a, ZDataValue& v) { return a.GetDependentValue(0, v); },
                 Code::NoError, kConstant, Code::NoDataConnection},
        ReadCase{"DependentValueBeyondThePoint",
                 [](const ZConstantDataAdapter& a, ZDataValue& v) { return a.GetDependentValue(1, v); },
                 Code::InvalidIndex, 0, Code::InvalidIndex},
        ReadCase{"DependentValueText",
                 [](const ZConstantDataAdapter& a, ZDataValue& v) {
                     ZStringDataValue text;
                     const Code code = a.GetDependentValueText(0, text);
                     v = Number(text);
                     return code;
                 },
                 Code::NoError, kConstant, Code::NoDataConnection},
        ReadCase{"DependentValueTextBeyondThePoint",
                 [](const ZConstantDataAdapter& a, ZDataValue&) {
                     ZStringDataValue text;
                     return a.GetDependentValueText(2, text);
                 },
                 Code::InvalidIndex, 0, Code::InvalidIndex},
        ReadCase{"DependentValuesGiveOneWhateverIsAsked",
                 [](const ZConstantDataAdapter& a, ZDataValue& v) {
                     // The count goes in as the number wanted and comes back as the number given:
                     // 10 asked, 1 returned.
                     unsigned count = 10;
                     QVector<ZDataValue> values;
                     const Code code = a.GetDependentValues(0, count, values);
                     // The same function also runs against adapters without a source, where the
                     // read fails and the count and list are not checked.
                     if (code == Code::NoError) {
                         EXPECT_EQ(count, 1u);
                         EXPECT_EQ(values.size(), 1);
                         v = values.value(0);
                     }
                     return code;
                 },
                 Code::NoError, kConstant, Code::NoDataConnection},
        ReadCase{"DependentValuesFromBeyondThePoint",
                 [](const ZConstantDataAdapter& a, ZDataValue&) {
                     // Starting at index 1 is an error and not an empty result, even though the
                     // count asked for is small.
                     unsigned count = 1;
                     QVector<ZDataValue> values;
                     return a.GetDependentValues(1, count, values);
                 },
                 Code::InvalidIndex, 0, Code::InvalidIndex},
        ReadCase{"LastDependentValue", [](const ZConstantDataAdapter& a, ZDataValue& v) { return a.GetLastDependentValue(v); },
                 Code::NoError, kConstant, Code::NoDataConnection},
        ReadCase{"LastDependentValueText",
                 [](const ZConstantDataAdapter& a, ZDataValue& v) {
                     ZStringDataValue text;
                     const Code code = a.GetLastDependentValueText(text);
                     v = Number(text);
                     return code;
                 },
                 Code::NoError, kConstant, Code::NoDataConnection},
        ReadCase{"FindIndexForZero",
                 [](const ZConstantDataAdapter& a, ZDataValue& v) {
                     // A marker that a column of one point can't give as an index. It becomes 0 on
                     // success and must still be 7 after a failure.
                     unsigned index = 7;
                     const Code code = a.FindIndexForValue(ZDataValue(0.0), index, v);
                     EXPECT_EQ(index, code == Code::NoError ? 0u : 7u);
                     return code;
                 },
                 Code::NoError, kConstant, Code::NoDataConnection},
        ReadCase{"FindIndexWithinTheTolerance",
                 [](const ZConstantDataAdapter& a, ZDataValue& v) {
                     // Not equal to 0.0 but close enough to match. Together with the next case
                     // this puts the tolerance somewhere from 1e-12 up to, but not including, 1.0.
                     unsigned index = 7;
                     return a.FindIndexForValue(ZDataValue(1e-12), index, v);
                 },
                 Code::NoError, kConstant, Code::NoDataConnection},
        ReadCase{"FindIndexForOne",
                 [](const ZConstantDataAdapter& a, ZDataValue& v) {
                     // A miss leaves the caller's index alone, so the code has to be checked
                     // before the index is used.
                     unsigned index = 7;
                     const Code code = a.FindIndexForValue(ZDataValue(1.0), index, v);
                     EXPECT_EQ(index, 7u);
                     return code;
                 },
                 Code::InvalidIndex, 0, Code::InvalidIndex},
        ReadCase{"FindIndexForValueText",
                 [](const ZConstantDataAdapter& a, ZDataValue& v) {
                     unsigned index = 7;
                     ZStringDataValue text;
                     const Code code = a.FindIndexForValueText(ZDataValue(0.0), index, text);
                     v = Number(text);
                     return code;
                 },
                 Code::NoError, kConstant, Code::NoDataConnection},
        ReadCase{"IndependentValue",
                 [](const ZConstantDataAdapter& a, ZDataValue& v) { return a.GetIndependentValue(0, v); },
                 Code::NoError, 0.0, Code::NoError},
        ReadCase{"IndependentValueBeyondThePoint",
                 [](const ZConstantDataAdapter& a, ZDataValue& v) { return a.GetIndependentValue(1, v); },
                 Code::InvalidIndex, 0, Code::InvalidIndex},
        ReadCase{"IndependentValuesGiveOne",
                 [](const ZConstantDataAdapter& a, ZDataValue& v) {
                     // Asked for 5, gives 1. The checks need no condition here because this read
                     // succeeds without a source too.
                     unsigned count = 5;
                     QVector<ZDataValue> values;
                     const Code code = a.GetIndependentValues(0, count, values);
                     EXPECT_EQ(count, 1u);
                     EXPECT_EQ(values.size(), 1);
                     v = values.value(0);
                     return code;
                 },
                 Code::NoError, 0.0, Code::NoError},
        ReadCase{"LookUpValue",
                 [](const ZConstantDataAdapter& a, ZDataValue& v) { return a.LookUpValue(ZDataValue(0.0), v); },
                 Code::InvalidOperation, 0, Code::InvalidOperation},
        ReadCase{"BlockEmptinessIsTheBaseDefault",
                 [](const ZConstantDataAdapter& a, ZDataValue&) {
                     // The constant adapter answers NoDataConnection here even while its source is
                     // present, so this code alone does not show that the source is gone.
                     unsigned count = 1;
                     bool empty = false;
                     return a.IsBlockEmpty(0, count, empty);
                 },
                 Code::NoDataConnection, 0, Code::NoDataConnection}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// The count calls answer differently: GetSampleCount gives 1, while the committed count and both
// results of GetSampleCounts are 0. The searches find nothing even for 0.0, where the point lies;
// FindIndexForValue is the call that finds it.
TEST_F(ConstantAdapterTest, IsAOnePointColumnWithoutDataSetOrSearch)
{
    EXPECT_EQ(adapter->GetSampleCount(), 1u);
    EXPECT_EQ(adapter->GetCommittedSampleCount(), 0u);
    // Started at 9 so that a 0 afterwards must have been written by the call.
    unsigned visible = 9;
    unsigned committed = 9;
    adapter->GetSampleCounts(visible, committed);
    EXPECT_EQ(visible, 0u);
    EXPECT_EQ(committed, 0u);
    EXPECT_EQ(adapter->GetDataInfo(), nullptr);
    EXPECT_EQ(adapter->FindNearestIndex(ZDataValue(0.0), true, false), ZData::IDataRead::NoIndex);
    EXPECT_EQ(adapter->FindValue(ZDataValue(0.0)), ZData::IDataRead::NoIndex);
}

// The type and rank must be the same whether asked for directly or read from the settings record.
// Clone gives null, so code that copies adapters has to allow for that.
TEST_F(ConstantAdapterTest, PresentsItselfAsASourceAdapterOfTheConstantKind)
{
    EXPECT_EQ(adapter->GetAdapterType(), 1001);
    EXPECT_EQ(adapter->GetRank(), 0u);
    const ZAdapterSettings settings = adapter->GetAdapterSettings();
    EXPECT_EQ(settings.action, 0);
    EXPECT_EQ(settings.adapterType, 1001);
    EXPECT_EQ(settings.rank, 0);
    EXPECT_EQ(settings.first, QVariant(0.0));
    EXPECT_EQ(settings.second, QVariant(0.0));
    EXPECT_FALSE(settings.third.isValid());
    EXPECT_EQ(adapter->GetSettingCount(), 0);
    EXPECT_TRUE(adapter->IsOwnedByChain());
    EXPECT_TRUE(adapter->PassesLiveData());
    EXPECT_EQ(adapter->Clone(), nullptr);

    // Nothing ranks above a source.
    TestSupport::LogCapture log;
    // This adapter has rank 0 as well. The add must link nothing and log one message, and the
    // capture starts just above so that it counts no earlier output.
    ZConstantDataAdapter other(&source);
    adapter->AddUpstreamAdapter(&other);
    EXPECT_EQ(adapter->GetUpstream(), nullptr);
    EXPECT_EQ(log.Messages().size(), 1);
}

// ---- Following the column ----

TEST_F(ConstantAdapterTest, RaisesAChangeOfPointZeroWhenTheValueChanges)
{
    NoticeRecorder notices(*adapter);
    ASSERT_EQ(source.SetValue(ZDataValue(2.5)), Code::NoError);
    ASSERT_EQ(notices.notices.size(), 1);
    ExpectModifiedPointZero(notices.notices[0]);
    ZDataValue value;
    ASSERT_EQ(adapter->GetDependentValue(0, value), Code::NoError);
    EXPECT_EQ(value.GetStoredValue(), 2.5);

    // A value the column does not take changes nothing.
    source.SetValue(ZDataValue(2.5));
    // NaN compares unequal to everything, itself included, so a check for an unchanged value would
    // not stop it. The source has to turn it away separately.
    source.SetValue(ZDataValue(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(notices.notices.size(), 1);
}

// Puts a unit converter below the adapter to test both directions. Going down, 1.25 metres reads
// as 125 centimetres; coming up, an edit of 250 centimetres is stored as 2.5 metres.
TEST_F(ConstantAdapterTest, TheChangeTravelsDownTheChainAndReadsComeBackThroughIt)
{
    // Declared before the converter, so the units are there when it is set up and are destroyed
    // after it.
    AdapterTests::UnitTestUnits units;
    ZUnitConverterAdapter converter;
    converter.GetConverter().SetBaseUnit(AdapterTests::Metre);
    converter.GetConverter().SetConverterUnit(AdapterTests::Centimetre);
    adapter->AddDownstreamAdapter(&converter);
    ASSERT_EQ(converter.GetUpstream(), adapter.get());
    NoticeRecorder notices(converter);

    ASSERT_EQ(source.SetValue(ZDataValue(1.25)), Code::NoError);
    ASSERT_EQ(notices.notices.size(), 1);
    // The converter changes values, not positions, so the notice still names point 0.
    ExpectModifiedPointZero(notices.notices[0]);
    ZDataValue value;
    ASSERT_EQ(converter.GetDependentValue(0, value), Code::NoError);
    EXPECT_DOUBLE_EQ(value.GetStoredValue(), 125.0);
    // An edit in centimetres reaches the column in metres.
    ASSERT_EQ(converter.SetPoint(0, ZDataValue(0.0), ZDataValue(250.0)), Code::NoError);
    EXPECT_DOUBLE_EQ(Held(source), 2.5);
    // The converter is local and dies before the fixture's adapter, so it leaves the chain first
    // and the adapter keeps no link to it.
    converter.RemoveFromChain();
}

// When the source announces its deletion, the adapter must drop its pointer and both of its
// subscriptions during that call.
TEST_F(ConstantAdapterTest, LetsGoOfTheColumnWhenItIsDeleted)
{
    NoticeRecorder notices(*adapter);
    source.AnnounceDeletion();
    EXPECT_EQ(adapter->GetSource(), nullptr);
    EXPECT_EQ(source.DataSourceDeleted.HandlerCount(), 0);
    EXPECT_EQ(source.ZSingleValueChanged.HandlerCount(), 0);

    // The fake still exists and takes the value, but the adapter no longer listens, so no notice
    // may follow.
    source.SetValue(ZDataValue(4.0));
    EXPECT_TRUE(notices.notices.isEmpty());
    EXPECT_EQ(adapter->SetPoint(0, ZDataValue(0.0), ZDataValue(5.0)), Code::NoDataConnection);
    EXPECT_EQ(adapter->SetStringPoint(0, ZDataValue(0.0), ZStringDataValue(QStringLiteral("5"))),
              Code::NoDataConnection);
    // The index is checked before the source, so point 1 is refused as read-only while point 0
    // reports the lost connection.
    EXPECT_EQ(adapter->SetPoint(1, ZDataValue(0.0), ZDataValue(5.0)), Code::DataIsReadOnly);
    // The 4.0 set directly above is still there, so neither attempt to write 5 reached the source.
    EXPECT_EQ(Held(source), 4.0);
}

// The handler counts go from 1 to 0 when the adapter is destroyed. The last two calls then raise
// both events, which would reach a dead object if a subscription were left behind.
TEST_F(ConstantAdapterTest, ADestroyedAdapterNoLongerListens)
{
    EXPECT_EQ(source.ZSingleValueChanged.HandlerCount(), 1);
    EXPECT_EQ(source.DataSourceDeleted.HandlerCount(), 1);
    adapter.reset();
    EXPECT_EQ(source.ZSingleValueChanged.HandlerCount(), 0);
    EXPECT_EQ(source.DataSourceDeleted.HandlerCount(), 0);
    EXPECT_EQ(source.SetValue(ZDataValue(1.0)), Code::NoError);
    source.AnnounceDeletion();
}

// ---- Edits ----

struct EditCase {
    // Part of the test's name, under the same limits as in the read cases.
    const char* name;
    // Given to the source before the edit runs.
    bool editable;
    std::function<Code(ZConstantDataAdapter&)> edit;
    Code code;
    // Compared exactly, since the number is stored without any conversion of units.
    double held;  // the column's value afterwards
    // How many notices the edit raises: 1 when the value changes, 0 when it is refused or stays
    // the same.
    int notices;
};

class ConstantEditTest : public ConstantAdapterTest, public testing::WithParamInterface<EditCase> {};

// Checks the code, the stored value and the notices together, so an edit that is refused but still
// writes or still raises a notice fails. The notices are counted as soon as the edit returns, so
// they must be raised during the call.
TEST_P(ConstantEditTest, WritesThePointThroughTheColumnOrRefuses)
{
    const EditCase& test = GetParam();
    source.editable = test.editable;
    NoticeRecorder notices(*adapter);
    EXPECT_EQ(test.edit(*adapter), test.code);
    EXPECT_EQ(Held(source), test.held);
    ASSERT_EQ(notices.notices.size(), test.notices);
    // The assertion above has already made sure that the first entry exists.
    if (test.notices == 1)
        ExpectModifiedPointZero(notices.notices[0]);
}

// Makes a value whose number is fine but whose attributes are not. The plain 4.0 is accepted in
// the first edit case, so a refusal of the marked one must come from its attributes.
ZDataValue Marked(quint32 attributes, double number)
{
    ZDataValue value(number);
    value.SetAttributes(attributes);
    return value;
}

// The table is built before the tests run, so the index and value are captured by copy; references
// to the parameters would be dangling by then.
std::function<Code(ZConstantDataAdapter&)> SetPoint(unsigned index, const ZDataValue& value)
{
    return [index, value](ZConstantDataAdapter& a) { return a.SetPoint(index, ZDataValue(0.0), value); };
}

std::function<Code(ZConstantDataAdapter&)> SetStringPoint(unsigned index, const char* text)
{
    // Captures the pointer and not the characters, so the text must outlive the table. String
    // literals, as used below, do.
    return [index, text](ZConstantDataAdapter& a) {
        return a.SetStringPoint(index, ZDataValue(0.0), ZStringDataValue(QString::fromLatin1(text)));
    };
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ConstantEditTest,
    testing::Values(
        EditCase{"SetPoint", true, SetPoint(0, ZDataValue(4.0)), Code::NoError, 4.0, 1},
        EditCase{"SetPointOfTheSameValue", true, SetPoint(0, ZDataValue(kConstant)), Code::NoError, kConstant, 0},
        EditCase{"SetPointBeyondThePoint", true, SetPoint(1, ZDataValue(4.0)), Code::DataIsReadOnly, kConstant, 0},
        EditCase{"SetPointNotEditable", false, SetPoint(0, ZDataValue(4.0)), Code::InvalidIndex, kConstant, 0},
        EditCase{"SetPointNaN", true, SetPoint(0, ZDataValue(std::numeric_limits<double>::quiet_NaN())),
                 Code::InvalidValue, kConstant, 0},
        EditCase{"SetPointEmpty", true, SetPoint(0, ZDataValue()), Code::InvalidValue, kConstant, 0},
        EditCase{"SetPointImaginary", true, SetPoint(0, Marked(ZDataValue::KindImaginary, 4.0)), Code::InvalidValue,
                 kConstant, 0},
        EditCase{"SetPointMarkedInvalid", true, SetPoint(0, Marked(ZDataValue::KindReal | 0x80000000, 4.0)),
                 Code::InvalidValue, kConstant, 0},
        EditCase{"SetStringPoint", true, SetStringPoint(0, "2.5"), Code::NoError, 2.5, 1},
        EditCase{"SetStringPointNotANumber", true, SetStringPoint(0, "abc"), Code::InvalidValue, kConstant, 0},
        EditCase{"SetStringPointBlank", true, SetStringPoint(0, "  "), Code::InvalidValue, kConstant, 0},
        EditCase{"SetStringPointBeyondThePoint", true, SetStringPoint(3, "2.5"), Code::DataIsReadOnly, kConstant, 0},
        EditCase{"SetStringPointNotEditable", false, SetStringPoint(0, "2.5"), Code::InvalidIndex, kConstant, 0},
        EditCase{"WritePoint", true,
                 [](ZConstantDataAdapter& a) { return a.WritePoint(0, ZDataValue(0.0), ZDataValue(-1.0)); },
                 Code::NoError, -1.0, 1},
        EditCase{"WritePointBeyondThePoint", true,
                 [](ZConstantDataAdapter& a) { return a.WritePoint(1, ZDataValue(0.0), ZDataValue(-1.0)); },
                 Code::DataIsReadOnly, kConstant, 0},
        EditCase{"WriteStringPoint", true,
                 [](ZConstantDataAdapter& a) {
                     // The text "7" must arrive as the number 7.0 and raise one notice, just as a
                     // write through SetStringPoint does.
                     return a.WriteStringPoint(0, ZDataValue(0.0), ZStringDataValue(QStringLiteral("7")));
                 },
                 Code::NoError, 7.0, 1},
        EditCase{"WriteStringPointNotEditable", false,
                 [](ZConstantDataAdapter& a) {
                     return a.WriteStringPoint(0, ZDataValue(0.0), ZStringDataValue(QStringLiteral("7")));
                 },
                 Code::InvalidIndex, kConstant, 0}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// The refusals come in two groups with different codes, InvalidOperation and NoDataConnection, and
// a caller may tell them apart. Neither group may touch the stored constant.
TEST_F(ConstantAdapterTest, EditsOtherThanTheOnePointAreRefused)
{
    const ZDataValue x(0.0);
    // Not the constant, so a write that got through would show in the stored value.
    const ZDataValue y(1.0);
    const ZStringDataValue text(QStringLiteral("1"));
    const QVector<ZDataValue> values{y};
    QUuid transaction = QUuid::createUuid();
    struct {
        const char* name;
        std::function<Code()> edit;
        Code code;
    } const cases[] = {
        {"AppendStringPoint", [&] { return adapter->AppendStringPoint(x, text); }, Code::InvalidOperation},
        {"AppendPoint", [&] { return adapter->AppendPoint(x, y); }, Code::InvalidOperation},
        {"InsertStringPoint", [&] { return adapter->InsertStringPoint(0, x, text); }, Code::InvalidOperation},
        {"InsertPoint", [&] { return adapter->InsertPoint(0, x, y); }, Code::InvalidOperation},
        {"ClearPoint", [&] { return adapter->ClearPoint(0); }, Code::InvalidOperation},
        {"RemovePoint", [&] { return adapter->RemovePoint(0); }, Code::InvalidOperation},
        {"ExcludeRange", [&] { return adapter->ExcludeRange(transaction, 0, 0); }, Code::InvalidOperation},
        {"IncludeRange", [&] { return adapter->IncludeRange(transaction, 0, 0); }, Code::InvalidOperation},
        {"UndoExclusion", [&] { return adapter->UndoExclusion(transaction); }, Code::InvalidOperation},
        // The rest find no editor above a source adapter.
        {"WritePointAtValue", [&] { return adapter->WritePointAtValue(x, y); }, Code::NoDataConnection},
        {"AppendPoints", [&] { return adapter->AppendPoints(values, values); }, Code::NoDataConnection},
        {"InsertPoints", [&] { return adapter->InsertPoints(0, values, values); }, Code::NoDataConnection},
        {"SetPoints", [&] { return adapter->SetPoints(0, values, values); }, Code::NoDataConnection},
        {"SetDependentValues", [&] { return adapter->SetDependentValues(0, values); }, Code::NoDataConnection},
        {"ClearRange", [&] { return adapter->ClearRange(0, 0); }, Code::NoDataConnection},
        {"DeleteAll", [&] { return adapter->DeleteAll(); }, Code::NoDataConnection},
        {"DeleteBlock", [&] { return adapter->DeleteBlock(transaction, 0, 0, true); }, Code::NoDataConnection},
        {"RecoverDeletedBlock", [&] { return adapter->RecoverDeletedBlock(transaction); }, Code::NoDataConnection},
    };
    for (const auto& test : cases) {
        // The checks are the same lines for every edit, so the trace names the one that failed.
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.edit(), test.code);
        EXPECT_EQ(Held(source), kConstant);
    }
}

}  // namespace

}  // namespace ZConstantDataAdapterTests
