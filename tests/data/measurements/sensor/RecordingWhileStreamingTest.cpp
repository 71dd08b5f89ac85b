// Recordings start, stop and lose their data sets on the data-engine thread
// while a sensor's stream keeps delivering blocks from a thread of its own.
#include "data/datasets/OwnerThread.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/repository/StorageMakingRepository.h"
#include "data/storage/StagingFolder.h"
#include "hardware/api/FakeHardwareMeasurement.h"

#include <gtest/gtest.h>

#include <QtCore/QUuid>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace TestSupport;

constexpr int BlockSize = 10;
constexpr int Cycles = 200;
constexpr double SamplePeriod = 0.001;

// Delivers numbered blocks until told to stop: sample n has the value n and
// the time n × the period. Counts the blocks whose raise has begun and those
// whose raise has returned.
class StreamingThread {
public:
    explicit StreamingThread(FakeHardwareMeasurement& hardware)
        : m_thread([this, &hardware] {
              std::vector<double> block(2 * BlockSize);
              for (long b = 0; !m_stop.load(); ++b) {
                  for (int i = 0; i < BlockSize; ++i) {
                      const long sample = b * BlockSize + i;
                      block[2 * i] = sample * SamplePeriod;
                      block[2 * i + 1] = double(sample);
                  }
                  m_begun.store(b + 1);
                  hardware.Deliver(block.data(), BlockSize);
                  m_delivered.store(b + 1);
                  std::this_thread::sleep_for(std::chrono::microseconds(20));
              }
          })
    {
    }
    ~StreamingThread()
    {
        m_stop = true;
        m_thread.join();
    }
    long Begun() const { return m_begun.load(); }
    long Delivered() const { return m_delivered.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_begun{0};
    std::atomic<long> m_delivered{0};
    std::thread m_thread;
};

// What a stopped run held, read on the engine thread before it went, with
// the blocks that were surely delivered while it was recording: those whose
// raise had not begun when the recording had started and had returned before
// it stopped. (The count of returned raises is no start mark: a raise may
// have returned before the recording started and not yet be counted.)
struct RecordedRun {
    std::vector<double> values;
    std::vector<double> times;
    long firstSureBlock = 0;
    long endSureBlock = 0;
};

std::vector<double> ValuesOf(const ZDataSet& run, bool independent)
{
    std::vector<double> values;
    for (unsigned i = 0; i < run.GetSampleCount(); ++i) {
        ZDataValue value;
        const ZDataResultCode read = independent ? run.GetIndependentValue(i, value) : run.GetDependentValue(i, value);
        values.push_back(read == ZDataResultCode::NoError ? value.ToDouble() : -1.0);
    }
    return values;
}

class RecordingWhileStreaming : public ::testing::Test {
protected:
    void SetUp() override
    {
        sensor.interface = &interface;
        hardware.samplePeriod = SamplePeriod;
        ASSERT_TRUE(engine.Run([this] {
            column = new ZSensorMeasurement(hardware.uuid);
            column->AttachHardwareMeasurement(&hardware);
            repository.AddDataSource(column);
        }));
    }
    void TearDown() override
    {
        engine.Run([this] {
            column->StopRecording();
            repository.MarkDataSourceDeleted(hardware.uuid, false);
        });
    }

    StagingFolder staging;
    StorageMakingRepository repository;
    FakeInterface interface;
    FakeSensor sensor;
    FakeHardwareMeasurement hardware{&sensor};
    ZSensorMeasurement* column = nullptr;
    OwnerThread engine;
};

TEST_F(RecordingWhileStreaming, EveryBlockDeliveredDuringARecordingIsInItsRunOnce)
{
    std::vector<RecordedRun> runs;
    {
        StreamingThread stream(hardware);
        for (int cycle = 0; cycle < Cycles; ++cycle) {
            const QUuid runId = QUuid::createUuid();
            long firstSure = 0;
            ASSERT_TRUE(engine.Run([&] {
                column->SetRecordingState(runId, ZDataMeasurement::RunGroupType, cycle + 1, 1, 0.0, false, 0.0, true);
                firstSure = stream.Begun();
            }));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            ASSERT_TRUE(engine.Run([&] {
                // Every third run goes while its stream is still attached.
                if (cycle % 3 == 2) {
                    column->DeleteDataSet(runId, false);
                    column->StopRecording();
                    return;
                }
                RecordedRun recorded;
                recorded.firstSureBlock = firstSure;
                recorded.endSureBlock = stream.Delivered();
                column->StopRecording();
                if (const ZDataSet* run = column->GetDataSetByID(runId)) {
                    recorded.values = ValuesOf(*run, false);
                    recorded.times = ValuesOf(*run, true);
                }
                column->DeleteDataSet(runId, false);
                runs.push_back(std::move(recorded));
            }));
        }
    }

    ASSERT_FALSE(runs.empty());
    int runsWithSamples = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const RecordedRun& run = runs[r];
        SCOPED_TRACE(testing::Message() << "run " << r);
        ASSERT_EQ(run.values.size(), run.times.size());
        // Whole blocks only, each sample once, in delivery order.
        ASSERT_EQ(run.values.size() % BlockSize, 0u);
        for (std::size_t i = 0; i < run.values.size(); ++i) {
            if (i > 0) {
                ASSERT_EQ(run.values[i], run.values[i - 1] + 1.0) << "at " << i;
            }
            ASSERT_NEAR(run.times[i], run.values[i] * SamplePeriod, 1e-9) << "at " << i;
        }
        if (run.endSureBlock > run.firstSureBlock) {
            ASSERT_FALSE(run.values.empty());
            EXPECT_LE(run.values.front(), double(run.firstSureBlock * BlockSize));
            EXPECT_GE(run.values.back(), double(run.endSureBlock * BlockSize - 1));
        }
        if (!run.values.empty())
            ++runsWithSamples;
    }
    EXPECT_GT(runsWithSamples, 0);
}

}  // namespace
