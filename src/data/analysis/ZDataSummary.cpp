#include "data/analysis/ZDataSummary.h"

namespace {

constexpr qint32 SensorKind = 2;
constexpr qint32 SpecialSensorKind = 4;
constexpr qint32 HardwareItemKind = 5;
constexpr qint32 AnalysisObjectKind = 6;
constexpr qint32 DataSetKind = 12;

}  // namespace

ZDataSummary::ZDataSummary(qint32 kind, ZData::IDataSource* source) : ZDataSummaryDefinition(kind), m_source(source)
{
}

ZDataSummary::~ZDataSummary() = default;

ZDataSummaryDefinition* ZDataSummary::AddChild(ZDataSummaryDefinition* child)
{
    if (auto* entry = dynamic_cast<ZDataSummary*>(child))
        entry->SetName(m_name);
    return ZDataSummaryDefinition::AddChild(child);
}

ZDataSummaryDefinition* ZDataSummary::AddChild(qint32 kind)
{
    if (kind < FirstChildKind || kind > LastChildKind)
        return nullptr;
    return AddChild(new ZDataSummary(kind));
}

ZDataSummary* ZDataSummary::AddEntry(qint32 kind)
{
    return static_cast<ZDataSummary*>(AddChild(kind));
}

ZDataSummary* ZDataSummary::GetChildSummary(int index) const
{
    return dynamic_cast<ZDataSummary*>(GetChild(index));
}

ZData::IDataSource* ZDataSummary::GetDataSource() const
{
    return GetKind() == DataSourceKind ? m_source : nullptr;
}

Drosk::ISensor* ZDataSummary::GetSensor() const
{
    return GetKind() == SensorKind || GetKind() == SpecialSensorKind ? m_sensor : nullptr;
}

ZData::IDataInfo* ZDataSummary::GetDataSet() const
{
    return GetKind() == DataSetKind ? m_dataSet : nullptr;
}

void* ZDataSummary::GetHardwareItem() const
{
    return GetKind() == HardwareItemKind || GetKind() == AnalysisObjectKind ? m_hardwareItem : nullptr;
}
