#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "core/support/ZExperimentUIDManager.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QUuid>

// What a bundle input needs of the columns it binds to beyond the
// measurement face: the user-entered column's type notice and the
// independent measurements' associations. Those columns' faces take these
// over when they are built.
namespace ZData {

class IDataInfo;

// Value types: 0 not yet known, 1 numbers, 2 text.
class ZDataTypeChangedEventArgs : public ZEventArgs {
public:
    ZDataTypeChangedEventArgs(qint32 before, qint32 after) : oldType(before), newType(after) {}

    qint32 oldType;
    qint32 newType;
};

// The user-entered column's own face, reached from its measurement face by
// cast: its data sets made by number or one after the other, removed and
// restored by id or alias id, its declared data type, whether its data sets
// follow the runs, and the notice that its values turned from numbers to
// text or back.
class IUserEnteredDataMeasurement {
public:
    ZEvent<IUserEnteredDataMeasurement&, ZDataTypeChangedEventArgs&> ZDataTypeChanged;

    // Nothing (and a null id) when a data set of that number exists.
    virtual void CreateDataSetForNumber(QUuid& dataSetId, const QString& name, unsigned dataGroupNumber) = 0;
    // The next free data set, or a new run's; null when none could be made.
    virtual IDataInfo* CreateNextDataSet(QUuid& dataSetId, const QString& name) = 0;
    virtual void DeleteUserDataSet(const QUuid& dataSetOrAliasId, bool keepForUndelete) = 0;
    virtual void UndeleteUserDataSet(const QUuid& dataSetOrAliasId) = 0;
    // 1 numbers, 2 text, 3 decided from the values.
    virtual void SetDataType(int type) = 0;
    virtual void SetDataSetsTrackRuns(bool track) = 0;
    virtual void SetDataSetCreationFollowsRuns(bool follows) = 0;
    virtual void SetDataSetDeletionFollowsRuns(bool follows) = 0;
    virtual void SetNewDataSetCopiesPriorDataSet(bool copies) = 0;
    virtual bool GetDataSetCreationFollowsRuns() const = 0;
    virtual bool GetDataSetDeletionFollowsRuns() const = 0;
    virtual bool GetNewDataSetCopiesPriorDataSet() const = 0;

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
