/*
 * Checks one ZSelectionSet directly: how it stores main and internal selections, which events it
 * raises, and how it answers questions about points and rows. The fixture's log listens to the
 * set, so tests compare the list of event kinds with the changes made. Internal selections, built
 * with RunOf from a main one, are stored and counted but raise no events of their own. Later tests
 * pass blocks of values through the marking calls and send the selections through XML and back.
 */
#include "data/bundles/selections/SelectionTestSupport.h"
#include "data/bundles/selections/ZSelectionSet.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <limits>

namespace {

using namespace SelectionTests;

// The declaration order matters: set is built from token, and log attaches to set, so neither may
// move up.
class SelectionSetTest : public ::testing::Test {
protected:
    ZDataToken token = SomeToken();
    ZSelectionSet set{ZSelectionSetKey(token)};
    SelectionEventLog<ZSelectionSet> log{set};
};

TEST_F(SelectionSetTest, AddRaisesForMainSelectionsEvenWhenTheIdIsPresent)
{
    const ZSelection main = RowSelection(token, 1, 2);
    EXPECT_TRUE(set.AddSelection(main, true));
    // False only says that the id was already present. The event is still raised, so this call
    // accounts for the second "added" below.
    EXPECT_FALSE(set.AddSelection(main, true));
    // An internal selection is stored but raises nothing, even with raise true.
    EXPECT_TRUE(set.AddSelection(RunOf(main, 1, 1), true));
    EXPECT_TRUE(set.AddSelection(RowSelection(token, 5, 6), false));
    EXPECT_EQ(log.Kinds(), QStringList({"added", "added"}));
    EXPECT_TRUE(log.events[0].previous.GetId().isNull());
    // The main selection, its run and the second row range are stored. The run is not visible,
    // which leaves two.
    EXPECT_EQ(set.GetSelectionCount(), 3);
    EXPECT_EQ(set.CountVisibleSelections(), 2);
}

TEST_F(SelectionSetTest, UpdateOfAnUnknownSelectionAddsItWithItsEvent)
{
    // Raise is false here, yet "added" follows: the flag does not silence the add made for an
    // unknown id.
    set.UpdateSelection(RowSelection(token, 1, 2), false, false, ZSelectionSummary());
    EXPECT_EQ(log.Kinds(), QStringList({"added"}));
    EXPECT_EQ(set.GetSelectionCount(), 1);
}

TEST_F(SelectionSetTest, UpdateRaisesOnlyForRealChangesWithThePreviousMainSelection)
{
    ZSelection main = RowSelection(token, 1, 2);
    set.AddSelection(main, false);
    ZSelectionSummary summary;
    // An arbitrary number, used to recognise this summary in the event.
    summary.pointCount = 7;

    // Raise alone is not enough; a selection equal to the stored one gives no event.
    set.UpdateSelection(main, false, true, summary);
    EXPECT_TRUE(log.events.empty()) << "nothing changed";

    // Clear keeps the main selection as previous, as a worker result does.
    set.Clear();
    set.AddSelection(main, false);
    ZSelection moved = main;
    moved.SetIndexRange(3, 8);
    set.UpdateSelection(moved, false, true, summary);
    ASSERT_EQ(log.Kinds(), QStringList({"updated"}));
    EXPECT_EQ(log.events[0].selection.GetLowIndex(), 3u);
    // The event must carry the old range 1..2 beside the new 3..8, so a listener can compare the
    // two.
    EXPECT_EQ(log.events[0].previous.GetId(), main.GetId());
    EXPECT_EQ(log.events[0].previous.GetLowIndex(), 1u);
    EXPECT_EQ(log.events[0].summary.pointCount, 7);
    EXPECT_EQ(set.GetSelection(main.GetId()).GetHighIndex(), 8u);

    // Without raise the change is stored quietly; force counts as a change.
    ZSelection quiet = moved;
    quiet.SetIndexRange(4, 9);
    set.UpdateSelection(quiet, false, false, summary);
    EXPECT_EQ(set.GetSelection(main.GetId()).GetLowIndex(), 4u);
    // The same content was stored just before, so only force can cause this second "updated".
    set.UpdateSelection(quiet, true, true, summary);
    EXPECT_EQ(log.Kinds(), QStringList({"updated", "updated"}));
}

TEST_F(SelectionSetTest, ActivityChangesRaiseActivationAndExcludedChangesAreStored)
{
    ZSelection main = RowSelection(token, 1, 2);
    set.AddSelection(main, false);
    ZSelection inactive = main;
    inactive.SetActive(false);
    // Only the active flag differs, so the event is "activation" and not "updated".
    set.UpdateSelection(inactive, false, true, ZSelectionSummary());
    EXPECT_EQ(log.Kinds(), QStringList({"activation"}));
    EXPECT_FALSE(set.GetSelection(main.GetId()).IsActive());

    ZSelection excluded = inactive;
    excluded.SetContainsExcluded(true);
    set.UpdateSelection(excluded, false, true, ZSelectionSummary());
    EXPECT_EQ(log.Kinds(), QStringList({"activation"})) << "no event, but stored";
    EXPECT_TRUE(set.GetSelection(main.GetId()).ContainsExcluded());

    // Both the range and the activity of this run change, with force and raise set, so a main
    // selection would have raised events here.
    ZSelection run = RunOf(main, 1, 1);
    set.AddSelection(run, false);
    run.SetIndexRange(1, 2);
    run.SetActive(false);
    set.UpdateSelection(run, true, true, ZSelectionSummary());
    EXPECT_EQ(log.Kinds(), QStringList({"activation"})) << "internal selections raise nothing";
    EXPECT_EQ(set.GetSelection(run.GetId()).GetHighIndex(), 2u);
}

TEST_F(SelectionSetTest, RemoveTakesTheInternalChildrenWithOneEvent)
{
    const ZSelection main = RowSelection(token, 1, 9);
    const ZSelection other = RowSelection(token, 20, 30);
    // The children of main are stored on both sides of other. Removal must therefore pick them by
    // parent id and not stop at the first selection that belongs elsewhere.
    set.AddSelection(main, false);
    set.AddSelection(RunOf(main, 1, 2), false);
    set.AddSelection(other, false);
    set.AddSelection(RunOf(main, 5, 9), false);
    set.AddSelection(RunOf(other, 20, 21), false);

    // An unknown id changes nothing and raises nothing.
    set.RemoveSelection(QUuid::createUuid());
    EXPECT_TRUE(log.events.empty());

    set.RemoveSelection(main.GetId());
    ASSERT_EQ(log.Kinds(), QStringList({"removed"}));
    EXPECT_EQ(log.events[0].selection.GetId(), main.GetId());
    // On removal, selection and previous both hold the removed selection.
    EXPECT_EQ(log.events[0].previous.GetId(), main.GetId());
    std::vector<ZSelection> left;
    set.GetSelections(left);
    ASSERT_EQ(left.size(), 2u);
    // The selections that stay keep their order, and the run of other is still tied to its parent.
    EXPECT_EQ(left[0].GetId(), other.GetId());
    EXPECT_EQ(left[1].GetParentId(), other.GetId());
}

TEST_F(SelectionSetTest, DestructionRemovesEachSelectionWithItsEvent)
{
    auto owned = std::make_unique<ZSelectionSet>(ZSelectionSetKey(token));
    SelectionEventLog<ZSelectionSet> ownedLog(*owned);
    const ZSelection first = RowSelection(token, 1, 2);
    owned->AddSelection(first, false);
    owned->AddSelection(RunOf(first, 1, 1), false);
    owned->AddSelection(RowSelection(token, 5, 6), false);
    // The set is destroyed here while ownedLog is still alive to receive the events. Two main
    // selections give two "removed" events; the run goes without one.
    owned.reset();
    EXPECT_EQ(ownedLog.Kinds(), QStringList({"removed", "removed"}));
}

// The name goes into SCOPED_TRACE, so a failing row can be told apart in the output.
struct PointCase {
    const char* name;
    int row;
    ZDataValue value;
    bool selected;
};

TEST_F(SelectionSetTest, ContainsPointFollowsTypeActivityAndExclusion)
{
    ZSelection rows = RowSelection(token, 10, 20);
    ZSelection values = ValueSelection(token, 0.0, 100.0);
    ZSelection inactive = RowSelection(token, 30, 40);
    inactive.SetActive(false);
    set.AddSelection(rows, false);
    set.AddSelection(values, false);
    set.AddSelection(inactive, false);
    // Both bounds of 10..20 count as inside. Row 25 with value 50 lies in the value range 0..100
    // but is not selected, because beside row ranges the value range does not count. Excluded,
    // empty and NaN values are refused even at row 15, which is in the rows.
    const PointCase cases[] = {
        {"in the rows", 15, ZDataValue(1.0), true},
        {"first row", 10, ZDataValue(1.0), true},
        {"last row", 20, ZDataValue(1.0), true},
        {"outside, inside the value range", 25, ZDataValue(50.0), false},
        {"inside an inactive range", 35, ZDataValue(1.0), false},
        {"excluded", 15, Flagged(1.0, ZDataValue::Excluded), false},
        {"empty", 15, ZDataValue(), false},
        {"NaN", 15, ZDataValue(std::numeric_limits<double>::quiet_NaN()), false},
        {"unknown row", -1, ZDataValue(1.0), false},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(set.ContainsPoint(c.row, c.value), c.selected);
    }

    // Once everything is selected, neither the unknown row -1 nor an extreme value matters any
    // more, but an excluded value is still refused.
    ZSelection all(QUuid::createUuid(), token);
    all.SelectAll();
    set.AddSelection(all, false);
    EXPECT_TRUE(set.ContainsPoint(-1, ZDataValue(-1e300)));
    EXPECT_FALSE(set.ContainsPoint(-1, Flagged(1.0, ZDataValue::Excluded)));
}

TEST_F(SelectionSetTest, ANoneSelectionMatchesNoPoint)
{
    // A selection built from just an id and a token has type None, so its presence must not make
    // any point selected.
    set.AddSelection(ZSelection(QUuid::createUuid(), token), false);
    EXPECT_FALSE(set.ContainsPoint(0, ZDataValue(1.0)));
}

QVector<ZDataValue> Block(std::initializer_list<ZDataValue> values)
{
    return QVector<ZDataValue>(values);
}

// Reduces a block to its Selected bits, so one comparison covers all rows.
std::vector<bool> Marks(const QVector<ZDataValue>& values)
{
    std::vector<bool> marks;
    for (const ZDataValue& value : values)
        marks.push_back((value.GetAttributes() & ZDataValue::Selected) != 0);
    return marks;
}

TEST_F(SelectionSetTest, MarkSelectedValuesSetsAndClearsTheSelectedBit)
{
    set.AddSelection(RowSelection(token, 11, 12), false);
    const ZDataValue marked = Flagged(1.0, ZDataValue::Selected);
    const ZDataValue excludedMarked = Flagged(1.0, ZDataValue::Selected | ZDataValue::Excluded);
    // Rows 10..14: marked-outside, plain-inside, excluded-inside, marked-inside, marked-outside.
    const auto make = [&] { return Block({marked, ZDataValue(2.0), excludedMarked, marked, marked}); };

    // The block starts at row 10, so the stored range 11..12 falls on indexes 1 and 2. With
    // addOnly false, the old marks at rows 10, 13 and 14 are cleared and row 11 gains one.
    QVector<ZDataValue> block = make();
    set.MarkSelectedValues(10, block, false);
    EXPECT_EQ(Marks(block), std::vector<bool>({false, true, true, false, false}))
        << "row 12 is excluded and keeps its bit; row 13 is outside";

    // The block is made anew because the first call has already changed its marks.
    block = make();
    set.MarkSelectedValues(10, block, true);
    EXPECT_EQ(Marks(block), std::vector<bool>({true, true, true, true, true})) << "addOnly only sets bits";
    // Marking touches the attributes only; the number stays as it was.
    EXPECT_EQ(block[1].ToDouble(), 2.0);
}

TEST_F(SelectionSetTest, MarkSelectedValuesLeavesTheBlockForNothingOrOneValueRange)
{
    const ZDataValue marked = Flagged(1.0, ZDataValue::Selected);
    QVector<ZDataValue> block = Block({marked, marked});
    // An empty set leaves old marks in place instead of clearing them.
    set.MarkSelectedValues(0, block, false);
    EXPECT_EQ(Marks(block), std::vector<bool>({true, true}));
    // With a single value range the block is left alone too, so marks already in it are kept.
    set.AddSelection(ValueSelection(token, 0.0, 2.0), false);
    set.MarkSelectedValues(0, block, false);
    EXPECT_EQ(Marks(block), std::vector<bool>({true, true}));
    // A row range beside the value range makes the call work by rows. Row 0 loses its mark
    // although its value 1.0 lies in 0..2, and row 1 keeps its mark.
    set.AddSelection(RowSelection(token, 1, 1), false);
    set.MarkSelectedValues(0, block, false);
    EXPECT_EQ(Marks(block), std::vector<bool>({false, true}));
}

TEST_F(SelectionSetTest, ContainsIndexRangeAsksOneSelectionByRowsAndSeveralByActiveRanges)
{
    ZSelection inactive = RowSelection(token, 10, 20);
    inactive.SetActive(false);
    set.AddSelection(inactive, false);
    // With one stored selection only its rows are compared, so the inactive range 10..20 still
    // contains 12..18.
    EXPECT_TRUE(set.ContainsIndexRange(12, 18));
    EXPECT_FALSE(set.ContainsIndexRange(5, 18));
    EXPECT_FALSE(set.ContainsIndexRange(ZSelection::NoIndex, 12));
    // A second selection changes the rule: now only active ranges count, and the same question
    // about 12..18 turns false.
    set.AddSelection(RowSelection(token, 30, 40), false);
    EXPECT_FALSE(set.ContainsIndexRange(12, 18));
    EXPECT_TRUE(set.ContainsIndexRange(30, 40));
    EXPECT_TRUE(set.ContainsIndex(15)) << "ContainsIndex asks inactive ranges too";
}

TEST_F(SelectionSetTest, QueriesOfTheStoredSelections)
{
    ZSelection values = ValueSelection(token, 1.0, 2.0);
    values.SetActive(false);
    set.AddSelection(values, false);
    EXPECT_FALSE(set.HasActiveSelection());
    ZSelection same = ValueSelection(token, 1.0, 2.0);
    same.SetActive(false);
    EXPECT_TRUE(set.ContainsEquivalent(same));
    // Changing only the active flag is enough to end the equivalence.
    same.SetActive(true);
    EXPECT_FALSE(set.ContainsEquivalent(same));
    EXPECT_FALSE(set.ContainsEquivalent(RowSelection(token, 1, 2)));
    // The run is internal but active, so it counts for HasActiveSelection although it stays out of
    // the visible selections below.
    set.AddSelection(RunOf(ValueSelection(token, 0, 1), 1, 2), false);
    EXPECT_TRUE(set.HasActiveSelection());
    // The vector starts with a dummy entry. A size of one afterwards shows that the call replaces
    // the contents instead of appending.
    std::vector<ZSelection> visible{ZSelection()};
    set.GetVisibleSelections(visible);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].GetId(), values.GetId());
    EXPECT_TRUE(set.GetSelection(QUuid::createUuid()).GetId().isNull());
}

TEST_F(SelectionSetTest, XmlKeepsEverySelectionInOrder)
{
    const ZSelection rows = RowSelection(token, 5, 9);
    // The bounds are given in descending order, and the selection must come back equal to what was
    // stored.
    const ZSelection values = ValueSelection(token, 2.0, -1.0);
    set.AddSelection(rows, false);
    set.AddSelection(values, false);
    set.AddSelection(RunOf(rows, 5, 6), false);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Set"));
    document.appendChild(element);
    set.SaveToXml(element);
    EXPECT_EQ(element.elementsByTagName(QStringLiteral("Selection")).count(), 3);

    ZSelectionSet loaded;
    // Attached before loading, to show that reading selections raises no "added" events.
    SelectionEventLog<ZSelectionSet> loadedLog(loaded);
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_TRUE(loadedLog.events.empty());
    std::vector<ZSelection> original, read;
    set.GetSelections(original);
    loaded.GetSelections(read);
    // ASSERT stops the test on a size mismatch, so the loop cannot index past the end of original.
    ASSERT_EQ(read.size(), original.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_FALSE(read[i] != original[i]) << i;
        // The internal flag is checked on its own, as a run loaded as a main selection would
        // become visible and raise events.
        EXPECT_EQ(read[i].IsInternal(), original[i].IsInternal());
    }

    // The key has its own pair of XML calls, and its round trip is judged by the bytes of the
    // token.
    QDomElement keyElement = document.createElement(QStringLiteral("Key"));
    set.GetKey().SaveToXml(keyElement);
    ZSelectionSetKey key;
    ASSERT_TRUE(key.LoadFromXml(keyElement));
    EXPECT_EQ(key.GetToken().ToByteArray(), token.ToByteArray());
}

}  // namespace
