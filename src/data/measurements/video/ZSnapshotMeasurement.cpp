#include "data/measurements/video/ZSnapshotMeasurement.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "core/support/XmlAttributes.h"
#include "core/support/ZExperimentUIDManager.h"
#include "core/text/LabelTemplates.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/MeasurementConstants.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSource.h"
#include "data/storage/ZIndexCache.h"

namespace {

using SnapshotChannelDelegate = ZOneArgDelegate<ZSnapshotMeasurement, ZSnapshotMeasurement, ZData::IDataSource&>;
using SnapshotNameDelegate =
    ZTwoArgDelegate<ZSnapshotMeasurement, ZSnapshotMeasurement, ZData::IDataSource&, ZData::ZNameChangedEventArgs&>;

const QString kNaturalTypeAttribute = QStringLiteral("NaturalIndependentVarType");
const QString kNaturalSourceAttribute = QStringLiteral("NaturalIndependentDataSourceID");
const QString kBaseSourceAttribute = QStringLiteral("BaseSourceID");
const QString kSnapshotTypeAttribute = QStringLiteral("MeasurementSnapshotType");

constexpr int kRowIndexType = 2;
constexpr int kOtherColumnType = 5;
constexpr uint kJoinChannelFlag = 1;

ZData::IDataSource* FindSource(const QUuid& euid)
{
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository != nullptr && !euid.isNull() ? repository->GetDataSource(euid) : nullptr;
}

}  // namespace

ZSnapshotMeasurement::ZSnapshotMeasurement(const QUuid& euid, int genericType, const QUuid& baseSourceId,
                                           int snapshotType)
    : ZComputedColumnFace(euid),
      m_independentVariableType(kRowIndexType),
      m_valueStorageKind(kNumberKind),
      m_baseSourceId(baseSourceId),
      m_snapshotType(snapshotType)
{
    SetGenericTypeAndUnits(genericType, GetBaseUnit(), true, false, 0);
    SetDataGroup(DataGroupForSnapshotType(snapshotType));
    ConnectToBaseSource();
}

ZSnapshotMeasurement::ZSnapshotMeasurement()
    : ZComputedColumnFace(QUuid()), m_independentVariableType(0), m_valueStorageKind(0), m_snapshotType(0)
{
    SetDataGroup(NoDataGroupType);
}

ZSnapshotMeasurement::~ZSnapshotMeasurement()
{
    if (ZData::IDataSource* source = m_connected ? FindSource(m_baseSourceId) : nullptr)
        SetFollowingBaseSource(*source, false);
}

int ZSnapshotMeasurement::DataGroupForSnapshotType(int snapshotType)
{
    switch (snapshotType) {
    case 1:
        return 11;
    case 2:
        return FftSnapshotGroupType;
    default:
        return NoDataGroupType;
    }
}

// ---- The base source ----

void ZSnapshotMeasurement::ConnectToBaseSource()
{
    ZData::IDataSource* source = FindSource(m_baseSourceId);
    const ZDataSource* object = ZData::IRepository::GetDataSourceObject(source);
    if (source == nullptr || object == nullptr)
        return;
    SetFollowingBaseSource(*source, true);
    m_channelIdName = object->GetChannelIDName();
    m_showChannelId = object->GetShowChannelIDName();
    m_channelIdInSymbol = object->GetChannelIDInSymbol();
}

void ZSnapshotMeasurement::SetFollowingBaseSource(ZData::IDataSource& source, bool follow)
{
    SetSubscribed(source.ChannelNameChanged, SnapshotChannelDelegate(this, &ZSnapshotMeasurement::OnBaseSourceChannelChanged),
                  follow);
    SetSubscribed(source.NameChanged, SnapshotNameDelegate(this, &ZSnapshotMeasurement::OnBaseSourceNameChanged), follow);
    m_connected = follow;
}

void ZSnapshotMeasurement::OnBaseSourceChannelChanged(ZData::IDataSource& source)
{
    const bool show = source.GetShowChannelIDName();
    if (show == m_showChannelId)
        return;
    m_channelIdName = source.GetChannelIDName();
    m_showChannelId = show;
    RaiseChannelNameChanged();
}

void ZSnapshotMeasurement::OnBaseSourceNameChanged(ZData::IDataSource& source, ZData::ZNameChangedEventArgs& args)
{
    const ZDataSource* object = ZData::IRepository::GetDataSourceObject(&source);
    if (args.nameKind != kSymbolKind || object == nullptr)
        return;
    const bool inSymbol = object->GetChannelIDInSymbol();
    if (inSymbol == m_channelIdInSymbol)
        return;
    const QString oldName = GetDisplaySymbolName();
    m_channelIdInSymbol = inSymbol;
    m_channelIdName = object->GetChannelIDName();
    ZData::ZNameChangedEventArgs renamed(oldName, GetDisplaySymbolName(), kSymbolKind);
    RaiseNameChanged(renamed);
}

// ---- Snapshots ----

void ZSnapshotMeasurement::CreateSnapshotDataSet(const QString& name, QUuid& dataSetId, int dataGroupNumber)
{
    if (dataSetId.isNull())
        dataSetId = ZExperimentUIDManager::Instance().CreateUID();
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return;
    IDataStorage* independent = repository->CreateIndexCache();
    IDataStorage* dependent = repository->CreateDataCache(m_valueStorageKind, 0, kEpsilon, false, false);
    auto* dataSet = new ZDataSet(dataSetId, dataGroupNumber, GetDataGroup(), false, m_independentVariableType,
                                 independent, dependent, this);
    dataSet->SetName(name);
    AddDataSetInternal(dataSet);
}

ZData::IDataEdit* ZSnapshotMeasurement::GetDataEdit(const QUuid& dataSetId)
{
    return GetDataSetByID(dataSetId);
}

void ZSnapshotMeasurement::SetShowChannelIDName(bool show)
{
    if (show == m_showChannelId)
        return;
    m_showChannelId = show;
    RaiseChannelNameChanged();
}

int ZSnapshotMeasurement::GetDataSetIndependentVariable(const QUuid&, QUuid& euid) const
{
    return GetIndependentVariable(euid);
}

int ZSnapshotMeasurement::GetIndependentVariable(QUuid& euid) const
{
    euid = m_naturalIndependentSourceId;
    return m_naturalIndependentVariableType;
}

void ZSnapshotMeasurement::SetIndependentVariableType(int type)
{
    m_naturalIndependentVariableType = type;
    if (type != kOtherColumnType)
        m_naturalIndependentSourceId = QUuid();
}

void ZSnapshotMeasurement::SetIndependentVariableSource(const QUuid& euid)
{
    m_naturalIndependentVariableType = kOtherColumnType;
    m_naturalIndependentSourceId = euid;
}

// ---- Names ----

QString ZSnapshotMeasurement::GetDisplayLongName() const
{
    return m_showChannelId ? FormatNameWithChannel(GetLongName(), m_channelIdName, false, false) : GetLongName();
}

QString ZSnapshotMeasurement::GetDisplayShortName() const
{
    return m_showChannelId ? FormatNameWithChannel(GetShortName(), m_channelIdName, false, false) : GetShortName();
}

QString ZSnapshotMeasurement::GetDisplaySymbolName() const
{
    return m_channelIdInSymbol ? FormatNameWithChannel(GetSymbolName(), m_channelIdName, true, false)
                               : GetSymbolName();
}

QString ZSnapshotMeasurement::GetName(int kind, uint flags) const
{
    QString name = GetNameByKind(kind);
    if ((flags & kJoinChannelFlag) != 0)
        name = FormatNameWithChannel(name, m_channelIdName, kind == kSymbolKind, false);
    if ((flags & kAppendUnitsFlag) != 0)
        name = AppendUnitsToName(name, GetUnitName(), kind == kSymbolKind);
    return name;
}

// ---- XML ----

void ZSnapshotMeasurement::SaveToXml(QDomElement& element) const
{
    ZDataMeasurement::SaveToXml(element);
    WriteIntAttribute(element, kStorageKindAttribute, m_valueStorageKind);
    WriteIntAttribute(element, kIndependentTypeAttribute, m_independentVariableType);
    WriteIntAttribute(element, kNaturalTypeAttribute, m_naturalIndependentVariableType);
    element.setAttribute(kNaturalSourceAttribute, m_naturalIndependentSourceId.toString());
    element.setAttribute(kBaseSourceAttribute, m_baseSourceId.toString());
    WriteIntAttribute(element, kSnapshotTypeAttribute, m_snapshotType);
}

bool ZSnapshotMeasurement::LoadFromXml(const QDomElement& element)
{
    if (!ZDataMeasurement::LoadFromXml(element))
        return false;
    ReadIntAttribute(element, kStorageKindAttribute, m_valueStorageKind);
    ReadIntAttribute(element, kIndependentTypeAttribute, m_independentVariableType);
    ReadIntAttribute(element, kNaturalTypeAttribute, m_naturalIndependentVariableType);
    m_naturalIndependentSourceId = QUuid(element.attribute(kNaturalSourceAttribute));
    if (element.hasAttribute(kBaseSourceAttribute)) {
        if (ZData::IDataSource* old = m_connected ? FindSource(m_baseSourceId) : nullptr)
            SetFollowingBaseSource(*old, false);
        m_baseSourceId = QUuid(element.attribute(kBaseSourceAttribute));
        ConnectToBaseSource();
    }
    m_snapshotType = 1;
    ReadIntAttribute(element, kSnapshotTypeAttribute, m_snapshotType);
    // Derived again, so that a reloaded column keeps its snapshot kind.
    SetDataGroup(DataGroupForSnapshotType(m_snapshotType));
    return true;
}
