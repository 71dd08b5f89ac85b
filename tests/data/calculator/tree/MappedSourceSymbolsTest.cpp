/*
 * Tests a map from EUIDs to column symbols that can also find another column of the same name.
 * Whatever the order of insertion, the name search must agree with a plain walk over the map in
 * EUID order, also after entries are taken out, replaced or cleared. The fixture frees the symbols
 * itself, so the map must not.
 */
#include <gtest/gtest.h>

#include <QtCore/QUuid>

#include "data/calculator/tree/MappedSourceSymbols.h"

namespace CalculatorTest {
namespace {

// The number fills the first field and the others stay zero, so these EUIDs sort in the order of
// their numbers.
QUuid Euid(int n)
{
    return QUuid(static_cast<uint>(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

bool AnySymbol(const CalcSymbol*)
{
    return true;
}

// Three columns named [a] and one [b], mapped out of EUID order.
class MappedSourceSymbolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
            symbols[i] = NewSymbol(i < 3 ? "[a]" : "[b]");
        // The mixed order tells the two orders apart: without symbol 0, the first [a] inserted is
        // 2, but the first by EUID is 1.
        for (int i : {2, 0, 3, 1})
            mapped.Insert(Euid(i), symbols[i]);
    }
    void TearDown() override
    {
        for (CalcSymbol* symbol : symbols)
            FreeSymbol(symbol);
    }

    CalcSymbol* symbols[4] = {};
    MappedSourceSymbols mapped;
};

TEST_F(MappedSourceSymbolsTest, TheOtherColumnOfANameIsTheOneAWalkInEuidOrderFindsFirst)
{
    struct Case {
        const char* name;
        int except;
        int expected;  // -1: none
    };
    const Case cases[] = {
        {"[a]", 0, 1}, {"[a]", 1, 0}, {"[a]", 2, 0}, {"[b]", 3, -1}, {"[b]", 0, 3}, {"[c]", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 except %2").arg(c.name).arg(c.except).toStdString());
        // The expected answer is also worked out by a plain walk, which checks the table of cases
        // as well as the search.
        CalcSymbol* walked = nullptr;
        for (CalcSymbol* symbol : mapped)
            if (symbol != symbols[c.except] && qstrcmp(symbol->name, c.name) == 0) {
                walked = symbol;
                break;
            }
        CalcSymbol* found = mapped.FirstOtherNamed(c.name, symbols[c.except], AnySymbol);
        EXPECT_EQ(found, walked);
        EXPECT_EQ(found, c.expected < 0 ? nullptr : symbols[c.expected]);
    }
}

TEST_F(MappedSourceSymbolsTest, TheTestAndTheChangesOfTheMapDecideWhatIsFound)
{
    // The test passed in turns symbol 1 down, so the search goes on to the next [a], which is 2.
    const auto notFirst = [this](const CalcSymbol* symbol) { return symbol != symbols[1]; };
    EXPECT_EQ(mapped.FirstOtherNamed("[a]", symbols[0], notFirst), symbols[2]);

    EXPECT_EQ(mapped.Take(Euid(1)), symbols[1]);
    EXPECT_EQ(mapped.Take(Euid(1)), nullptr);
    EXPECT_EQ(mapped.FirstOtherNamed("[a]", symbols[0], AnySymbol), symbols[2]);

    // An EUID mapped again to a column of another name leaves the old name.
    EXPECT_EQ(mapped.Insert(Euid(2), symbols[3]), symbols[2]);
    EXPECT_EQ(mapped.Value(Euid(2)), symbols[3]);
    EXPECT_EQ(mapped.FirstOtherNamed("[a]", symbols[0], AnySymbol), nullptr);
    EXPECT_EQ(mapped.FirstOtherNamed("[b]", nullptr, AnySymbol), symbols[3]);
    // EUID 1 was taken out, which leaves 0, 2 and 3. Symbol 3 is now mapped under two of them.
    EXPECT_EQ(mapped.Size(), 3);

    mapped.Clear();
    EXPECT_EQ(mapped.Size(), 0);
    EXPECT_EQ(mapped.FirstOtherNamed("[b]", nullptr, AnySymbol), nullptr);
    // Null means that no earlier symbol was displaced, so Clear has emptied the map.
    EXPECT_EQ(mapped.Insert(Euid(2), symbols[3]), nullptr);
    EXPECT_EQ(mapped.FirstOtherNamed("[b]", nullptr, AnySymbol), symbols[3]);
}

}  // namespace
}  // namespace CalculatorTest
