#pragma once

#include <QtCore/QUuid>
#include <QtCore/QVector>
#include <QtXml/QDomDocument>

#include <cstdlib>
#include <memory>

#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/FakeDataSetContainer.h"
#include "data/storage/ZDataCache.h"
#include "data/values/ZDataValue.h"

namespace FuzzSupport {

// An editable data set of count stored points (x = i, y = 10 i).
inline std::unique_ptr<ZDataSet> MakeStoredDataSet(IDataSetContainer& owner, unsigned count)
{
    auto independent = std::make_unique<ZDataCache>(0);
    auto dependent = std::make_unique<ZDataCache>(0);
    for (unsigned i = 0; i < count; ++i) {
        independent->AppendValue(ZDataValue(double(i)));
        dependent->AppendValue(ZDataValue(10.0 * i));
    }
    return std::make_unique<ZDataSet>(QUuid::createUuid(), 1, 4095, false, 1, independent.release(),
                                      dependent.release(), &owner);
}

// Reads windows of both sides, checking that a read never reports more
// values than the data set holds.
inline void ReadDataSetWindows(const ZDataSet& dataSet)
{
    const unsigned count = dataSet.GetSampleCount();
    if (dataSet.GetCommittedSampleCount() > count)
        std::abort();
    for (const unsigned first : {0u, 5u, count / 2, count > 0 ? count - 1 : 0u}) {
        QVector<ZDataValue> values;
        unsigned n = 64;
        if (dataSet.GetIndependentValues(first, n, values) == ZDataResultCode::NoError &&
            n != static_cast<unsigned>(values.size()))
            std::abort();
        n = 64;
        dataSet.GetDependentValues(first, n, values);
    }
}

// Reads, inserts and removes a point, and saves the data set and its
// transactions, as a session after loading a workbook would.
inline void WorkOut(ZDataSet& dataSet)
{
    ReadDataSetWindows(dataSet);
    dataSet.InsertPoint(0, ZDataValue(-1.0), ZDataValue(-1.0));
    ReadDataSetWindows(dataSet);
    dataSet.RemovePoint(0);
    ReadDataSetWindows(dataSet);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataSet"));
    document.appendChild(element);
    dataSet.SaveToXml(element);
    QDomElement transactions = document.createElement(QStringLiteral("DataSetTransactions"));
    dataSet.SaveTransactions(transactions);
}

}  // namespace FuzzSupport
