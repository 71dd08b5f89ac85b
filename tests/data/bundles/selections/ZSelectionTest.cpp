/*
 * Pins down the selection record on its own, with no manager or worker behind it. A selection
 * holds a row range, a value range or everything, and the setters displace one another: taking one
 * kind resets what the other left, which is why many tests set one kind first and then another.
 * The second half saves selections to a DOM element and loads them back, covering defaults for
 * missing items and tokens that cannot be read. Getters are the main probe, because the difference
 * operator leaves out several fields.
 */
#include "data/bundles/selections/ZSelection.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <cmath>
#include <limits>

namespace ZSelectionTests {

namespace {

// The unset row, not to be confused with ZSelection::None, which is a selection type. It is the
// highest quint32, as the XML test shows by expecting 4294967295.
constexpr quint32 None = ZSelection::NoIndex;
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Only the kind bits are swapped; other attribute bits and the finite number stay. A rejection of
// this value is therefore due to its kind and not to its number.
ZDataValue Imaginary(double value)
{
    ZDataValue v(value);
    v.SetAttributes((v.GetAttributes() & ~ZDataValue::KindMask) | ZDataValue::KindImaginary);
    return v;
}

// Each call draws a new id and token. Since the id takes part in the difference operator, tests
// that compare ranges copy one selection instead of calling this twice.
ZSelection MakeSelection()
{
    return ZSelection(QUuid::createUuid(), ZDataToken(QUuid::createUuid(), QUuid::createUuid(), 1000, 5));
}

TEST(SelectionRecordTest, DefaultAndNewSelectionsStartEmpty)
{
    const ZSelection empty;
    EXPECT_TRUE(empty.GetId().isNull());
    EXPECT_FALSE(empty.IsActive());
    EXPECT_EQ(empty.GetType(), ZSelection::None);
    EXPECT_EQ(empty.GetDataToken().GetUnitType(), -1);
    EXPECT_EQ(empty.GetLowIndex(), None);
    EXPECT_TRUE(empty.IsEmpty());

    const ZSelection made = MakeSelection();
    EXPECT_TRUE(made.IsActive());
    EXPECT_EQ(made.GetType(), ZSelection::None);
    EXPECT_TRUE(made.IsEmpty());
}

struct ValueRangeCase {
    const char* name;
    ZDataValue begin;
    ZDataValue end;
    bool taken;
};

// A range is taken only if both ends are present, real numbers. A refused call is a complete
// no-op: it neither clears the old range nor changes the type.
TEST(SelectionRecordTest, SetValueRangeTakesOnlyUsableValues)
{
    const ValueRangeCase cases[] = {
        {"ascending", ZDataValue(2.0), ZDataValue(10.0), true},
        {"descending", ZDataValue(10.0), ZDataValue(2.0), true},
        {"NaN begin", ZDataValue(NaN), ZDataValue(2.0), false},
        {"empty end", ZDataValue(2.0), ZDataValue(), false},
        {"imaginary end", ZDataValue(2.0), Imaginary(3.0), false},
    };
    for (const ValueRangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZSelection selection = MakeSelection();
        // Gives both outcomes something to show. After a refusal rows 3 to 4 are still there;
        // after an accepted range they have been reset to the unset row.
        selection.SetIndexRange(3, 4);
        selection.SetValueRange(c.begin, c.end);
        if (!c.taken) {
            EXPECT_EQ(selection.GetType(), ZSelection::IndexRange);
            EXPECT_EQ(selection.GetLowIndex(), 3u);
            continue;
        }
        EXPECT_EQ(selection.GetType(), ZSelection::ValueRange);
        ZDataValue begin, end, low, high;
        selection.GetValueRange(begin, end);
        selection.GetSortedValueRange(low, high);
        // The caller's order survives next to the sorted view: 10 to 2 reads back as begin 10 and
        // end 2, while low and high are 2 and 10 in both accepted cases.
        EXPECT_EQ(begin.ToDouble(), c.begin.ToDouble());
        EXPECT_EQ(end.ToDouble(), c.end.ToDouble());
        EXPECT_EQ(low.ToDouble(), 2.0);
        EXPECT_EQ(high.ToDouble(), 10.0);
        EXPECT_EQ(selection.GetLowIndex(), None);
        EXPECT_EQ(selection.GetHighIndex(), None);
        EXPECT_FALSE(selection.IsEmpty());
    }
}

TEST(SelectionRecordTest, TheCurrentValueRangeAgainChangesNothing)
{
    ZSelection selection = MakeSelection();
    selection.SetValueRange(ZDataValue(1.0), ZDataValue(2.0));
    // The span of rows a value box found stays: nothing is reset.
    selection.SetSortedIndexRange(3, 4);
    // Repeating the same box must not discard the rows already found for it, or every repeated
    // call would lose the span until another scan.
    selection.SetValueRange(ZDataValue(1.0), ZDataValue(2.0));
    EXPECT_EQ(selection.GetLowIndex(), 3u);
    EXPECT_EQ(selection.GetHighIndex(), 4u);
    // One changed end is enough to make it a new box, so rows 3 to 4, which belonged to the old
    // one, are dropped.
    selection.SetValueRange(ZDataValue(1.0), ZDataValue(3.0));
    EXPECT_EQ(selection.GetLowIndex(), None);
}

TEST(SelectionRecordTest, SetIndexRangeKeepsTheCallersOrderAndSortsLowAndHigh)
{
    ZSelection selection = MakeSelection();
    // The value range and the mapped flag are set first so that SetIndexRange has something to
    // clear. New rows count as unmapped until SetIndexMapped is called again.
    selection.SetValueRange(ZDataValue(1.0), ZDataValue(2.0));
    selection.SetIndexMapped(true);
    selection.SetIndexRange(10, 2);
    quint32 begin, end;
    selection.GetIndexRange(begin, end);
    EXPECT_EQ(begin, 10u);
    EXPECT_EQ(end, 2u);
    EXPECT_EQ(selection.GetLowIndex(), 2u);
    EXPECT_EQ(selection.GetHighIndex(), 10u);
    EXPECT_EQ(selection.GetType(), ZSelection::IndexRange);
    EXPECT_FALSE(selection.IsIndexMapped());
    ZDataValue low, high;
    selection.GetSortedValueRange(low, high);
    EXPECT_FALSE(low.IsPresent());
    EXPECT_FALSE(high.IsPresent());
}

// Two unset rows are no range at all and leave a new selection without a type. One set row, here
// the end at 4, does switch the type, yet the selection still counts as empty because its begin is
// unset.
TEST(SelectionRecordTest, UnsetRowsOnANewSelectionKeepTypeNone)
{
    ZSelection selection = MakeSelection();
    selection.SetIndexRange(None, None);
    EXPECT_EQ(selection.GetType(), ZSelection::None);
    selection.SetIndexRange(None, 4);
    EXPECT_EQ(selection.GetType(), ZSelection::IndexRange);
    EXPECT_TRUE(selection.IsEmpty());
}

// Everything is stored as the values from minus to plus infinity with the rows reset. Code must
// test the type, because the stored bounds alone look like a value range.
TEST(SelectionRecordTest, SelectAllHoldsEveryValueButIsNoValueRange)
{
    ZSelection selection = MakeSelection();
    selection.SetIndexRange(1, 2);
    selection.SelectAll();
    EXPECT_EQ(selection.GetType(), ZSelection::Everything);
    EXPECT_FALSE(selection.IsEmpty());
    EXPECT_EQ(selection.GetLowIndex(), None);
    ZDataValue low, high;
    selection.GetSortedValueRange(low, high);
    EXPECT_TRUE(std::isinf(low.ToDouble()) && low.ToDouble() < 0);
    EXPECT_TRUE(std::isinf(high.ToDouble()) && high.ToDouble() > 0);
    // ContainsValue answers for value ranges only.
    EXPECT_FALSE(selection.ContainsValue(ZDataValue(1.0)));
}

TEST(SelectionRecordTest, ContainsValueIncludesBothBoundsWithinTolerance)
{
    // The range is given backwards, 5 to 1, so the check has to use the sorted bounds. A value
    // 1e-10 outside a bound still counts as inside, while one 0.001 outside does not.
    ZSelection selection = MakeSelection();
    selection.SetValueRange(ZDataValue(5.0), ZDataValue(1.0));
    const struct {
        double value;
        bool inside;
    } cases[] = {{1.0, true}, {5.0, true}, {3.0, true}, {1.0 - 1e-10, true}, {5.0 + 1e-10, true},
                 {0.999, false}, {5.001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(selection.ContainsValue(ZDataValue(c.value)), c.inside);
    }
    // A value that is not present lies in no range.
    EXPECT_FALSE(selection.ContainsValue(ZDataValue()));
}

TEST(SelectionRecordTest, DifferenceComparesRangesOfTheSameKindOnly)
{
    ZSelection a = MakeSelection();
    // A copy shares the id, so any difference found below comes from the ranges.
    ZSelection b = a;
    EXPECT_FALSE(a != b);

    a.SetIndexRange(10, 20);
    b.SetIndexRange(11, 20);
    EXPECT_TRUE(a != b);
    // The begins still differ, 10 against 11, but only b is mapped now. Equal here means "not
    // comparable", so a false result is no proof that the rows match.
    b.SetIndexMapped(true);
    EXPECT_FALSE(a != b) << "rows in different numberings are not compared";

    ZSelection c = a;
    c.SetActive(false);
    c.SetDataToken(ZDataToken());
    EXPECT_FALSE(a != c) << "activity and token take no part";

    ZSelection d = a;
    d.SetId(QUuid::createUuid());
    EXPECT_TRUE(a != d);

    ZSelection values = MakeSelection();
    ZSelection otherValues = values;
    values.SetValueRange(ZDataValue(1.0), ZDataValue(2.0));
    otherValues.SetValueRange(ZDataValue(2.0), ZDataValue(1.0));
    EXPECT_FALSE(values != otherValues) << "sorted values are compared";
    // Sorted, this is 1.5 to 2 against 1 to 2, so the low bounds differ. The pair before it, 2 to
    // 1, sorted to the same 1 to 2.
    otherValues.SetValueRange(ZDataValue(2.0), ZDataValue(1.5));
    EXPECT_TRUE(values != otherValues);
    EXPECT_TRUE(values != a) << "types differ";
}

// The caller supplies the document and keeps it, because the returned element is only a handle
// into that document's tree.
QDomElement Saved(const ZSelection& selection, QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("Selection"));
    document.appendChild(element);
    selection.SaveToXml(element);
    return element;
}

TEST(SelectionXmlTest, WritesTheNamedItems)
{
    ZSelection selection = MakeSelection();
    // A descending range shows that the file holds the caller's order, 9 then 5, and not the
    // sorted rows.
    selection.SetIndexRange(9, 5);
    QDomDocument document;
    const QDomElement element = Saved(selection, document);
    EXPECT_EQ(element.attribute(QStringLiteral("SelectionID")), selection.GetId().toString(QUuid::WithBraces));
    EXPECT_EQ(QByteArray::fromBase64(element.attribute(QStringLiteral("SelectionDataToken")).toLatin1()),
              selection.GetDataToken().ToByteArray());
    EXPECT_EQ(element.attribute(QStringLiteral("SelectionActive")), QStringLiteral("TRUE"));
    EXPECT_EQ(element.attribute(QStringLiteral("SelectionInternal")), QStringLiteral("FALSE"));
    EXPECT_EQ(element.attribute(QStringLiteral("SelectionType")), QStringLiteral("2"));
    EXPECT_EQ(element.attribute(QStringLiteral("SelectionBeginIndex")), QStringLiteral("9"));
    EXPECT_EQ(element.attribute(QStringLiteral("SelectionEndIndex")), QStringLiteral("5"));
    // Both value elements are written for a row range too, where they hold no range of their own.
    EXPECT_FALSE(element.firstChildElement(QStringLiteral("SelectionBeginValue")).isNull());
    EXPECT_FALSE(element.firstChildElement(QStringLiteral("SelectionEndValue")).isNull());

    // The reverse case: a value range still writes its row attributes, with the unset row as a
    // plain number.
    ZSelection values = MakeSelection();
    values.SetValueRange(ZDataValue(1.0), ZDataValue(2.0));
    QDomDocument valueDocument;
    EXPECT_EQ(Saved(values, valueDocument).attribute(QStringLiteral("SelectionBeginIndex")),
              QStringLiteral("4294967295"));
}

// Loading marks the rows mapped, whereas SetIndexRange leaves them unmapped. The difference
// operator would then skip the rows, so the fields are compared one by one.
TEST(SelectionXmlTest, RoundTripKeepsTheSelectionAndMarksItsRowsMapped)
{
    ZSelection rows = MakeSelection();
    rows.SetIndexRange(5, 9);
    // Both flags are turned away from what a new selection has, so a load that ignored them would
    // be noticed.
    rows.SetInternal(true);
    rows.SetActive(false);
    ZSelection values = MakeSelection();
    values.SetValueRange(ZDataValue(7.5), ZDataValue(-2.25));
    for (const ZSelection& original : {rows, values}) {
        QDomDocument document;
        const QDomElement element = Saved(original, document);
        ZSelection loaded;
        ASSERT_TRUE(loaded.LoadFromXml(element));
        EXPECT_EQ(loaded.GetId(), original.GetId());
        EXPECT_EQ(loaded.GetDataToken().ToByteArray(), original.GetDataToken().ToByteArray());
        EXPECT_EQ(loaded.IsActive(), original.IsActive());
        EXPECT_EQ(loaded.IsInternal(), original.IsInternal());
        EXPECT_EQ(loaded.GetType(), original.GetType());
        EXPECT_EQ(loaded.GetLowIndex(), original.GetLowIndex());
        EXPECT_EQ(loaded.GetHighIndex(), original.GetHighIndex());
        ZDataValue low, high, originalLow, originalHigh;
        loaded.GetSortedValueRange(low, high);
        original.GetSortedValueRange(originalLow, originalHigh);
        EXPECT_EQ(low.ToDouble(), originalLow.ToDouble());
        EXPECT_EQ(high.ToDouble(), originalHigh.ToDouble());
        EXPECT_TRUE(loaded.IsIndexMapped());
    }
}

TEST(SelectionXmlTest, MissingItemsReadTheirDefaults)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Selection"));
    element.setAttribute(QStringLiteral("SelectionType"), QStringLiteral("2"));
    element.setAttribute(QStringLiteral("SelectionEndIndex"), QStringLiteral("7"));
    // The target already has an id, a token and both flags set. That separates items that are kept
    // when missing, such as the activity, from those overwritten with a default, such as the id.
    ZSelection loaded = MakeSelection();
    loaded.SetInternal(true);
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_TRUE(loaded.IsActive()) << "a missing activity keeps the flag";
    EXPECT_FALSE(loaded.IsInternal()) << "a missing internal flag reads false";
    EXPECT_TRUE(loaded.GetId().isNull());
    quint32 begin, end;
    loaded.GetIndexRange(begin, end);
    // With the begin missing and the end at 7 the selection covers rows 0 to 7. A missing
    // attribute is thus not the same as a saved unset row.
    EXPECT_EQ(begin, 0u) << "a missing row reads 0, not none";
    EXPECT_EQ(end, 7u);
    EXPECT_TRUE(loaded.GetDataToken().GetEUID().isNull());

    // A null element is the one input here that makes the load fail.
    EXPECT_FALSE(loaded.LoadFromXml(QDomElement()));
}

// A bad token does not fail the load; it is replaced by the null token.
TEST(SelectionXmlTest, UnreadableTokensLoadAsTheNullToken)
{
    const char* texts[] = {"", "@@not base64@@", "QUJD", "AAAA="};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("Selection"));
        element.setAttribute(QStringLiteral("SelectionDataToken"), QString::fromLatin1(text));
        // Starting from a real token proves that the load resets it and does not merely leave it
        // alone.
        ZSelection loaded = MakeSelection();
        ASSERT_TRUE(loaded.LoadFromXml(element));
        EXPECT_EQ(loaded.GetDataToken().ToByteArray(), ZDataToken().ToByteArray());
    }
}

}  // namespace

}  // namespace ZSelectionTests
