#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInput.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

bool ZDataInput::IsDataSetGrowing() const
{
    return m_dataSet != nullptr && (m_dataSet->IsLive() || m_dataSet->IsMonitoring());
}

double ZDataInput::GetLiveStartValue() const
{
    if (!IsLiveCapable())
        return 0.0;
    // The data set's own first row through the adapters, not the bundle's
    // aligned output, which may not hold it yet.
    ZDataValue first;
    if (ZDataAdapter::GetDependentValue(0, first) != ZDataResultCode::NoError || !first.IsValid())
        return 0.0;
    return first.ToDouble();
}
