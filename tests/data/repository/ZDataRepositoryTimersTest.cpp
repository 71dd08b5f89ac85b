/*
 * Covers the repository work that finishes later, on the event loop: scheduled column deletion and
 * the error report, plus the constant answers of SurrogateTimeSync. The two timer tests make a
 * request, check what holds at once, then process events until the delayed effect shows.
 */
#include "data/repository/RepositoryColumns.h"
#include "data/repository/RepositoryFixture.h"

#include "core/events/ZDelegate.h"
#include "data/repository/SurrogateTimeSync.h"
#include "support/EventLoop.h"

namespace TestSupport {
namespace {

class ErrorLog final : public ZEventHandlerHost {
public:
    // Subscribes at construction, so it must exist before the error timer is started.
    explicit ErrorLog(ZData::IRepository& repository)
    {
        repository.RepositoryError.AddHandler(
            ZTwoArgDelegate<ErrorLog, ErrorLog, ZData::IRepository&, ZData::RepositoryErrorEventArgs&>(
                this, &ErrorLog::OnError));
    }
    QList<int> codes;

private:
    void OnError(ZData::IRepository&, ZData::RepositoryErrorEventArgs& args) { codes.append(args.code); }
};

TEST_F(RepositoryTest, ScheduledColumnsLeaveAtOnceAndAreDeletedOnTheNextTick)
{
    bool firstGone = false;
    bool secondGone = false;
    auto* first = Add<WatchedColumn>(ZDataSourceType::UserEnteredData, firstGone);
    auto* second = Add<WatchedColumn>(ZDataSourceType::Calculation, secondGone);
    const QUuid firstId = first->GetEUID();

    // From this call on the column is in neither the live nor the deleted look-up, yet the object
    // still exists. Pointers to it stay usable only until events are processed.
    repository->ScheduleDataSourceDeletion(first);
    repository->ScheduleDataSourceDeletion(second);
    EXPECT_EQ(repository->GetDataSource(firstId), nullptr);
    EXPECT_EQ(repository->GetDeletedDataSource(firstId), nullptr);
    EXPECT_FALSE(firstGone);
    EXPECT_FALSE(secondGone);

    EXPECT_TRUE(ProcessEventsUntil([&] { return firstGone && secondGone; }));

    // Neither a null face nor a column that is not registered is queued.
    repository->ScheduleDataSourceDeletion(nullptr);
    bool strayGone = false;
    {
        // The column lives on the stack, so a queued deletion would destroy it wrongly. Events are
        // processed while it is still in scope to show that none was queued.
        WatchedColumn stray(ZDataSourceType::UserEnteredData, strayGone);
        repository->ScheduleDataSourceDeletion(&stray);
        ProcessEventsFor(20);
        EXPECT_FALSE(strayGone);
    }
}

TEST_F(RepositoryTest, ManyErrorRequestsGiveOneReportAndNoneAfterIt)
{
    ErrorLog log(*repository);
    repository->StartErrorTimer();
    repository->StartErrorTimer();
    repository->StartErrorTimer();
    EXPECT_TRUE(ProcessEventsUntil([&] { return !log.codes.isEmpty(); }));
    ProcessEventsFor(20);
    EXPECT_EQ(log.codes, QList<int>{1});

    // One report is the limit for the repository, not for each burst: a request made after the
    // report adds nothing.
    repository->StartErrorTimer();
    ProcessEventsFor(20);
    EXPECT_EQ(log.codes, QList<int>{1});
}

TEST(SurrogateTimeSyncTest, AnswersWithItsFixedValues)
{
    SurrogateTimeSync sync;
    EXPECT_EQ(sync.GetTimeResolution(), 0.001);
    // Non-zero starting values show that the call overwrites both with 0.
    int first = 5;
    int last = 7;
    EXPECT_EQ(sync.GetFrameRange(first, last), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(sync.GetTimeOffset(QUuid::createUuid()), 0.0);
    EXPECT_EQ(sync.GetEndTime(QUuid::createUuid()), 0.0);
    EXPECT_EQ(sync.GetStartTime(), 0.0);
    EXPECT_FALSE(sync.QueryState(1, 2));
    EXPECT_FALSE(sync.QueryTimeSync(1, 2));
}

}  // namespace
}  // namespace TestSupport
