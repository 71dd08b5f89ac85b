#pragma once

#include "core/events/ZEvent.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/single/ZSingleValueChangedEventArgs.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataSymbol.h"
#include "data/values/ZDataValue.h"

class ZConstantDataAdapter;

namespace ZData {

// The face of a column that holds one value instead of data sets (an
// experimental constant or an immediate calculation). Its deletion is
// announced by the DataSourceDeleted event of the column face.
class ISingleValueDataSource : public IDataSource {
public:
    // Stores the value in the base unit unless it is no number or already
    // held; always NoError.
    virtual ZDataResultCode SetValue(const ZDataValue& value) = 0;
    // The value in the default (display) unit; passes unconverted when the
    // two units do not convert.
    virtual ZDataResultCode SetValueInDefaultUnits(const ZDataValue& value) = 0;
    // InvalidOperation, the value unchanged, when unit and base unit do not
    // convert.
    virtual ZDataResultCode SetValueInUnit(const ZDataValue& value, int unit) = 0;
    // The value held; always NoError.
    virtual ZDataResultCode GetValue(ZDataValue& out) const = 0;
    // In the default unit, or in the base unit when the two do not convert;
    // always NoError.
    virtual ZDataResultCode GetValueInDefaultUnits(ZDataValue& out) const = 0;
    // InvalidOperation, with the unconverted value, when the units do not
    // convert.
    virtual ZDataResultCode GetValueInUnit(ZDataValue& out, int unit) const = 0;
    // Raises ZDataSymbolChanged when the symbol is the first one given or
    // differs in shape or colour.
    virtual void SetDataSymbol(const ZDataSymbol& symbol) = 0;
    // The first read without an assigned symbol takes the next automatic
    // one, without an event.
    virtual const ZDataSymbol& GetDataSymbol() = 0;
    // A new, unlinked constant adapter over this column; the caller inserts
    // it into a chain, which then owns it.
    virtual ZConstantDataAdapter* CreateConstantAdapter() = 0;

    // Raised with the face as sender after SetValue stored a new value.
    ZEvent<ISingleValueDataSource&, ZSingleValueChangedEventArgs&> ZSingleValueChanged;
    ZEvent<ISingleValueDataSource&, ZDataSymbolChangedEventArgs&> ZDataSymbolChanged;
};

}  // namespace ZData
