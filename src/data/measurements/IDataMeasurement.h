#pragma once

#include "core/events/ZEvent.h"
#include "data/measurements/ZDataSetUndeletedEventArgs.h"
#include "data/sources/IDataSource.h"

namespace ZData {

// The face of a measurement column. Only what its data sets need is
// declared so far; the column interfaces complete it.
class IDataMeasurement : public IDataSource {
public:
    // Whether a data set of the column may be renamed by itself, when no run
    // carries its name.
    virtual bool PermitsDataSetRenaming() const = 0;

    // Raised by a data set of the measurement after it was renamed.
    ZEvent<IDataMeasurement&, ZDataSetUndeletedEventArgs&> ZDataSetRestored;
};

}  // namespace ZData
