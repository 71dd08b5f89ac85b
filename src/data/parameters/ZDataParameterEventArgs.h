#pragma once

#include "core/events/ZEventArgs.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

namespace ZData {

// Reads one row of the parameter store, live or held for undo, while a row
// event is raised.
class IDataParameterRowAccessor {
public:
    // 0 with the value, 5 without a row, 6 when the row has no entry.
    virtual int GetValue(const QUuid& parameterID, QVariant& value) const = 0;

protected:
    ~IDataParameterRowAccessor() = default;
};

// A run (group 1) or trial (group 2048) row was deleted or restored.
class ZDataParameterRowChangedEventArgs : public ZEventArgs {
public:
    ZDataParameterRowChangedEventArgs(int kind, const QUuid& row, int number, IDataParameterRowAccessor* values)
        : groupKind(kind), rowID(row), rowNumber(number), accessor(values)
    {
    }
    int groupKind;
    QUuid rowID;
    int rowNumber;
    // Not owned; valid only while the event is raised.
    IDataParameterRowAccessor* accessor;
};

class ZDataGroupParameterEventArgs : public ZEventArgs {
public:
    ZDataGroupParameterEventArgs(int kind, const QUuid& parameter) : groupKind(kind), parameterID(parameter) {}
    int groupKind;
    QUuid parameterID;
};

class ZDataParameterNameChangedEventArgs : public ZEventArgs {
public:
    ZDataParameterNameChangedEventArgs(int kind, const QUuid& parameter, const QString& before, const QString& after)
        : groupKind(kind), parameterID(parameter), oldName(before), newName(after)
    {
    }
    int groupKind;
    QUuid parameterID;
    QString oldName;
    QString newName;
};

}  // namespace ZData
