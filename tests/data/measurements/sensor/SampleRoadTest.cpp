// The sample road: blocks of (time, value) records raised by a provider on
// a thread of its own reach the sensor column's run data set and the
// columns that follow it, and every notice arrives on the data-engine
// thread.
#include "core/events/ZDelegate.h"
#include "data/datasets/OwnerThread.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/independent/ZDataAssociation.h"
#include "data/measurements/independent/ZDataAssociationContainer.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/measurements/independent/ZTimeMeasurement.h"
#include "data/repository/StorageMakingRepository.h"
#include "data/storage/StagingFolder.h"
#include "hardware/api/FakeHardwareMeasurement.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace SampleRoadTests {

namespace {

using namespace TestSupport;

// One block is 50 (time, value) records, so the provider delivers 40 * 50 = 2000 records; the last
// one sits at row 1999 and carries 20 + 1999 = 2019.
constexpr int BlockSize = 50;
constexpr int BlockCount = 40;
constexpr unsigned SampleCount = BlockSize * BlockCount;

// Notes the thread of every call it hears and the rows the data changes
// reach.
class ThreadNotingOwner final : public ZDataAssociationContainer {
public:
    void OnAssociatedBaseUnitChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                     ZData::ZUnitChangedEventArgs&) override
    {
        Note();
    }
    void OnAssociatedDefaultUnitChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                        ZData::ZUnitChangedEventArgs&) override
    {
        Note();
    }
    void OnAssociatedDataSetAdded(ZDataAssociation&, ZData::ZDataSetAddedEventArgs&) override { Note(); }
    void OnAssociatedDataSetDeleted(ZDataAssociation&, ZData::ZDataSetDeletedEventArgs&) override { Note(); }
    void OnAssociatedDataSetUndeleted(ZDataAssociation&, ZData::ZDataSetUndeletedEventArgs&) override { Note(); }
    void OnAssociatedDataSetReplaced(ZDataAssociation&, ZData::ZDataSetAddedEventArgs&) override { Note(); }
    void OnAssociatedDataSetsTrackRunsChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                              ZData::ZDataSetsTrackRunsChangedEventArgs&) override
    {
        Note();
    }
    void OnAssociatedSingletonValueChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                           ZData::ZDataSetSingletonValueChangedEventArgs&) override
    {
        Note();
    }
    void OnAssociatedTrialAdded(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override
    {
        Note();
    }
    void OnAssociatedTrialDeleted(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override
    {
        Note();
    }
    void OnAssociatedTrialUndeleted(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override
    {
        Note();
    }
    void OnAssociationReleased(ZDataAssociation&, ZData::IDataMeasurement&,
                               ZData::ZDataSourceDeletedEventArgs&) override
    {
        Note();
    }
    void OnAssociatedSourceUndeleted(ZDataAssociation&, ZData::IDataMeasurement&,
                                     ZData::ZDataSourceUndeletedEventArgs&) override
    {
        Note();
    }
    void OnAssociatedDataChanged(ZDataAssociation&, ZDataSet&, ZData::ZDataChangedEventArgs& args) override
    {
        // Note takes the mutex and gives it back before the lock below. std::mutex is not
        // recursive, so a call to Note under that lock would hang this thread.
        Note();
        std::lock_guard<std::mutex> lock(m_mutex);
        // The maximum keeps the furthest row heard of, so a later notice about an earlier range
        // cannot move it back while the test waits for row 1999.
        lastRow = std::max(lastRow, static_cast<int>(args.lastIndex));
    }
    void OnAssociatedDataResync(ZDataAssociation&, ZDataSet&, ZData::ZDataChangedEventArgs&) override { Note(); }
    void OnAssociatedRefillBegun(ZDataAssociation&, ZDataSet&) override { Note(); }
    void OnAssociatedRefillEnded(ZDataAssociation&, ZDataSet&) override { Note(); }

    // Answers -1 until the first data change arrives, which keeps an empty history apart from a
    // change that reached row 0.
    int LastRow() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return lastRow;
    }
    // Hands out a copy made under the lock, so the test can walk the list while further notices
    // are still being appended on another thread.
    std::vector<QThread*> Threads() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return threads;
    }

private:
    // A thread not started by Qt gets a QThread object of its own from currentThread, so a notice
    // raised straight from the std::thread provider would differ from the engine's pointer in the
    // final comparison.
    void Note()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        threads.push_back(QThread::currentThread());
    }

    mutable std::mutex m_mutex;
    std::vector<QThread*> threads;
    int lastRow = -1;
};

// Notes the thread of the sensor column's own notices and of the time
// column's run changes.
class ColumnNoticeThreads : public ZEventHandlerHost {
public:
    // Both subscriptions feed one list. A formatter change or a time run change is each enough to
    // make it non-empty, and the list does not tell which of the two was heard.
    ColumnNoticeThreads(ZSensorMeasurement& column, ZDataSet& timeRun)
    {
        column.NumberFormatterChanged.AddHandler(
            ZTwoArgDelegate<ColumnNoticeThreads, ColumnNoticeThreads, ZData::IDataSource&,
                            ZData::ZNumberFormatterChangedEventArgs&>(this, &ColumnNoticeThreads::OnFormatter));
        timeRun.DataSetChanged.AddHandler(
            ZTwoArgDelegate<ColumnNoticeThreads, ColumnNoticeThreads, ZDataSet&, ZData::ZDataChangedEventArgs&>(
                this, &ColumnNoticeThreads::OnTimeRunChanged));
    }
    std::vector<QThread*> Threads() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return threads;
    }

private:
    void OnFormatter(ZData::IDataSource&, ZData::ZNumberFormatterChangedEventArgs&) { Note(); }
    void OnTimeRunChanged(ZDataSet&, ZData::ZDataChangedEventArgs&) { Note(); }
    void Note()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        threads.push_back(QThread::currentThread());
    }

    mutable std::mutex m_mutex;
    std::vector<QThread*> threads;
};

class SampleRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        sensor.interface = &interface;
        // The columns are built on the engine thread, the same thread whose delivery of notices
        // the test checks. The work has to be finished when Run returns, because run and timeRun
        // are read directly afterwards.
        ASSERT_TRUE(m_engine.Run([this] {
            // The registry owns the sensor column; the time column finds it
            // there.
            column = new ZSensorMeasurement(hardware.uuid);
            column->AttachHardwareMeasurement(&hardware);
            repository.AddDataSource(column);
            time = std::make_unique<ZTimeMeasurement>(QUuid::createUuid(), false);
            // The association is made by the column's token, not its pointer, so the sensor column
            // must already be in the repository.
            time->AddAssociation(column->GetDataToken());
            association = std::make_unique<ZDataAssociation>(&owner);
            association->AttachDataSource(column);
            // As a recording starts: events held back, masters first, then
            // delivered, masters first.
            time->BeginDeferredEvents();
            // Both columns hold their events until both have entered the recording state, so a
            // notice from the first does not meet a second one that has not started yet.
            column->BeginDeferredEvents();
            time->SetRecordingState(runId, ZDataMeasurement::RunGroupType, 1, 1, 0.0, false, 0.0, true);
            column->SetRecordingState(runId, ZDataMeasurement::RunGroupType, 1, 1, 0.0, false, 0.0, true);
            time->FlushDeferredEvents();
            column->FlushDeferredEvents();
            run = column->GetDataSetByID(runId);
            timeRun = time->GetDataSetByID(runId);
            if (timeRun != nullptr)
                columnNotices = std::make_unique<ColumnNoticeThreads>(*column, *timeRun);
        }));
        // The null checks stand outside the lambda because a fatal gtest assertion inside it would
        // leave the lambda only, and the test body would go on with null pointers.
        ASSERT_NE(run, nullptr);
        ASSERT_NE(timeRun, nullptr) << "the time column follows the sensor column's run";
    }
    void TearDown() override
    {
        // Taken down on the engine thread in reverse dependency order: recordings end, the
        // listener goes while both columns still exist, then the time column and the association,
        // and at last the sensor column they refer to.
        m_engine.Run([this] {
            column->StopRecording();
            time->StopRecording();
            columnNotices.reset();
            time.reset();
            association.reset();
            // The column was created with the hardware measurement's id, so that id finds it in
            // the registry.
            repository.MarkDataSourceDeleted(hardware.uuid, false);
        });
    }

    StagingFolder staging;
    StorageMakingRepository repository;
    FakeInterface interface;
    FakeSensor sensor;
    FakeHardwareMeasurement hardware{&sensor};
    ThreadNotingOwner owner;
    const QUuid runId = QUuid::createUuid();
    // Not owned here: the repository holds the column, and the data set pointers below belong to
    // the columns. None of them may be used once TearDown has run.
    ZSensorMeasurement* column = nullptr;
    std::unique_ptr<ZTimeMeasurement> time;
    std::unique_ptr<ColumnNoticeThreads> columnNotices;
    std::unique_ptr<ZDataAssociation> association;
    ZDataSet* run = nullptr;
    ZDataSet* timeRun = nullptr;

    // The test bodies are subclasses of the fixture and cannot name the private engine; this and
    // EngineThread are their way to it.
    bool RunOnEngine(std::function<void()> work) { return m_engine.Run(std::move(work)); }

    QThread* EngineThread() const { return m_engine.Thread(); }

private:
    // Declared last and therefore destroyed first, while the objects its work has touched still
    // exist.
    OwnerThread m_engine;
};

TEST_F(SampleRoad, BlocksFromTheProvidersThreadReachTheRunAndItsFollowersOnTheEngineThread)
{
    std::thread provider([this] {
        // Times and values alternate, so 50 records need 100 doubles. Deliver is given the number
        // of records, not of doubles.
        std::vector<double> block(2 * BlockSize);
        for (int b = 0; b < BlockCount; ++b) {
            for (int i = 0; i < BlockSize; ++i) {
                // Rows count on across blocks: b = 1, i = 0 is row 50 with time 5.0 and value 70.
                const int row = b * BlockSize + i;
                block[2 * i] = row * 0.1;
                block[2 * i + 1] = 20.0 + row;
            }
            // The buffer is overwritten on the next pass, so the records must have been taken when
            // Deliver returns. The digits change follows block 20, when 1050 rows are out, and is
            // raised on the provider's thread too.
            hardware.Deliver(block.data(), BlockSize);
            // A range change on the sensor mid-run.
            if (b == BlockCount / 2)
                hardware.RaiseDigits(3);
        }
    });
    provider.join();

    // No wait is needed here: the rows are in the run once Deliver has returned and the provider
    // is joined. The notices travel through the engine thread and may come later, hence the waits
    // below.
    EXPECT_EQ(run->GetSampleCount(), SampleCount);
    ASSERT_TRUE(WaitUntil([this] { return owner.LastRow() == static_cast<int>(SampleCount) - 1; }));
    // Without this wait the loop over the column notices could run over an empty list and prove
    // nothing.
    ASSERT_TRUE(WaitUntil([this] { return !columnNotices->Threads().empty(); }));
    for (QThread* thread : owner.Threads())
        EXPECT_EQ(thread, EngineThread());
    for (QThread* thread : columnNotices->Threads())
        EXPECT_EQ(thread, EngineThread());
    ZDataValue last;
    ASSERT_EQ(run->GetDataRead()->GetDependentValue(SampleCount - 1, last), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(last.ToDouble(), 20.0 + SampleCount - 1);

    // The time column holds one row per sample, each the sensor run's time.
    ASSERT_TRUE(WaitUntil([this] { return timeRun->GetSampleCount() == SampleCount; }));
    unsigned mismatches = 0;
    // Both runs are read on the engine thread, so the comparison cannot overlap with the handling
    // of a notice there. A row that cannot be read from either run counts as a mismatch, just like
    // a differing time.
    ASSERT_TRUE(RunOnEngine([this, &mismatches] {
        for (unsigned row = 0; row < SampleCount; ++row) {
            ZDataValue sampleTime;
            ZDataValue axisTime;
            if (run->GetIndependentValue(row, sampleTime) != ZDataResultCode::NoError ||
                timeRun->GetIndependentValue(row, axisTime) != ZDataResultCode::NoError ||
                std::abs(sampleTime.ToDouble() - axisTime.ToDouble()) > 1e-9)
                ++mismatches;
        }
    }));
    EXPECT_EQ(mismatches, 0u);
    // The earlier wait ended at the first moment the count was 2000. Asking again after another
    // piece of work has passed through the engine shows rows appended since then.
    EXPECT_EQ(timeRun->GetSampleCount(), SampleCount) << "no row twice";
}

}  // namespace

}  // namespace SampleRoadTests
