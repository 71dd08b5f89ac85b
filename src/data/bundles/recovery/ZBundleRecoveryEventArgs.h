#pragma once

#include "core/events/ZEventArgs.h"

#include <QtCore/QUuid>

namespace ZData {

class IDataInfo;
class IDataSource;

// The data set an input read was deleted; recoverable while it is kept for
// undo.
class ZInputDataSetDeletedEventArgs : public ZEventArgs {
public:
    ZInputDataSetDeletedEventArgs(int input, const QUuid& id, IDataInfo* set, bool canRecover)
        : inputIndex(input), dataSetId(id), dataSet(set), recoverable(canRecover)
    {
    }

    int inputIndex;
    QUuid dataSetId;
    IDataInfo* dataSet;
    bool recoverable;
};

// An input's column was deleted; recoverable while it is kept for undo.
class ZInputDataSourceDeletedEventArgs : public ZEventArgs {
public:
    ZInputDataSourceDeletedEventArgs(int input, IDataSource* deleted, bool canRecover)
        : inputIndex(input), source(deleted), recoverable(canRecover)
    {
    }

    int inputIndex;
    IDataSource* source;
    bool recoverable;
};

// An input's column is being replaced by one of another type, or the
// change ended and the input was put back.
class ZInputDataSourceTypeChangingEventArgs : public ZEventArgs {
public:
    ZInputDataSourceTypeChangingEventArgs(int input, IDataSource* oldOne, IDataSource* newOne, const QUuid& before)
        : inputIndex(input), oldSource(oldOne), newSource(newOne), dataSetIdBefore(before)
    {
    }

    int inputIndex;
    IDataSource* oldSource;
    IDataSource* newSource;
    QUuid dataSetIdAfter;
    QUuid dataSetIdBefore;
};

}  // namespace ZData
