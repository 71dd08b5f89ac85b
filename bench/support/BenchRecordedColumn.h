/*
 * Builds a column whose data set is filled at construction with a slow sine, the same for every
 * run with an equal row count.
 */
#pragma once

#include "data/datasets/ZDataSet.h"
#include "support/BenchData.h"
#include "support/BenchDataSetColumn.h"

#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <cmath>
#include <memory>

namespace BenchData {

// A recorded sensor column of rowCount rows in one data set: time i/100 s,
// value sin(i/1000).
class RecordedColumn final : public BenchDataSetColumn {
public:
    // Makes the id once and delegates, so that the data set and the column's lookup key are the
    // same; two separate ids would break lookups.
    explicit RecordedColumn(unsigned rowCount) : RecordedColumn(rowCount, QUuid::createUuid()) {}

    bool TracksRuns() const override { return false; }

private:
    RecordedColumn(unsigned rowCount, const QUuid& id) : BenchDataSetColumn(Recorded(rowCount, id), id) {}

    // Static because it runs before the base class is constructed.
    static std::unique_ptr<ZDataSet> Recorded(unsigned rowCount, const QUuid& id)
    {
        QVector<ZDataValue> times;
        QVector<ZDataValue> values;
        times.reserve(static_cast<int>(rowCount));
        values.reserve(static_cast<int>(rowCount));
        for (unsigned i = 0; i < rowCount; ++i) {
            // Row 250 gets time 2.5 and value sin(0.25), about 0.247.
            times.append(ZDataValue(i * 0.01));
            values.append(ZDataValue(std::sin(i * 0.001)));
        }
        return MakeRecordedDataSet(times, values, id);
    }
};

}  // namespace BenchData
