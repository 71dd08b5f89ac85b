/*
 * Checks the repository's look-ups by EUID against a plain scan of its registry while columns are
 * added, deleted, restored and reset. The scan is repeated from scratch after each step, so an
 * answer the repository kept from an earlier state shows up as a difference. The second test
 * covers an EUID that changes without any column being added or removed, when a load gives a
 * built-in column the one stored in the workbook.
 */
#include "data/repository/RepositoryFixture.h"

#include "data/sources/DataSourceTestColumn.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"

#include <QtXml/QDomDocument>

#include <functional>
#include <vector>

namespace TestSupport {
namespace {

class RepositoryLookupTest : public RepositoryTest {
protected:
    // What a plain scan of the registry answers: the first source with the
    // EUID decides, live or deleted.
    ZDataSource* ScannedFirst(const QUuid& euid) const
    {
        // A null EUID finds nothing, even if a source in the registry should carry one.
        if (euid.isNull())
            return nullptr;
        // Registry order matters: a deleted source in front hides a live one with the same EUID
        // behind it.
        for (ZDataSource* source : repository->GetDataSources())
            if (source->GetEUID() == euid)
                return source;
        return nullptr;
    }
    void ExpectScansAnswer(const std::vector<QUuid>& euids, const char* step) const
    {
        std::vector<QUuid> probes = euids;
        // Besides the caller's EUIDs come a null one, one that no source has, and that of a
        // built-in column.
        probes.push_back(QUuid());
        probes.push_back(QUuid::createUuid());
        probes.push_back(repository->GetMasterTimeToken().GetEUID());
        for (const QUuid& euid : probes) {
            ZDataSource* first = ScannedFirst(euid);
            const bool deleted = first != nullptr && first->IsDeleted();
            // The first source decides both answers: live, it is found here and the deleted
            // look-up gives null; deleted, it is the other way round; with no source both give
            // null.
            EXPECT_EQ(repository->FindDataSource(euid), deleted ? nullptr : first)
                << step << " " << euid.toString().toStdString();
            EXPECT_EQ(repository->FindDeletedDataSource(euid), deleted ? first : nullptr)
                << step << " " << euid.toString().toStdString();
        }
    }
};

TEST_F(RepositoryLookupTest, LookUpsAnswerAsTheRegistryScanThroughDeletionAndSharedEuids)
{
    const QUuid x = AddOfType(ZDataSourceType::UserEnteredData)->GetEUID();
    TestColumn* y = AddOfType(ZDataSourceType::UserEnteredData);
    // Copied now, because later steps still probe this EUID after the column y has been deleted.
    const QUuid yEuid = y->GetEUID();
    const std::vector<QUuid> euids = {x, yEuid};

    // The steps build on each other and must keep their order. For x, the deleted first column
    // hides the second until it is restored, and the second answers once the first is gone for
    // good.
    const struct {
        const char* step;
        std::function<void()> apply;
    } steps[] = {
        {"two added", [] {}},
        {"x deleted, kept for undo", [&] { EXPECT_TRUE(repository->DeleteDataSource(x, true)); }},
        {"a second column under x's EUID", [&] { Add<TestColumn>(ZDataSourceType::UserEnteredData, x); }},
        {"x restored", [&] { EXPECT_TRUE(repository->UndeleteDataSource(x)); }},
        {"x deleted for good: the second answers", [&] { EXPECT_TRUE(repository->DeleteDataSource(x, false)); }},
        {"y scheduled for deletion", [&] { repository->ScheduleDataSourceDeletion(y); }},
        {"the deferred deletion done", [&] { repository->OnDeferredDeleteTimer(); }},
        {"a column registered under y's EUID again",
         [&] { Add<TestColumn>(ZDataSourceType::UserEnteredData, yEuid); }},
        {"reset", [&] { repository->Reset(); }},
    };
    for (const auto& s : steps) {
        s.apply();
        ExpectScansAnswer(euids, s.step);
    }
}

TEST_F(RepositoryLookupTest, AWorkbookLoadThatGivesABuiltInColumnItsEuidIsSeenByTheLookUps)
{
    const QUuid before = repository->GetMasterTimeToken().GetEUID();
    // The pointer is kept to show later that the same column object took on the stored EUID.
    ZDataSource* time = repository->FindDataSource(before);
    ASSERT_NE(time, nullptr);

    QDomDocument document;
    QDomElement workbook = document.createElement(QStringLiteral("DataRepository"));
    document.appendChild(workbook);
    repository->SaveToXml(workbook);
    QDomElement saved = workbook.firstChildElement(QStringLiteral("MasterTimeMeasurement"));
    ASSERT_FALSE(saved.isNull());
    const QUuid stored = QUuid::createUuid();
    saved.setAttribute(QStringLiteral("EUID"), stored.toString());
    // The look-up misses before the load, as it must.
    ASSERT_EQ(repository->FindDataSource(stored), nullptr);

    repository->LoadFromXml(workbook);

    // Without this the checks below would say nothing, since the load might not have changed the
    // EUID at all.
    ASSERT_EQ(time->GetEUID(), stored);
    EXPECT_EQ(repository->FindDataSource(stored), time);
    EXPECT_EQ(repository->GetDataSource(stored), time->GetDataSourceInterface());
    EXPECT_EQ(repository->FindDataSource(before), nullptr);
}

}  // namespace
}  // namespace TestSupport
