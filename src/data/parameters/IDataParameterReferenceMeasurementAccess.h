#pragma once

#include "core/events/ZEvent.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

#include "data/inputs/ZDataInputSources.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"

class ZDataValue;

namespace ZData {

class IDataInfo;
class IDataMeasurement;

// What a parameter column gives the readers of its single run and trial
// values (parameter adapters, run and trial infos). Results: NoError;
// NoDataConnection when there is no value or the form does not apply to the
// column's kind; InvalidValue when the value is not a number (the value is
// then left empty).
class IDataParameterReferenceMeasurementAccess {
public:
    virtual ~IDataParameterReferenceMeasurementAccess() = default;

    ZEvent<IDataParameterReferenceMeasurementAccess&, ZDataTypeChangedEventArgs&> ZDataTypeChanged;

    virtual QUuid GetParameterID() const = 0;
    virtual ZDataToken GetDataToken() const = 0;
    virtual IDataMeasurement* GetDataMeasurement() = 0;
    virtual IDataInfo* GetRunDataInfo(uint runNumber) = 0;
    virtual IDataInfo* GetTrialDataInfo(uint trialNumber) = 0;
    virtual ZDataResultCode GetRunValueText(uint runNumber, QString& text) = 0;
    virtual ZDataResultCode GetRunValue(uint runNumber, ZDataValue& value) = 0;
    virtual ZDataResultCode GetTrialValueText(uint trialNumber, QString& text) = 0;
    virtual ZDataResultCode GetTrialValue(uint trialNumber, ZDataValue& value) = 0;
};

}  // namespace ZData
