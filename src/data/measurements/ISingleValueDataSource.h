#pragma once

#include "core/events/ZEvent.h"
#include "data/measurements/ZSingleValueChangedEventArgs.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

namespace ZData {

// The face of a column that holds one value instead of data sets (an
// experimental constant or an immediate calculation). Only what the constant
// adapter needs is declared so far; the single-value sources complete it.
// Its deletion is announced by the DataSourceDeleted event of the column face.
class ISingleValueDataSource : public IDataSource {
public:
    // Stores the value in the base unit unless it is no number or already
    // held; always NoError.
    virtual ZDataResultCode SetValue(const ZDataValue& value) = 0;
    // The value held; always NoError.
    virtual ZDataResultCode GetValue(ZDataValue& out) const = 0;

    // Raised with the face as sender after SetValue stored a new value.
    ZEvent<ISingleValueDataSource&, ZSingleValueChangedEventArgs&> ZSingleValueChanged;
};

}  // namespace ZData
