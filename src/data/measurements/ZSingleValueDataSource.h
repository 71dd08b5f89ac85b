#pragma once

#include "data/sources/ZDataSource.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

class ZConstantDataAdapter;

namespace ZData {
class IDataSource;
class ISingleValueDataSource;
class ZSingleValueChangedEventArgs;
}  // namespace ZData

// The implementation base of the columns that hold one value instead of data
// sets: experimental constants and immediate calculations. The value is
// empty until the first SetValue. A column class derives from it and from
// its ZData::ISingleValueDataSource face (ZSingleValueDataSourceFace does
// the forwarding). Whoever deletes the column raises its DataSourceDeleted
// first, so that the constant adapters over it let go of it.
class ZSingleValueDataSource : public ZDataSource {
public:
    // Ignores a value that is no usable number (NaN, empty, imaginary or
    // marked invalid) and one whose number equals the held one exactly;
    // otherwise stores it and announces the old and the new value through
    // RaiseSingleValueChanged. Always NoError.
    virtual ZDataResultCode SetValue(const ZDataValue& value);
    // Copies the value held; always NoError.
    virtual ZDataResultCode GetValue(ZDataValue& out) const;
    // The column's single-value face; null for a column that has none.
    virtual ZData::ISingleValueDataSource* GetSingleValueInterface() = 0;
    // A new, unlinked constant adapter over this column; the caller inserts
    // it into a chain, which then owns it.
    virtual ZConstantDataAdapter* CreateConstantAdapter();
    // Raises the face's ZSingleValueChanged with the record.
    virtual void RaiseSingleValueChanged(ZData::ZSingleValueChangedEventArgs& args) = 0;

    // What raises the type-changing, unit, deleted and number-formatter
    // events a data input follows: the column's face.
    ZData::IDataSource* GetEventSource() { return GetDataSourceInterface(); }

protected:
    explicit ZSingleValueDataSource(const QUuid& euid = QUuid());

private:
    ZDataValue m_value;
};
