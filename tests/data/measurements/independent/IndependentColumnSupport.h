#pragma once

#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/FakeDataMeasurement.h"
#include "data/repository/RepositoryFixture.h"
#include "data/storage/StagingFolder.h"

#include <gtest/gtest.h>

#include <QtCore/QVector>

#include <initializer_list>
#include <vector>

namespace TestSupport {

// The values of a data set's independent side, as doubles.
inline std::vector<double> IndependentValues(const ZDataSet& dataSet)
{
    std::vector<double> values;
    for (unsigned i = 0; i < dataSet.GetSampleCount(); ++i) {
        ZDataValue value;
        dataSet.GetIndependentValue(i, value);
        values.push_back(value.ToDouble());
    }
    return values;
}

inline QVector<ZDataValue> Values(std::initializer_list<double> numbers)
{
    QVector<ZDataValue> values;
    for (double number : numbers)
        values.append(ZDataValue(number));
    return values;
}

// A real repository with source columns that the independent columns can
// follow: each source is registered with the repository, which owns it.
class IndependentColumnTest : public RepositoryTest {
protected:
    FakeDataMeasurement* AddSource(bool live = false)
    {
        auto* source = Add<FakeDataMeasurement>();
        source->live = live;
        return source;
    }

    // A run data set of the source holding the values; with a period its
    // independent values are kept as an interval storage.
    ZDataSet* AddRun(FakeDataMeasurement& source, const QUuid& id, int runNumber, std::initializer_list<double> values,
                     double period = 0.0)
    {
        IDataStorage* independent = nullptr;
        IDataStorage* dependent = nullptr;
        source.CreateStorages(1, 1, independent, dependent, period, period > 0.0);
        QUuid made;
        source.CreateDataSetWithStorages(made, ZDataMeasurement::RunGroupType, runNumber, id, QString(), 1, false,
                                         independent, dependent, QString());
        ZDataSet* dataSet = source.GetDataSetByID(made);
        EXPECT_NE(dataSet, nullptr);
        if (dataSet != nullptr && values.size() > 0) {
            EXPECT_EQ(dataSet->AppendPoints(Values(values), Values(values), true), ZDataResultCode::NoError);
        }
        return dataSet;
    }

    StagingFolder staging;
};

}  // namespace TestSupport
