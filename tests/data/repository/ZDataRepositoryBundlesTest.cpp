/*
 * Follows bundles and columns from registration to their end and checks the order in which they
 * go. Test bundles are handed to the repository and watched by a log that notes their Destroyed
 * event, while columns write their own names from their destructors, so both kinds of ending land
 * in one list. Deletion is deferred: DeleteBundle detaches the owner and the look-up at once, and
 * the object goes when the delete timer fires. The last tests cover the private independent
 * columns that the repository makes for a bundle.
 */
#include "data/repository/RepositoryFixture.h"

#include "core/events/ZDelegate.h"
#include "data/bundles/base/BundleTestSupport.h"
#include "data/inputs/InputTestSupport.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace TestSupport {
namespace {

using BundleTests::RecordingOwner;
using BundleTests::TestBundle;

// The order in which bundles and columns went, as text.
class EndLog final : public ZEventHandlerHost {
public:
    // The name is stored under the bundle's id because the event hands over a detail face, from
    // which the id leads back to the name.
    void Watch(TestBundle& bundle, const QString& name)
    {
        names.insert(bundle.GetBundleId(), name);
        IBundleDetail& detail = bundle;
        detail.Destroyed.AddHandler(ZOneArgDelegate<EndLog, EndLog, IBundleDetail&>(this, &EndLog::OnDestroyed));
    }

    QStringList lines;

private:
    void OnDestroyed(IBundleDetail& detail) { lines.append(names.value(detail.GetBundleId())); }

    QMap<QUuid, QString> names;
};

// A column that notes its end in the log.
class EndingColumn final : public InputTests::FakeMeasurement {
public:
    // The list is held by reference and written to from the destructor, so it must outlive the
    // column.
    EndingColumn(QStringList& lines, const QString& name) : m_lines(lines), m_name(name) {}
    ~EndingColumn() override { m_lines.append(m_name); }

private:
    QStringList& m_lines;
    QString m_name;
};

class RepositoryBundlesTest : public RepositoryTest {
protected:
    // Returns a registered and watched bundle. The repository deletes it later, so a test must not
    // delete it itself.
    TestBundle* Keep(const QString& name)
    {
        auto* bundle = new TestBundle(&owner);
        repository->RegisterBundle(bundle);
        log.Watch(*bundle, name);
        return bundle;
    }

    StagingFolder staging;
    RecordingOwner owner;
    EndLog log;
};

TEST_F(RepositoryBundlesTest, AKeptBundleIsFoundByItsReadFace)
{
    TestBundle* bundle = Keep(QStringLiteral("a"));
    EXPECT_EQ(repository->GetBundles().value(bundle->GetBundleId()), bundle);
    EXPECT_EQ(repository->GetBundleDetail(bundle), static_cast<IBundleDetail*>(bundle));
    EXPECT_EQ(repository->GetBundleDetail(nullptr), nullptr);
    TestBundle stranger(&owner);
    EXPECT_EQ(repository->GetBundleDetail(&stranger), nullptr);
}

TEST_F(RepositoryBundlesTest, DeleteBundleClearsTheOwnerAndDeletesOnTheNextTick)
{
    TestBundle* first = Keep(QStringLiteral("first"));
    TestBundle* second = Keep(QStringLiteral("second"));
    auto* column = Add<EndingColumn>(log.lines, QStringLiteral("column"));

    // Handed back against the order of creation, so the log can tell which of the two orders the
    // deletion follows.
    repository->DeleteBundle(second);
    repository->DeleteBundle(first);
    repository->ScheduleDataSourceDeletion(column);
    EXPECT_EQ(second->GetOwner(), nullptr);
    EXPECT_EQ(first->GetOwner(), nullptr);
    EXPECT_TRUE(repository->GetBundles().isEmpty());
    EXPECT_EQ(repository->GetBundleDetail(first), nullptr);
    EXPECT_TRUE(log.lines.isEmpty());

    // The tick is called by hand, so the test needs no running event loop.
    repository->OnDeferredDeleteTimer();
    // Bundles first, in the order they were handed back, then the columns.
    EXPECT_EQ(log.lines, QStringList({"second", "first", "column"}));
}

TEST_F(RepositoryBundlesTest, DeleteBundleIgnoresNullAndBundlesItDoesNotKeep)
{
    Keep(QStringLiteral("kept"));
    TestBundle stranger(&owner);
    repository->DeleteBundle(nullptr);
    // This bundle lives on the stack, so queuing it would end in a delete of memory that did not
    // come from new.
    repository->DeleteBundle(&stranger);
    EXPECT_EQ(stranger.GetOwner(), &owner);
    EXPECT_EQ(repository->GetBundles().size(), 1);
    // The tick shows that neither call queued the kept bundle; the stranger is not watched and
    // would leave no line.
    repository->OnDeferredDeleteTimer();
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(RepositoryBundlesTest, TheRepositoryLetsGoOfItsBundlesBeforeItsColumns)
{
    auto* column = Add<EndingColumn>(log.lines, QStringLiteral("column"));
    column->currentDataSet = column->AddDataSet(4);
    TestBundle* bundle = Keep(QStringLiteral("bundle"));
    // The bundle reads from the column, so its input would refer to a column already gone if the
    // column went first.
    ASSERT_EQ(bundle->AddInput(ZDataToken(column->GetEUID(), column->currentDataSet, 1000, -1)), 0);

    ZDataRepository::Destroy();
    // The fixture's pointer named the destroyed instance; a new one is created so that a
    // repository exists again when the test ends.
    repository = nullptr;
    ZDataRepository::Create();
    EXPECT_EQ(log.lines, QStringList({"bundle", "column"}));
}

TEST_F(RepositoryBundlesTest, AResetFreezesEveryKeptBundleBeforeItsColumnsGo)
{
    TestBundle* bundle = Keep(QStringLiteral("bundle"));
    EXPECT_FALSE(bundle->IsFrozen());
    repository->Reset();
    EXPECT_TRUE(bundle->IsFrozen());
    EXPECT_EQ(repository->GetBundles().value(bundle->GetBundleId()), bundle);
}

// Private independent columns for a bundle: time and date-time follow their
// masters, index and wavelength are made invisible; the index is no master.
TEST_F(RepositoryTest, CreateIndependentMeasurementMakesThePrivateColumnOfEachKind)
{
    struct Case {
        int kind;
        int sourceType;
    };
    const Case cases[] = {
        {ZData::IIndependentMeasurement::TimeKind, ZDataSourceType::Time},
        {ZData::IIndependentMeasurement::DateTimeKind, ZDataSourceType::Time},
        {ZData::IIndependentMeasurement::IndexKind, ZDataSourceType::Index},
        {ZData::IIndependentMeasurement::WavelengthKind, ZDataSourceType::Wavelength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const int before = repository->GetDataSources().size();
        ZData::IIndependentMeasurement* face = repository->CreateIndependentMeasurement(c.kind, nullptr);
        ASSERT_NE(face, nullptr);
        // One more column than before shows that last() below is the one just made.
        ASSERT_EQ(repository->GetDataSources().size(), before + 1);
        ZDataSource* column = repository->GetDataSources().last();
        EXPECT_EQ(dynamic_cast<ZData::IIndependentMeasurement*>(column), face);
        EXPECT_EQ(column->GetDataSourceType(), c.sourceType);
        EXPECT_EQ(column->GetUseCount(), 0);
        if (c.kind == ZData::IIndependentMeasurement::IndexKind ||
            c.kind == ZData::IIndependentMeasurement::WavelengthKind) {
            EXPECT_FALSE(column->IsVisible());
        }
        if (c.kind == ZData::IIndependentMeasurement::IndexKind) {
            EXPECT_FALSE(column->IsPersistent());
            EXPECT_NE(column->GetEUID(), repository->GetMasterIndexToken().GetEUID());
        }
    }
}

TEST_F(RepositoryTest, CreateIndependentMeasurementOfAnotherKindMakesNothing)
{
    const int before = repository->GetDataSources().size();
    for (int kind : {0, 5, -1}) {
        EXPECT_EQ(repository->CreateIndependentMeasurement(kind, nullptr), nullptr);
        EXPECT_EQ(repository->GetDataSources().size(), before);
    }
}

}  // namespace
}  // namespace TestSupport
