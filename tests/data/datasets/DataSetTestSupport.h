#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "data/datasets/ZDataSet.h"
#include "data/storage/StagingFolder.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <mutex>
#include <vector>

class IDataSetContainer;
class IDataStorage;
class QThread;

namespace TestSupport {

// One segment's values: the independent and the dependent value of each point.
struct SegmentPoints {
    std::vector<double> independent;
    std::vector<double> dependent;
};

// A numeric cache holding the numbers, each with the attributes.
IDataStorage* NumberStorage(const std::vector<double>& numbers, quint32 attributes = 0);

// An interval storage of count values start, start + interval, ...
IDataStorage* IntervalStorage(double interval, unsigned count, double start = 0.0);

// A data set of stored-number segments, one per entry, made the way a
// measurement makes and resumes a recording.
std::unique_ptr<ZDataSet> MakeDataSet(const std::vector<SegmentPoints>& segments,
                                      IDataSetContainer* owner = nullptr, int dataGroupType = 4095,
                                      int dataGroupNumber = 1, int independentVariableType = 1,
                                      const QUuid& id = QUuid::createUuid());

// Segments of consecutive points: segment k holds sizes[k] points whose
// independent values continue 0, 1, 2, ... and whose dependent value is ten
// times the independent one.
std::vector<SegmentPoints> CountingSegments(const std::vector<int>& sizes);

// A change notice as it was raised.
struct RecordedNotice {
    QString event;
    int first;
    int last;
    int kind;
    bool fromCollection;
    bool rebuild;
    bool dependentOnly;
    bool visibilityOnly;
    QThread* thread;
};

// Records the change notices of a data set: DataSetChanged, DataChanged of
// its reader face and DataSetCleared, from whichever thread they come.
class NoticeRecorder : public ZEventHandlerHost {
public:
    explicit NoticeRecorder(ZDataSet& dataSet);

    std::vector<RecordedNotice> Notices() const;
    std::size_t Count() const;

private:
    void OnDataSetChanged(ZDataSet& dataSet, ZData::ZDataChangedEventArgs& args);
    void OnDataChanged(ZData::IDataRead& reader, ZData::ZDataChangedEventArgs& args);
    void OnDataSetCleared(ZDataSet& dataSet, ZData::ZDataChangedEventArgs& args);
    void Record(const QString& event, const ZData::ZDataChangedEventArgs& args);

    mutable std::mutex m_mutex;
    std::vector<RecordedNotice> m_notices;
};

// The range and kind of a notice, for comparing with expectations.
struct NoticeRange {
    QString event;
    int first;
    int last;
    int kind;
    bool operator==(const NoticeRange& other) const = default;
};
std::vector<NoticeRange> Ranges(const std::vector<RecordedNotice>& notices);

}  // namespace TestSupport
