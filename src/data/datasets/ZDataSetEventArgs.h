/*
 * Carries the details of a data set's start time, deletion, name and symbol events to handlers as
 * public fields that the constructors fill from their arguments.
 */
#pragma once

#include "core/events/ZEventArgs.h"
#include "data/values/ZDataSymbol.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

// A forward declaration is enough, since the pointer is only stored here.
class ZDataSet;

// The records of a data set's events other than the change notice.
namespace ZData {

class ZDataStartTimeChangedEventArgs : public ZEventArgs {
public:
    explicit ZDataStartTimeChangedEventArgs(const QDateTime& time) : startTime(time) {}

    QDateTime startTime;
};

class ZDataSetDeletedEventArgs : public ZEventArgs {
public:
    ZDataSetDeletedEventArgs(const QUuid& id, ZDataSet* set, bool kept)
        : dataSetId(id), dataSet(set), keptForUndelete(kept)
    {
    }

    QUuid dataSetId;
    // A bare pointer that this record never deletes; dataSetId names the set without dereferencing
    // it.
    ZDataSet* dataSet;
    bool keptForUndelete;
};

class ZDataSetNameChangedEventArgs : public ZEventArgs {
public:
    explicit ZDataSetNameChangedEventArgs(const QString& newName) : name(newName) {}

    QString name;
};

class ZDataSymbolChangedEventArgs : public ZEventArgs {
public:
    explicit ZDataSymbolChangedEventArgs(const ZDataSymbol& newSymbol) : symbol(newSymbol) {}

    // A copy: handlers may keep it.
    ZDataSymbol symbol;
};

}  // namespace ZData
