#pragma once

#include "core/text/ZNumberFormatter.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/parameters/IDataParameterReferenceMeasurementAccess.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

// How parameter columns answer a value read from the parameter manager.
namespace ParameterValueReads {

// NoDataConnection for a failed read or a null or empty value.
inline ZDataResultCode AsText(int result, const QVariant& value, QString& text)
{
    text.clear();
    if (result != 0 || value.isNull())
        return ZDataResultCode::NoDataConnection;
    text = value.toString();
    return text.isEmpty() ? ZDataResultCode::NoDataConnection : ZDataResultCode::NoError;
}

// InvalidValue, and the value cleared, for text that is not a number.
inline ZDataResultCode AsNumber(ZDataResultCode textResult, const QString& text, ZDataValue& value)
{
    value = ZDataValue();
    if (textResult != ZDataResultCode::NoError)
        return textResult;
    bool error = false;
    const double number = ZNumberFormatter::ParseNumberLocal(text, &error);
    if (error)
        return ZDataResultCode::InvalidValue;
    value = ZDataValue(number);
    return ZDataResultCode::NoError;
}

// The parameter's value for that trial as text; NoDataConnection without a
// manager.
inline ZDataResultCode TrialValueText(const ZData::IDataParameterControl* manager, uint trialNumber,
                                      const QUuid& parameterID, QString& text)
{
    QVariant value;
    if (manager == nullptr)
        return AsText(1, value, text);
    return AsText(manager->GetDataParameterValueByTrialNumber(value, trialNumber, parameterID), value, text);
}

// The column's run or trial text read as a number.
inline ZDataResultCode RunValueAsNumber(ZData::IDataParameterReferenceMeasurementAccess& column, uint runNumber,
                                        ZDataValue& value)
{
    QString text;
    const ZDataResultCode result = column.GetRunValueText(runNumber, text);
    return AsNumber(result, text, value);
}

inline ZDataResultCode TrialValueAsNumber(ZData::IDataParameterReferenceMeasurementAccess& column, uint trialNumber,
                                          ZDataValue& value)
{
    QString text;
    const ZDataResultCode result = column.GetTrialValueText(trialNumber, text);
    return AsNumber(result, text, value);
}

}  // namespace ParameterValueReads
