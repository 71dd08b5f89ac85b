#pragma once

#include "core/events/ZEventArgs.h"
#include "core/support/ColorValue.h"

#include <QtCore/QUuid>

// The records of a measurement's data-set events, and of the repository's
// colour notice that a measurement raises for one of its data sets.
namespace ZData {

class IDataSource;
class ISensorMeasurement;

class IDataInfo;

class ZDataSetAddedEventArgs : public ZEventArgs {
public:
    ZDataSetAddedEventArgs(const QUuid& id, qint32 groupType, qint32 groupNumber, IDataInfo* set)
        : dataSetId(id), dataGroupType(groupType), dataGroupNumber(groupNumber), dataSet(set)
    {
    }

    QUuid dataSetId;
    qint32 dataGroupType;
    qint32 dataGroupNumber;
    IDataInfo* dataSet;
};

class ZDataSetsTrackRunsChangedEventArgs : public ZEventArgs {
public:
    explicit ZDataSetsTrackRunsChangedEventArgs(bool tracks) : tracksRuns(tracks) {}
    bool tracksRuns;
};

// A single value shown by a data set changed.
class ZDataSetSingletonValueChangedEventArgs : public ZEventArgs {
public:
    ZDataSetSingletonValueChangedEventArgs(const QUuid& id, qint32 groupType, qint32 groupNumber)
        : dataSetId(id), dataGroupType(groupType), dataGroupNumber(groupNumber)
    {
    }

    QUuid dataSetId;
    qint32 dataGroupType;
    qint32 dataGroupNumber;
    // The descriptions of the changed row, where the column has them.
    IDataInfo* firstInfo = nullptr;
    IDataInfo* secondInfo = nullptr;
};

// Independent-variable types: 1 time, 2 row index, 5 another column, 7 and 8
// parameter-based.
class ZIndependentVariableTypeChangedEventArgs : public ZEventArgs {
public:
    ZIndependentVariableTypeChangedEventArgs(qint32 before, qint32 after) : oldType(before), newType(after) {}

    qint32 oldType;
    qint32 newType;
};

class ZSensorMeasurementEventArgs : public ZEventArgs {
public:
    explicit ZSensorMeasurementEventArgs(ISensorMeasurement* measurement) : sensorMeasurement(measurement) {}
    ISensorMeasurement* sensorMeasurement;
};

class ZDataSourceColorChangedEventArgs : public ZEventArgs {
public:
    ZDataSourceColorChangedEventArgs(IDataSource* changed, const QUuid& id, ColorValue newColor)
        : source(changed), dataSetId(id), color(newColor)
    {
    }
    IDataSource* source;
    QUuid dataSetId;
    ColorValue color;
};

}  // namespace ZData
