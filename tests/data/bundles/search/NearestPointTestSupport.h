#pragma once

#include "data/bundles/base/BundleTestSupport.h"
#include "data/bundles/kinds/ZDataBundle2D.h"
#include "data/bundles/search/ZNearestDataPoint.h"

#include <QtCore/QThread>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace NearestPointTests {

// A pair bundle that records the chunks the finder's worker reads.
class ChunkRecordingPair final : public ZDataBundle2D {
public:
    using ZDataBundle2D::ZDataBundle2D;
    // Ends the finder's worker before the chunk record goes: the worker
    // calls GetPoints until then.
    ~ChunkRecordingPair() override;
    int GetPoints(unsigned first, unsigned& count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys) override;
    std::vector<std::pair<unsigned, unsigned>> Chunks() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<unsigned, unsigned>> m_chunks;
};

// Records the finder's reports, from whichever thread they come.
class ReportRecorder : public ZEventHandlerHost {
public:
    void Watch(ZNearestDataPoint& finder);
    void OnResult(ZData::IDataBundle& bundle, ZData::ZFindNearestPointEventArgs& args);
    std::vector<ZData::ZFindNearestPointEventArgs> Reports() const;
    // Waits until count reports arrived; false when they did not in time.
    bool WaitFor(std::size_t count) const;

private:
    mutable std::mutex m_mutex;
    std::vector<ZData::ZFindNearestPointEventArgs> m_reports;
};

// Counts a bundle's reports of the nearest point and notes the thread that
// raised the last one.
class RaiseWitness final : public ZEventHandlerHost {
public:
    void Watch(ZData::IDataBundle& face);
    void OnResult(ZData::IDataBundle& bundle, ZData::ZFindNearestPointEventArgs& args);
    // Waits until count reports came; false when they did not in time.
    bool WaitForReports(int count) const;
    int Reports() const { return m_reports; }
    QThread* RaisedOn() const { return m_raisedOn; }

private:
    std::atomic<int> m_reports{0};
    std::atomic<QThread*> m_raisedOn{nullptr};
};

// A repository, and a pair bundle whose X and Y inputs read columns of the
// given values at rows 0, 1, ...
class NearestPointTest : public BundleTests::BundleTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Binds both inputs of the pair and aligns them.
    void BindPoints(ZDataBundle2D& pair, const std::vector<double>& xs, const std::vector<double>& ys);
    // The column bound to input i of the pair last bound.
    InputTests::FakeMeasurement* Column(int i) const { return m_columns[i]; }
    // Appends a point to both columns.
    void AppendPoint(double x, double y);

    std::unique_ptr<ChunkRecordingPair> pair;

private:
    InputTests::FakeMeasurement* AddValueColumn(const std::vector<double>& values);
    InputTests::FakeMeasurement* m_columns[2] = {nullptr, nullptr};
};

}  // namespace NearestPointTests
