#include <gtest/gtest.h>

#include "data/calculator/manager/ICalculationServices.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/measurements/single/ISingleValueDataSource.h"
#include "data/repository/RepositoryFixture.h"
#include "data/sources/IDataSource.h"

namespace CalculatorTest {
namespace {

using namespace ZCalcParserLib;

// Owns the trees and symbols that the helpers make, so tests use the pointers without freeing
// them.
class RepositoryBridgeTest : public TestSupport::RepositoryTest {
protected:
    void TearDown() override
    {
        // The trees go first, while the symbols their references point to still exist.
        for (ASTNode* node : nodes)
            FreeTree(node);
        for (CalcSymbol* symbol : ownSymbols)
            FreeSymbol(symbol);
        RepositoryTest::TearDown();
    }
    // The symbol belongs to the fixture. A null id makes one that has no column yet.
    CalcSymbol* SymbolFor(const QUuid& euid, const char* name)
    {
        CalcSymbol* symbol = NewSymbol(name);
        symbol->euid = euid;
        ownSymbols.push_back(symbol);
        return symbol;
    }
    // A reference to the symbol in the unit, with a data-group selector when
    // a group type is given.
    ASTNode* ReferenceTo(CalcSymbol* symbol, int unit, int groupType = 0)
    {
        // The tree has the symbol on the left of the reference and the unit node on its right; a
        // selector, if wanted, hangs on the right of the unit node.
        ASTNode* reference = NewNode(Reference);
        reference->left.symbol = symbol;
        ASTNode* unitNode = NewNode(ReferenceUnit);
        unitNode->left.integer = unit;
        // Group type 0 means no selector, and the unit node's right side is then left as NewNode
        // made it.
        if (groupType) {
            unitNode->right.node = NewNode(DataGroupSelector);
            unitNode->right.node->left.integer = groupType;
            unitNode->right.node->right.integer = 1;
        }
        reference->right.node = unitNode;
        nodes.push_back(reference);
        return reference;
    }

    ASTNodeList nodes;
    std::vector<CalcSymbol*> ownSymbols;
};

TEST_F(RepositoryBridgeTest, CollectInputsSharesEqualInputsAndAddsOneForAnotherUnit)
{
    CalcSymbol* x = SymbolFor(QUuid::createUuid(), "[x]");
    CalcSymbol* y = SymbolFor(QUuid::createUuid(), "[y]");
    // Five references come down to three inputs, because symbol and unit together decide what is
    // equal: x in 5, x in 7 and y in -1.
    ASTNodeList collected = {ReferenceTo(x, 5), ReferenceTo(x, 5), ReferenceTo(x, 7), ReferenceTo(y, -1),
                             ReferenceTo(x, 5)};
    CalcInputList inputs(3);  // left over from an earlier collection
    CollectInputs(collected, inputs);
    // The list already held three entries, so adding to it instead of starting afresh would give
    // six.
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].sourceId, x->euid);
    EXPECT_EQ(inputs[0].unit, 5);
    EXPECT_EQ(inputs[1].unit, 7);
    EXPECT_EQ(inputs[2].sourceId, y->euid);
    EXPECT_EQ(inputs[2].unit, -1);
    EXPECT_TRUE(inputs[0].dataSetId.isNull());
    // The input's own index stays at -1; the position in the list is written to the reference
    // nodes instead.
    EXPECT_EQ(inputs[0].inputIndex, -1);
    EXPECT_EQ(inputs[0].independent, 0);
    // The first, second and fifth references are all x in unit 5 and share input 0. The third, in
    // unit 7, gets 1, and y gets 2.
    const int expectedIndex[] = {0, 0, 1, 2, 0};
    for (std::size_t at = 0; at < collected.size(); ++at) {
        EXPECT_EQ(collected[at]->status, Bound);
        EXPECT_EQ(collected[at]->cache.inputIndex, expectedIndex[at]) << at;
    }
}

TEST_F(RepositoryBridgeTest, DeleteSourceOfTheNullEuidAnswersFalse)
{
    // The count shows that a null id not only answers false but also leaves the columns of this
    // type alone.
    const int before = repository->CountDataSourcesOfType(1001);
    EXPECT_FALSE(DeleteSource(QUuid(), true));
    EXPECT_EQ(repository->CountDataSourcesOfType(1001), before);
    TestSupport::TestColumn* notes = AddOfType(1001, QStringLiteral("Notes"));
    EXPECT_TRUE(DeleteSource(notes->GetEUID(), true));
    EXPECT_EQ(GetSource(notes->GetEUID()), nullptr);
    // Undeleting brings back the same object, not a copy, so the old interface pointer matches.
    EXPECT_EQ(UndeleteAndGetSource(notes->GetEUID()), notes->GetDataSourceInterface());
    EXPECT_FALSE(UndeleteSource(QUuid::createUuid()));
}

// Holds the answers expected for one column type: plain when the second argument is false,
// alternate when it is true.
struct ClassifyCase {
    int type;
    int plain;
    int alternate;
};

class ClassifiesComputedSources : public RepositoryBridgeTest, public ::testing::WithParamInterface<ClassifyCase> {};

TEST_P(ClassifiesComputedSources, ByType)
{
    TestSupport::TestColumn* column = AddOfType(GetParam().type, QStringLiteral("C"));
    EXPECT_EQ(ClassifyComputedSource(column->GetEUID(), false), GetParam().plain);
    EXPECT_EQ(ClassifyComputedSource(column->GetEUID(), true), GetParam().alternate);
}

// The alternate answer is the plain one plus 3 for computed types, as with 1007, which gives 2 and
// 5. Types that are not computed give 0 both ways.
INSTANTIATE_TEST_SUITE_P(CalcRepositoryBridge, ClassifiesComputedSources,
                         ::testing::Values(ClassifyCase{1000, 0, 0}, ClassifyCase{101, 1, 4},
                                           ClassifyCase{1007, 2, 5}, ClassifyCase{1005, 3, 6},
                                           ClassifyCase{1001, 0, 0}));

TEST_F(RepositoryBridgeTest, AFoldedConstantMakesAnImmediateCalculationHoldingItsValue)
{
    // The target starts with a null id, so the comparison further down shows that creating the
    // column filled it in.
    CalcSymbol* target = SymbolFor(QUuid(), "k");
    ASTNode* root = NewNode(Assignment);
    root->left.symbol = target;
    root->right.node = NewNode(Number);
    root->right.node->left.number = 42.5;
    // Both the number and the assignment are marked as folded, and the result is kept in the
    // number's cache.
    root->right.node->status = Folded;
    root->right.node->cache.value = 42.5;
    root->status = Folded;
    nodes.push_back(root);

    ZData::IDataSource* source = CreateSourceForExpression(QStringLiteral("k"), 4, root, 0, false, true);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetDataSourceType(), 101);
    EXPECT_EQ(source->GetLongName(), QStringLiteral("k"));
    auto* single = dynamic_cast<ZData::ISingleValueDataSource*>(source);
    ASSERT_NE(single, nullptr);
    ZDataValue value;
    single->GetValue(value);
    EXPECT_DOUBLE_EQ(value.ToDouble(), 42.5);
    EXPECT_EQ(target->euid, source->GetEUID()) << "the target is stamped with the new column";
    EXPECT_EQ(GetSource(source->GetEUID()), source) << "added to the repository";
    // The same folded tree now goes in with kind 5, and the flags decide: 0x80 gives 1007 and 0x2
    // gives 1005. A folded value alone therefore does not make an immediate calculation.
    ZData::IDataSource* calculated = CreateSourceForExpression(QStringLiteral("m"), 5, root, 0x80, false, true);
    ASSERT_NE(calculated, nullptr) << "the repository's maker makes calculated columns";
    EXPECT_EQ(calculated->GetDataSourceType(), 1007);
    EXPECT_EQ(GetSource(calculated->GetEUID()), calculated);
    ZData::IDataSource* range = CreateSourceForExpression(QStringLiteral("r"), 5, root, 0x2, false, true);
    ASSERT_NE(range, nullptr) << "the repository's maker makes model ranges";
    EXPECT_EQ(range->GetDataSourceType(), 1005);
    EXPECT_EQ(GetSource(range->GetEUID()), range);
}

TEST_F(RepositoryBridgeTest, RenamesComparesAndTypesColumns)
{
    TestSupport::TestColumn* column = AddOfType(1001, QStringLiteral("Old"));
    CalcSymbol* named = SymbolFor(QUuid::createUuid(), "[New]");
    EXPECT_TRUE(RenameSource(column->GetEUID(), QStringLiteral("New")));
    EXPECT_EQ(column->GetLongName(), QStringLiteral("New"));
    // The ids differ, but the column's long name equals the symbol's name without its brackets,
    // which is answered with 1.
    EXPECT_EQ(CompareSourceName(column->GetEUID(), named), 1);
    named->euid = column->GetEUID();
    // Now the id asked about has no column, while the symbol carries the id of an existing one;
    // that gives 2. With an unknown id on the symbol as well, the next call gives 0.
    EXPECT_EQ(CompareSourceName(QUuid::createUuid(), named), 2);
    EXPECT_EQ(CompareSourceName(QUuid::createUuid(), SymbolFor(QUuid::createUuid(), "[Other]")), 0);
    EXPECT_FALSE(RenameSource(QUuid::createUuid(), QStringLiteral("X")));
    int type = 0;
    EXPECT_TRUE(GetSourceType(column->GetEUID(), type));
    EXPECT_EQ(type, 1001);
    EXPECT_FALSE(GetSourceType(QUuid::createUuid(), type));
    // Starts as true so that the check below proves the function writes it even when it finds no
    // column.
    bool tracks = true;
    EXPECT_EQ(GetRunDataSetCount(QUuid::createUuid(), tracks), 0);
    EXPECT_FALSE(tracks);
    bool isModelRange = true;
    // The return value tells whether there was a source to ask, and the answer itself is in the
    // second argument. It too starts with the opposite value.
    EXPECT_TRUE(IsModelRangeSource(column, isModelRange));
    EXPECT_FALSE(isModelRange);
    EXPECT_FALSE(IsModelRangeSource(nullptr, isModelRange));
}

// Calculation services whose providers supply one outside column: a
// calculation with three run data sets that follows the runs.
class OneOutsideColumn final : public ZCalculationSupport::ICalculationServices {
public:
    ZCalculationSupport::IUserCurveFitExpressionService* GetUserCurveFitExpressionService() override
    {
        return nullptr;
    }
    // For any other id the output arguments are left untouched, so a caller must look at the
    // return value first.
    bool GetExternalSourceInfo(const QUuid& euid, int& type, int& dataSetCount, bool& followsRuns) override
    {
        if (euid != outside)
            return false;
        type = 1007;
        dataSetCount = 3;
        followsRuns = true;
        return true;
    }
    bool IsExternalSource(const QUuid& euid) override { return euid == outside; }

    // A new id for each object, which no column in the repository has.
    QUuid outside = QUuid::createUuid();
};

TEST_F(RepositoryBridgeTest, ColumnsTheRepositoryLacksAreAskedOfTheSourceProviders)
{
    OneOutsideColumn services;
    int type = 0;
    bool tracks = false;
    // Without services an id the repository lacks is simply unknown, even though the object that
    // knows it exists.
    EXPECT_FALSE(GetSourceType(services.outside, type)) << "nobody to ask yet";
    EXPECT_EQ(GetRunDataSetCount(services.outside, tracks), 0);

    repository->SetCalculationServices(&services);
    EXPECT_TRUE(GetSourceType(services.outside, type));
    EXPECT_EQ(type, 1007);
    EXPECT_EQ(GetRunDataSetCount(services.outside, tracks), 3);
    EXPECT_TRUE(tracks);
    // An outside column is classified by its type like one of the repository's own: 1007 gives 2
    // here as well.
    EXPECT_EQ(ClassifyComputedSource(services.outside, false), 2);

    EXPECT_FALSE(GetSourceType(QUuid::createUuid(), type)) << "no provider knows it";
    EXPECT_EQ(GetRunDataSetCount(QUuid::createUuid(), tracks), 0);
    // It was true after the earlier call, so an id that nobody knows resets it.
    EXPECT_FALSE(tracks);
    TestSupport::TestColumn* notes = AddOfType(1001, QStringLiteral("Notes"));
    EXPECT_TRUE(GetSourceType(notes->GetEUID(), type));
    EXPECT_EQ(type, 1001) << "the repository's own column comes first";
    // The services object is local to this test, so the repository must drop its pointer before
    // the test ends.
    repository->ClearCalculationServices();
}

}  // namespace
}  // namespace CalculatorTest
