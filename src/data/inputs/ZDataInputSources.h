#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "core/support/ZExperimentUIDManager.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/IDataMeasurement.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QUuid>

class ZDataSetAdapter;

// What a bundle input needs of the columns it binds to beyond the faces the
// measurements declare so far: a measurement's data sets with their events,
// the user-entered column's type notice and the independent measurements'
// associations. The measurement faces take these over when they are
// completed; until then the measurement columns implement them here.
namespace ZData {

class IDataInfo;
class IDataRead;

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

class ZDataSetSingletonValueChangedEventArgs : public ZEventArgs {
public:
    ZDataSetSingletonValueChangedEventArgs(const QUuid& id, qint32 groupType, qint32 groupNumber)
        : dataSetId(id), dataGroupType(groupType), dataGroupNumber(groupNumber)
    {
    }

    QUuid dataSetId;
    qint32 dataGroupType;
    qint32 dataGroupNumber;
};

// Independent-variable types: 1 time, 2 row index, 5 another column, 7 and 8
// parameter-based.
class ZIndependentVariableTypeChangedEventArgs : public ZEventArgs {
public:
    ZIndependentVariableTypeChangedEventArgs(qint32 before, qint32 after) : oldType(before), newType(after) {}

    qint32 oldType;
    qint32 newType;
};

// Value types: 0 not yet known, 1 numbers, 2 text.
class ZDataTypeChangedEventArgs : public ZEventArgs {
public:
    ZDataTypeChangedEventArgs(qint32 before, qint32 after) : oldType(before), newType(after) {}

    qint32 oldType;
    qint32 newType;
};

// A measurement column with its data sets, as its bundle inputs read it.
// Every event has the face as sender.
class IDataSetMeasurement : public IDataMeasurement {
public:
    // The reader of that data set; null when the column has none.
    virtual IDataRead* GetDataRead(const QUuid& dataSetId) = 0;
    virtual QUuid GetCurrentDataSetID() const = 0;
    // Null when the column has no such data set.
    virtual IDataInfo* GetDataSet(const QUuid& dataSetId) = 0;
    // A new, unlinked adapter reading that data set, owned by the caller;
    // null when the column has no such data set.
    virtual ZDataSetAdapter* CreateDataSetAdapter(const QUuid& dataSetId) = 0;
    // 1 time, 2 row index, 5 another column, 7 and 8 parameter-based.
    virtual qint32 GetIndependentVariableType() const = 0;
    // The independent-variable type of one data set, or of the column, with
    // the EUID of the column that provides the independent values.
    virtual qint32 GetDataSetIndependentVariable(const QUuid& dataSetId, QUuid& sourceId) const = 0;
    virtual qint32 GetIndependentVariable(QUuid& sourceId) const = 0;
    // In the base unit; UndefinedResult with both values empty when the
    // column knows none.
    virtual ZDataResultCode GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const = 0;

    ZEvent<IDataSetMeasurement&, ZDataSetAddedEventArgs&> ZDataSetAdded;
    ZEvent<IDataSetMeasurement&, ZDataSetDeletedEventArgs&> ZDataSetDeleted;
    ZEvent<IDataSetMeasurement&, ZDataSetSingletonValueChangedEventArgs&> ZDataSetSingletonValueChanged;
    ZEvent<IDataSetMeasurement&, ZIndependentVariableTypeChangedEventArgs&> ZIndependentVariableTypeChanged;
};

// The user-entered column's notice that its values turned from numbers to
// text or back.
class IUserEnteredDataMeasurement {
public:
    ZEvent<IUserEnteredDataMeasurement&, ZDataTypeChangedEventArgs&> ZDataTypeChanged;

protected:
    ~IUserEnteredDataMeasurement() = default;
};

// An independent column (time, row index) a bundle keeps for itself: it
// records which columns are shown against it.
class IIndependentMeasurement {
public:
    // Kinds of independent values.
    enum Kind : int { TimeKind = 1, DateTimeKind = 2, IndexKind = 3, WavelengthKind = 4 };

    virtual int GetIndependentKind() const = 0;
    virtual void AddAssociation(const ZDataToken& token) = 0;
    virtual void RemoveAssociation(const ZDataToken& token) = 0;
    // Moves the association of the old token to another data set of the
    // same column (null: none).
    virtual void UpdateAssociationDataSet(const ZDataToken& oldToken, const QUuid& newDataSetId) = 0;

protected:
    ~IIndependentMeasurement() = default;
};

// The EUID that stands for any source in token matching: one random id per
// process. The repository's any-source token carries the same id.
inline const QUuid& AnySourceEUID()
{
    static const QUuid id = ZExperimentUIDManager::Instance().CreateUID();
    return id;
}

}  // namespace ZData
