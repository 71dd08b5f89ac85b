/*
 * Each entry keeps separate fields for the items it may list, and its kind decides which getter
 * hands one out. The setters do not check the kind, so an item set on an entry of another kind is
 * stored but stays hidden. Entries made through the AddChild overloads or AddEntry take the
 * parent's text as they join.
 */
#include "data/analysis/ZDataSummary.h"

namespace {

constexpr qint32 SummarySensorKind = 2;
constexpr qint32 SummarySpecialSensorKind = 4;
constexpr qint32 SummaryDeviceKind = 5;
constexpr qint32 SummaryAnalysedVideoKind = 6;
constexpr qint32 SummaryDataSetKind = 12;
constexpr qint32 SummaryParameterKind = 13;
constexpr qint32 SummaryFirstGroupKind = 14;

}  // namespace

ZDataSummary::ZDataSummary(qint32 kind, ZData::IDataSource* source) : ZDataSummaryDefinition(kind), m_source(source)
{
}

ZDataSummary::~ZDataSummary() = default;

ZDataSummaryDefinition* ZDataSummary::AddChild(ZDataSummaryDefinition* child)
{
    // A plain definition has no text, so the cast skips it; a null child also casts to null and
    // goes on to the base class.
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
    // The cast holds because the kind overload creates a ZDataSummary or returns null.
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
    return GetKind() >= SummarySensorKind && GetKind() <= SummarySpecialSensorKind ? m_sensor : nullptr;
}

ZData::IDataInfo* ZDataSummary::GetDataSet() const
{
    return GetKind() == SummaryDataSetKind ? m_dataSet : nullptr;
}

void* ZDataSummary::GetHardwareItem() const
{
    if (GetKind() == SummaryDeviceKind)
        return m_hardwareItem;
    // The pointer is a converted ISensor pointer, so cast it back to that type only. Kind 6 gets
    // null here.
    return GetSensor();
}

void* ZDataSummary::GetKind5Item() const
{
    return GetKind() == SummaryDeviceKind ? m_hardwareItem : nullptr;
}

void* ZDataSummary::GetKind6Item() const
{
    return GetKind() == SummaryAnalysedVideoKind ? m_hardwareItem : nullptr;
}

const SummaryGroupHeader* ZDataSummary::GetGroupHeader() const
{
    return GetKind() >= SummaryFirstGroupKind && GetKind() <= LastChildKind ? m_header.get() : nullptr;
}

const SummaryParameter* ZDataSummary::GetParameter() const
{
    return GetKind() == SummaryParameterKind ? m_parameter.get() : nullptr;
}
