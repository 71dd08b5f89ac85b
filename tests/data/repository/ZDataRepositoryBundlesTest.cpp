#include "data/repository/RepositoryFixture.h"

#include "core/events/ZDelegate.h"
#include "data/bundles/BundleTestSupport.h"
#include "data/inputs/InputTestSupport.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace TestSupport {
namespace {

using BundleTests::RecordingOwner;
using BundleTests::TestBundle;

// The order in which bundles and columns went, as text.
class EndLog final : public ZEventHandlerHost {
public:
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
    EndingColumn(QStringList& lines, const QString& name) : m_lines(lines), m_name(name) {}
    ~EndingColumn() override { m_lines.append(m_name); }

private:
    QStringList& m_lines;
    QString m_name;
};

class RepositoryBundlesTest : public RepositoryTest {
protected:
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

    repository->DeleteBundle(second);
    repository->DeleteBundle(first);
    repository->ScheduleDataSourceDeletion(column);
    EXPECT_EQ(second->GetOwner(), nullptr);
    EXPECT_EQ(first->GetOwner(), nullptr);
    EXPECT_TRUE(repository->GetBundles().isEmpty());
    EXPECT_EQ(repository->GetBundleDetail(first), nullptr);
    EXPECT_TRUE(log.lines.isEmpty());

    repository->OnDeferredDeleteTimer();
    // Bundles first, in the order they were handed back, then the columns.
    EXPECT_EQ(log.lines, QStringList({"second", "first", "column"}));
}

TEST_F(RepositoryBundlesTest, DeleteBundleIgnoresNullAndBundlesItDoesNotKeep)
{
    Keep(QStringLiteral("kept"));
    TestBundle stranger(&owner);
    repository->DeleteBundle(nullptr);
    repository->DeleteBundle(&stranger);
    EXPECT_EQ(stranger.GetOwner(), &owner);
    EXPECT_EQ(repository->GetBundles().size(), 1);
    repository->OnDeferredDeleteTimer();
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(RepositoryBundlesTest, TheRepositoryLetsGoOfItsBundlesBeforeItsColumns)
{
    auto* column = Add<EndingColumn>(log.lines, QStringLiteral("column"));
    column->currentDataSet = column->AddDataSet(4);
    TestBundle* bundle = Keep(QStringLiteral("bundle"));
    ASSERT_EQ(bundle->AddInput(ZDataToken(column->GetEUID(), column->currentDataSet, 1000, -1)), 0);

    ZDataRepository::Destroy();
    repository = nullptr;
    ZDataRepository::Create();
    EXPECT_EQ(log.lines, QStringList({"bundle", "column"}));
}

}  // namespace
}  // namespace TestSupport
