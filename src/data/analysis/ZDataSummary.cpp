#include "data/analysis/ZDataSummary.h"

ZDataSummaryDefinition* ZDataSummary::AddChild(ZDataSummaryDefinition* child)
{
    if (auto* entry = dynamic_cast<ZDataSummary*>(child))
        entry->SetName(m_name);
    return ZDataSummaryDefinition::AddChild(child);
}

ZDataSummary* ZDataSummary::GetChildSummary(int index) const
{
    return dynamic_cast<ZDataSummary*>(GetChild(index));
}
