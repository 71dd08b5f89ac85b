#pragma once

#include <QtCore/QUuid>

// What a calculated column asks the calculator about columns the repository
// does not hold (sources the calculator provides itself) and about columns
// the calculator computes on its own.
class ICalculationSourceProvider {
public:
    // False when no provider knows the source; otherwise its type, its number
    // of data sets and whether its data sets follow the runs.
    virtual bool GetExternalSourceInfo(const QUuid& euid, int& type, int& dataSetCount, bool& followsRuns) const = 0;
    // The provider computes that column's data sets itself.
    virtual bool IsExternalSource(const QUuid& euid) const = 0;

protected:
    ~ICalculationSourceProvider() = default;
};
