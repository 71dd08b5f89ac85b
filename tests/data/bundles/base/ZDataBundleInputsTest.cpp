/*
 * Tests how a bundle binds inputs to columns and what it then reports, adapts, searches and
 * releases. Most tests add a column, bind an input to it through a token, change something by
 * input index, and compare the result with two records: the text lines of BindingLog and the
 * notices collected in owner.changes. Both records grow with each step, so they are cleared right
 * before the step under test. Later tests cover the bundle's own independent columns, which live
 * in the repository but end with the bundle, and the answers given for indices without an input.
 */
#include "data/bundles/base/BundleTestSupport.h"

#include "core/events/ZDelegate.h"
#include "data/adapters/ZDataAdapter.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/analysis/ZQuickCalcAdapter.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/values/UnitIds.h"
#include "data/values/ZAdapterSettings.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace ZDataBundleInputsTests {

namespace {

using namespace BundleTests;

// The bundle's calls return result codes as plain int, so the enum value is converted once here
// for direct comparison.
constexpr int InputIndexInvalid = static_cast<int>(ZDataResultCode::InputIndexInvalid);

// Names one given data set of a column, which lets a test bind several inputs to different sets of
// the same column. The last argument is the unit type; with -1 the token asks for no particular
// unit.
ZDataToken TokenOf(InputTests::FakeMeasurement& column, const QUuid& dataSet)
{
    return ZDataToken(column.GetEUID(), dataSet, column.GetDataSourceType(), -1);
}

TEST_F(BundleTest, BindingRaisesSetAndRemovedEventsForWhatItGaveOrTook)
{
    BindingLog log(*bundle);
    auto* column = AddColumn(5);
    const QUuid second = column->AddDataSet(3);

    // The first input gets index 0, and the log lines below carry that index. They are looked up
    // one by one because a first binding also logs other things, such as the unit change.
    ASSERT_EQ(AddInputFor(*column), 0);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("source set 0")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("data set set 0")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("source changed 0")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("data set changed 0")));

    log.lines.clear();
    bundle->RebindInput(0, second);
    // Compared as a whole list, so both content and order count: the changed event comes before
    // the set event. No source line may appear, because the column stays the same and just its
    // data set differs.
    EXPECT_EQ(log.lines, QStringList({"data set changed 0", "data set set 0"}));

    log.lines.clear();
    bundle->ClearInputSource(0);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("source removed 0")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("data set removed 0")));
    // Clearing takes the source away, so it must not be reported as a binding.
    EXPECT_FALSE(log.lines.contains(QStringLiteral("source set 0")));
}

TEST_F(BundleTest, BindingGivesTheInputAUnitConverterAtTheSourcesDefaultUnit)
{
    BindingLog log(*bundle);
    auto* column = AddColumn(5);
    // The default unit has to be in place before the input is added, since binding is what reads
    // it for the new converter.
    column->SetDefaultUnit(UnitIds::Milliseconds);
    ASSERT_EQ(AddInputFor(*column), 0);
    EXPECT_NE(bundle->GetInput(0)->FindAdapterOfType(ZDataAdapterType::UnitConverter, true), nullptr);
    EXPECT_EQ(bundle->GetInputUnitID(0), UnitIds::Milliseconds);
    // The log gives the old and the new unit: -1 before the input had one, then 257, the id of
    // milliseconds. The later switch to seconds reads 257>256.
    EXPECT_TRUE(log.lines.contains(QStringLiteral("unit 0 -1>257")));

    // Another data set of the same column keeps the converter and its unit.
    log.lines.clear();
    bundle->RebindInput(0, column->AddDataSet(2));
    // Rebinding still logs its data set events, so the lines are filtered for units instead of
    // expecting an empty log.
    EXPECT_FALSE(log.lines.filter(QStringLiteral("unit")).size() > 0);

    EXPECT_EQ(bundle->SetInputDisplayUnit(0, UnitIds::Seconds), 0);
    EXPECT_EQ(bundle->GetInputUnitID(0), UnitIds::Seconds);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("unit 0 257>256")));
    // Just input 0 exists, so index 3 is answered with an error code, where a successful call
    // returns 0.
    EXPECT_EQ(bundle->SetInputDisplayUnit(3, UnitIds::Seconds), InputIndexInvalid);
}

TEST_F(BundleTest, ATokensUnitTypeBecomesTheDisplayUnitOfANewInput)
{
    auto* column = AddColumn(5);
    column->SetDefaultUnit(UnitIds::Milliseconds);
    // The column's default is milliseconds but the token names seconds, and the token wins.
    // Different units are needed here to tell which of the two was used.
    ASSERT_EQ(bundle->AddInput(ZDataToken(column->GetEUID(), column->currentDataSet, 1000, UnitIds::Seconds)), 0);
    EXPECT_EQ(bundle->GetInputUnitID(0), UnitIds::Seconds);
}

TEST_F(BundleTest, AdapterSettingsAddChangeAndRemoveByCategory)
{
    BindingLog log(*bundle);
    auto* column = AddColumn(8);
    ASSERT_EQ(AddInputFor(*column), 0);
    // Brings the data up to date first, so that the notice counted below comes from the settings
    // call alone.
    bundle->UpdateData(-1, false);
    owner.changes.clear();
    log.lines.clear();

    ZAdapterSettings smoothing = ZAdapterSettings::MakeSmoothingRequest(7);
    // The request as made means add-or-change, as its use near the end of this test shows. A
    // strict Add must be set explicitly to see the refusal when a smoothing adapter is already
    // there.
    smoothing.action = ZAdapterSettings::Add;
    EXPECT_TRUE(bundle->SetInputAdapterSettings(0, smoothing));
    EXPECT_EQ(bundle->GetInputSmoothPoints(0), 7);
    // 1010 is how the log shows the smoothing adapter's type; a single line means a single adapter
    // event.
    EXPECT_EQ(log.lines, QStringList({"adapter 0 1010"}));
    // Aligned by index: one notice for the whole input instead of a realign.
    ASSERT_EQ(owner.changes.size(), 1);
    const ZData::ZBundleDataChangedEventArgs& notice = owner.changes.front();
    EXPECT_EQ(notice.FirstIndex, 0);
    // The column has eight rows, so a notice for the whole input runs from index 0 to 7.
    EXPECT_EQ(notice.LastIndex, 7);
    EXPECT_EQ(notice.AlignedIndex, bundle->GetLastAlignedIndex());
    EXPECT_EQ(notice.Reason, ZData::ZBundleDataChangedEventArgs::PassedThrough);
    EXPECT_EQ(notice.ChangeKind, 6);
    EXPECT_EQ(notice.ChangeSubKind, 3);
    // An empty queue shows that no realignment was left waiting; the notice above replaced it.
    EXPECT_TRUE(bundle->ZDataBundle::GetChangeQueue().IsEmpty());

    // Adding what is there, and changing or removing what is not, is refused.
    EXPECT_FALSE(bundle->SetInputAdapterSettings(0, smoothing));
    ZAdapterSettings change = ZAdapterSettings::MakeSmoothingRequest(11);
    change.action = ZAdapterSettings::Change;
    // Change succeeds because the adapter with 7 points is still there; the refused second Add did
    // not disturb it.
    EXPECT_TRUE(bundle->SetInputAdapterSettings(0, change));
    EXPECT_EQ(bundle->GetInputSmoothPoints(0), 11);
    EXPECT_TRUE(bundle->SetInputAdapterSettings(0, ZAdapterSettings::MakeRemoveRequest(ZDataAdapterType::Smooth)));
    // With no smoothing adapter the point count reads 0, which also makes the second removal and
    // the following Change fail.
    EXPECT_EQ(bundle->GetInputSmoothPoints(0), 0);
    EXPECT_FALSE(bundle->SetInputAdapterSettings(0, ZAdapterSettings::MakeRemoveRequest(ZDataAdapterType::Smooth)));
    change.action = ZAdapterSettings::Change;
    EXPECT_FALSE(bundle->SetInputAdapterSettings(0, change));
    // Add-or-change adds when there is none.
    EXPECT_TRUE(bundle->SetInputAdapterSettings(0, ZAdapterSettings::MakeSmoothingRequest(5)));
    EXPECT_EQ(bundle->GetInputSmoothPoints(0), 5);

    ZAdapterSettings unknownCategory = smoothing;
    // 5 is none of the known actions. Smoothing is present at this point and the index is valid,
    // so the action alone causes the refusal.
    unknownCategory.action = 5;
    EXPECT_FALSE(bundle->SetInputAdapterSettings(0, unknownCategory));
    EXPECT_FALSE(bundle->SetInputAdapterSettings(1, ZAdapterSettings::MakeSmoothingRequest(5)));
}

// Counterpart to the index-aligned case: when rows are matched by value, an adapter can change
// which rows belong together, so the bundle queues work instead of sending the single whole-input
// notice.
TEST_F(BundleTest, AdapterSettingsRealignWhenAlignedByValue)
{
    auto* first = AddColumn(6);
    auto* second = AddColumn(6);
    auto* third = AddColumn(6);
    for (auto* column : {first, second, third})
        ASSERT_GE(AddInputFor(*column), 0);
    bundle->SetAlignmentMode(ZDataBundle::ByTimeInput);
    // The requested mode and the effective mode are separate, so the test stops here unless
    // alignment by time input is really in force.
    ASSERT_EQ(bundle->GetEffectiveAlignmentMode(), ZDataBundle::ByTimeInput);
    // Empties the queue after the mode change; otherwise leftovers could satisfy the check for new
    // pending changes below.
    bundle->ProcessPendingChanges();
    owner.changes.clear();

    EXPECT_TRUE(bundle->SetInputAdapterSettings(1, ZAdapterSettings::MakeSmoothingRequest(3)));
    EXPECT_FALSE(bundle->ZDataBundle::GetChangeQueue().IsEmpty());
    // Sub-kind 3 marks the whole-input notice of the index-aligned case. Other notices are allowed
    // here, and so is having none.
    for (const auto& change : owner.changes)
        EXPECT_NE(change.ChangeSubKind, 3);
}

// MakeAdapter is called on the class, so this test needs no bundle fixture. Each row gives
// settings and the adapter type they must produce; an unrecognised type must produce null.
TEST(BundleAdapterTest, MakeAdapterBuildsTheKindsTheSettingsName)
{
    struct Case {
        ZAdapterSettings settings;
        int expectedType;  // 0: none is made
    };
    ZAdapterSettings offset;
    offset.adapterType = ZDataAdapterType::UserOffset;
    offset.first = 2.5;
    // Copied from the user offset with just the type changed, so the type alone decides which
    // adapter is built.
    ZAdapterSettings zero = offset;
    zero.adapterType = ZDataAdapterType::ZeroOffset;
    ZAdapterSettings unknown;
    unknown.adapterType = 4711;
    const Case cases[] = {
        {offset, ZDataAdapterType::UserOffset},
        {zero, ZDataAdapterType::ZeroOffset},
        {ZAdapterSettings::MakeSmoothingRequest(9), ZDataAdapterType::Smooth},
        {ZAdapterSettings::MakePreviewFixedValueRequest(0, 25, ZDataValue(0.0)), ZDataAdapterType::PreviewFixedValue},
        {ZAdapterSettings::MakePreviewFixedLengthRequest(10, -2.0), ZDataAdapterType::PreviewFixedLength},
        {ZAdapterSettings::MakePreviewSlidingWindowRequest(0, 25), ZDataAdapterType::PreviewSlidingWindow},
        {ZAdapterSettings::MakePreviewFixedStringRequest(0, 25, ZStringDataValue(QString())),
         ZDataAdapterType::PreviewFixedStringValue},
        {ZAdapterSettings::MakeQuickCalcRequest(2), ZDataAdapterType::QuickCalculation},
        {unknown, 0},
    };
    for (const Case& c : cases) {
        // MakeAdapter hands over a raw pointer that the caller owns; the unique_ptr frees it on
        // every path, including the early continue.
        std::unique_ptr<ZDataAdapter> adapter(ZDataBundle::MakeAdapter(c.settings));
        if (c.expectedType == 0) {
            EXPECT_EQ(adapter, nullptr) << c.settings.adapterType;
            // A null adapter must not reach the type check below, which dereferences it.
            continue;
        }
        ASSERT_NE(adapter, nullptr) << c.settings.adapterType;
        EXPECT_EQ(adapter->GetAdapterType(), c.expectedType);
    }
    std::unique_ptr<ZDataAdapter> made(ZDataBundle::MakeAdapter(offset));
    // The right type does not prove that the parameters arrived, so the offset 2.5 and then the 9
    // smoothing points are read back from the adapter.
    EXPECT_DOUBLE_EQ(made->GetAdapterSettings().first.toDouble(), 2.5);
    made.reset(ZDataBundle::MakeAdapter(ZAdapterSettings::MakeSmoothingRequest(9)));
    EXPECT_EQ(made->GetAdapterSettings().first.toInt(), 9);
    // A quick calculation takes the rank and the type from the settings.
    ZAdapterSettings quick = ZAdapterSettings::MakeQuickCalcRequest(7);
    // 80 differs from the rank 75 that an unmodified request leads to in the next test, so it can
    // only have come from these settings.
    quick.rank = 80;
    // The calculation type travels in this variant. Giving it as the text "7" checks that it is
    // converted to the number 7.
    quick.first = QVariant(QStringLiteral("7"));
    made.reset(ZDataBundle::MakeAdapter(quick));
    auto* calculation = dynamic_cast<ZQuickCalcAdapter*>(made.get());
    ASSERT_NE(calculation, nullptr);
    EXPECT_EQ(calculation->GetRank(), 80u);
    EXPECT_EQ(calculation->GetQuickCalcType(), 7);
}

TEST_F(BundleTest, AQuickCalculationIsAddedChangedAndRemovedBySettings)
{
    BindingLog log(*bundle);
    auto* column = AddColumn(4);
    ASSERT_EQ(AddInputFor(*column), 0);
    bundle->UpdateData(-1, false);
    owner.changes.clear();
    log.lines.clear();
    ZDataInput* input = bundle->GetInput(0);
    // Starting out editable matters: the later change to not editable can then be put down to the
    // calculation, and removing it must restore this state.
    ASSERT_TRUE(bundle->IsInputDirectlyEditable(0));

    // No action is set, so this is an add-or-change request; it adds here because the input has no
    // calculation yet.
    EXPECT_TRUE(bundle->SetInputAdapterSettings(0, ZAdapterSettings::MakeQuickCalcRequest(4)));
    auto* quick = dynamic_cast<ZQuickCalcAdapter*>(input->FindAdapterOfType(ZDataAdapterType::QuickCalculation, true));
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->GetQuickCalcType(), 4);
    EXPECT_EQ(quick->GetRank(), 75u);
    EXPECT_EQ(log.lines, QStringList({"adapter 0 1006"}));
    ASSERT_EQ(owner.changes.size(), 1);
    EXPECT_EQ(owner.changes.front().ChangeKind, 6);
    EXPECT_EQ(owner.changes.front().ChangeSubKind, 3);
    // Four rows, so the notice ends at index 3.
    EXPECT_EQ(owner.changes.front().LastIndex, 3);
    // The data engine registers its own templates at its start.
    ZQuickCalcAdapter::RegisterNameTemplate(4, QStringLiteral("1/%1"));
    ZQuickCalcAdapter::RegisterNameTemplate(7, QStringLiteral("ln(%1)"));
    // The template's %1 is replaced by the name, giving "1/Speed" for type 4. Passing 0 as the
    // last argument leaves the name plain even though a calculation is present, and an empty name
    // stays empty instead of becoming "1/".
    EXPECT_EQ(bundle->DecorateInputName(0, QStringLiteral("Speed"), 4), QStringLiteral("1/Speed"));
    EXPECT_EQ(bundle->DecorateInputName(0, QStringLiteral("Speed"), 0), QStringLiteral("Speed"));
    EXPECT_EQ(bundle->DecorateInputName(0, QString(), 4), QString());
    EXPECT_FALSE(bundle->IsInputDirectlyEditable(0));
    ZAdapterSettings reported;
    ASSERT_TRUE(bundle->GetInputAdapterSettings(0, ZDataAdapterType::QuickCalculation, reported));
    EXPECT_EQ(reported.first.toInt(), 4);

    // A second request changes the one there.
    EXPECT_TRUE(bundle->SetInputAdapterSettings(0, ZAdapterSettings::MakeQuickCalcRequest(7)));
    // The same object is still in place, so a change updates the adapter instead of replacing it,
    // and the pointer taken earlier can still be read.
    EXPECT_EQ(input->FindAdapterOfType(ZDataAdapterType::QuickCalculation, true), quick);
    EXPECT_EQ(quick->GetQuickCalcType(), 7);
    // The data engine registers its own templates at its start.
    ZQuickCalcAdapter::RegisterNameTemplate(4, QStringLiteral("1/%1"));
    ZQuickCalcAdapter::RegisterNameTemplate(7, QStringLiteral("ln(%1)"));
    // The last argument is still 4, yet the result uses the template of type 7: the template is
    // chosen by the input's current calculation, not by this argument.
    EXPECT_EQ(bundle->DecorateInputName(0, QStringLiteral("Speed"), 4), QStringLiteral("ln(Speed)"));

    EXPECT_TRUE(
        bundle->SetInputAdapterSettings(0, ZAdapterSettings::MakeRemoveRequest(ZDataAdapterType::QuickCalculation)));
    // After the removal the earlier pointer is no longer used; the lookup goes through the input
    // again.
    EXPECT_EQ(input->FindAdapterOfType(ZDataAdapterType::QuickCalculation, true), nullptr);
    EXPECT_TRUE(bundle->IsInputDirectlyEditable(0));
    EXPECT_EQ(bundle->DecorateInputName(0, QStringLiteral("Speed"), 4), QStringLiteral("Speed"));
}

TEST_F(BundleTest, ReplacementRebindsInputsOnTheOldColumnOfTheSameGenericType)
{
    BindingLog log(*bundle);
    auto* oldColumn = AddColumn(5);
    auto* newColumn = AddColumn(3);
    auto* otherKind = AddColumn(4);
    // Gives this column a different generic type, the one property that should rule it out as a
    // replacement once the owner agrees.
    otherKind->SetGenericTypeAndBaseUnit(oldColumn->GetGenericType() + 1, -1, false, 0);
    ASSERT_NE(otherKind->GetGenericType(), oldColumn->GetGenericType());
    ASSERT_EQ(AddInputFor(*oldColumn), 0);
    // Two inputs share the old column, because one replacement call has to move both of them.
    ASSERT_EQ(AddInputFor(*oldColumn), 1);
    log.lines.clear();

    // A replacement needs the owner's consent and a matching generic type. The three refused calls
    // cover a missing consent, both missing, and a wrong type alone.
    owner.allowsReplacement = false;
    bundle->ReplaceInputSource(oldColumn->GetEUID(), newColumn->GetEUID(), 5);
    EXPECT_EQ(bundle->GetInputToken(0).GetEUID(), oldColumn->GetEUID());

    bundle->ReplaceInputSource(oldColumn->GetEUID(), otherKind->GetEUID(), 5);
    EXPECT_EQ(bundle->GetInputToken(0).GetEUID(), oldColumn->GetEUID());

    owner.allowsReplacement = true;
    bundle->ReplaceInputSource(oldColumn->GetEUID(), otherKind->GetEUID(), 5);
    EXPECT_EQ(bundle->GetInputToken(0).GetEUID(), oldColumn->GetEUID());
    // Covers all three refused calls at once: none of them may have raised an event.
    EXPECT_TRUE(log.lines.isEmpty());

    bundle->ReplaceInputSource(oldColumn->GetEUID(), newColumn->GetEUID(), 5);
    for (int i : {0, 1}) {
        EXPECT_EQ(bundle->GetInputToken(i).GetEUID(), newColumn->GetEUID());
        // The new column does not have the old data set, so each moved input is bound to the new
        // column's current one.
        EXPECT_EQ(bundle->GetInputToken(i).GetDataSetID(), newColumn->currentDataSet);
    }
    // The 5 handed to the call comes back in each event, once per moved input and in index order.
    // Filtering leaves out whatever else the move logs.
    EXPECT_EQ(log.lines.filter(QStringLiteral("source replaced")),
              QStringList({"source replaced 0 flag 5", "source replaced 1 flag 5"}));
    // A replacement is no binding by the owner: no set events.
    EXPECT_FALSE(log.lines.contains(QStringLiteral("source set 0")));
    EXPECT_FALSE(log.lines.contains(QStringLiteral("data set set 0")));
}

// The search is strict: a row equal to the target is skipped. In the even data set, target 6 going
// up gives row 4 with value 8, and going down row 2 with value 4. Running off either end is no
// error; it returns code 0 with row -1.
TEST_F(BundleTest, FindNearestValueAnswersPerCase)
{
    auto* column = AddColumn(0);
    const QUuid even = column->AddEvenDataSet(10, 2.0);  // 0, 2, ..., 18
    const QUuid counting = column->AddDataSet(10);       // 0, 10, ..., 90
    ASSERT_EQ(bundle->AddInput(TokenOf(*column, even)), 0);
    ASSERT_EQ(bundle->AddInput(TokenOf(*column, counting)), 1);
    // This is the set the column was created with, which has no rows, so searching it gives
    // InvalidIndex. The next input has an empty token and gives NoDataConnection instead.
    ASSERT_EQ(bundle->AddInput(TokenOf(*column, column->currentDataSet)), 2);
    ASSERT_EQ(bundle->AddInput(ZDataToken()), 3);

    struct Case {
        int input;
        double target;
        bool upward;
        int code;
        int row;
        double value;
    };
    const int NoError = 0;
    const Case cases[] = {
        {0, 5.0, true, NoError, 3, 6.0},   {0, 5.0, false, NoError, 2, 4.0},
        {0, 6.0, true, NoError, 4, 8.0},   {0, 6.0, false, NoError, 2, 4.0},
        {0, 18.0, true, NoError, -1, 0.0}, {0, 0.0, false, NoError, -1, 0.0},
        {0, -3.0, true, NoError, 0, 0.0},  {1, 35.0, true, NoError, 4, 40.0},
        {1, 35.0, false, NoError, 3, 30.0}, {1, 90.0, true, NoError, -1, 0.0},
        {2, 1.0, true, static_cast<int>(ZDataResultCode::InvalidIndex), -1, 0.0},
        {3, 1.0, true, static_cast<int>(ZDataResultCode::NoDataConnection), -1, 0.0},
        {7, 1.0, true, InputIndexInvalid, -1, 0.0},
    };
    for (const Case& c : cases) {
        // All outputs start with values that no case expects, so a call that leaves one untouched
        // is noticed. 99 is no valid row, and "more" starts as true because a failed search must
        // turn it off.
        ZDataValue value(123.0);
        ZStringDataValue text(QStringLiteral("old"));
        int row = 99;
        bool more = true;
        const int code = bundle->FindNearestValue(c.input, ZDataValue(c.target), c.upward, value, text, row, more);
        // Adds the case to the message of each failing expectation below, which would otherwise
        // not tell which table row failed.
        SCOPED_TRACE(testing::Message() << "input " << c.input << " target " << c.target << " up " << c.upward);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(row, c.row);
        if (c.row >= 0) {
            EXPECT_DOUBLE_EQ(value.GetStoredValue(), c.value);
            EXPECT_FALSE(text.GetText().isEmpty());
        } else {
            // Without a hit the old 123 must not survive: the value has to be emptied, not merely
            // accompanied by row -1.
            EXPECT_FALSE(value.IsPresent());
            EXPECT_FALSE(more);
        }
    }
}

TEST_F(BundleTest, FindNearestValueTellsWhetherRowsRemainInOrderedData)
{
    auto* column = AddColumn(0);
    const QUuid even = column->AddEvenDataSet(10, 2.0);
    ASSERT_EQ(bundle->AddInput(TokenOf(*column, even)), 0);
    ZData::IDataInfo* info = bundle->GetInput(0)->GetDataInfo();
    ASSERT_NE(info, nullptr);
    // The expectations on "more" below are meant for ordered data, so the order is confirmed
    // before searching.
    ASSERT_TRUE(info->AreDependentValuesAscending());
    ZDataValue value;
    ZStringDataValue text;
    int row = -1;
    bool more = false;
    ASSERT_EQ(bundle->FindNearestValue(0, ZDataValue(15.0), true, value, text, row, more), 0);
    // The values are 0, 2, up to 18. Going up from 15 the next is 16 in row 8, and row 9 remains,
    // so "more" is true. From 17 the hit is 18 in the last row, and going down from 1 it is 0 in
    // the first, so nothing remains.
    EXPECT_EQ(row, 8);
    EXPECT_TRUE(more);
    ASSERT_EQ(bundle->FindNearestValue(0, ZDataValue(17.0), true, value, text, row, more), 0);
    EXPECT_EQ(row, 9);
    EXPECT_FALSE(more);
    ASSERT_EQ(bundle->FindNearestValue(0, ZDataValue(1.0), false, value, text, row, more), 0);
    EXPECT_EQ(row, 0);
    EXPECT_FALSE(more);
}

TEST_F(BundleTest, FindNearestValueWithAnEmptyTargetFindsNothing)
{
    auto* column = AddColumn(5);
    ASSERT_EQ(AddInputFor(*column), 0);
    // A missing value and a NaN are treated alike: the call succeeds with code 0 but finds no row,
    // even though the input has data.
    const ZDataValue targets[] = {ZDataValue(), ZDataValue(std::numeric_limits<double>::quiet_NaN())};
    for (const ZDataValue& target : targets) {
        ZDataValue value;
        ZStringDataValue text;
        int row = 4;
        bool more = true;
        EXPECT_EQ(bundle->FindNearestValue(0, target, true, value, text, row, more), 0);
        EXPECT_EQ(row, -1);
        EXPECT_FALSE(more);
    }
}

// The bundle's own time column, made by the repository from the built-in one.
using OwnIndependentTest = BundleTest;

TEST_F(OwnIndependentTest, ATimeSourceComesWithTheOwnIndependentInput)
{
    ZData::IIndependentMeasurement* time = bundle->GetIndependentSource(ZData::IIndependentMeasurement::TimeKind);
    ASSERT_NE(time, nullptr);
    // A second request returns the same object, so callers share one time column per bundle.
    EXPECT_EQ(bundle->GetIndependentSource(ZData::IIndependentMeasurement::TimeKind), time);
    auto* column = dynamic_cast<ZData::IDataSource*>(time);
    ASSERT_NE(column, nullptr);
    // The column is separate from the repository's master time, with an id of its own, yet it can
    // be found in the repository under that id.
    EXPECT_NE(column->GetEUID(), repository->GetMasterTimeToken().GetEUID());
    EXPECT_EQ(repository->GetDataSource(column->GetEUID()), column);

    ZDataInput* own = bundle->GetOwnIndependentInput();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetDataSource(), column);
    EXPECT_EQ(own->GetTrackingMode(), 0);
    // The follower makes that data set once its master has a live one; until
    // then the input waits for it.
    const ZData::IDataInfo* read = own->GetDataInfo();
    // The input may or may not be reading the data set already. Either the set it reads or the one
    // it waits for has to be the bundle's fixed own data set.
    const QUuid bound = read != nullptr ? read->GetDataSetID() : own->GetPendingDataSetId();
    EXPECT_EQ(bound, ZDataBundle::OwnIndependentDataSet);
    // The own independent input is kept apart from the indexed inputs and does not count as one of
    // them.
    EXPECT_EQ(bundle->GetInputCount(), 0);

    // Other kinds come as their own private columns.
    ZData::IIndependentMeasurement* wavelength =
        bundle->GetIndependentSource(ZData::IIndependentMeasurement::WavelengthKind);
    ASSERT_NE(wavelength, nullptr);
    EXPECT_NE(dynamic_cast<ZData::IDataSource*>(wavelength), column);
}

TEST_F(OwnIndependentTest, AnInputOnTheMasterTimeReadsTheBundlesOwnTimeColumn)
{
    const ZDataToken master = repository->GetMasterTimeToken();
    ASSERT_FALSE(master.GetEUID().isNull());
    // The token names the master time column, but the input ends up on the bundle's own one, as
    // the comparison below shows. Code that looks up the input's source must not expect the id it
    // passed in.
    ASSERT_EQ(bundle->AddInput(master), 0);
    auto* own = dynamic_cast<ZData::IDataSource*>(
        bundle->GetIndependentSource(ZData::IIndependentMeasurement::TimeKind));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(bundle->GetInputDataSource(0), own);
}

TEST_F(OwnIndependentTest, TheBundlesPrivateColumnsGoWithIt)
{
    auto* column = dynamic_cast<ZData::IDataSource*>(
        bundle->GetIndependentSource(ZData::IIndependentMeasurement::DateTimeKind));
    ASSERT_NE(column, nullptr);
    // The id is copied out first because the column must not be touched once the bundle is gone.
    const QUuid euid = column->GetEUID();
    bundle.reset();
    // The column can no longer be found as soon as the bundle ends, before the deferred deletion
    // has run; running it must not change that.
    EXPECT_EQ(repository->GetDataSource(euid), nullptr);
    repository->OnDeferredDeleteTimer();
    EXPECT_EQ(repository->GetDataSource(euid), nullptr);
    // Only the private column goes; the master date-time column belongs to the repository and
    // stays for others.
    EXPECT_FALSE(repository->GetMasterDateTimeToken().GetEUID().isNull());
}

TEST_F(OwnIndependentTest, AReleasedPrivateColumnNoLongerReportsItsDeletionToTheBundle)
{
    auto* column = dynamic_cast<ZData::IDataSource*>(
        bundle->GetIndependentSource(ZData::IIndependentMeasurement::WavelengthKind));
    ASSERT_NE(column, nullptr);
    // Others may listen to this event too, so the count is compared with its earlier value instead
    // of with zero.
    const int followed = column->DataSourceDeleted.HandlerCount();
    ASSERT_GE(followed, 1);
    ASSERT_TRUE(bundle->ReleasePrivateSource(column));
    // Reading the column after its release relies on the release not deleting it at once.
    EXPECT_EQ(column->DataSourceDeleted.HandlerCount(), followed - 1);
    EXPECT_TRUE(bundle->GetIndependentSources().isEmpty());
    // Once released, it is no longer the bundle's to release.
    EXPECT_FALSE(bundle->ReleasePrivateSource(column));
}

// Records which bundles announce their end. It copies the id during the call, because the
// reference it receives belongs to an object that is being destroyed.
class DestructionWatch final : public ZEventHandlerHost {
public:
    void OnDestroyed(IBundleDetail& detail) { destroyed.append(detail.GetBundleId()); }
    QList<QUuid> destroyed;
};

TEST_F(BundleTest, TheDetailFaceShowsTheSameBundle)
{
    IBundleDetail& detail = *bundle;
    // The cast makes both sides the same interface pointer of the same object, so equality means
    // identity.
    EXPECT_EQ(detail.GetDataBundle(), static_cast<ZData::IDataBundle*>(bundle.get()));
    EXPECT_EQ(detail.GetBundleId(), bundle->GetBundleId());
    auto* column = AddColumn(4);
    ASSERT_EQ(AddInputFor(*column), 0);
    EXPECT_EQ(detail.GetInputCount(), 1);
    EXPECT_EQ(detail.GetInput(0), bundle->GetInput(0));
    // One input exists, so index 1 is just past the end and yields null.
    EXPECT_EQ(detail.GetInput(1), nullptr);
    // Neither a master nor an own independent input.
    EXPECT_DOUBLE_EQ(detail.PrepareMaster(), 1.0);
    EXPECT_DOUBLE_EQ(detail.GetMasterPeriod(), 0.0);

    DestructionWatch watch;
    detail.Destroyed.AddHandler(
        ZOneArgDelegate<DestructionWatch, DestructionWatch, IBundleDetail&>(&watch, &DestructionWatch::OnDestroyed));
    // Saved before the reset, since the bundle can't be asked for its id afterwards. The watch is
    // a local object that outlives the reset, so the handler still has a valid target when the
    // event is raised.
    const QUuid id = bundle->GetBundleId();
    bundle.reset();
    // Exact list equality also proves that the event came once and not twice.
    EXPECT_EQ(watch.destroyed, QList<QUuid>({id}));
}

TEST_F(BundleTest, DetachingStopsQueueingUntilReattached)
{
    auto* column = AddColumn(6);
    ASSERT_EQ(AddInputFor(*column), 0);
    // Works off what adding the input queued, so the empty queue seen while detached isn't
    // confused with older entries.
    bundle->ProcessPendingChanges();
    bundle->SetInputsDetached(true);
    EXPECT_TRUE(bundle->AreInputsDetached());
    // Detaching cuts the input off from its data set source but keeps the input itself;
    // reattaching brings the source back without a new binding.
    EXPECT_FALSE(bundle->InputHasDataSetSource(0));
    EXPECT_TRUE(bundle->ZDataBundle::GetChangeQueue().IsEmpty());
    bundle->SetInputsDetached(false);
    EXPECT_TRUE(bundle->InputHasDataSetSource(0));
    bundle->ProcessPendingChanges();
    // Six rows are aligned again after the reattach, so the last aligned index is 5.
    EXPECT_EQ(bundle->GetLastAlignedIndex(), 5);
}

// The queries are first asked for a valid input, so the neutral answers for the bad index can't be
// mistaken for answers that never vary.
TEST_F(BundleTest, FacePerInputQueriesAnswerBadIndices)
{
    auto* column = AddColumn(3);
    ASSERT_EQ(AddInputFor(*column), 0);
    EXPECT_TRUE(bundle->AreInputSourcesReady());
    EXPECT_TRUE(bundle->InputSourceTracksRuns(0));
    EXPECT_TRUE(bundle->IsInputMeasurementOrEmpty(0));
    EXPECT_FALSE(bundle->IsInputSingleValueSource(0));
    EXPECT_EQ(bundle->GetInputDataSource(0), column);
    EXPECT_NE(bundle->GetInputUpstream(0), nullptr);
    EXPECT_TRUE(bundle->HasInputForToken(TokenOf(*column, column->currentDataSet), 0x30));
    // The same mask with an empty token finds nothing, so an empty token doesn't act as a
    // wildcard.
    EXPECT_FALSE(bundle->HasInputForToken(ZDataToken(), 0x30));

    // With a single input, index 4 is out of range. Queries then answer false, null or zero
    // instead of failing, which lets callers ask without checking the index first.
    const int bad = 4;
    EXPECT_FALSE(bundle->InputSourceTracksRuns(bad));
    EXPECT_FALSE(bundle->IsInputSourceEditable(bad));
    EXPECT_FALSE(bundle->IsInputSingleValueSource(bad));
    EXPECT_FALSE(bundle->IsInputMeasurementOrEmpty(bad));
    EXPECT_FALSE(bundle->IsInputDateTime(bad));
    EXPECT_EQ(bundle->GetInputDataSource(bad), nullptr);
    EXPECT_EQ(bundle->GetInputUpstream(bad), nullptr);
    // This call reports failure by a nonzero code. Passing null as the adapter leaves nothing to
    // be freed after the refusal.
    EXPECT_EQ(bundle->AddInputAdapter(bad, nullptr), 1);
    ZAdapterSettings settings;
    EXPECT_FALSE(bundle->GetInputAdapterSettings(bad, ZDataAdapterType::UnitConverter, settings));
    EXPECT_EQ(bundle->GetInputSmoothPoints(bad), 0);
    EXPECT_DOUBLE_EQ(bundle->GetInputTimeOffset(bad), 0.0);
}

}  // namespace

}  // namespace ZDataBundleInputsTests
