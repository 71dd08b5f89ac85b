/*
 * Checks the record that goes along with a change of formulas: a kind, some flags, and lists of
 * replaced EUIDs, symbol targets and new variables. Each Add call returns the position of its
 * entry, counted from 0, and the lookups give a null EUID when nothing matches. The kind decides
 * the direction in which replacement pairs are read.
 */
#include <gtest/gtest.h>

#include "data/calculator/expressions/ZCalcTransactionInfo.h"
#include "data/calculator/tree/CalcSymbol.h"

namespace CalculatorTest {
namespace {

TEST(TransactionInfo, ANewRecordHoldsTheDefaults)
{
    ZCalcTransactionInfo info(1);
    EXPECT_EQ(info.GetKind(), 1);
    // Unset scope and row are -1 and not 0, because 0 is a valid row.
    EXPECT_EQ(info.GetScope(), -1);
    EXPECT_EQ(info.GetRow(), -1);
    EXPECT_EQ(info.GetRenameReferences(), 0);
    EXPECT_FALSE(info.GetSkipTargetCreation() || info.GetAdoptExistingTarget() || info.GetEuidRestored() ||
                 info.GetKeepTargetName() || info.GetDependentsChanged() || info.IsRestore());
    EXPECT_EQ(info.GetReplacementCount(), 0);
    EXPECT_EQ(info.GetSymbolTargetCount(), 0);
    EXPECT_EQ(info.GetNewVariableCount(), 0);
}

TEST(TransactionInfo, PairsAreIndexedAndOutsideThemTheEuidIsNull)
{
    ZCalcTransactionInfo info(1);
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    EXPECT_EQ(info.AddTargetReplacement(a, b), 0);
    EXPECT_EQ(info.AddTargetReplacement(b, a), 1);
    EXPECT_EQ(info.GetReplacedEuid(0), a);
    EXPECT_EQ(info.GetReplacementEuid(1), a);
    EXPECT_TRUE(info.GetReplacedEuid(-1).isNull());
    // The count is the first index past the end, so both edges of the range are covered.
    EXPECT_TRUE(info.GetReplacementEuid(info.GetReplacementCount()).isNull());
}

TEST(TransactionInfo, MapEuidFindsTheFirstPairAndRunsBackwardsWhenRestoring)
{
    const QUuid old = QUuid::createUuid();
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    ZCalcTransactionInfo info(1);
    info.AddTargetReplacement(old, first);
    info.AddTargetReplacement(old, second);
    EXPECT_EQ(info.MapEuid(old), first);
    EXPECT_TRUE(info.MapEuid(first).isNull());
    // From here the pairs are read from replacement to original: second leads back to old, while
    // old itself is no replacement and gives null.
    info.SetKind(3);
    EXPECT_TRUE(info.IsRestore());
    EXPECT_EQ(info.MapEuid(second), old);
    EXPECT_TRUE(info.MapEuid(old).isNull());
}

TEST(TransactionInfo, SymbolTargetsAndNewVariablesAreLookedUp)
{
    ZCalcTransactionInfo info(2);
    CalcSymbol* x = NewSymbol("x");
    CalcSymbol* y = NewSymbol("y");
    const QUuid euid = QUuid::createUuid();
    EXPECT_EQ(info.AddSymbolTarget(x, euid), 0);
    EXPECT_EQ(info.FindSymbolTarget(x), euid);
    EXPECT_TRUE(info.FindSymbolTarget(y).isNull());
    EXPECT_EQ(info.AddNewVariable(euid), 0);
    EXPECT_TRUE(info.IsNewVariable(euid));
    EXPECT_FALSE(info.IsNewVariable(QUuid::createUuid()));
    // The test frees the symbols itself while info still lists x, so the record must not touch
    // them when it is destroyed.
    FreeSymbol(x);
    FreeSymbol(y);
}

}  // namespace
}  // namespace CalculatorTest
