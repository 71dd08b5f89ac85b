#pragma once

#include <QtCore/QString>

#include "data/analysis/ZDataSummaryDefinition.h"

namespace ZData {
class IDataSource;
}

// An entry of a data summary the repository filled from a definition: its
// kind and, for kind 11, the data source it lists (not owned). A new child
// takes its parent's name.
class ZDataSummary : public ZDataSummaryDefinition {
public:
    explicit ZDataSummary(qint32 kind = RootKind, ZData::IDataSource* source = nullptr)
        : ZDataSummaryDefinition(kind), m_source(source)
    {
    }

    ZDataSummaryDefinition* AddChild(ZDataSummaryDefinition* child) override;
    ZDataSummary* GetChildSummary(int index) const;
    // The data source of a kind-11 entry; null for other kinds.
    ZData::IDataSource* GetDataSource() const { return GetKind() == DataSourceKind ? m_source : nullptr; }
    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

private:
    ZData::IDataSource* m_source;
    QString m_name;
};
