/*
 * Sets up a pair bundle over two columns and records what a nearest-point search does with it. The
 * fixture creates the bundle, binds the columns and appends rows to them, while the bundle logs
 * each chunk requested from it. The recorder and the witness subscribe to result events, one on
 * the finder and one on the bundle, and tests poll them until enough reports have come. Reports
 * may arrive on another thread, so the shared records sit behind a mutex or in atomics.
 */
#include "data/bundles/search/NearestPointTestSupport.h"

#include "core/events/ZDelegate.h"
#include "data/bundles/search/InterpolationTestSupport.h"
#include "data/datasets/OwnerThread.h"

#include <QtCore/QThread>

namespace NearestPointTests {

ChunkRecordingPair::~ChunkRecordingPair()
{
    DeleteNearestPointFinder();
}

int ChunkRecordingPair::GetPoints(unsigned first, unsigned& count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys)
{
    {
        // The lock covers only the log entry, so a call to Chunks does not have to wait for the
        // read below. The entry holds the count as requested, taken before the base class receives
        // it by reference and can change it.
        std::scoped_lock lock(m_mutex);
        m_chunks.emplace_back(first, count);
    }
    return ZDataBundle2D::GetPoints(first, count, xs, ys);
}

std::vector<std::pair<unsigned, unsigned>> ChunkRecordingPair::Chunks() const
{
    std::scoped_lock lock(m_mutex);
    return m_chunks;
}

void ReportRecorder::Watch(ZNearestDataPoint& finder)
{
    finder.NearestPointResult.AddHandler(
        ZTwoArgDelegate<ReportRecorder, ReportRecorder, ZData::IDataBundle&, ZData::ZFindNearestPointEventArgs&>(
            this, &ReportRecorder::OnResult));
}

void ReportRecorder::OnResult(ZData::IDataBundle&, ZData::ZFindNearestPointEventArgs& args)
{
    std::scoped_lock lock(m_mutex);
    m_reports.push_back(args);
}

std::vector<ZData::ZFindNearestPointEventArgs> ReportRecorder::Reports() const
{
    // Returns a copy made under the lock, so the caller can go through it while further reports
    // are added.
    std::scoped_lock lock(m_mutex);
    return m_reports;
}

bool ReportRecorder::WaitFor(std::size_t count) const
{
    return TestSupport::WaitUntil([this, count] { return Reports().size() >= count; });
}

void RaiseWitness::Watch(ZData::IDataBundle& face)
{
    face.NearestPointFound.AddHandler(
        ZTwoArgDelegate<RaiseWitness, RaiseWitness, ZData::IDataBundle&, ZData::ZFindNearestPointEventArgs&>(
            this, &RaiseWitness::OnResult));
}

void RaiseWitness::OnResult(ZData::IDataBundle&, ZData::ZFindNearestPointEventArgs&)
{
    // The thread is stored before the count goes up, so a test that has seen the count in
    // WaitForReports finds the thread of that report, or of a later one, in RaisedOn.
    m_raisedOn = QThread::currentThread();
    ++m_reports;
}

bool RaiseWitness::WaitForReports(int count) const
{
    return TestSupport::WaitUntil([this, count] { return m_reports.load() >= count; });
}

void NearestPointTest::SetUp()
{
    BundleTest::SetUp();
    pair = std::make_unique<ChunkRecordingPair>(&owner);
}

void NearestPointTest::TearDown()
{
    // The pair was constructed with the base fixture's owner, so it goes before the base class
    // tears down.
    pair.reset();
    BundleTest::TearDown();
}

InputTests::FakeMeasurement* NearestPointTest::AddValueColumn(const std::vector<double>& values)
{
    InputTests::FakeMeasurement* column = InterpolationTests::NewValueColumn(values);
    repository->AddDataSource(column);
    return column;
}

void NearestPointTest::BindPoints(ZDataBundle2D& target, const std::vector<double>& xs, const std::vector<double>& ys)
{
    // A second call replaces both columns, and AppendPoint then writes to the new ones, whichever
    // bundle was the target.
    m_columns[0] = AddValueColumn(xs);
    m_columns[1] = AddValueColumn(ys);
    for (int i = 0; i < 2; ++i) {
        InputTests::FakeMeasurement& column = *m_columns[i];
        target.SetInputSource(i, ZDataToken(column.GetEUID(), column.currentDataSet, column.GetDataSourceType(), -1));
    }
    target.ProcessPendingChanges();
}

void NearestPointTest::AppendPoint(double x, double y)
{
    const double values[2] = {x, y};
    for (int i = 0; i < 2; ++i) {
        ZDataSet& dataSet = *m_columns[i]->DataSet(m_columns[i]->currentDataSet);
        dataSet.AppendPoint(ZDataValue(static_cast<double>(dataSet.GetSampleCount())), ZDataValue(values[i]));
    }
}

}  // namespace NearestPointTests
