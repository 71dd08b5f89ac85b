#pragma once

#include "data/measurements/base/IDataMeasurement.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace ZData {

// The column of snapshots taken of another column: every snapshot is a data
// set of its own, with a row index as independent variable.
class ISnapshotMeasurement : public IDataMeasurement {
public:
    // A null id is replaced by a new one, which the caller then sees.
    virtual void CreateSnapshotDataSet(const QString& name, QUuid& dataSetId, int dataGroupNumber) = 0;
    virtual void DeleteSnapshotDataSet(const QUuid& dataSetId, bool keepForUndelete) = 0;
    virtual void UndeleteSnapshotDataSet(const QUuid& dataSetId) = 0;
    // 1 or 2.
    virtual int GetSnapshotType() const = 0;
};

}  // namespace ZData
