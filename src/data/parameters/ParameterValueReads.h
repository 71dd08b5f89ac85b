#pragma once

#include "core/text/ZNumberFormatter.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QString>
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

}  // namespace ParameterValueReads
