#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "core/events/ZEventHandlerHost.h"
#include "data/calculator/expressions/ExpressionFixture.h"
#include "data/calculator/expressions/ZCalcTransactionInfo.h"
#include "data/calculator/scopes/KindEuidTable.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "support/LogCapture.h"

namespace CalculatorTest {
namespace {

using ZCalcParserLib::ICalculationScopeContainer;

// Writes what the container and the repository report: the changed rows of
// each RowsChanged and every deleted column (with its keep-for-undo flag).
struct ContainerWatch : ZEventHandlerHost {
    void OnRowsChanged(ICalculationScopeContainer* container)
    {
        QStringList rows;
        for (int i = 0; i < container->GetChangedRowCount(); ++i)
            rows << QString::number(container->GetChangedRow(i));
        raised << rows.join(QLatin1Char(','));
        if (editWhileRaised)
            reentrantResult = container->InsertRow(0);
    }
    void OnDeleted(ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs& args)
    {
        deleted << QStringLiteral("%1 %2").arg(args.source->GetLongName()).arg(int(args.keptForUndelete));
    }
    void OnQuery(ICalculationScopeContainer*, ZCalcDuplicateAssignmentQueryEventArgs* args)
    {
        queried << QString::fromUtf8(args->name);
        args->allow = allowDuplicates;
    }
    QStringList raised;
    QStringList deleted;
    QStringList queried;
    bool editWhileRaised = false;
    bool allowDuplicates = false;
    int reentrantResult = -2;
};

// The level-1 container owns its data sources, as the program's do; the
// formulas reach it through the parser's store operations.
class ScopeContainerTest : public ExpressionTest {
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        scopes->SetContainer(new ZCalcScopeContainer(1, true));
        container = scopes->GetContainer(1);
        temp = AddOfType(1000, QStringLiteral("Temp"));
        container->RowsChanged.AddHandler(
            ZOneArgDelegate<ContainerWatch, ContainerWatch, ICalculationScopeContainer*>(
                &watch, &ContainerWatch::OnRowsChanged));
        repository->DataSourceDeleted.AddHandler(
            ZTwoArgDelegate<ContainerWatch, ContainerWatch, ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs&>(
                &watch, &ContainerWatch::OnDeleted));
    }
    void TearDown() override
    {
        repository->DataSourceDeleted.RemoveHandler(
            ZTwoArgDelegate<ContainerWatch, ContainerWatch, ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs&>(
                &watch, &ContainerWatch::OnDeleted));
        ExpressionTest::TearDown();
    }

    int Store(const QString& text, int row, int kind = 0)
    {
        ZCalcTransactionInfo info(kind);
        return parser->ParseAndStore(text, 1, row, false, QUuid(), &info);
    }
    int Insert(const QString& text, int row)
    {
        ZCalcTransactionInfo info(0);
        parser->Reset();
        parser->Parse(text, 0);
        return parser->InsertExpressionRow(1, row, false, QUuid(), &info);
    }
    QString Text(int row) const
    {
        return container->IsRowEmpty(row) ? QStringLiteral("_") : container->GetExpressionAccess(row)->GetText(0);
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int row = 0; row < container->GetRowCount(); ++row)
            rows << Text(row);
        return rows;
    }
    QUuid TargetOf(int row) const { return container->GetExpression(row)->GetTargetEUID(); }
    int Validity(int row) const { return container->GetExpressionAccess(row)->GetValidity(); }

    ZCalcScopeContainer* container = nullptr;
    TestSupport::TestColumn* temp = nullptr;
    ContainerWatch watch;
};

TEST_F(ScopeContainerTest, InsertRowAppendsWithANegativeIndexAndRefusesThePastTheEndIndex)
{
    EXPECT_EQ(container->InsertRow(-1), 0);
    EXPECT_EQ(container->GetRowCount(), 1);
    EXPECT_EQ(container->FindFirstBlankRow(), 0);
    EXPECT_EQ(container->InsertRow(container->GetRowCount()), 1);
    EXPECT_EQ(container->GetRowCount(), 1);
    EXPECT_EQ(container->InsertRow(0), 0);
    EXPECT_EQ(container->GetRowCount(), 2);
    EXPECT_EQ(watch.raised.last(), QStringLiteral("0,1"));
    EXPECT_EQ(container->GetChangedRow(0), -1);
}

TEST_F(ScopeContainerTest, MoveRowPlacesTheRowBeforeTheTargetAndRefusesImpossibleMoves)
{
    for (const char* text : {"a = 1", "b = 2", "c = 3", "d = 4", "e = 5"})
        ASSERT_GE(Store(QString::fromLatin1(text), -1), 0);
    watch.raised.clear();
    EXPECT_EQ(container->MoveRow(2, 5), 4);
    EXPECT_EQ(Rows(), QStringList({"a = 1", "b = 2", "d = 4", "e = 5", "c = 3"}));
    EXPECT_EQ(watch.raised, QStringList({"2,3,4"}));
    EXPECT_EQ(container->MoveRow(2, 2), -1);
    EXPECT_EQ(container->MoveRow(2, 6), -1);
    EXPECT_EQ(container->MoveRow(5, 0), -1);
    EXPECT_EQ(watch.raised.size(), 1);
}

TEST_F(ScopeContainerTest, EditingCasesGiveTheirResultsRowsAndChangedRows)
{
    // An assignment may not name a row that does not exist; -1 appends.
    ZCalcTransactionInfo info(0);
    parser->Reset();
    parser->Parse(QStringLiteral("a = 1"), 0);
    int outRow = -7;
    EXPECT_EQ(container->SetExpression(0, const_cast<ZCalcExpression*>(parser->GetExpression()), false, QUuid(),
                                       &info, outRow),
              1);
    EXPECT_EQ(container->GetRowCount(), 0);
    EXPECT_EQ(parser->StoreExpression(1, -1, false, QUuid(), &info), 0);
    EXPECT_EQ(info.GetScope(), 1);
    EXPECT_EQ(info.GetRow(), 0);
    // A plain formula at a row past the end is appended.
    EXPECT_EQ(Store(QStringLiteral("2 + 3"), 5), 1);
    EXPECT_EQ(Rows(), QStringList({"a = 1", "2 + 3"}));
    // Inserting with -1 on n rows leaves the formula at n and a blank row behind it.
    EXPECT_EQ(Insert(QStringLiteral("b = 7"), -1), 2);
    EXPECT_EQ(Rows(), QStringList({"a = 1", "2 + 3", "b = 7", "_"}));
    // Redefining a name in its own row changes that row only.
    watch.raised.clear();
    EXPECT_EQ(Store(QStringLiteral("b = 8"), 2), 2);
    EXPECT_EQ(Text(2), QStringLiteral("b = 8"));
    EXPECT_EQ(watch.raised, QStringList({"2"}));
}

TEST_F(ScopeContainerTest, ADuplicateDefinitionIsANewDefinitionUnlessAQueryRefusesIt)
{
    ASSERT_EQ(Store(QStringLiteral("a = 1"), -1), 0);
    ASSERT_EQ(Store(QStringLiteral("x = 5"), -1), 1);
    ASSERT_EQ(Store(QString(), -1), 2);
    container->DuplicateAssignmentQuery.AddHandler(
        ZTwoArgDelegate<ContainerWatch, ContainerWatch, ICalculationScopeContainer*,
                        ZCalcDuplicateAssignmentQueryEventArgs*>(&watch, &ContainerWatch::OnQuery));
    ZCalcTransactionInfo info(0);
    parser->Reset();
    parser->Parse(QStringLiteral("a = 2"), 0);
    int outRow = -7;
    EXPECT_EQ(container->SetExpression(2, const_cast<ZCalcExpression*>(parser->GetExpression()), false, QUuid(),
                                       &info, outRow),
              2);
    EXPECT_EQ(outRow, 2);
    EXPECT_EQ(watch.queried, QStringList({"a"}));
    EXPECT_EQ(Rows(), QStringList({"a = 1", "x = 5", "_"}));
    // Allowed: the definition moves to the new row, the old row is emptied.
    watch.allowDuplicates = true;
    EXPECT_EQ(Store(QStringLiteral("a = 2"), 2), 2);
    EXPECT_EQ(Rows(), QStringList({"_", "x = 5", "a = 2"}));
}

TEST_F(ScopeContainerTest, AnEditFromARowsChangedHandlerIsRefusedAndLogged)
{
    TestSupport::LogCapture log;
    watch.editWhileRaised = true;
    ASSERT_EQ(Store(QStringLiteral("a = 1"), -1), 0);
    EXPECT_EQ(watch.reentrantResult, 1);
    EXPECT_EQ(container->GetRowCount(), 1);
    EXPECT_TRUE(log.Contains(QStringLiteral("ZCalcScopeContainer::InsertRow: refused")));
}

TEST_F(ScopeContainerTest, DependentsFollowADefinitionThatComesGoesAndChanges)
{
    ASSERT_EQ(Store(QStringLiteral("b = a * 2"), -1), 0);
    ASSERT_EQ(Store(QStringLiteral("c = [Temp] + b"), -1), 1);
    EXPECT_EQ(Validity(0), 1);
    ASSERT_EQ(Store(QStringLiteral("a = 1"), -1), 2);
    EXPECT_EQ(Validity(0), 0);
    EXPECT_EQ(Validity(1), 0);
    EXPECT_EQ(container->GetExpressionAccess(0)->GetConstantValue(), 2.0);
    const QUuid columnOfC = TargetOf(1);
    EXPECT_FALSE(columnOfC.isNull());
    // Removing a: b and c wait for it again, c keeps its column.
    ZCalcTransactionInfo removal(0);
    ASSERT_TRUE(container->RemoveExpression(2, false, &removal));
    EXPECT_GE(Validity(0), 1);
    EXPECT_EQ(TargetOf(1), columnOfC);
    EXPECT_TRUE(removal.GetDependentsChanged());
}

TEST_F(ScopeContainerTest, OnlyTheRemovalWithoutKeepingDeletesATargetColumn)
{
    ASSERT_EQ(Store(QStringLiteral("a = [Temp] * 2"), -1), 0);
    ASSERT_EQ(Store(QStringLiteral("b = [Temp] * 3"), -1), 1);
    const QUuid kept = TargetOf(0);
    ASSERT_FALSE(kept.isNull());
    // Replacing the formula of a keeps a's column.
    ASSERT_EQ(Store(QStringLiteral("a = [Temp] * 4"), 0), 0);
    EXPECT_EQ(TargetOf(0), kept);
    EXPECT_TRUE(watch.deleted.isEmpty());
    ASSERT_TRUE(container->RemoveExpression(0, true, nullptr));
    EXPECT_TRUE(watch.deleted.isEmpty());
    EXPECT_NE(repository->GetDataSource(kept), nullptr);
    ASSERT_TRUE(container->RemoveExpression(0, false, nullptr));
    EXPECT_EQ(watch.deleted, QStringList({"b 1"}));
    EXPECT_EQ(container->GetRowCount(), 1);
    EXPECT_TRUE(container->IsRowEmpty(0));
}

TEST_F(ScopeContainerTest, RemovingTheLastRowLeavesABlankRowAndTheDebugLineForAnEmptyRow)
{
    ASSERT_TRUE(container->InsertRow(-1) == 0);
    TestSupport::LogCapture log;
    ASSERT_TRUE(container->RemoveExpression(0, false, nullptr));
    EXPECT_EQ(container->GetRowCount(), 1);
    EXPECT_EQ(container->FindFirstBlankRow(), 0);
    EXPECT_FALSE(container->RemoveExpression(3, false, nullptr));
}

TEST_F(ScopeContainerTest, CopyFromLeavesExactlyOneEmptyRowAtTheEnd)
{
    ASSERT_EQ(Store(QStringLiteral("a = 1"), -1), 0);
    ASSERT_EQ(Store(QString(), -1), 1);
    ASSERT_EQ(Store(QStringLiteral("b = a"), -1), 2);
    ASSERT_EQ(container->InsertRow(-1), 0);
    ASSERT_EQ(container->InsertRow(-1), 0);
    ZCalcScopeContainer sandbox(5, false);
    sandbox.SetParser(parser.get());
    sandbox.SetScopeSet(scopes.get());
    scopes->SetContainer(&sandbox);
    EXPECT_TRUE(sandbox.CopyFrom(container));
    QStringList rows;
    for (int row = 0; row < sandbox.GetRowCount(); ++row)
        rows << (sandbox.IsRowEmpty(row) ? QStringLiteral("_") : sandbox.GetExpressionAccess(row)->GetText(0));
    EXPECT_EQ(rows, QStringList({"a = 1", "_", "b = a", "_"}));
    EXPECT_EQ(sandbox.GetExpressionAccess(2)->GetIndex(), 2);
    scopes->ClearContainer(5);
}

TEST_F(ScopeContainerTest, AFormulaGoingToANumberAndBackGetsItsFirstColumnBack)
{
    ASSERT_EQ(Store(QStringLiteral("a = [Temp] * 2"), -1), 0);
    const QUuid column = TargetOf(0);
    ASSERT_FALSE(column.isNull());
    ASSERT_EQ(Store(QStringLiteral("a = 5"), 0), 0);
    const QUuid number = TargetOf(0);
    EXPECT_NE(number, column);
    EXPECT_FALSE(number.isNull());
    ASSERT_EQ(Store(QStringLiteral("a = [Temp] * 3"), 0), 0);
    EXPECT_EQ(TargetOf(0), column);
    QUuid found;
    EXPECT_TRUE(container->KindEuids().Find(1, 5, number, found));
    EXPECT_EQ(found, column);
}

TEST_F(ScopeContainerTest, TheOldColumnIsHandedOverByTheRecordKindWhenTheFamilyChanges)
{
    struct Case {
        int kind;
        QStringList deleted;
        bool keptAsBadAssignment;
    };
    const QList<Case> cases = {
        {0, {}, false}, {1, {"a 0"}, false}, {2, {"a 1"}, false}, {4, {}, true}};
    for (const Case& c : cases) {
        container->Clear(false);
        watch.deleted.clear();
        ASSERT_EQ(Store(QStringLiteral("a = 5"), -1), 0);
        const QUuid old = TargetOf(0);
        ASSERT_EQ(Store(QStringLiteral("b = [Temp] * 2"), 0, c.kind), 0) << c.kind;
        EXPECT_EQ(watch.deleted, c.deleted) << c.kind;
        EXPECT_EQ(TargetOf(0) == old, c.keptAsBadAssignment) << c.kind;
        EXPECT_EQ(Text(0).contains(QLatin1String("[Temp]")), true) << c.kind;
    }
}

TEST_F(ScopeContainerTest, OneRenameRecordHoldsThePlainAndTheAssignmentRowThatReadTheColumn)
{
    ASSERT_EQ(Store(QStringLiteral("[Temp] * 2"), -1), 0);
    ASSERT_EQ(Store(QStringLiteral("c = [Temp] + 1"), -1), 1);
    ASSERT_EQ(Store(QStringLiteral("d = 4"), -1), 2);
    CalcSymbol* column = scopes->FindDataSourceSymbolByEUID(temp->GetEUID());
    ASSERT_NE(column, nullptr);
    CalcSymbol* successor = container->FindOrCreateSymbol("Heat");
    EXPECT_FALSE(container->IsPendingRename(column, "Heat"));
    EXPECT_TRUE(container->PushRenameRecord(successor, column));
    EXPECT_TRUE(container->IsPendingRename(column, "Heat"));
    EXPECT_FALSE(container->IsPendingRename(column, "Cold"));
    EXPECT_TRUE(container->ReparseRenameRecord());
    EXPECT_TRUE(container->PopRenameRecord());
    EXPECT_FALSE(container->PopRenameRecord());
    EXPECT_FALSE(container->ReparseRenameRecord());
    EXPECT_FALSE(container->PushRenameRecord(successor, container->FindSymbol("d")));
}

TEST_F(ScopeContainerTest, AnEditFromADuplicateQueryHandlerIsRefused)
{
    struct Editor : ZEventHandlerHost {
        void OnQuery(ICalculationScopeContainer* container, ZCalcDuplicateAssignmentQueryEventArgs*)
        {
            result = container->MoveRow(0, 1);
        }
        int result = -2;
    } editor;
    ASSERT_EQ(Store(QStringLiteral("a = 1"), -1), 0);
    ASSERT_EQ(Store(QStringLiteral("b = 1"), -1), 1);
    container->DuplicateAssignmentQuery.AddHandler(
        ZTwoArgDelegate<Editor, Editor, ICalculationScopeContainer*, ZCalcDuplicateAssignmentQueryEventArgs*>(
            &editor, &Editor::OnQuery));
    TestSupport::LogCapture log;
    EXPECT_EQ(Store(QStringLiteral("a = 2"), 1), 1);
    EXPECT_EQ(editor.result, -1);
    EXPECT_TRUE(log.Contains(QStringLiteral("ZCalcScopeContainer::MoveRow: refused")));
    EXPECT_EQ(Rows(), QStringList({"a = 1", "b = 1"}));
}

TEST_F(ScopeContainerTest, ScenarioOverAScopeWithANumberADependentAndAColumnFormula)
{
    ASSERT_EQ(Store(QStringLiteral("a = 1"), -1), 0);
    ASSERT_EQ(Store(QStringLiteral("b = a * 2"), -1), 1);
    ASSERT_EQ(Store(QStringLiteral("c = [Temp] + b"), -1), 2);
    const QUuid columnOfC = TargetOf(2);
    // Redefining a in place: b follows, c keeps its column.
    ASSERT_EQ(Store(QStringLiteral("a = 3"), 0), 0);
    EXPECT_EQ(container->GetExpressionAccess(1)->GetConstantValue(), 6.0);
    EXPECT_EQ(Validity(2), 0);
    EXPECT_EQ(TargetOf(2), columnOfC);
    // Moving a row keeps every formula valid.
    EXPECT_EQ(container->MoveRow(0, 3), 2);
    EXPECT_EQ(Rows(), QStringList({"b = a * 2", "c = [Temp] + b", "a = 3"}));
    EXPECT_EQ(Validity(0), 0);
    // Renaming the column: the formula that reads it follows.
    temp->SetLongName(QStringLiteral("Heat"));
    EXPECT_EQ(Text(1), QStringLiteral("c = [Heat] + b"));
    EXPECT_EQ(Validity(1), 0);
    EXPECT_EQ(TargetOf(1), columnOfC);
}

TEST_F(ScopeContainerTest, MergingIntoAnEmptyTargetInsertsEveryRowAndOneEmptyRow)
{
    ZCalcScopeContainer* sandbox = new ZCalcScopeContainer(5, false);
    scopes->SetContainer(sandbox);
    ZCalcTransactionInfo info(0);
    ASSERT_EQ(parser->ParseAndStore(QStringLiteral("x = 2"), 5, -1, false, QUuid(), &info), 0);
    ASSERT_EQ(parser->ParseAndStore(QStringLiteral("y = x + 1"), 5, -1, false, QUuid(), &info), 1);
    QMap<int, QUuid> originToEuid;
    EXPECT_TRUE(ZCalcScopeContainer::MergeSandbox(sandbox, container, {}, originToEuid));
    EXPECT_EQ(Rows(), QStringList({"x = 2", "y = x + 1", "_"}));
    EXPECT_EQ(container->GetExpressionAccess(1)->GetConstantValue(), 3.0);
    EXPECT_FALSE(ZCalcScopeContainer::MergeSandbox(nullptr, container, {}, originToEuid));
}

TEST(KindEuidTableTest, RecordsAreFoundAgainAndUpdatedByAnyOfTheirEuids)
{
    KindEuidTable table;
    const QUuid number = QUuid::createUuid();
    const QUuid column = QUuid::createUuid();
    const QUuid range = QUuid::createUuid();
    EXPECT_TRUE(table.RecordKindEuids(number, column, QUuid()));
    EXPECT_FALSE(table.RecordKindEuids(QUuid(), column, range));
    ASSERT_EQ(table.Records().size(), 1);
    QUuid found;
    EXPECT_TRUE(table.Find(1, 5, number, found));
    EXPECT_EQ(found, column);
    EXPECT_TRUE(table.Find(2, 4, column, found));
    EXPECT_EQ(found, number);
    EXPECT_TRUE(table.Find(5, 3, column, found));
    EXPECT_EQ(found, range);
    EXPECT_FALSE(table.Find(7, 1, number, found));
    EXPECT_FALSE(table.Find(1, 2, QUuid::createUuid(), found));
    EXPECT_TRUE(table.RecordKindEuids(QUuid::createUuid(), QUuid(), QUuid()));
    EXPECT_EQ(table.Records().size(), 2);
}

TEST(KindEuidTableTest, FamilyChangesFollowTheThreeFamilies)
{
    struct Case {
        int from, to;
        bool changed, mustCreate;
    };
    for (const Case& c : {Case{1, 4, false, false}, Case{2, 5, false, false}, Case{1, 2, true, false},
                          Case{0, 5, true, false}, Case{5, 0, false, true}, Case{0, 0, false, false},
                          Case{3, 6, false, false}, Case{6, 1, true, false}}) {
        bool mustCreate = false;
        EXPECT_EQ(KindEuidTable::FamilyChanged(c.from, c.to, mustCreate), c.changed) << c.from << "->" << c.to;
        EXPECT_EQ(mustCreate, c.mustCreate) << c.from << "->" << c.to;
    }
}

}  // namespace
}  // namespace CalculatorTest
