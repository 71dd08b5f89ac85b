/*
 * Pairs a data set's id with a raw IDataInfo pointer, which this object never deletes.
 */
#pragma once

#include "core/events/ZEventArgs.h"

#include <QtCore/QUuid>

namespace ZData {

class IDataInfo;

class ZDataSetUndeletedEventArgs : public ZEventArgs {
public:
    ZDataSetUndeletedEventArgs(const QUuid& id, IDataInfo* set) : dataSetId(id), dataSet(set) {}

    QUuid dataSetId;
    IDataInfo* dataSet;
};

}  // namespace ZData
