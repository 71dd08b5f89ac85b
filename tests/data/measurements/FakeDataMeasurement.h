#pragma once

#include "data/measurements/IDataMeasurement.h"
#include "data/storage/DataSourceTypes.h"

namespace TestSupport {

// A measurement column with fixed answers.
class FakeDataMeasurement : public ZData::IDataMeasurement {
public:
    quint32 GetDataSourceType() const override { return type; }
    bool PermitsDataSetRenaming() const override { return permitsRenaming; }

    quint32 type = ZDataSourceType::SensorMeasurement;
    bool permitsRenaming = false;
};

}  // namespace TestSupport
