/*
 * Builds data sets from plain vectors of numbers and records the change notices they raise. The
 * storage functions make the caches, and MakeDataSet joins them into segments, often from the
 * points that CountingSegments lays out. NoticeRecorder takes three events into one list behind a
 * mutex, because notices may come from other threads, and Ranges cuts that list down to what tests
 * compare.
 */
#include "data/datasets/DataSetTestSupport.h"

#include "core/events/ZDelegate.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZIntervalCache.h"

#include <QtCore/QThread>

namespace TestSupport {

IDataStorage* NumberStorage(const std::vector<double>& numbers, quint32 attributes)
{
    auto* storage = new ZDataCache(0);
    // The cache is backed by a file, which this makes it remove on closing, so tests leave none
    // behind.
    storage->SetDeleteFileOnClose(true);
    for (double number : numbers)
        storage->AppendValue(ZDataValue(attributes, number));
    return storage;
}

IDataStorage* IntervalStorage(double interval, unsigned count, double start)
{
    auto* storage = new ZIntervalCache(interval);
    for (unsigned i = 0; i < count; ++i)
        storage->AppendValue(ZDataValue(start + i * interval));
    return storage;
}

std::unique_ptr<ZDataSet> MakeDataSet(const std::vector<SegmentPoints>& segments, IDataSetContainer* owner,
                                      int dataGroupType, int dataGroupNumber, int independentVariableType,
                                      const QUuid& id)
{
    // An empty list still gives a data set, with one segment that holds no points.
    const SegmentPoints first = segments.empty() ? SegmentPoints() : segments.front();
    auto dataSet = std::make_unique<ZDataSet>(id, dataGroupNumber, dataGroupType, false, independentVariableType,
                                              NumberStorage(first.independent), NumberStorage(first.dependent),
                                              owner);
    for (std::size_t k = 1; k < segments.size(); ++k)
        dataSet->AddSegment(NumberStorage(segments[k].dependent), NumberStorage(segments[k].independent));
    return dataSet;
}

std::vector<SegmentPoints> CountingSegments(const std::vector<int>& sizes)
{
    std::vector<SegmentPoints> segments;
    // Runs on across segments: sizes 2 and 3 give independent values 0, 1 and then 2, 3, 4, with
    // dependent values 0, 10 and 20, 30, 40.
    int next = 0;
    for (int size : sizes) {
        SegmentPoints points;
        for (int i = 0; i < size; ++i, ++next) {
            points.independent.push_back(next);
            points.dependent.push_back(10.0 * next);
        }
        segments.push_back(points);
    }
    return segments;
}

NoticeRecorder::NoticeRecorder(ZDataSet& dataSet)
{
    using Changed = ZTwoArgDelegate<NoticeRecorder, NoticeRecorder, ZDataSet&, ZData::ZDataChangedEventArgs&>;
    using Read = ZTwoArgDelegate<NoticeRecorder, NoticeRecorder, ZData::IDataRead&, ZData::ZDataChangedEventArgs&>;
    dataSet.DataSetChanged.AddHandler(Changed(this, &NoticeRecorder::OnDataSetChanged));
    dataSet.DataChanged.AddHandler(Read(this, &NoticeRecorder::OnDataChanged));
    dataSet.DataSetCleared.AddHandler(Changed(this, &NoticeRecorder::OnDataSetCleared));
}

void NoticeRecorder::OnDataSetChanged(ZDataSet&, ZData::ZDataChangedEventArgs& args)
{
    Record(QStringLiteral("DataSetChanged"), args);
}

void NoticeRecorder::OnDataChanged(ZData::IDataRead&, ZData::ZDataChangedEventArgs& args)
{
    Record(QStringLiteral("DataChanged"), args);
}

void NoticeRecorder::OnDataSetCleared(ZDataSet&, ZData::ZDataChangedEventArgs& args)
{
    Record(QStringLiteral("DataSetCleared"), args);
}

void NoticeRecorder::Record(const QString& event, const ZData::ZDataChangedEventArgs& args)
{
    std::scoped_lock lock(m_mutex);
    // The values follow the field order of RecordedNotice. The thread is read inside the handler,
    // so it is the one the handler ran on.
    m_notices.push_back({event, args.firstIndex, args.lastIndex, args.changeKind, args.fromCollection, args.rebuild,
                         args.dependentOnly, args.visibilityOnly, QThread::currentThread()});
}

std::vector<RecordedNotice> NoticeRecorder::Notices() const
{
    // Returns a copy made under the lock, so a test can go through it while further notices
    // arrive.
    std::scoped_lock lock(m_mutex);
    return m_notices;
}

std::size_t NoticeRecorder::Count() const
{
    std::scoped_lock lock(m_mutex);
    return m_notices.size();
}

std::vector<NoticeRange> Ranges(const std::vector<RecordedNotice>& notices)
{
    std::vector<NoticeRange> ranges;
    for (const RecordedNotice& notice : notices)
        ranges.push_back({notice.event, notice.first, notice.last, notice.kind});
    return ranges;
}

}  // namespace TestSupport
