/*
 * Pins the contents of the function table and the difference between a function's id and its row.
 * Ids run from 0 to 71 with 27 left out, so there are 71 rows, and from id 28 on the row is the id
 * minus one. The tests check both ways of asking, the answers for values outside the table, and
 * the localized names that can replace the table's own.
 */
#include <gtest/gtest.h>

#include "data/calculator/parser/FunctionTable.h"

namespace {

TEST(FunctionTable, AnswersRowAndIdQuestionsWithNeutralResultsOutOfRange)
{
    const FunctionTable table;
    EXPECT_EQ(table.GetFunctionCount(), 71);
    EXPECT_EQ(table.GetAliasCount(), 1);
    EXPECT_EQ(table.GetGreekLetterCount(), 24);
    EXPECT_EQ(table.GetLanguageId(), 0);
    // A missing id gives the row count, 71, as its row. Passing that on to the row getters is
    // harmless, since they answer it with 0, null or id 72.
    EXPECT_EQ(table.IndexOfId(27), 71);
    EXPECT_EQ(table.GetNameOfId(27), nullptr);
    EXPECT_EQ(table.GetArgumentCountOfId(27), 0);
    // 72 is one past the highest id and marks "no such row", for rows too high and for negative
    // ones alike.
    EXPECT_EQ(table.GetIdAt(71), 72);
    EXPECT_EQ(table.GetIdAt(-1), 72);
    EXPECT_EQ(table.GetIdAt(27), 28) << "rows after the gap are shifted by one";
    EXPECT_EQ(table.GetIdAt(70), 71);
    EXPECT_EQ(table.GetNameAt(71), nullptr);
    EXPECT_EQ(table.GetCategory(71), 0);
    EXPECT_EQ(table.GetResultType(-5), 0);
}

// One expected line of the table. Argument types beyond the argument count are 0.
struct FunctionRow {
    int id;
    const char* name;
    int category;
    int argumentCount;
    int argumentTypes[4];
    int resultType;
    bool transform;
};

class FunctionTableRows : public ::testing::TestWithParam<FunctionRow> {};

TEST_P(FunctionTableRows, HoldTheTabledTypes)
{
    const FunctionTable table;
    const FunctionRow& row = GetParam();
    // The getters below take a row, not an id: id 41 is looked up as row 40.
    const int index = table.IndexOfId(row.id);
    EXPECT_STREQ(table.GetNameOfId(row.id), row.name);
    EXPECT_EQ(table.GetCategory(index), row.category);
    EXPECT_EQ(table.GetArgumentCount(index), row.argumentCount);
    // Reads all four places, so an unused one must answer 0 as well.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(table.GetArgumentType(index, k), row.argumentTypes[k]) << "argument " << k;
    EXPECT_EQ(table.GetResultType(index), row.resultType);
    EXPECT_EQ(table.IsTransformFunction(index), row.transform);
}

// The picks include both sides of the gap (ids 26 and 28, which are rows 26 and 27), the first and
// last id, and functions with no arguments and with the full four.
INSTANTIATE_TEST_SUITE_P(Ids, FunctionTableRows,
                         ::testing::Values(FunctionRow{0, "+", 1, 2, {3, 3, 0, 0}, 3, false},
                                           FunctionRow{26, "factorial", 1, 1, {3, 0, 0, 0}, 3, false},
                                           FunctionRow{28, "not", 1, 1, {3, 0, 0, 0}, 3, false},
                                           FunctionRow{41, "derivative", 4, 3, {6, 2, 8, 0}, 2, true},
                                           FunctionRow{44, "period", 7, 4, {4, 4, 4, 2}, 1, true},
                                           FunctionRow{49, "smooth", 8, 2, {7, 2, 0, 0}, 2, true},
                                           FunctionRow{53, "random", 1, 0, {0, 0, 0, 0}, 1, false},
                                           FunctionRow{56, "timeof", 2, 1, {2, 0, 0, 0}, 2, true},
                                           FunctionRow{63, "neg", 0, 1, {3, 0, 0, 0}, 3, false},
                                           FunctionRow{71, "singleSum", 9, 1, {2, 0, 0, 0}, 1, true}));

// The arguments are ids, not rows. Both edges of the range 65 to 71 are tested from inside and
// outside.
TEST(FunctionTable, NamesSingleValueFunctionsByTheirIds)
{
    EXPECT_FALSE(FunctionTable::IsSingleValueFunctionId(64));
    EXPECT_TRUE(FunctionTable::IsSingleValueFunctionId(65));
    EXPECT_TRUE(FunctionTable::IsSingleValueFunctionId(71));
    EXPECT_FALSE(FunctionTable::IsSingleValueFunctionId(72));
}

// An operator without a special text gives its name, as "+" does, and the missing id gives null.
TEST(FunctionTable, PrintsMathMLTextsOrTheName)
{
    const FunctionTable table;
    EXPECT_STREQ(table.GetMathMLTextOfId(0), "+");
    EXPECT_STREQ(table.GetMathMLTextOfId(6), "&le;");
    EXPECT_STREQ(table.GetMathMLTextOfId(40), "&int;");
    EXPECT_EQ(table.GetMathMLTextOfId(27), nullptr);
}

TEST(FunctionTable, GivesLocalizedNamesWhereSetAndTableNamesElsewhere)
{
    FunctionTable table;
    EXPECT_EQ(table.GetLocalizedName(4), nullptr);
    // Takes a row. Row 4 and id 4 mean the same function only because both lie below the gap,
    // which lets the next checks ask by row and by id.
    table.SetLocalizedName(4, QString::fromUtf8("kleiner"));
    EXPECT_STREQ(table.GetNameAt(4), "kleiner");
    EXPECT_STREQ(table.GetNameOfId(4), "kleiner");
    EXPECT_STREQ(table.GetLocalizedName(4), "kleiner");
    EXPECT_STREQ(table.GetNameOfId(5), ">");
    EXPECT_STREQ(table.GetMathMLTextOfId(4), "&lt;") << "the entity stays";
    // U+00E9 takes two bytes in UTF-8, so 200 characters need 400 bytes; a fixed buffer sized by
    // characters would cut the name.
    const QString longName(200, QChar(0x00E9));
    table.SetLocalizedName(5, longName);
    EXPECT_EQ(QString::fromUtf8(table.GetLocalizedName(5)), longName) << "a long name is kept whole";
}

// Case selects the letter: "omega" gives the small one, "OMEGA" and "Alpha" the capital. The whole
// name must match, so "omegas" gives null, as does a null name.
TEST(FunctionTable, SpellsGreekLettersByName)
{
    const FunctionTable table;
    EXPECT_STREQ(table.GreekLetterFromName("omega"), "\u03C9");
    EXPECT_STREQ(table.GreekLetterFromName("OMEGA"), "\u03A9");
    EXPECT_STREQ(table.GreekLetterFromName("Alpha"), "\u0391");
    EXPECT_STREQ(table.GreekLetterFromName("sigma"), "\u03C3");
    EXPECT_EQ(table.GreekLetterFromName("omegas"), nullptr);
    EXPECT_EQ(table.GreekLetterFromName(nullptr), nullptr);
}

}  // namespace
