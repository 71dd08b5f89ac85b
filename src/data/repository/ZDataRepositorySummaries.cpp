#include "data/repository/ZDataRepository.h"

#include <QtCore/QDebug>

#include "data/analysis/ZDataSummary.h"
#include "data/analysis/ZDataSummaryDefinition.h"
#include "data/sources/ZDataSource.h"

void ZDataRepository::ConstructDataSummary(ZDataSummary* summary, ZDataSummaryDefinition* definition, int, int,
                                           int, int, const QList<int>&)
{
    if (!summary)
        return;
    summary->Clear();
    if (!definition)
        return;
    for (int index = 0; index < definition->GetChildCount(); ++index) {
        const qint32 kind = definition->GetChild(index)->GetKind();
        if (kind != ZDataSummaryDefinition::DataSourceKind) {
            qWarning().noquote() << QStringLiteral(
                                        "ZDataRepository::ConstructDataSummaryGroup: Unexpected data summary type %1 "
                                        "in data summary")
                                        .arg(kind);
            continue;
        }
        for (ZDataSource* source : m_dataSources)
            if (!source->IsDeleted())
                summary->AddChild(new ZDataSummary(kind, source->GetDataSourceInterface()));
    }
}
