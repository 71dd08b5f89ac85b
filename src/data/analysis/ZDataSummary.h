#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>

#include "data/analysis/ZDataSummaryDefinition.h"

namespace Drosk {
class ISensor;
}
namespace ZData {
class IDataInfo;
class IDataSource;
}  // namespace ZData

class ZDataSummary;

// The title of a group entry (kinds 14 to 30); the owner is the entry under
// which a hidden-sources group (kind 30) was made, else null.
struct SummaryGroupHeader {
    QString title;
    ZDataSummary* owner = nullptr;
};

// A run (group 1) or trial (group 2048) parameter listed by a kind-13 entry.
struct SummaryParameter {
    QString name;
    int group = 0;
    QUuid parameterId;
};

// An entry of a data summary the repository filled from a definition: its
// kind, a text (a new child takes its parent's) and the item it lists, by
// kind: 2 to 4 a hardware sensor, 5 a device, 6 an analysed video, 11 a
// data source, 12 a data set (none owned); 13 a parameter record and 14 to
// 30 a group header, both owned by the entry. A child inserted through the
// definition's InsertChild is a plain definition, not an entry.
class ZDataSummary : public ZDataSummaryDefinition {
public:
    explicit ZDataSummary(qint32 kind = RootKind, ZData::IDataSource* source = nullptr);
    ~ZDataSummary() override;

    using ZDataSummaryDefinition::AddChild;
    ZDataSummaryDefinition* AddChild(ZDataSummaryDefinition* child) override;
    // A new entry of the kind (2 to 30) with the parent's text.
    ZDataSummaryDefinition* AddChild(qint32 kind) override;
    // AddChild of the kind, typed; null for kinds outside 2 to 30.
    ZDataSummary* AddEntry(qint32 kind);
    ZDataSummary* GetChildSummary(int index) const;

    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    // The item of the entry's kind; null for the other kinds.
    ZData::IDataSource* GetDataSource() const;
    Drosk::ISensor* GetSensor() const;
    ZData::IDataInfo* GetDataSet() const;
    // The sensor of kinds 2 to 4 or the device of kind 5.
    void* GetHardwareItem() const;
    void* GetKind5Item() const;
    void* GetKind6Item() const;
    const SummaryGroupHeader* GetGroupHeader() const;
    const SummaryParameter* GetParameter() const;
    void SetDataSource(ZData::IDataSource* source) { m_source = source; }
    void SetSensor(Drosk::ISensor* sensor) { m_sensor = sensor; }
    void SetDataSet(ZData::IDataInfo* dataSet) { m_dataSet = dataSet; }
    void SetHardwareItem(void* item) { m_hardwareItem = item; }
    void SetGroupHeader(std::unique_ptr<SummaryGroupHeader> header) { m_header = std::move(header); }
    void SetParameter(std::unique_ptr<SummaryParameter> parameter) { m_parameter = std::move(parameter); }

private:
    ZData::IDataSource* m_source = nullptr;
    Drosk::ISensor* m_sensor = nullptr;
    ZData::IDataInfo* m_dataSet = nullptr;
    void* m_hardwareItem = nullptr;
    std::unique_ptr<SummaryGroupHeader> m_header;
    std::unique_ptr<SummaryParameter> m_parameter;
    QString m_name;
};
