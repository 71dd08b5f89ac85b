#pragma once

#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QUuid>
#include <QtCore/QVector>

namespace ZData {

class IDataInfo;

// Edits one column's values. Implemented by data sets; every adapter of a
// chain passes the edits up to the data set it reads, converting or refusing
// them on the way. Each edit answers a result code; an adapter without an
// upstream data set answers NoDataConnection. Indices are unsigned. The face
// has no destructor: nothing is deleted through it.
class IDataEdit {
public:
    // The data information of the same column, as the reader gives it.
    virtual IDataInfo* GetDataInfo() = 0;

    // Overwrites the point at index when there is one, else inserts there.
    virtual ZDataResultCode WriteStringPoint(unsigned index, const ZDataValue& independent,
                                             const ZStringDataValue& text) = 0;
    virtual ZDataResultCode WritePoint(unsigned index, const ZDataValue& independent,
                                       const ZDataValue& dependent) = 0;
    // Overwrites or inserts at the place of the independent value.
    virtual ZDataResultCode WritePointAtValue(const ZDataValue& independent, const ZDataValue& dependent) = 0;

    virtual ZDataResultCode AppendStringPoint(const ZDataValue& independent, const ZStringDataValue& text) = 0;
    virtual ZDataResultCode AppendPoint(const ZDataValue& independent, const ZDataValue& dependent) = 0;
    virtual ZDataResultCode AppendPoints(const QVector<ZDataValue>& independent,
                                         const QVector<ZDataValue>& dependent) = 0;

    virtual ZDataResultCode InsertStringPoint(unsigned index, const ZDataValue& independent,
                                              const ZStringDataValue& text) = 0;
    virtual ZDataResultCode InsertPoint(unsigned index, const ZDataValue& independent,
                                        const ZDataValue& dependent) = 0;
    virtual ZDataResultCode InsertPoints(unsigned index, const QVector<ZDataValue>& independent,
                                         const QVector<ZDataValue>& dependent) = 0;

    virtual ZDataResultCode SetStringPoint(unsigned index, const ZDataValue& independent,
                                           const ZStringDataValue& text) = 0;
    virtual ZDataResultCode SetPoint(unsigned index, const ZDataValue& independent,
                                     const ZDataValue& dependent) = 0;
    // Block writes from start.
    virtual ZDataResultCode SetPoints(unsigned start, const QVector<ZDataValue>& independent,
                                      const QVector<ZDataValue>& dependent) = 0;
    virtual ZDataResultCode SetDependentValues(unsigned start, const QVector<ZDataValue>& dependent) = 0;

    // Empties one point, or the points first to last.
    virtual ZDataResultCode ClearPoint(unsigned index) = 0;
    virtual ZDataResultCode ClearRange(unsigned first, unsigned last) = 0;
    virtual ZDataResultCode DeleteAll() = 0;
    virtual ZDataResultCode RemovePoint(unsigned index) = 0;

    // Removes the points first to last; with keepForRecovery the removed
    // values are kept and transactionId receives the handle that recovers them.
    virtual ZDataResultCode DeleteBlock(QUuid& transactionId, unsigned first, unsigned last,
                                        bool keepForRecovery) = 0;
    virtual ZDataResultCode RecoverDeletedBlock(const QUuid& transactionId) = 0;
    // Marks the points first to last excluded or included again;
    // transactionId receives the handle that undoes the change.
    virtual ZDataResultCode ExcludeRange(QUuid& transactionId, unsigned first, unsigned last) = 0;
    virtual ZDataResultCode IncludeRange(QUuid& transactionId, unsigned first, unsigned last) = 0;
    virtual ZDataResultCode UndoExclusion(const QUuid& transactionId) = 0;

protected:
    ~IDataEdit() = default;
};

}  // namespace ZData
