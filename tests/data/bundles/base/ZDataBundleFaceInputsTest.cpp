/*
 * Checks what a bundle answers through its public face about a single input: values and texts,
 * extents and statistics, units, accuracy, tokens of deleted columns and the description tree.
 * Most tests add a column, bind an input to it and compare the answers with the column's known
 * values of ten times the row. Statistics come from a fake maker that must exist before the input
 * is bound, and the description is written into a recording writer whose nodes are then compared.
 * Bad indices are covered in one table, since the operations answer them in different ways.
 */
#include "data/bundles/base/BundleTestSupport.h"

#include "core/events/ZDelegate.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/bundles/base/IBundleDescriptionWriter.h"
#include "data/bundles/kinds/ZDataBundle1D.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/recovery/ZRecoverableDataListener.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputEventArgs.h"
#include "data/inputs/InputTestSupport.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/UnitIds.h"
#include "data/values/ZAdapterSettings.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include "data/analysis/ZQuickCalcAdapter.h"

#include <gtest/gtest.h>

#include <QtCore/QVector>

#include <functional>
#include <memory>
#include <vector>

namespace ZDataBundleFaceInputsTests {

namespace {

using namespace BundleTests;

// The face answers plain ints, so the code is converted once for the comparisons.
constexpr int InputIndexInvalid = static_cast<int>(ZDataResultCode::InputIndexInvalid);

// ---- Bad indices ----

TEST_F(BundleTest, TheNewerPerInputOperationsAnswerABadIndexByTheirFamily)
{
    AddInputFor(*AddColumn(3));
    ZData::IDataBundle& face = *bundle;
    // The bundle has one input, so 1 is the first index past the end.
    const int bad = 1;
    QVector<ZDataValue> values;
    QVector<ZStringDataValue> texts;
    ZDataValue low;
    ZDataValue high;
    bool flag = false;
    struct Case {
        const char* name;
        // Each call is reduced to an int, so that flags, pointers and tokens fit in one table.
        std::function<int()> call;
        int expected;
    };
    // Reads that report a result code answer InputIndexInvalid, the refresh and the global
    // accuracy setter answer 1, and plain queries answer 0 or false. The token cases are negated,
    // so 0 there means a null token. For the setter 1 is also the answer when the switch was on
    // before, so it does not by itself mark a bad index.
    const Case cases[] = {
        {"values", [&] { return face.GetInputValues(bad, 0, 2, values); }, InputIndexInvalid},
        {"texts", [&] { return face.GetInputValueTexts(bad, 0, 2, texts); }, InputIndexInvalid},
        {"row query", [&] { return face.QueryInputRow(bad, 0, 1, flag); }, InputIndexInvalid},
        {"display range", [&] { return face.GetInputDisplayRange(bad, low, high); }, InputIndexInvalid},
        {"typical range", [&] { return face.GetInputTypicalRange(bad, low, high); }, InputIndexInvalid},
        {"refresh accuracy", [&] { return face.RefreshInputAccuracy(bad); }, 1},
        {"global accuracy", [&] { return face.SetInputUseGlobalAccuracy(bad, false); }, 1},
        {"accuracy type", [&] { return face.GetInputAccuracyType(bad); }, 0},
        {"accuracy default", [&] { return face.GetInputAccuracyDefault(bad); }, 0},
        {"ordered", [&] { return static_cast<int>(face.InputHasOrderedValues(bad)); }, 0},
        {"editable", [&] { return static_cast<int>(face.IsInputDirectlyEditable(bad)); }, 0},
        {"uses global", [&] { return static_cast<int>(face.GetInputUseGlobalAccuracy(bad)); }, 0},
        {"source format", [&] { return static_cast<int>(face.IsUsingSourceNumberFormatter(bad)); }, 0},
        {"measurement", [&] { return static_cast<int>(face.GetInputMeasurementObject(bad) != nullptr); }, 0},
        {"generic token", [&] { return static_cast<int>(!face.GetInputGenericToken(bad).GetEUID().isNull()); }, 0},
        {"source token", [&] { return static_cast<int>(!face.GetInputSourceToken(bad).GetEUID().isNull()); }, 0},
        {"deleted token",
         [&] { return static_cast<int>(!face.GetInputTokenIncludingDeleted(bad, true).GetEUID().isNull()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.expected);
    }
    EXPECT_EQ(face.GetInputErrorValue(bad, 0, 1), 0.0);
    EXPECT_EQ(face.GetInputAccuracyValue(bad, 1), 0.0);
    EXPECT_TRUE(face.GetInputDisplayName(bad, 0, 4).isEmpty());
}

// ---- Statistics extents ----

TEST_F(BundleTest, TheDataExtentIsTheInputsStatisticsExtremesOnceTheyHoldThem)
{
    // Has to stand before the input is added: the assertion below relies on the maker having been
    // asked for that input's statistics.
    InputTests::FakeStatsMaker maker;
    const int i = AddInputFor(*AddColumn(4));
    ASSERT_NE(maker.last, nullptr);
    ZData::IDataBundle& face = *bundle;
    ZDataValue low(1.0);
    ZDataValue high(2.0);
    bool missing = false;
    // A bad index leaves all three outputs as they were, which is why low and high start with
    // values and missing with false.
    EXPECT_EQ(face.GetInputDataExtent(i + 1, low, high, missing), InputIndexInvalid);
    EXPECT_FALSE(missing);
    EXPECT_EQ(low.ToDouble(), 1.0);

    // A valid index without statistics is different: it sets missing and makes both outputs
    // invalid, wiping the 1 and 2 from before.
    EXPECT_EQ(face.GetInputDataExtent(i, low, high, missing), static_cast<int>(ZDataResultCode::ValueNotFound));
    EXPECT_TRUE(missing);
    EXPECT_FALSE(low.IsValid());
    EXPECT_FALSE(high.IsValid());

    // Only the minimum: still no extent.
    ZDataStatsResult::SetStatisticsEntry(maker.last->results.Quantities, ZDataStatsResult::Minimum, -3.5);
    // One extreme is not enough; the answer stays ValueNotFound until the maximum is there as
    // well.
    EXPECT_EQ(face.GetInputDataExtent(i, low, high, missing), static_cast<int>(ZDataResultCode::ValueNotFound));
    ZDataStatsResult::SetStatisticsEntry(maker.last->results.Quantities, ZDataStatsResult::Maximum, 30.0);
    EXPECT_EQ(face.GetInputDataExtent(i, low, high, missing), 0);
    EXPECT_FALSE(missing);
    EXPECT_EQ(low.ToDouble(), -3.5);
    EXPECT_EQ(high.ToDouble(), 30.0);
}

TEST_F(BundleTest, OnlyTheOneDimensionalKindFillsAStatisticsList)
{
    InputTests::FakeStatsMaker maker;
    auto* column = AddColumn(4);
    const int i = AddInputFor(*column);
    ASSERT_NE(maker.last, nullptr);
    ZDataStatsResult::SetStatisticsEntry(maker.last->results.Quantities, ZDataStatsResult::Mean, 7.0);
    QList<ZPhysicalQuantity> list;
    static_cast<ZData::IDataBundle&>(*bundle).GetInputStatisticsList(i, list);
    // The statistics do hold a mean here, so the empty list is due to the kind of bundle and not
    // to a lack of data.
    EXPECT_TRUE(list.isEmpty());

    ZDataBundle1D single(&owner);
    single.SetInputSource(0, ZDataToken(column->GetEUID(), column->currentDataSet, column->GetDataSourceType(), -1));
    ASSERT_NE(maker.last, nullptr);
    // Binding the second bundle's input moves maker.last on to its statistics. The mean is
    // therefore written again, and 9 instead of 7 tells the two apart.
    ZDataStatsResult::SetStatisticsEntry(maker.last->results.Quantities, ZDataStatsResult::Mean, 9.0);
    ZData::IDataBundle& face = single;
    // Index 1 is past this bundle's single input and leaves the list empty.
    face.GetInputStatisticsList(1, list);
    EXPECT_TRUE(list.isEmpty());
    face.GetInputStatisticsList(0, list);
    // The list has a place for every quantity, so the mean is found at its own position even
    // though nothing else was set.
    ASSERT_EQ(list.size(), ZDataStatsResult::QuantityCount);
    EXPECT_TRUE(list[ZDataStatsResult::Mean].IsDefined());
    EXPECT_EQ(list[ZDataStatsResult::Mean].ToDouble(), 9.0);
}

// ---- Reads ----

TEST_F(BundleTest, RangesOfAnInputAreReadAsNumbersAndAsTexts)
{
    const int i = AddInputFor(*AddColumn(5));
    ZData::IDataBundle& face = *bundle;
    QVector<ZDataValue> values;
    // The arguments are the first row and the count: rows 1, 2 and 3, so the values run from 10 to
    // 30.
    ASSERT_EQ(face.GetInputValues(i, 1, 3, values), 0);
    ASSERT_EQ(values.size(), 3);
    EXPECT_DOUBLE_EQ(values[0].ToDouble(), 10.0);
    EXPECT_DOUBLE_EQ(values[2].ToDouble(), 30.0);
    QVector<ZStringDataValue> texts;
    // Rows 3 and 4, which makes the second text that of row 4, the one read singly below.
    ASSERT_EQ(face.GetInputValueTexts(i, 3, 2, texts), 0);
    ASSERT_EQ(texts.size(), 2);
    ZStringDataValue expected;
    ASSERT_EQ(face.GetInputValueText(i, 4, expected), 0);
    EXPECT_EQ(texts[1].GetText(), expected.GetText());
    // Starting at row 4, three rows would end at row 6, but the column stops at row 4.
    EXPECT_NE(face.GetInputValueTexts(i, 4, 3, texts), 0);
}

TEST_F(BundleTest, TheInputSourceTokenCarriesTheInputsUnitAndTheUnitQueryFillsATokenIn)
{
    auto* column = AddColumn(3);
    const int i = AddInputFor(*column);
    ASSERT_EQ(bundle->SetInputDisplayUnit(i, UnitIds::Milliseconds), 0);
    const ZDataToken sourceToken = bundle->GetInputSourceToken(i);
    EXPECT_EQ(sourceToken.GetEUID(), column->GetEUID());
    EXPECT_EQ(sourceToken.GetUnitType(), UnitIds::Milliseconds);

    // Starts without a unit. The query both returns the input's unit and writes it into the token.
    ZDataToken asked(column->GetEUID(), column->currentDataSet, column->GetDataSourceType(), -1);
    EXPECT_EQ(bundle->GetUnitForToken(asked), UnitIds::Milliseconds);
    EXPECT_EQ(asked.GetUnitType(), UnitIds::Milliseconds);
    ZDataToken unknown(QUuid::createUuid(), QUuid(), 1000, -1);
    // A token that matches no input gives 0 and keeps its own -1.
    EXPECT_EQ(bundle->GetUnitForToken(unknown), 0);
    EXPECT_EQ(unknown.GetUnitType(), -1);
}

TEST_F(BundleTest, SettingASourceWithAUnitTypeShowsThatUnit)
{
    auto* column = AddColumn(3);
    // An empty token adds an input that is bound to nothing, so the unit can only come from the
    // source set next.
    const int i = bundle->AddInput(ZDataToken());
    bundle->SetInputSource(i, ZDataToken(column->GetEUID(), column->currentDataSet, 1000, UnitIds::Milliseconds));
    EXPECT_EQ(bundle->GetInputUnitID(i), UnitIds::Milliseconds);
}

// ---- Accuracy ----

class ErrorOptionsLog final : public ZEventHandlerHost {
public:
    // Logs the input index of each event, so the tests can check both how often and for which
    // input it was raised.
    explicit ErrorOptionsLog(ZData::IDataBundle& bundle)
    {
        bundle.ErrorOptionsChanged.AddHandler(
            ZTwoArgDelegate<ErrorOptionsLog, ErrorOptionsLog, ZData::IDataBundle&, ZData::ZErrorOptionsChangedEventArgs&>(
                this, &ErrorOptionsLog::OnChanged));
    }
    void OnChanged(ZData::IDataBundle&, ZData::ZErrorOptionsChangedEventArgs& args) { inputs.push_back(args.bundleIndex); }

    std::vector<int> inputs;
};

TEST_F(BundleTest, TheGlobalAccuracySwitchAnswersItsFormerValueAndTellsOnlyOfAChange)
{
    const int i = AddInputFor(*AddColumn(3));
    ErrorOptionsLog log(*bundle);
    // The starting value is read and not assumed, so the test holds whichever way the switch is
    // set by default.
    const bool initial = bundle->GetInputUseGlobalAccuracy(i);
    EXPECT_EQ(bundle->SetInputUseGlobalAccuracy(i, initial), initial ? 1 : 0);
    EXPECT_TRUE(log.inputs.empty());
    // The answer is the former value, so it is the same as for the call above that changed
    // nothing. Only the event and the getter show the change.
    EXPECT_EQ(bundle->SetInputUseGlobalAccuracy(i, !initial), initial ? 1 : 0);
    EXPECT_EQ(bundle->GetInputUseGlobalAccuracy(i), !initial);
    ASSERT_EQ(log.inputs.size(), 1U);
    EXPECT_EQ(log.inputs.front(), i);
}

// ---- Tokens of deleted columns ----

TEST_F(BundleTest, ADeletedColumnIsStillNamedByTheListenerThatKeepsIt)
{
    auto* column = AddColumn(3);
    const int i = AddInputFor(*column);
    const QUuid run = column->currentDataSet;
    ZData::ZDataSourceDeletedEventArgs args(column, true);
    // Calls the bundle's handler directly instead of raising the column's event. The input loses
    // its token, while the recovery listener still knows the column and the run.
    bundle->OnInputDataSourceDeleted(*bundle->GetInput(i), args);
    ASSERT_TRUE(bundle->GetInputToken(i).GetEUID().isNull());

    const ZDataToken kept = bundle->GetInputTokenIncludingDeleted(i, true);
    EXPECT_EQ(kept.GetEUID(), column->GetEUID());
    EXPECT_EQ(kept.GetDataSetID(), run);
    // Without the flag the same query does not look at deleted data and gives a null token.
    EXPECT_TRUE(bundle->GetInputTokenIncludingDeleted(i, false).GetEUID().isNull());
}

// ---- Description ----

struct DescribedNode final : IBundleDescriptionNode {
    DescribedNode(int nodeLevel, int nodeKind, QString nodeText, IBundleDescriptionNode* nodeParent)
        : level(nodeLevel), kind(nodeKind), text(std::move(nodeText)), parent(nodeParent)
    {
    }
    void SetIndex(int value) override { index = value; }

    int level;
    int kind;
    QString text;
    IBundleDescriptionNode* parent;
    // A start value that no test passes, so a node whose index was never set cannot be taken for
    // one that was.
    int index = -100;
};

class RecordingWriter final : public IBundleDescriptionWriter {
public:
    IBundleDescriptionNode* AddNode(int level, int kind, const QString& text, IBundleDescriptionNode* parent) override
    {
        // The vector holds pointers, so a node stays at its address when the vector grows. The
        // parent pointers and the returned pointer depend on that.
        nodes.push_back(std::make_unique<DescribedNode>(level, kind, text, parent));
        return nodes.back().get();
    }

    std::vector<std::unique_ptr<DescribedNode>> nodes;
};

TEST_F(BundleTest, TheDescriptionShowsTheBundleAndEachLinkOfEveryInputsChain)
{
    auto* column = AddColumn(3);
    AddInputFor(*column);
    ZDataAdapter* smoothing = ZDataBundle::MakeAdapter(ZAdapterSettings::MakeSmoothingRequest(5));
    ASSERT_EQ(bundle->AddInputAdapter(0, smoothing), 0);
    RecordingWriter writer;
    bundle->DescribeBundle(writer, 7);

    ASSERT_GE(writer.nodes.size(), 5U);
    const DescribedNode& top = *writer.nodes[0];
    EXPECT_EQ(top.level, 0);
    EXPECT_EQ(top.kind, 1);
    EXPECT_EQ(top.parent, nullptr);
    EXPECT_EQ(top.index, 7);
    // The text contains an address that differs from run to run, so only its beginning and its end
    // are compared.
    EXPECT_TRUE(top.text.startsWith(QStringLiteral("Bundle(0x")));
    EXPECT_TRUE(top.text.endsWith(QStringLiteral("\nAligned:by index\nlast index=-1"))) << top.text.toStdString();

    std::vector<int> kinds;
    // With one input the nodes form a single line: node k is at level k and hangs below node k -
    // 1, starting from the bundle at 0.
    for (std::size_t k = 1; k < writer.nodes.size(); ++k) {
        const DescribedNode& node = *writer.nodes[k];
        EXPECT_EQ(node.level, static_cast<int>(k));
        EXPECT_EQ(node.parent, writer.nodes[k - 1].get());
        kinds.push_back(node.kind);
    }
    EXPECT_EQ(kinds.front(), 0);
    EXPECT_EQ(kinds.back(), 2);
    // The smoothing adapter is one of several links, so its kind is searched for and no fixed
    // position is expected.
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), 6), kinds.end());
    const auto smoothingNode = std::find_if(writer.nodes.begin(), writer.nodes.end(),
                                            [](const auto& node) { return node->text == "smooth(5)"; });
    EXPECT_NE(smoothingNode, writer.nodes.end());
    EXPECT_TRUE(writer.nodes[1]->text.startsWith(QStringLiteral("Input 0(0x")));
    EXPECT_TRUE(writer.nodes.back()->text.endsWith(QStringLiteral("\n3"))) << writer.nodes.back()->text.toStdString();
}

TEST_F(BundleTest, AQuickCalculationLinkIsDescribedByItsType)
{
    struct Case {
        int type;
        const char* text;
    };
    // The data engine registers its own templates at its start.
    ZQuickCalcAdapter::RegisterNameTemplate(4, QStringLiteral("1/%1"));
    ZQuickCalcAdapter::RegisterNameTemplate(7, QStringLiteral("ln(%1)"));
    // Types 0 and 42 have no template and fall back to "QC?". Type 1 is not registered here and
    // still has a text of its own.
    const Case cases[] = {{1, "q²"}, {4, "1/q"}, {7, "ln(q)"}, {0, "QC?"}, {42, "QC?"}};
    AddInputFor(*AddColumn(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each pass changes the adapter of the same input, and a new writer keeps the nodes of the
        // pass before out of the search.
        ASSERT_TRUE(bundle->SetInputAdapterSettings(0, ZAdapterSettings::MakeQuickCalcRequest(c.type)));
        RecordingWriter writer;
        bundle->DescribeBundle(writer, 0);
        const auto link = std::find_if(writer.nodes.begin(), writer.nodes.end(),
                                       [](const auto& node) { return node->kind == 4; });
        ASSERT_NE(link, writer.nodes.end());
        // The expected text holds a character outside ASCII, so it is converted from UTF-8
        // explicitly.
        EXPECT_EQ((*link)->text, QString::fromUtf8(c.text));
    }
}

TEST_F(BundleTest, ABundleSetIsOneNodeWithEachBundleBelowItUnderItsIndex)
{
    RecordingOwner otherOwner;
    TestBundle other(&otherOwner);
    RecordingWriter writer;
    // An empty set writes nothing at all, not even the node for the set.
    bundle->DescribeBundleSet(writer, {}, {});
    EXPECT_TRUE(writer.nodes.empty());

    bundle->DescribeBundleSet(writer, {bundle.get(), &other}, {3, 4});
    ASSERT_EQ(writer.nodes.size(), 3U);
    EXPECT_EQ(writer.nodes[0]->text, QStringLiteral("BundleSet"));
    EXPECT_EQ(writer.nodes[0]->kind, 2);
    EXPECT_EQ(writer.nodes[0]->level, 0);
    for (std::size_t k = 1; k < 3; ++k) {
        EXPECT_EQ(writer.nodes[k]->level, 1);
        EXPECT_EQ(writer.nodes[k]->parent, writer.nodes[0].get());
        // The indices passed were 3 and 4, so node 1 has 3 and node 2 has 4. They are the caller's
        // numbers, not positions in the set.
        EXPECT_EQ(writer.nodes[k]->index, static_cast<int>(k) + 2);
    }
}

}  // namespace

}  // namespace ZDataBundleFaceInputsTests
