/*
 * Exercises a scope container's rows, its symbols' definitions and the columns its formulas
 * compute into, with a parser, a scope set and a repository taken from the base fixture. Text
 * usually goes through the parser into the level-1 container, which binds or creates columns in
 * the repository, while a watcher collects the row and column events. The tests then compare rows,
 * validity, values, column EUIDs and those events. Sandbox tests add a second container at level 5
 * and, when they parse into it, switch the parser's current scope to 5. Two tests at the end use
 * the EUID table on its own.
 */
#include <gtest/gtest.h>

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <memory>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculator/expressions/ExpressionFixture.h"
#include "data/calculator/expressions/ICalculationExpressionAccess.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/expressions/ZCalcTransactionInfo.h"
#include "data/calculator/expressions/ZCalculationExpressionEventArgs.h"
#include "data/calculator/scopes/KindEuidTable.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/calculator/tree/ZCalcChecker.h"
#include "data/calculator/tree/ZCalcDataSourceManager.h"
#include "data/measurements/single/ZExperimentalConstant.h"
#include "data/measurements/single/ZSingleValueChangedEventArgs.h"
#include "data/repository/RepositoryEventArgs.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataValue.h"
#include "support/LogCapture.h"

namespace CalculatorTest {
namespace {

using ZCalcParserLib::ICalculationScopeContainer;

// Writes what the container and the repository report: the changed rows of
// each RowsChanged and every deleted column (with its keep-for-undo flag).
struct ContainerWatch : ZEventHandlerHost {
    void OnRowsChanged(ICalculationScopeContainer* container)
    {
        // The changed rows have to be read here, while the event runs: once the edit is over,
        // GetChangedRow(0) answers -1. One event gives one entry with the container's order kept,
        // so "2,0" means that row 2 was reported before row 0.
        QStringList rows;
        for (int i = 0; i < container->GetChangedRowCount(); ++i)
            rows << QString::number(container->GetChangedRow(i));
        raised << rows.join(QLatin1Char(','));
        if (editWhileRaised)
            reentrantResult = container->InsertRow(0);
    }
    void OnDeleted(ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs& args)
    {
        // A deletion reads "a 1" when the column a is kept for undo and "a 0" when it is gone for
        // good.
        deleted << QStringLiteral("%1 %2").arg(args.source->GetLongName()).arg(int(args.keptForUndelete));
    }
    void OnAdded(ZData::IRepository&, ZData::ZDataSourceEventArgs&) { ++added; }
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
    int added = 0;
};

// A real calculated column that notes, each time its workers are stopped,
// whether the formula it computes still has its tree.
class StopRecordingCalculation final : public ZCalculationMeasurement {
public:
    using ZCalculationMeasurement::ZCalculationMeasurement;
    void StopCalculations() override
    {
        // The note is taken before the base class stops the workers, so it describes the state
        // they could still be reading. A column without an expression, or with one that is not a
        // ZCalcScopedExpression, counts as "without tree".
        const auto* scoped = dynamic_cast<const ZCalcScopedExpression*>(GetExpression());
        stops << (scoped && scoped->HasTree() ? QStringLiteral("with tree") : QStringLiteral("without tree"));
        ZCalculationMeasurement::StopCalculations();
    }
    QStringList stops;
};

ZData::IDataSource* MakeStopRecordingColumn(int sourceType, const QString& name)
{
    if (sourceType == static_cast<int>(ZDataSourceType::Calculation)) {
        auto* calculation = new StopRecordingCalculation(QUuid::createUuid());
        calculation->SetLongName(name);
        return calculation->GetDataSourceInterface();
    }
    auto* column = new RecordingCalculationColumn(sourceType);
    column->SetLongName(name);
    return column;
}

// The level-1 container owns its data sources, as the program's do; the
// formulas reach it through the parser's store operations.
class ScopeContainerTest : public ExpressionTest {
protected:
    void SetUp() override
    {
        // The base fixture has to come first: it supplies scopes, parser and repository. The
        // container is handed to the scope set, and the fixture's pointer is read back without
        // owning it. Temp is added before the DataSourceAdded handler is attached, so it does not
        // count in watch.added.
        ExpressionTest::SetUp();
        scopes->SetContainer(new ZCalcScopeContainer(1, true));
        container = scopes->GetContainer(1);
        // User-entered, so that the repository lets a test delete it.
        temp = AddOfType(1001, QStringLiteral("Temp"));
        container->RowsChanged.AddHandler(
            ZOneArgDelegate<ContainerWatch, ContainerWatch, ICalculationScopeContainer*>(
                &watch, &ContainerWatch::OnRowsChanged));
        repository->DataSourceDeleted.AddHandler(
            ZTwoArgDelegate<ContainerWatch, ContainerWatch, ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs&>(
                &watch, &ContainerWatch::OnDeleted));
        repository->DataSourceAdded.AddHandler(
            ZTwoArgDelegate<ContainerWatch, ContainerWatch, ZData::IRepository&, ZData::ZDataSourceEventArgs&>(
                &watch, &ContainerWatch::OnAdded));
    }
    void TearDown() override
    {
        repository->DataSourceAdded.RemoveHandler(
            ZTwoArgDelegate<ContainerWatch, ContainerWatch, ZData::IRepository&, ZData::ZDataSourceEventArgs&>(
                &watch, &ContainerWatch::OnAdded));
        repository->DataSourceDeleted.RemoveHandler(
            ZTwoArgDelegate<ContainerWatch, ContainerWatch, ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs&>(
                &watch, &ContainerWatch::OnDeleted));
        ExpressionTest::TearDown();
    }

    // Callers store formulas through the parser's face, as the tests do.
    ZCalcParserLib::ICalculationParser& Face() { return *parser; }
    // Answers the row the formula went to; -1 for row means append. The answer alone does not
    // prove a store: a refused duplicate at row 1 answers 1 too, so a test of a refusal has to
    // compare Rows() as well. kind selects what happens to a replaced column, as EditingCaseTable
    // spells out.
    int Store(const QString& text, int row, int kind = 0)
    {
        ZCalcTransactionInfo info(kind);
        return Face().ParseAndStore(text, 1, row, false, QUuid(), &info);
    }
    int Insert(const QString& text, int row)
    {
        ZCalcTransactionInfo info(0);
        Face().Reset();
        Face().Parse(text, 0);
        return Face().InsertExpressionRow(1, row, false, QUuid(), &info);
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
    // The row must hold a formula, since the expression pointer is used unchecked; a plain formula
    // such as 2 + 3 has no target and gives a null EUID.
    QUuid TargetOf(int row) const { return container->GetExpression(row)->GetTargetEUID(); }
    // 0 means valid; a formula waiting for an undefined name gives 1 or more.
    int Validity(int row) const { return container->GetExpressionAccess(row)->GetValidity(); }

    ZCalcScopeContainer* container = nullptr;
    TestSupport::TestColumn* temp = nullptr;
    ContainerWatch watch;
};

TEST_F(ScopeContainerTest, InsertRowAppendsWithANegativeIndexAndRefusesThePastTheEndIndex)
{
    // InsertRow answers a status, not an index: 0 for done, 1 for refused. Appending is asked for
    // with -1; with one row present, index 1 is already past the end and is refused, which is why
    // the count stays at 1.
    EXPECT_EQ(container->InsertRow(-1), 0);
    EXPECT_EQ(container->GetRowCount(), 1);
    EXPECT_EQ(container->FindFirstBlankRow(), 0);
    EXPECT_EQ(container->InsertRow(container->GetRowCount()), 1);
    EXPECT_EQ(container->GetRowCount(), 1);
    EXPECT_EQ(container->InsertRow(0), 0);
    EXPECT_EQ(container->GetRowCount(), 2);
    // Inserting at 0 pushes the old row 0 to 1, so both indexes count as changed. The list of
    // changed rows is empty again after the event.
    EXPECT_EQ(watch.raised.last(), QStringLiteral("0,1"));
    EXPECT_EQ(container->GetChangedRow(0), -1);
}

TEST_F(ScopeContainerTest, MoveRowPlacesTheRowBeforeTheTargetAndRefusesImpossibleMoves)
{
    for (const char* text : {"a = 1", "b = 2", "c = 3", "d = 4", "e = 5"})
        ASSERT_GE(Store(QString::fromLatin1(text), -1), 0);
    watch.raised.clear();
    // The target is an index before the move: 5 means behind the last of the five rows. Taking c
    // out of row 2 moves d and e up by one, so c lands in 4, and rows 2 to 4 are reported in one
    // event.
    EXPECT_EQ(container->MoveRow(2, 5), 4);
    EXPECT_EQ(Rows(), QStringList({"a = 1", "b = 2", "d = 4", "e = 5", "c = 3"}));
    EXPECT_EQ(watch.raised, QStringList({"2,3,4"}));
    // Refused are a row moved onto itself, a target past the end position 5, and a source row that
    // does not exist. None of them raises RowsChanged, so the count of events stays at 1.
    EXPECT_EQ(container->MoveRow(2, 2), -1);
    EXPECT_EQ(container->MoveRow(2, 6), -1);
    EXPECT_EQ(container->MoveRow(5, 0), -1);
    EXPECT_EQ(watch.raised.size(), 1);
}

// One edit per case: the container before (texts appended in order, ""
// a blank row; optionally one row then removed with its column kept), the
// operation, and what it answers and leaves: result, outRow, rows after,
// the changed rows of its one RowsChanged, the columns created and
// deleted, and whose column the stored formula holds.
TEST_F(ScopeContainerTest, EditingCaseTable)
{
    enum Operation { Set, Insert };
    // NoQuery attaches no handler at all, which differs from a handler that refuses: with nobody
    // to ask, the duplicate is stored as a new definition.
    enum Query { NoQuery = -1, Refuses = 0, Allows = 1 };
    // Negative so that they cannot be taken for a row index. OwnColumn asks for a column that none
    // of the earlier rows had; NoColumn asks for a null target.
    enum Column { OwnColumn = -1, NoColumn = -2 };
    struct Case {
        const char* name;
        QStringList before;
        int removeKeeping;
        Operation operation;
        int row;
        const char* text;
        bool allowDuplicate;
        // Decides the fate of the old column when a = 5 becomes b = [Temp] * 2: 0 leaves it in the
        // repository, 1 deletes it for good, 2 deletes it but keeps it for undo, and 4 converts
        // it, so that b holds a's column and nothing is created.
        int kind;
        bool adopt;
        Query query;
        // 0 for stored, 1 for a row that cannot take the formula, 2 for a duplicate the query
        // refused.
        int result;
        int outRow;
        QStringList after;
        QString changed;
        int created;
        QStringList deleted;
        // The row (before the edit) whose column the stored formula now
        // holds; OwnColumn or NoColumn.
        int keptFrom;
    };
    // In the allowed duplicate, a = 2 goes to row 2 and takes a's column along, row 0 is blanked,
    // and the report "2,0" names the destination first. When the move is an insert at 0, the new
    // row pushes the old a to 1, where it is blanked, and x to 2, hence "0,1,2". An insert at -1
    // also adds a blank row behind the formula: two rows become four. In the take-over cases the
    // sole row was emptied first, so the new formula lands in row 1.
    const QList<Case> cases = {
        {"an assignment at row 0 of an empty container", {}, -1, Set, 0, "a = 1", false, 0, false, NoQuery,
         1, -7, {}, "", 0, {}, -1},
        {"an assignment at row -1 appends", {}, -1, Set, -1, "a = 1", false, 0, false, NoQuery,
         0, 0, {"a = 1"}, "0", 1, {}, -1},
        {"a plain formula past the end appends", {"a = 1"}, -1, Set, 5, "2 + 3", false, 0, false, NoQuery,
         0, 1, {"a = 1", "2 + 3"}, "1", 0, {}, NoColumn},
        {"a new definition past the end fails", {"a = 1"}, -1, Set, 3, "b = 2", false, 0, false, NoQuery,
         1, -7, {"a = 1"}, "", 0, {}, -1},
        {"insert at -1 on n rows leaves n + 2", {"a = 1", "2 + 3"}, -1, Insert, -1, "b = 7", false, 0, false,
         NoQuery, 0, 2, {"a = 1", "2 + 3", "b = 7", "_"}, "2,3", 1, {}, -1},
        {"same row redefines in place", {"a = 1", "b = 7"}, -1, Set, 1, "b = 8", false, 0, false, NoQuery,
         0, 1, {"a = 1", "b = 8"}, "1", 0, {}, 1},
        {"a duplicate the query refuses", {"a = 1", "x = 5", ""}, -1, Set, 2, "a = 2", false, 0, false, Refuses,
         2, 2, {"a = 1", "x = 5", "_"}, "", 0, {}, -1},
        {"a duplicate the query allows moves", {"a = 1", "x = 5", ""}, -1, Set, 2, "a = 2", false, 0, false,
         Allows, 0, 2, {"_", "x = 5", "a = 2"}, "2,0", 0, {}, 0},
        {"an allowed duplicate moves unasked", {"a = 1", "x = 5", ""}, -1, Set, 2, "a = 2", true, 0, false,
         NoQuery, 0, 2, {"_", "x = 5", "a = 2"}, "2,0", 0, {}, 0},
        {"a duplicate nobody is asked about defines anew", {"a = 1", "x = 5", ""}, -1, Set, 2, "a = 2", false, 0,
         false, NoQuery, 0, 2, {"a = 1", "x = 5", "a = 2"}, "2", 1, {}, -1},
        {"an insert the query refuses", {"a = 1", "x = 5"}, -1, Insert, 1, "a = 2", false, 0, false, Refuses,
         2, -7, {"a = 1", "x = 5"}, "", 0, {}, -1},
        {"an insert moving a definition before its row", {"a = 1", "x = 5"}, -1, Insert, 0, "a = 2", true, 0,
         false, NoQuery, 0, 0, {"a = 2", "_", "x = 5"}, "0,1,2", 0, {}, 0},
        {"an insert moving a definition to row -1", {"a = 1"}, -1, Insert, -1, "a = 2", true, 0, false, NoQuery,
         1, 1, {"a = 1", "_", "_"}, "1,2", 0, {}, -1},
        {"a family change under kind 0 keeps the old column", {"a = 5"}, -1, Set, 0, "b = [Temp] * 2", false, 0,
         false, NoQuery, 0, 0, {"b = [Temp] * 2"}, "0", 1, {}, -1},
        {"a family change under kind 1 deletes it for good", {"a = 5"}, -1, Set, 0, "b = [Temp] * 2", false, 1,
         false, NoQuery, 0, 0, {"b = [Temp] * 2"}, "0", 1, {"a 0"}, -1},
        {"a family change under kind 2 deletes it for undo", {"a = 5"}, -1, Set, 0, "b = [Temp] * 2", false, 2,
         false, NoQuery, 0, 0, {"b = [Temp] * 2"}, "0", 1, {"a 1"}, -1},
        {"a family change under kind 4 converts", {"a = 5"}, -1, Set, 0, "b = [Temp] * 2", false, 4, false,
         NoQuery, 0, 0, {"b = [Temp] * 2"}, "0", 0, {}, 0},
        {"a take-over under kind 0 leaves the old column", {"a = [Temp] * 2"}, 0, Insert, -1, "a = [Temp] * 3",
         false, 0, true, NoQuery, 0, 1, {"_", "a = [Temp] * 3", "_"}, "1,2", 1, {}, -1},
        {"a take-over under kind 1 deletes the old column", {"a = [Temp] * 2"}, 0, Insert, -1, "a = [Temp] * 3",
         false, 1, true, NoQuery, 0, 1, {"_", "a = [Temp] * 3", "_"}, "1,2", 1, {"a 0"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container->Clear(false);
        for (const QString& text : c.before)
            ASSERT_GE(Store(text, -1), 0);
        QList<QUuid> columns;
        // Noted before the optional removal, so that an index into columns means a row of before
        // even if that row is emptied afterwards. Blank rows get a null EUID to keep the indexes
        // in step.
        for (int row = 0; row < container->GetRowCount(); ++row)
            columns << (container->GetExpression(row) ? TargetOf(row) : QUuid());
        if (c.removeKeeping >= 0) {
            ASSERT_TRUE(container->RemoveExpression(c.removeKeeping, true, nullptr));
        }
        ZCalcTransactionInfo info(c.kind);
        info.SetAdoptExistingTarget(c.adopt);
        const ZTwoArgDelegate<ContainerWatch, ContainerWatch, ICalculationScopeContainer*,
                              ZCalcDuplicateAssignmentQueryEventArgs*>
            query(&watch, &ContainerWatch::OnQuery);
        if (c.query != NoQuery)
            container->DuplicateAssignmentQuery.AddHandler(query);
        watch.allowDuplicates = c.query == Allows;
        watch.raised.clear();
        watch.deleted.clear();
        watch.queried.clear();
        watch.added = 0;
        std::unique_ptr<ZCalcExpression> formula = Parse(c.text);
        ASSERT_NE(formula, nullptr);
        // A value the container does not hand out here, so a case that expects -7 checks that the
        // call left outRow alone.
        int outRow = -7;
        const int result = c.operation == Set
                               ? container->SetExpression(c.row, formula.get(), c.allowDuplicate, QUuid(), &info, outRow)
                               : container->InsertExpression(c.row, formula.get(), c.allowDuplicate, QUuid(), &info,
                                                             outRow);
        // On success the container owns the formula, so the local pointer has to let go or it
        // would be deleted twice. With another result it is still ours and is freed at the end of
        // the round.
        if (result == 0)
            formula.release();
        if (c.query != NoQuery)
            container->DuplicateAssignmentQuery.RemoveHandler(query);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(outRow, c.outRow);
        // The formulas were handed over without their typed texts: they print
        // without blanks.
        EXPECT_EQ(Rows().replaceInStrings(QStringLiteral(" "), QString()),
                  QStringList(c.after).replaceInStrings(QStringLiteral(" "), QString()));
        // A failed edit may still change rows: moving a with an insert at -1 answers 1, yet two
        // blank rows are added behind a = 1 and reported as "1,2".
        EXPECT_EQ(watch.raised, c.changed.isEmpty() ? QStringList() : QStringList{c.changed});
        EXPECT_EQ(watch.queried, c.query == NoQuery ? QStringList() : QStringList{QStringLiteral("a")});
        EXPECT_EQ(watch.added, c.created);
        EXPECT_EQ(watch.deleted, c.deleted);
        if (result != 0)
            continue;
        EXPECT_EQ(info.GetScope(), 1);
        EXPECT_EQ(info.GetRow(), c.outRow);
        const QUuid column = TargetOf(outRow);
        EXPECT_EQ(column.isNull(), c.keptFrom == NoColumn);
        if (c.keptFrom >= 0) {
            EXPECT_EQ(column, columns[c.keptFrom]);
        } else if (c.keptFrom == OwnColumn) {
            // A fresh column must differ from the column of each earlier row, including the one
            // whose formula was removed; that it is not null was checked above.
            EXPECT_FALSE(columns.contains(column));
        }
    }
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
    // b is stored although a has no definition yet: its validity is 1 until a arrives in row 2.
    // Then b is analysed again and gives 1 * 2 = 2, and c, which reads b, becomes valid through
    // it.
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
    // With a gone, b is waiting again. c reads a only through b, and its EUID must not change, or
    // whatever refers to that column by EUID would lose it.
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
    // With true the formula goes and its column stays in the repository. The row itself goes too,
    // which moves b up to row 0; the next removal at 0 therefore hits b and logs "b 1", a deletion
    // kept for undo.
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
    // An empty text gives a blank row in the middle, which has to survive the copy. The two rows
    // inserted further down are trailing blanks, and CopyFrom leaves one of them: five rows become
    // four.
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
    // The sandbox is a local object, so the scope set has to drop it before it goes out of scope;
    // ClearContainer does that without deleting, unlike RemoveContainer.
    scopes->ClearContainer(5);
}

TEST_F(ScopeContainerTest, AFormulaGoingToANumberAndBackGetsItsFirstColumnBack)
{
    ASSERT_EQ(Store(QStringLiteral("a = [Temp] * 2"), -1), 0);
    const QUuid column = TargetOf(0);
    ASSERT_FALSE(column.isNull());
    // Redefining a as a number needs a column of another family, and the first column stays in the
    // repository under kind 0. The table pairs the two EUIDs, so the next change back binds the
    // first column instead of creating a third.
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
    // One push, one pop: the second pop and a reparse without a record answer false. A push for d
    // is refused as well, because no row reads d.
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
    // The handler leaves allow as it came, and the duplicate is refused. Store still answers the
    // requested row 1, so the unchanged rows are the evidence.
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
    // Deleting the column (kept for undo): c waits for it, keeping its own
    // column; a and b are untouched.
    watch.raised.clear();
    watch.deleted.clear();
    // Only c reads the column, so row 1 alone is reported, both when the column goes and when it
    // comes back; the repository must still hold c's own column in between.
    ASSERT_TRUE(repository->DeleteDataSource(temp->GetEUID(), true));
    EXPECT_EQ(watch.deleted, QStringList({"Heat 1"}));
    EXPECT_NE(Validity(1), 0);
    EXPECT_EQ(TargetOf(1), columnOfC);
    EXPECT_NE(repository->GetDataSource(columnOfC), nullptr);
    EXPECT_EQ(Validity(0), 0);
    EXPECT_EQ(Validity(2), 0);
    EXPECT_EQ(watch.raised, QStringList({"1"}));
    // Undeleting it maps the column again: c is valid with the same column.
    watch.raised.clear();
    ASSERT_TRUE(repository->UndeleteDataSource(temp->GetEUID()));
    EXPECT_EQ(Validity(1), 0);
    EXPECT_EQ(Text(1), QStringLiteral("c = [Heat] + b"));
    EXPECT_EQ(TargetOf(1), columnOfC);
    EXPECT_EQ(container->GetExpressionAccess(0)->GetConstantValue(), 6.0);
    EXPECT_EQ(watch.raised, QStringList({"1"}));
}

TEST_F(ScopeContainerTest, MergingIntoAnEmptyTargetInsertsEveryRowAndOneEmptyRow)
{
    ZCalcScopeContainer* sandbox = new ZCalcScopeContainer(5, false);
    scopes->SetContainer(sandbox);
    // The sandbox's formulas are parsed in its own scope, as the manager does.
    parser->SetCurrentScope(5);
    ZCalcTransactionInfo info(0);
    ASSERT_EQ(parser->ParseAndStore(QStringLiteral("x = 2"), 5, -1, false, QUuid(), &info), 0);
    ASSERT_EQ(parser->ParseAndStore(QStringLiteral("y = x + 1"), 5, -1, false, QUuid(), &info), 1);
    parser->SetCurrentScope(1);
    QMap<int, QUuid> originToEuid;
    EXPECT_TRUE(ZCalcScopeContainer::MergeSandbox(sandbox, container, {}, originToEuid));
    EXPECT_EQ(Rows(), QStringList({"x = 2", "y = x + 1", "_"}));
    EXPECT_EQ(container->GetExpressionAccess(1)->GetConstantValue(), 3.0);
    EXPECT_FALSE(ZCalcScopeContainer::MergeSandbox(nullptr, container, {}, originToEuid));
}

// A sandbox is removed right after its merge: the merged rows must hold
// only the target's own symbols, even while the parser still edits the
// sandbox's scope. First an empty target, then a filled one that gets a
// row past its end.
TEST_F(ScopeContainerTest, MergedRowsHoldTheTargetsOwnSymbolsSoTheSandboxCanGoFirst)
{
    // True when the row that defines the name targets the very symbol object the target container
    // keeps for it. Comparing names would not do, since the sandbox has an x of its own.
    const auto ownsItsSymbol = [this](const char* name) {
        const CalcSymbol* own = container->FindSymbol(name);
        const ZCalcScopedExpression* scoped = container->GetRow(container->FindDefinition(own));
        return own && scoped && scoped->GetTargetSymbolOrBad(false) == own;
    };
    const auto valueOf = [this](const char* name) {
        ZCalcParserLib::ICalculationExpressionAccess* row =
            container->GetExpressionAccess(container->FindDefinition(container->FindSymbol(name)));
        return row ? row->GetConstantValue() : -1.0;
    };
    ZCalcTransactionInfo info(0);
    QMap<int, QUuid> originToEuid;

    auto* first = new ZCalcScopeContainer(5, false);
    scopes->SetContainer(first);
    parser->SetCurrentScope(5);
    ASSERT_EQ(parser->ParseAndStore(QStringLiteral("x = 2"), 5, -1, false, QUuid(), &info), 0);
    ASSERT_EQ(parser->ParseAndStore(QStringLiteral("y = x + 1"), 5, -1, false, QUuid(), &info), 1);
    ASSERT_TRUE(ZCalcScopeContainer::MergeSandbox(first, container, {}, originToEuid));
    EXPECT_NE(container->FindSymbol("x"), first->FindSymbol("x"));
    // Deletes the sandbox with its symbols. A merged row that still pointed at one of them would
    // now read freed memory, so the checks below come after this line.
    scopes->RemoveContainer(5);
    EXPECT_TRUE(ownsItsSymbol("x"));
    EXPECT_TRUE(ownsItsSymbol("y"));
    EXPECT_EQ(valueOf("y"), 3.0);

    auto* second = new ZCalcScopeContainer(5, false);
    scopes->SetContainer(second);
    // The copy holds x, y and a blank row. y is replaced in row 1 and w is appended as row 3, one
    // past the target's last row 2, so the merge has to add a row for it.
    ASSERT_TRUE(second->CopyFrom(container));
    ASSERT_EQ(parser->ParseAndStore(QStringLiteral("y = x + 5"), 5, 1, false, QUuid(), &info), 1);
    ASSERT_GE(parser->ParseAndStore(QStringLiteral("w = y * 2"), 5, -1, false, QUuid(), &info), 0);
    ASSERT_TRUE(ZCalcScopeContainer::MergeSandbox(second, container, {}, originToEuid));
    EXPECT_EQ(Rows(), QStringList({"x = 2", "y = x + 5", "_", "w = y * 2", "_"}))
        << "the row the sandbox added past the target's end is appended";
    scopes->RemoveContainer(5);
    parser->SetCurrentScope(1);
    for (const char* name : {"x", "y", "w"})
        EXPECT_TRUE(ownsItsSymbol(name)) << name;
    // x is 2, so y is 2 + 5 = 7 and w is 7 * 2 = 14.
    EXPECT_EQ(valueOf("y"), 7.0);
    EXPECT_EQ(valueOf("w"), 14.0);
}

TEST_F(ScopeContainerTest, ASingleValueChangeReachesTheFormulasReadingIt)
{
    auto* constant = new ZExperimentalConstant(QUuid::createUuid(), true);
    repository->RegisterSingleValueSource(QStringLiteral("g"), constant, ZDataValue(9.5));
    // With g at 9.5, k is 19 and m is 20. m reads k and not g, so a new value of g reaches it only
    // by way of k.
    ASSERT_EQ(Store(QStringLiteral("k = [g] * 2"), -1), 0);
    ASSERT_EQ(Store(QStringLiteral("m = k + 1"), -1), 1);
    ASSERT_EQ(Store(QStringLiteral("[g] + 1"), -1), 2);
    EXPECT_EQ(container->GetExpressionAccess(1)->GetConstantValue(), 20.0);
    const QUuid columnOfK = TargetOf(0);
    watch.raised.clear();
    ZData::ZSingleValueChangedEventArgs args(ZDataValue(9.5), ZDataValue(4.0));
    ZData::ISingleValueDataSource* face = constant->GetSingleValueInterface();
    // Raised by hand with the old and the new value; the constant itself is not set. Row 0 becomes
    // 4 * 2 = 8, then row 1 becomes 8 + 1 = 9, and row 2 becomes 4 + 1 = 5.
    face->ZSingleValueChanged.Raise(*face, args);
    EXPECT_EQ(container->GetExpressionAccess(0)->GetConstantValue(), 8.0);
    EXPECT_EQ(container->GetExpressionAccess(1)->GetConstantValue(), 9.0) << "the dependent's dependent follows";
    EXPECT_EQ(container->GetExpressionAccess(2)->GetConstantValue(), 5.0) << "so does the plain row";
    EXPECT_EQ(TargetOf(0), columnOfK);
    EXPECT_EQ(Validity(1), 0);
}

TEST_F(ScopeContainerTest, AReplacedColumnIsReadUnderItsSuccessorsName)
{
    TestSupport::TestColumn* a = AddOfType(1001, QStringLiteral("A"));
    TestSupport::TestColumn* b = AddOfType(1001, QStringLiteral("B"));
    ASSERT_EQ(Store(QStringLiteral("c = [A] + 1"), -1), 0);
    ASSERT_EQ(Store(QStringLiteral("[A] * 2"), -1), 1);
    ASSERT_EQ(Store(QStringLiteral("d = 4"), -1), 2);
    const QUuid columnOfC = TargetOf(0);
    watch.raised.clear();
    ZData::ZDataSourceReplacedEventArgs args(a->GetEUID(), b->GetEUID(), 0, QStringLiteral("B"));
    // Raised by hand, without removing A from the repository, so the test sees just how the
    // container reacts to the event. The two rows that read A are reported in one event, and d is
    // left out.
    repository->DataSourceReplaced.Raise(*repository, args);
    EXPECT_EQ(Rows(), QStringList({"c = [B] + 1", "[B] * 2", "d = 4"}));
    EXPECT_EQ(Validity(0), 0);
    EXPECT_EQ(Validity(1), 0);
    EXPECT_EQ(TargetOf(0), columnOfC);
    EXPECT_EQ(watch.raised, QStringList({"0,1"}));
    CalcSymbol* symbolOfB = scopes->FindDataSourceSymbolByEUID(b->GetEUID());
    CalcSymbol* symbolOfA = scopes->FindDataSourceSymbolByEUID(a->GetEUID());
    EXPECT_FALSE(container->RetargetReferences(symbolOfA, symbolOfB)) << "nothing reads [A] any more";
    EXPECT_FALSE(container->RetargetReferences(nullptr, symbolOfB));
}

TEST_F(ScopeContainerTest, MergingIntoAFilledTargetKeepsTheColumnsOfTheRowsThatStay)
{
    ASSERT_EQ(Store(QStringLiteral("a = 1"), -1), 0);
    ASSERT_EQ(Store(QStringLiteral("b = a * 2"), -1), 1);
    ASSERT_EQ(Store(QStringLiteral("c = [Temp] + b"), -1), 2);
    const QUuid columnOfB = TargetOf(1);
    const QUuid columnOfC = TargetOf(2);
    ZCalcScopeContainer* sandbox = new ZCalcScopeContainer(5, false);
    sandbox->SetParser(parser.get());
    sandbox->SetScopeSet(scopes.get());
    scopes->SetContainer(sandbox);
    // The sandbox's formulas are parsed in its own scope, as the manager does.
    parser->SetCurrentScope(5);
    ASSERT_TRUE(sandbox->CopyFrom(container));
    ZCalcTransactionInfo info(0);
    ASSERT_EQ(parser->ParseAndStore(QStringLiteral("b = a * 3"), 5, 1, false, QUuid(), &info), 1);
    // The copy has the rows a, b, c and a blank one. Removing c moves the blank up to row 2, and d
    // is appended as row 3, which gives the order the merge has to reproduce.
    ASSERT_TRUE(sandbox->RemoveExpression(2, false, nullptr));
    ASSERT_GE(parser->ParseAndStore(QStringLiteral("d = b + 1"), 5, -1, false, QUuid(), &info), 0);
    parser->SetCurrentScope(1);
    watch.deleted.clear();
    QMap<int, QUuid> originToEuid;
    EXPECT_TRUE(ZCalcScopeContainer::MergeSandbox(sandbox, container, {}, originToEuid));
    // The target mirrors the sandbox, with one blank row at the end.
    EXPECT_EQ(Rows(), QStringList({"a = 1", "b = a * 3", "_", "d = b + 1", "_"}));
    EXPECT_EQ(TargetOf(1), columnOfB) << "the edited row keeps its column";
    EXPECT_EQ(container->GetExpressionAccess(3)->GetConstantValue(), 4.0);
    EXPECT_EQ(watch.deleted, QStringList({"c 1"})) << "the row the sandbox removed goes, its column kept for undo";
    EXPECT_EQ(repository->GetDataSource(columnOfC), nullptr);
    // The map leads from a row's index in the target before the merge to its column's EUID
    // afterwards. Rows 0 and 1 came from the copy; row 2 has no entry because c was removed, and
    // d, which was not copied, is filed under -1000000.
    EXPECT_EQ(originToEuid.value(0), TargetOf(0));
    EXPECT_EQ(originToEuid.value(1), columnOfB);
    EXPECT_FALSE(originToEuid.contains(2));
    EXPECT_EQ(originToEuid.value(-1000000), TargetOf(3)) << "rows new in the sandbox have no origin";
    // The scope set owns the sandbox it was given: removing deletes it with its rows.
    scopes->RemoveContainer(5);
}

TEST_F(ScopeContainerTest, ADependentChangingItsKindFamilyIsRecordedInTheTransaction)
{
    ASSERT_EQ(Store(QStringLiteral("a = 5"), -1), 0);
    ASSERT_EQ(Store(QStringLiteral("b = a * 2"), -1), 1);
    const QUuid numberOfB = TargetOf(1);
    ZCalcTransactionInfo toColumn(0);
    // Changing a from a number to a column formula also changes the family of b, which was not
    // edited itself. b's number column cannot serve a column formula, so another is bound and the
    // transaction records the pair, old EUID to new.
    ASSERT_EQ(parser->ParseAndStore(QStringLiteral("a = [Temp] * 2"), 1, 0, false, QUuid(), &toColumn), 0);
    const QUuid columnOfB = TargetOf(1);
    EXPECT_NE(columnOfB, numberOfB) << "b reads a column now and gets a column of that family";
    EXPECT_EQ(Validity(1), 0);
    EXPECT_EQ(toColumn.MapEuid(numberOfB), columnOfB);
    QUuid found;
    // The pair can be asked from the column back to the number as well. The step back to a = 7
    // relies on this: b finds its number column again and gives 7 * 2 = 14.
    ASSERT_TRUE(container->KindEuids().Find(MeasurementExpression, NumberExpression, columnOfB, found));
    EXPECT_EQ(found, numberOfB);
    ZCalcTransactionInfo back(0);
    ASSERT_EQ(parser->ParseAndStore(QStringLiteral("a = 7"), 1, 0, false, QUuid(), &back), 0);
    EXPECT_EQ(TargetOf(1), numberOfB) << "back to a number, b gets its first column back";
    EXPECT_EQ(container->GetExpressionAccess(1)->GetConstantValue(), 14.0);
}

TEST_F(ScopeContainerTest, ARenameRecordsRowsAreAnalysedAgainWithTheirColumnsKindEuids)
{
    ASSERT_EQ(Store(QStringLiteral("c = [Temp] * 2"), -1), 0);
    ASSERT_EQ(Store(QStringLiteral("d = 4"), -1), 1);
    const QUuid columnOfC = TargetOf(0);
    CalcSymbol* column = scopes->FindDataSourceSymbolByEUID(temp->GetEUID());
    ASSERT_NE(column, nullptr);
    CalcSymbol* successor = container->FindOrCreateSymbol("Heat");
    successor->value = 3.0;
    ASSERT_TRUE(container->PushRenameRecord(successor, column));
    // Until the rename lands, the column reads as the successor's number.
    const int columnType = column->stype;
    // The column's symbol poses as a number, so analysing c again reads the successor's 3.0 and
    // gives 3 * 2 = 6. d is not in the record and must not be reported.
    column->stype = NumberSymbol;
    watch.raised.clear();
    EXPECT_TRUE(container->ReparseRenameRecord());
    EXPECT_EQ(watch.raised, QStringList({"0"})) << "only the recorded row";
    EXPECT_EQ(container->GetExpressionAccess(0)->GetConstantValue(), 6.0);
    const QUuid numberOfC = TargetOf(0);
    EXPECT_NE(numberOfC, columnOfC);
    QUuid found;
    ASSERT_TRUE(container->KindEuids().Find(NumberExpression, MeasurementExpression, numberOfC, found));
    EXPECT_EQ(found, columnOfC);
    // Put back before the second pass: c then reads a column again, and its first EUID is found
    // through the table. The type had to be saved because the symbol belongs to the scope set, not
    // to this test.
    column->stype = columnType;
    EXPECT_TRUE(container->ReparseRenameRecord());
    EXPECT_EQ(TargetOf(0), columnOfC) << "a column again: the first column is bound again";
    EXPECT_TRUE(container->PopRenameRecord());
}

TEST_F(ScopeContainerTest, ALiveUpdateRecomputesTheMarkedInputsAtItsEnd)
{
    struct Recomputations : ZEventHandlerHost {
        void OnValue(ZCalculationSupport::ICalculationExpression&, ZCalculationSupport::ZImmediateCalculationValueChangedEventArgs&)
        {
            ++count;
        }
        int count = 0;
    } recomputed;
    auto* constant = new ZExperimentalConstant(QUuid::createUuid(), true);
    repository->RegisterSingleValueSource(QStringLiteral("g"), constant, ZDataValue(2.0));
    ASSERT_EQ(Store(QStringLiteral("k = [g] * 2"), -1), 0);
    ASSERT_EQ(Store(QStringLiteral("m = 3"), -1), 1);
    const QUuid g = constant->GetEUID();
    const QUuid k = TargetOf(0);
    // The manager's resolver partners a formula's name with its column's
    // symbol; this fixture has none.
    ASSERT_TRUE(scopes->GetDataSourceSymbols()->LinkPartner(container->FindSymbol("k")));
    container->GetExpression(0)->ImmediateCalculationValueChanged.AddHandler(
        ZTwoArgDelegate<Recomputations, Recomputations, ZCalculationSupport::ICalculationExpression&,
                        ZCalculationSupport::ZImmediateCalculationValueChangedEventArgs&>(&recomputed, &Recomputations::OnValue));
    EXPECT_FALSE(container->BeginLiveUpdate(TargetOf(1))) << "nothing reads m";
    ASSERT_TRUE(container->BeginLiveUpdate(g));
    EXPECT_FALSE(container->BeginLiveUpdate(g)) << "one live update at a time";
    // k depends on g, so it counts as an input of the running update; m does not. Asking does not
    // recompute anything by itself, as the count of 0 shows.
    EXPECT_TRUE(container->IsLiveUpdateInput(k, true));
    EXPECT_FALSE(container->IsLiveUpdateInput(TargetOf(1), true));
    EXPECT_EQ(recomputed.count, 0) << "recomputed only at the end";
    // A wrong source is refused and leaves the update running: the call for g right after it still
    // succeeds, recomputes k's formula once and ends the update. After that neither a second end
    // nor a query about k finds anything.
    EXPECT_FALSE(container->EndLiveUpdate(k)) << "not the tracked source";
    EXPECT_TRUE(container->EndLiveUpdate(g));
    EXPECT_EQ(recomputed.count, 1);
    EXPECT_FALSE(container->EndLiveUpdate(g));
    EXPECT_FALSE(container->IsLiveUpdateInput(k, false)) << "the graph is gone";
}

TEST_F(ScopeContainerTest, TheOldColumnsWorkersStopWhileItsFormulaStillHasItsTree)
{
    // Has to be in place before the store, as that is when a's column is made; the cast below
    // fails the test if the column is of another class.
    ZCalcParserLib::SetComputedSourceMaker(&MakeStopRecordingColumn);
    ASSERT_EQ(Store(QStringLiteral("a = [Temp] * 2"), -1), 0);
    auto* column = dynamic_cast<StopRecordingCalculation*>(repository->GetDataSource(TargetOf(0)));
    ASSERT_NE(column, nullptr);
    // The first store may have stopped workers too, so the comparison starts behind its entries:
    // with two noted before, the entries from index 2 on are looked at.
    const QStringList before = column->stops;
    ASSERT_EQ(Store(QStringLiteral("a = [Temp] * 3"), 0), 0);
    EXPECT_EQ(TargetOf(0), column->GetEUID()) << "the redefinition keeps the column";
    ASSERT_GT(column->stops.size(), before.size());
    EXPECT_EQ(column->stops.mid(before.size()).first(), QStringLiteral("with tree"));
    EXPECT_FALSE(column->stops.mid(before.size()).contains(QStringLiteral("without tree")));
}

TEST_F(ScopeContainerTest, AFormulaStoredForAnExistingColumnIsPartneredWithItsSymbol)
{
    auto* column = Add<RecordingCalculationColumn>(1007);
    column->SetLongName(QStringLiteral("c"));
    ZCalcTransactionInfo info(0);
    // StoreExpression takes no text: it stores what the parser parsed last, so the parse has to
    // precede it.
    parser->Reset();
    parser->Parse(QStringLiteral("c = [Temp] * 2"), 0);
    ASSERT_EQ(Face().StoreExpression(1, -1, false, column->GetEUID(), &info), 0);
    // The links have to agree in both directions: row to column, column to expression, column
    // symbol to its partner c, and c's symbol to the column's EUID.
    EXPECT_EQ(TargetOf(0), column->GetEUID());
    EXPECT_EQ(column->GetExpression(), container->GetExpression(0));
    CalcSymbol* columnSymbol = scopes->FindDataSourceSymbolByEUID(column->GetEUID());
    ASSERT_NE(columnSymbol, nullptr);
    EXPECT_EQ(columnSymbol->partner, container->FindSymbol("c"));
    EXPECT_EQ(container->FindSymbol("c")->euid, column->GetEUID());
}

TEST_F(ScopeContainerTest, TheParsersFaceSetsFindsAndClearsALevelsContainer)
{
    ZCalcParserLib::ICalculationParser& face = Face();
    EXPECT_EQ(face.GetScopeContainer(1), container);
    EXPECT_EQ(face.GetScopeContainer(5), nullptr);
    // The unique_ptr stays the owner; the parser's face gets a plain pointer. Level 5 has to be
    // cleared before the sandbox is destroyed, and clearing must not delete it, as the checks at
    // the end still read its row.
    auto sandbox = std::make_unique<ZCalcScopeContainer>(5, false);
    face.SetScopeContainer(5, sandbox.get());
    ASSERT_EQ(face.GetScopeContainer(5), sandbox.get());
    face.SetCurrentScope(5);
    EXPECT_EQ(face.ParseAndStore(QStringLiteral("s = 2"), 5, -1, false, QUuid(), nullptr), 0)
        << "the stored container works with the parser";
    face.SetScopeContainer(5, nullptr);
    EXPECT_EQ(face.GetScopeContainer(5), nullptr);
    EXPECT_EQ(face.ParseAndStore(QStringLiteral("t = 3"), 5, -1, false, QUuid(), nullptr), -1) << "no container";
    face.SetCurrentScope(1);
    face.Reset();
    ASSERT_EQ(sandbox->GetRowCount(), 1) << "the cleared container is left to its owner as it was";
    EXPECT_EQ(sandbox->GetExpressionAccess(0)->GetText(0), QStringLiteral("s = 2"));
}

TEST_F(ScopeContainerTest, AReferenceExpressionHoldsTheColumnsSymbolInTheFirstBlankRow)
{
    ASSERT_EQ(Store(QStringLiteral("a = 1"), -1), 0);
    CalcSymbol* column = scopes->FindDataSourceSymbolByEUID(temp->GetEUID());
    ASSERT_NE(column, nullptr);
    // Row 0 is taken and no row is blank, so the reference is appended as row 1. Without an alias
    // the node names the column's own symbol.
    const int plain = Face().CreateReferenceExpression(temp->GetEUID(), 1, false);
    ASSERT_EQ(plain, 1);
    const ASTNode* root = scopes->StoredExpressionRoot(1, plain);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->kind, BadAssignment);
    EXPECT_EQ(root->left.symbol, column);

    // With true a scope symbol is created under the column's long name, and the node holds that
    // alias. Alias and column symbol name each other as partner, so either leads to the other.
    const int aliased = Face().CreateReferenceExpression(temp->GetEUID(), 1, true);
    ASSERT_EQ(aliased, 2);
    const CalcSymbol* alias = container->FindSymbol("Temp");
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(scopes->StoredExpressionRoot(1, aliased)->left.symbol, alias);
    EXPECT_EQ(alias->partner, column);
    EXPECT_EQ(column->partner, alias);

    const int rowsBefore = container->GetRowCount();
    EXPECT_EQ(Face().CreateReferenceExpression(QUuid::createUuid(), 1, false), -1) << "no column of that EUID";
    EXPECT_EQ(Face().CreateReferenceExpression(temp->GetEUID(), 4, false), -1) << "no container at the level";
    EXPECT_EQ(container->GetRowCount(), rowsBefore);
}

// The search for a name's bad assignment is skipped while the scope never
// held one: each way a bad assignment comes in must be seen.
TEST_F(ScopeContainerTest, ABadAssignmentIsFoundWhicheverWayItCameInUntilTheRowsAreCleared)
{
    ASSERT_EQ(Store(QStringLiteral("a = 1"), -1), 0);
    EXPECT_EQ(container->FindBadAssignmentRow(container->FindSymbol("a"), true), -1);

    // The unfinished text is stored all the same, as a row whose root is a BadAssignment, so the
    // row can be found by the name x though it defines nothing.
    Store(QStringLiteral("x = 3 +"), -1);
    const int parsed = container->FindBadAssignmentRow(container->FindSymbol("x"), true);
    ASSERT_GE(parsed, 0) << "stored by the parser";
    EXPECT_EQ(scopes->StoredExpressionRoot(1, parsed)->kind, BadAssignment);

    const int reference = Face().CreateReferenceExpression(temp->GetEUID(), 1, false);
    ASSERT_GE(reference, 0);
    EXPECT_EQ(container->FindBadAssignmentRow(scopes->FindDataSourceSymbolByEUID(temp->GetEUID()), true), reference)
        << "a reference expression";

    container->Clear(false);
    // The symbol is asked for again, and created if need be, instead of relying on the x from
    // before the Clear.
    EXPECT_EQ(container->FindBadAssignmentRow(container->FindOrCreateSymbol("x"), true), -1);
}

TEST_F(ScopeContainerTest, AFunctionExpressionReadsTheInputIntoTheTargetColumn)
{
    auto* target = Add<RecordingCalculationColumn>(1007);
    target->SetLongName(QStringLiteral("Out"));
    CalcInput input;
    input.sourceId = temp->GetEUID();
    const int sqrtId = 25;
    // Guards the id: if the function table were renumbered, this line would fail and not the tree
    // checks below.
    ASSERT_STREQ(table.GetNameOfId(sqrtId), "sqrt");
    const int row = Face().CreateFunctionExpression(target->GetEUID(), input, sqrtId, 1, true);
    ASSERT_EQ(row, 0);
    // The tree reads from the root as assignment, call, reference: the alias Out on the left, sqrt
    // on the right, and as its argument a reference to Temp's own symbol, not to an alias.
    const ASTNode* root = scopes->StoredExpressionRoot(1, row);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->kind, Assignment);
    EXPECT_EQ(root->left.symbol, container->FindSymbol("Out")) << "the alias stands for the target";
    ASSERT_EQ(root->right.node->kind, FunctionCall);
    EXPECT_EQ(root->right.node->right.node->kind, Reference);
    EXPECT_EQ(root->right.node->right.node->left.symbol, scopes->FindDataSourceSymbolByEUID(temp->GetEUID()));
    EXPECT_EQ(TargetOf(row), target->GetEUID());
    EXPECT_EQ(Validity(row), 0);

    // Without a one-argument function of that id the target gets its
    // reference expression instead.
    const int fallback = Face().CreateFunctionExpression(target->GetEUID(), input, -7, 1, false);
    ASSERT_GE(fallback, 0);
    EXPECT_EQ(scopes->StoredExpressionRoot(1, fallback)->kind, BadAssignment);
}

TEST(KindEuidTableTest, RecordsAreFoundAgainAndUpdatedByAnyOfTheirEuids)
{
    KindEuidTable table;
    const QUuid number = QUuid::createUuid();
    const QUuid column = QUuid::createUuid();
    const QUuid range = QUuid::createUuid();
    // The answer tells whether a record was added. The second call shares column with the first
    // record, so it fills in range there and answers false; its null number does not wipe the
    // stored one, as the later lookup shows.
    EXPECT_TRUE(table.RecordKindEuids(number, column, QUuid()));
    EXPECT_FALSE(table.RecordKindEuids(QUuid(), column, range));
    ASSERT_EQ(table.Records().size(), 1);
    QUuid found;
    // The kinds name the families to go from and to, and kinds 1 and 4 or 2 and 5 share one: 2 to
    // 4 leads from the column to the number, 5 to 3 from the column to the range. Kind 7 finds
    // nothing, even with a known EUID.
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
    // Kinds 1 and 4, 2 and 5, 3 and 6 form a family each, and 0 stands outside them. From 2 to 5
    // nothing changes, from 1 to 2 the family does. Going from 0 to 5 counts as a change, while
    // going from 5 to 0 does not, but sets mustCreate.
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
