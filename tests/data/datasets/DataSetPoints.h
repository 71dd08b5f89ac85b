#pragma once

#include "data/datasets/ZDataSet.h"
#include "hardware/api/IDataStreamProvider.h"

#include <QtCore/QVector>

#include <ostream>
#include <vector>

namespace TestSupport {

// A provider's block of (time, value) pairs, raised as its new-data event
// (or another event of the same record).
inline void Deliver(Drosk::IDataStreamProvider& provider, const std::vector<double>& pairs,
                    ZEvent<Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs&> Drosk::IDataStreamProvider::*event =
                        &Drosk::IDataStreamProvider::NewData)
{
    Drosk::ZNewDataEventArgs args(pairs.data(), static_cast<int>(pairs.size() / 2), nullptr);
    (provider.*event).Raise(provider, args);
}

// One stored point of a data set as its reads answer it.
struct Point {
    double independent;
    double dependent;
    bool pending;
    bool operator==(const Point& other) const = default;
};

inline void PrintTo(const Point& point, std::ostream* os)
{
    *os << "(" << point.independent << ", " << point.dependent << (point.pending ? ", pending)" : ")");
}

// Every stored point, past any replay limit.
inline std::vector<Point> Points(ZDataSet& dataSet)
{
    ZData::IFullReplayDataReadAccess& reads = *dataSet.GetFullReplayAccess();
    unsigned count = reads.GetSampleCount();
    unsigned independentCount = count;
    QVector<ZDataValue> dependent;
    QVector<ZDataValue> independent;
    std::vector<Point> points;
    if (count == 0 || reads.GetDependentValues(0, count, dependent) != ZDataResultCode::NoError ||
        reads.GetIndependentValues(0, independentCount, independent) != ZDataResultCode::NoError)
        return points;
    for (int i = 0; i < dependent.size() && i < independent.size(); ++i)
        points.push_back({independent[i].ToDouble(), dependent[i].ToDouble(),
                          (dependent[i].GetAttributes() & ZDataValue::Pending) != 0});
    return points;
}

}  // namespace TestSupport
