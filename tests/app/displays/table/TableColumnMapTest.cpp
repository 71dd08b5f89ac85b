// The table's two maps after insertions and deletions: indexes 0..n-1 with
// no gaps, one input each, and inputs renumbered as the bundle renumbers.
#include "app/displays/table/TableColumnMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Column index i is held by inputs[i] and named by ids[i].
void ExpectColumns(const TableColumnMap& map, const std::vector<int>& inputs, const std::vector<QUuid>& ids,
                   const char* step)
{
    ASSERT_EQ(map.ColumnCount(), static_cast<int>(inputs.size())) << step;
    ASSERT_EQ(map.Ids().size(), static_cast<int>(ids.size())) << step;
    for (int c = 0; c < map.ColumnCount(); ++c) {
        EXPECT_EQ(map.InputOfColumn(c), inputs[c]) << step << " column " << c;
        EXPECT_EQ(map.ColumnOfId(ids[c]), c) << step << " column " << c;
        EXPECT_EQ(map.ColumnOfInput(inputs[c]), c) << step << " column " << c;
    }
}

TEST(TableColumnMap, InsertionsMoveLaterColumnsUpAndDeletionsRenumberColumnsAndInputs)
{
    const std::vector<QUuid> id{QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(),
                                QUuid::createUuid()};
    TableColumnMap map;
    map.InsertColumn(0, id[0], 0);
    map.InsertColumn(1, id[1], 1);
    map.InsertColumn(2, id[2], 2);
    ExpectColumns(map, {0, 1, 2}, {id[0], id[1], id[2]}, "three appended");
    map.InsertColumn(1, id[3], 3);
    ExpectColumns(map, {0, 3, 1, 2}, {id[0], id[3], id[1], id[2]}, "inserted at 1");
    map.RemoveColumn(3);
    ExpectColumns(map, {0, 2, 1}, {id[0], id[3], id[1]}, "former column 2 deleted");
    map.RemoveColumn(0);
    ExpectColumns(map, {1, 0}, {id[3], id[1]}, "column 0 deleted");
}

TEST(TableColumnMap, LookupsThatFindNothingSaySoInsteadOfNamingColumnZero)
{
    TableColumnMap map;
    map.InsertColumn(0, QUuid::createUuid(), 0);
    EXPECT_FALSE(map.ColumnOfId(QUuid::createUuid()).has_value());
    EXPECT_FALSE(map.ColumnOfId(QUuid()).has_value());
    EXPECT_FALSE(map.InputOfColumn(1).has_value());
    EXPECT_FALSE(map.InputOfColumn(-1).has_value());
    // An input no column holds names the column count, as the pushes do.
    EXPECT_EQ(map.ColumnOfInput(7), 1);
    EXPECT_TRUE(map.IdOfColumn(3).isNull());
}

TEST(TableColumnMap, AnIdGivenToAColumnReplacesItsFormerId)
{
    TableColumnMap map;
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    map.AppendInput(0);
    map.SetId(0, first);
    map.SetId(0, second);
    EXPECT_EQ(map.Ids().size(), 1);
    EXPECT_EQ(map.ColumnOfId(second), 0);
    EXPECT_FALSE(map.ColumnOfId(first).has_value());
}

}  // namespace
