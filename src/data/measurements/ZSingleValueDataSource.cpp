#include "data/measurements/ZSingleValueDataSource.h"

#include "data/adapters/ZConstantDataAdapter.h"
#include "data/measurements/ZSingleValueChangedEventArgs.h"

ZSingleValueDataSource::ZSingleValueDataSource(const QUuid& euid) : ZDataSource(euid) {}

ZDataResultCode ZSingleValueDataSource::SetValue(const ZDataValue& value)
{
    if (!value.IsValid())
        return ZDataResultCode::NoError;
    // Only a held number can be equal: an empty value holds 0.0 as well, and
    // taking that for equal would leave a new constant empty when it is set
    // to 0.
    if (m_value.IsPresent() && m_value.ToDouble() == value.ToDouble())
        return ZDataResultCode::NoError;
    ZData::ZSingleValueChangedEventArgs args(m_value, value);
    m_value = value;
    RaiseSingleValueChanged(args);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZSingleValueDataSource::GetValue(ZDataValue& out) const
{
    out = m_value;
    return ZDataResultCode::NoError;
}

ZConstantDataAdapter* ZSingleValueDataSource::CreateConstantAdapter()
{
    return new ZConstantDataAdapter(this);
}
