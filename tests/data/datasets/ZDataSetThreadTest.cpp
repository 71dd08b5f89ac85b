/*
 * Checks a data set that belongs to one thread while other threads move its clock, clear it and
 * read from it. The data set and its recorder are created and destroyed on the owner thread.
 * Changes take effect at once on the calling thread, but their notices arrive on the owner thread,
 * so the tests wait for them before looking.
 */
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/OwnerThread.h"
#include "data/measurements/base/FakeReplayControl.h"
#include "data/values/DataCodeNames.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <thread>

namespace {

using namespace TestSupport;

// Waits for at least this many notices, so further ones do not make it fail.
bool WaitForNotices(const NoticeRecorder& recorder, std::size_t count)
{
    return WaitUntil([&] { return recorder.Count() >= count; });
}

// A data set made on the owning (data-engine) thread, changed from others.
class DataSetOnOwnerThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_owner.Run([this] {
            m_dataSet = MakeDataSet(CountingSegments({4, 4}));
            // Made before the clock is attached, so no notice of the replay can be missed.
            m_recorder = std::make_unique<NoticeRecorder>(*m_dataSet);
            m_dataSet->AttachTimer(&m_clock);
        }));
    }
    void TearDown() override
    {
        // Both must go on the thread that made them, and before the member destructors run on the
        // test's thread. The recorder goes first because it was built on the data set.
        m_owner.Run([this] {
            m_recorder.reset();
            m_dataSet.reset();
        });
    }

    StagingFolder m_staging;
    OwnerThread m_owner;
    FakeReplayControl m_clock;
    std::unique_ptr<ZDataSet> m_dataSet;
    std::unique_ptr<NoticeRecorder> m_recorder;
};

TEST_F(DataSetOnOwnerThread, ReplayNoticesFromAClockThreadArriveOnTheOwningThread)
{
    // The clock advances on this thread, as a replay clock's own thread would.
    m_clock.MoveTo(1.5);
    EXPECT_EQ(m_dataSet->GetSampleCount(), 2u);
    ASSERT_TRUE(WaitForNotices(*m_recorder, 2));
    for (const RecordedNotice& notice : m_recorder->Notices())
        EXPECT_EQ(notice.thread, m_owner.Thread());
    // Of the times 0 to 7, two are reached at 1.5, so indices 2 to 7 are hidden.
    EXPECT_EQ(Ranges(m_recorder->Notices()),
              (std::vector<NoticeRange>{{QStringLiteral("DataSetChanged"), 2, 7, ZDataChangeKind::Deleted},
                                        {QStringLiteral("DataChanged"), 2, 7, ZDataChangeKind::Deleted}}));
}

TEST_F(DataSetOnOwnerThread, NoticesKeepTheirOrderAcrossThreads)
{
    m_clock.MoveTo(1.5);
    // This second change starts on the owner thread itself, while the notices of the first come
    // from the test's thread. They must not be overtaken, so the deletions stand at positions 0
    // and 1.
    ASSERT_TRUE(m_owner.Run([this] { m_dataSet->DetachTimer(); }));
    ASSERT_TRUE(WaitForNotices(*m_recorder, 4));
    const std::vector<NoticeRange> ranges = Ranges(m_recorder->Notices());
    EXPECT_EQ(ranges[0].kind, ZDataChangeKind::Deleted);
    EXPECT_EQ(ranges[2], (NoticeRange{QStringLiteral("DataSetChanged"), 2, 7, ZDataChangeKind::Appended}));
}

TEST_F(DataSetOnOwnerThread, ClearingFromAWorkerIsAnnouncedOnTheOwningThread)
{
    std::thread worker([this] { m_dataSet->DeleteAll(); });
    worker.join();
    ASSERT_TRUE(WaitForNotices(*m_recorder, 1));
    const RecordedNotice notice = m_recorder->Notices().front();
    EXPECT_EQ(notice.event, QStringLiteral("DataSetCleared"));
    EXPECT_EQ(notice.thread, m_owner.Thread());
}

TEST_F(DataSetOnOwnerThread, ReadersSeeWholeBlocksWhileTheSegmentsChange)
{
    std::atomic<bool> stop{false};
    std::atomic<int> inconsistent{0};
    auto read = [&] {
        QVector<ZDataValue> dependent;
        QVector<ZDataValue> independent;
        while (!stop) {
            // The reads overwrite the counts, so both are set again in each pass.
            unsigned dependentCount = 8;
            unsigned independentCount = 8;
            if (m_dataSet->GetFullReplayAccess()->GetDependentValues(0, dependentCount, dependent) !=
                    ZDataResultCode::NoError ||
                m_dataSet->GetFullReplayAccess()->GetIndependentValues(0, independentCount, independent) !=
                    ZDataResultCode::NoError)
                continue;
            for (int i = 0; i < dependent.size(); ++i) {
                // Index i holds 10 times i at the start and after each of the writer's steps, even
                // with just the first three values added back. A different number means that a
                // read mixed two states.
                if (dependent[i].ToDouble() != 10.0 * i)
                    ++inconsistent;
            }
        }
    };
    std::thread first(read);
    std::thread second(read);
    for (int round = 0; round < 200; ++round) {
        m_dataSet->DeleteAll();
        m_dataSet->AddSegment(NumberStorage({0, 10, 20}), NumberStorage({0, 1, 2}));
        m_dataSet->AddSegment(NumberStorage({30, 40}), NumberStorage({3, 4}));
        m_dataSet->RemoveEmptySegments();
    }
    // Has to be set before the joins, since the readers loop until they see it.
    stop = true;
    first.join();
    second.join();
    EXPECT_EQ(inconsistent, 0);
    EXPECT_EQ(m_dataSet->GetFullReplayAccess()->GetSampleCount(), 5u);
}

}  // namespace
