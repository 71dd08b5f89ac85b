/*
 * Edits a data set from a worker thread and checks that change notices and the storage-full call
 * still arrive on the thread that made it. The fixture creates and destroys the set and its
 * recorder inside OwnerThread::Run, while each test edits from a std::thread. Joining that worker
 * does not prove that the calls have arrived, so the tests poll with WaitUntil before they look.
 */
#include "data/datasets/EditTestSupport.h"
#include "data/datasets/OwnerThread.h"
#include "data/measurements/base/FakeDataSetContainer.h"
#include "data/storage/FailingFileMappingCalls.h"
#include "data/storage/ZDataCache.h"
#include "data/values/DataCodeNames.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <thread>

namespace ZDataSetEditThreadTests {

namespace {

using namespace TestSupport;

// Notes the thread the storage-full call arrives on.
class ThreadNotingOwner : public FakeDataSetContainer {
public:
    void StartRepositoryTimer() override
    {
        // Stored before the counter goes up: the test waits for calls to reach 1 and then reads
        // thread, which could still be null in the other order.
        thread = QThread::currentThread();
        calls.fetch_add(1);
    }
    std::atomic<QThread*> thread{nullptr};
    std::atomic<int> calls{0};
};

// A data set made on the owning (data-engine) thread, edited from a worker,
// as a calculation or a curve fit edits it.
class DataSetEditedFromAWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_failing.FailAbove(0);
        ASSERT_TRUE(m_ownerThread.Run([this] {
            m_dataSet = MakeEditDataSet(CountingSegments({4, 4}), 0, false, &m_owner);
            m_recorder = std::make_unique<NoticeRecorder>(*m_dataSet);
        }));
    }
    void TearDown() override
    {
        m_ownerThread.Run([this] {
            // The recorder was built on a reference to the data set, so it has to go first.
            m_recorder.reset();
            m_dataSet.reset();
        });
    }

    StagingFolder m_staging;
    FailingFileMappingCalls m_failing;
    ThreadNotingOwner m_owner;
    OwnerThread m_ownerThread;
    std::unique_ptr<ZDataSet> m_dataSet;
    std::unique_ptr<NoticeRecorder> m_recorder;
};

TEST_F(DataSetEditedFromAWorker, NoticesArriveOnTheOwningThread)
{
    std::thread worker([this] {
        QUuid id;
        EXPECT_EQ(m_dataSet->DeleteBlock(id, 2, 5, true), ZDataResultCode::NoError);
        EXPECT_EQ(m_dataSet->RecoverDeletedBlock(id), ZDataResultCode::NoError);
    });
    worker.join();
    ASSERT_TRUE(WaitUntil([this] { return m_recorder->Count() >= 4; }));
    for (const RecordedNotice& notice : m_recorder->Notices())
        EXPECT_EQ(notice.thread, m_ownerThread.Thread());
    // The deletion comes first, so an Inserted notice at index 2 belongs to the recovery.
    EXPECT_EQ(m_recorder->Notices()[2].kind, ZDataChangeKind::Inserted);
}

TEST_F(DataSetEditedFromAWorker, FullStorageReachesTheOwnerOnItsThread)
{
    ASSERT_TRUE(m_ownerThread.Run([this] {
        auto* full = new ZDataCache(0);
        full->SetFileMappingCalls(m_failing);
        // AddSegment takes the dependent storage first, the reverse of the constructor. The append
        // below goes to this last segment, whose value storage cannot grow.
        m_dataSet->AddSegment(full, NumberCache({}, 0));
    }));
    std::thread worker(
        [this] { EXPECT_EQ(m_dataSet->AppendPoint(ZDataValue(8.0), ZDataValue(80.0)), ZDataResultCode::FileSystemError); });
    worker.join();
    ASSERT_TRUE(WaitUntil([this] { return m_owner.calls.load() == 1; }));
    EXPECT_EQ(m_owner.thread.load(), m_ownerThread.Thread());
    EXPECT_EQ(m_recorder->Count(), 0u);
}

}  // namespace

}  // namespace ZDataSetEditThreadTests
