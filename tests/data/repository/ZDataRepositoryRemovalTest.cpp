/*
 * Checks how sources leave a repository: deletion kept for undelete or for good, dependants that
 * follow their source, replacement by another source, and Reset. DeletionLog puts the repository's
 * notices and the watched sources' own notices into one list, so a test sees which of the two came
 * first. It is cleared between steps, so an expected list covers just the calls since the last
 * clear. The replacement test builds and deletes a repository of its own; the others use the one
 * from the fixture.
 */
#include "data/repository/RepositoryFixture.h"
#include "data/repository/RunColumns.h"

#include "core/events/ZDelegate.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/bundles/base/BundleTestSupport.h"
#include "data/sources/DataSourceTestColumn.h"
#include "data/values/ZDataSymbol.h"

namespace TestSupport {
namespace {

// The repository's deletion events and the sources' own notices, as text.
class DeletionLog final : public ZEventHandlerHost {
public:
    // Subscribes at construction, so a deletion made before the log exists leaves no line.
    explicit DeletionLog(ZData::IRepository& repository)
    {
        repository.DataSourceDeleted.AddHandler(
            ZTwoArgDelegate<DeletionLog, DeletionLog, ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs&>(
                this, &DeletionLog::OnDeleted));
    }
    // An "own" line does not say which source sent it. A test that watches two sources has to
    // clear the list between their deletions to tell them apart.
    void Watch(ZData::IDataSource& source)
    {
        source.DataSourceDeleted.AddHandler(
            ZTwoArgDelegate<DeletionLog, DeletionLog, ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs&>(
                this, &DeletionLog::OnOwnNotice));
    }
    // Public, unlike the other handlers, because the reset test subscribes it itself and needs the
    // member pointer outside the class.
    void OnError(ZData::IRepository&, ZData::RepositoryErrorEventArgs&) { lines.append(QStringLiteral("error")); }
    QStringList lines;
    // The types of the sources the repository announced, in order.
    QList<int> types;

private:
    void OnDeleted(ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs& args)
    {
        // The flag prints as a number: "repository 1" for a deletion that can be undone,
        // "repository 0" for a final one.
        lines.append(QStringLiteral("repository %1").arg(args.keptForUndelete));
        // A notice without a source is logged as type 0, so types gains one entry for each
        // "repository" line and the two lists can be matched by position.
        types.append(args.source != nullptr ? args.source->GetDataSourceType() : 0);
    }
    void OnOwnNotice(ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs& args)
    {
        lines.append(QStringLiteral("own %1").arg(args.keptForUndelete));
    }
};

TEST_F(RepositoryTest, OnlyDeletableTypesAreDeleted)
{
    // Each row pairs a source type with the answer expected from the delete. The type is also
    // printed on failure, which names the row.
    const struct {
        int type;
        bool deletable;
    } cases[] = {{100, true},  {101, true},  {200, true},   {202, true},   {1000, false}, {1001, true},
                 {1002, false}, {1004, false}, {1005, true}, {1006, false}, {1007, true}, {1008, false},
                 {1009, true},  {1010, true},  {1011, true}, {1012, false}, {1013, true}, {1014, true},
                 {1017, true}};
    for (const auto& c : cases) {
        TestColumn* column = AddOfType(c.type);
        EXPECT_EQ(repository->DeleteDataSource(column->GetEUID(), true), c.deletable) << c.type;
        // The expected flag serves twice. For 1001 the delete returns true and the lookup must
        // give null, although the source is kept for undelete; for 1000 the delete returns false
        // and the source must still be found.
        EXPECT_EQ(repository->FindDataSource(column->GetEUID()) == nullptr, c.deletable) << c.type;
    }
}

TEST_F(RepositoryTest, DependentSourcesGoAndComeBackWithTheirSource)
{
    TestColumn* column = AddOfType(ZDataSourceType::UserEnteredData, QStringLiteral("x"));
    TestColumn* calculation = AddOfType(ZDataSourceType::Calculation, QStringLiteral("y"));
    // This relationship is the only tie between the two columns. The delete and undelete below
    // name just the first one.
    column->AddRelationship(2, ZDataSourceType::Calculation, calculation->GetEUID());

    EXPECT_TRUE(repository->DeleteDataSource(column->GetEUID(), true));
    // The dependant must be held among the deleted sources as the same object, not merely be gone
    // from the live ones.
    EXPECT_EQ(repository->FindDeletedDataSource(calculation->GetEUID()), calculation);

    EXPECT_TRUE(repository->UndeleteDataSource(column->GetEUID()));
    EXPECT_EQ(repository->FindDataSource(column->GetEUID()), column);
    EXPECT_EQ(repository->FindDataSource(calculation->GetEUID()), calculation);
    // The first undelete took the source out of the deleted ones, so a second has nothing to
    // restore and answers false.
    EXPECT_FALSE(repository->UndeleteDataSource(column->GetEUID()));
}

// Takes two ways to a final deletion: the constant is first kept for undelete and then removed,
// the measurement is removed at once. In both, the repository's notice comes before the source's
// own.
TEST_F(RepositoryTest, ASourceDeletedForGoodHearsItsOwnFinalDeletionOnce)
{
    DeletionLog log(*repository);
    TestColumn* constant = AddOfType(ZDataSourceType::ExperimentalConstant);
    log.Watch(*constant);
    QStringList runLog;
    auto* measurement = Add<RunColumn>(QStringLiteral("m"), runLog);
    log.Watch(*measurement);

    // Copied before the deletions, because the id is still needed for a lookup once the source is
    // gone for good.
    const QUuid constantId = constant->GetEUID();
    EXPECT_TRUE(repository->DeleteDataSource(constantId, true));
    EXPECT_EQ(log.lines, QStringList({"repository 1", "own 1"}));
    log.lines.clear();
    // Already deleted: removed for good.
    EXPECT_TRUE(repository->DeleteDataSource(constantId, false));
    // The kept source is announced a second time, now with flag 0. Comparing the whole list also
    // shows that the final notice comes exactly once.
    EXPECT_EQ(log.lines, QStringList({"repository 0", "own 0"}));
    EXPECT_EQ(repository->GetDeletedDataSource(constantId), nullptr);

    log.lines.clear();
    // With no kept stage before it, the deletion raises just the pair with flag 0.
    EXPECT_TRUE(repository->DeleteDataSource(measurement->GetEUID(), false));
    EXPECT_EQ(log.lines, QStringList({"repository 0", "own 0"}));
}

// Adds nothing to its base; it gives the test a repository apart from the fixture's.
class ReplacingRepository final : public ZDataRepository {};

// A bundle owner that records the columns it is asked to let its inputs
// follow to a replacement.
class ReplacementOwner final : public ZData::IDataBundleOwner {
public:
    QString GetOwnerName() override { return QStringLiteral("ReplacementOwner"); }
    bool OwnerOptionA() override { return false; }
    // Grants each request. The ids are appended without a check for duplicates, so being asked
    // twice about one column would show in the list.
    bool OwnerOptionB(const QUuid& euid) override
    {
        asked.append(euid);
        return true;
    }

    QList<QUuid> asked;
};

TEST(RepositoryReplaceTest, TheNewSourceTakesTheOldOnesSettingsAndTheBundlesAreTold)
{
    // The test deletes only the repository, never the bundle or the columns handed to it. The
    // owner on the stack outlives that delete, so the bundle's pointer to it stays valid
    // throughout.
    auto* repository = new ReplacingRepository();
    ReplacementOwner owner;
    repository->RegisterBundle(new BundleTests::TestBundle(&owner));
    auto* oldColumn = new TestColumn(ZDataSourceType::Calculation);
    auto* newColumn = new TestColumn(ZDataSourceType::Calculation);
    repository->AddDataSource(oldColumn);
    repository->AddDataSource(newColumn);
    oldColumn->SetLongName(QStringLiteral("Speed"));
    oldColumn->SetSymbolName(QStringLiteral("v"));
    oldColumn->SetDefaultAccuracy(0.5);

    // An unknown old id must leave the bundles alone: no owner is asked.
    repository->ReplaceDataSource(QUuid::createUuid(), newColumn->GetEUID(), 3);
    EXPECT_TRUE(owner.asked.isEmpty());

    repository->ReplaceDataSource(oldColumn->GetEUID(), newColumn->GetEUID(), 3);
    EXPECT_EQ(newColumn->GetLongName(), QStringLiteral("Speed"));
    EXPECT_EQ(newColumn->GetSymbolName(), QStringLiteral("v"));
    EXPECT_EQ(newColumn->GetDefaultAccuracy(), 0.5);
    // The link is kept in both directions, and the old column is still there to be read after the
    // replacement.
    EXPECT_EQ(newColumn->GetReplacedSourceId(), oldColumn->GetEUID());
    EXPECT_EQ(oldColumn->GetReplacementSourceId(), newColumn->GetEUID());
    EXPECT_EQ(owner.asked, QList<QUuid>({oldColumn->GetEUID()}));
    delete repository;
}

TEST_F(RepositoryTest, ResetEmptiesTheRegistryAndKeepsItsListenersThroughEveryReset)
{
    DeletionLog log(*repository);
    // Errors go into the same list as deletions, so one raised during a reset would spoil the
    // expected six lines.
    repository->RepositoryError.AddHandler(
        ZTwoArgDelegate<DeletionLog, DeletionLog, ZData::IRepository&, ZData::RepositoryErrorEventArgs&>(
            &log, &DeletionLog::OnError));
    // Counted after the log has subscribed, so a reset that dropped or doubled a handler would
    // change the number.
    const int deletedHandlers = repository->DataSourceDeleted.HandlerCount();
    // The second round shows that the first reset left the built-in sources and the listeners as
    // it found them: the same six deletions must be announced again.
    for (int reset = 1; reset <= 2; ++reset) {
        log.lines.clear();
        log.types.clear();
        AddOfType(ZDataSourceType::Calculation);
        repository->Reset();
        // The built-in row index, time, date-time and wavelength columns and
        // the data timer go with the added one, each announced.
        EXPECT_EQ(log.lines, QStringList({"repository 0", "repository 0", "repository 0", "repository 0",
                                          "repository 0", "repository 0"}))
            << "reset " << reset;
        // The clocks go after the calculations, the data timer before the
        // time columns it reads, the row index and wavelength last.
        EXPECT_EQ(log.types, QList<int>({ZDataSourceType::Calculation, ZDataSourceType::DataTimer,
                                         ZDataSourceType::Time, ZDataSourceType::Time, ZDataSourceType::Wavelength,
                                         ZDataSourceType::Index}))
            << "reset " << reset;
        EXPECT_EQ(repository->DataSourceDeleted.HandlerCount(), deletedHandlers) << "reset " << reset;
        EXPECT_EQ(repository->RepositoryError.HandlerCount(), 1);
        EXPECT_EQ(repository->CountDataSourcesOfType(ZDataSourceType::Calculation), 0);

        // A column of the next workbook is still announced when it goes.
        log.lines.clear();
        TestColumn* next = AddOfType(ZDataSourceType::Calculation);
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(repository->DeleteDataSource(next->GetEUID(), false));
        EXPECT_EQ(log.lines, QStringList({"repository 0"})) << "reset " << reset;
    }
}

// A reset repository is ready for the next workbook: built-in columns made
// anew (the row index keeps its fixed id, the time column gets a new one),
// the definitions' constants back, no selection sets, symbols from the start.
TEST_F(RepositoryTest, ResetMakesTheBuiltInColumnsAndDefinedConstantsAnew)
{
    // Defines one constant and makes its source. The count of 1 after the reset shows that the
    // definition outlived the source and was used again exactly once.
    repository->AddConstantDefinition(7, QStringLiteral("Gravity"), QStringLiteral("g"), ZDataValue(9.81), 3, 12);
    repository->InstantiateConstantDefinitions();
    // Ids are remembered rather than pointers, since the reset replaces the built-in columns.
    const QUuid timeBefore = repository->GetMasterTimeToken().GetEUID();
    const QUuid indexBefore = repository->GetMasterIndexToken().GetEUID();
    ZSelectionManager* selections = ZSelectionManager::ExistingInstance();
    ASSERT_NE(selections, nullptr);
    const QUuid scope = QUuid::createUuid();
    selections->AddScope(scope);
    const QUuid selection = selections->CreateSelection(repository->GetMasterTimeToken(), scope);
    ASSERT_NE(selections->FindSelectionSet(selection), nullptr);
    // Moves the symbol sequence on, so that shape 0 after the reset can only come from a restart.
    ZDataSymbol::NextSymbol();

    repository->Reset();

    const QUuid timeAfter = repository->GetMasterTimeToken().GetEUID();
    EXPECT_FALSE(timeAfter.isNull());
    EXPECT_NE(timeAfter, timeBefore);
    EXPECT_NE(repository->FindDataSource(timeAfter), nullptr);
    EXPECT_EQ(repository->GetMasterIndexToken().GetEUID(), indexBefore);
    EXPECT_NE(repository->FindDataSource(indexBefore), nullptr);
    EXPECT_EQ(repository->CountDataSourcesOfType(ZDataSourceType::ExperimentalConstant), 1);
    // The manager itself survives the reset and only its sets go, which is why the old pointer can
    // still be used in the next check.
    EXPECT_EQ(ZSelectionManager::ExistingInstance(), selections);
    EXPECT_EQ(selections->FindSelectionSet(selection), nullptr);
    EXPECT_EQ(ZDataSymbol::NextSymbol().GetShape(), 0);
}

}  // namespace
}  // namespace TestSupport
