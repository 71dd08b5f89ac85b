#include "data/measurements/base/ZConfigurableMeasurement.h"

#include "data/datasets/ZDataSet.h"
#include "data/values/DataSourceTypes.h"

ZConfigurableMeasurement::ZConfigurableMeasurement(const QUuid& euid, int genericType, int dataGroup,
                                                   const Settings& settings, bool savedWithWorkbook)
    : ZDataMeasurementFace(euid, genericType, dataGroup, settings, savedWithWorkbook)
{
    ApplyGenericType();
}

ZConfigurableMeasurement::ZConfigurableMeasurement() = default;

ZConfigurableMeasurement::~ZConfigurableMeasurement() = default;

int ZConfigurableMeasurement::GetDataSourceType() const
{
    return ZDataSourceType::Configurable;
}

ZData::IDataEdit* ZConfigurableMeasurement::GetDataEdit(const QUuid& dataSetId)
{
    return GetDataSetByID(dataSetId);
}
