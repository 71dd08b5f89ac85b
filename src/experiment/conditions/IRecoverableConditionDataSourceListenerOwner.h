#pragma once

#include <QtCore/QUuid>

// What a condition gives back to itself when the deletion of its watched
// column is undone: the column and the test settings it had then.
class IRecoverableConditionDataSourceListenerOwner {
public:
    virtual void RecoverDataSource(const QUuid& source, int behavior, double threshold, bool keepPreData,
                                   double dataLengthSeconds) = 0;

protected:
    ~IRecoverableConditionDataSourceListenerOwner() = default;
};
