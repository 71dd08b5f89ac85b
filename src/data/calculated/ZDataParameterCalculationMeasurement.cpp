#include "data/calculated/ZDataParameterCalculationMeasurement.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/calculated/CalculatedXmlNames.h"
#include "data/datasets/ZDataSet.h"
#include "data/parameters/ParameterDataSets.h"
#include "data/parameters/ParameterTrialInfos.h"
#include "data/parameters/ParameterValueReads.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/RunEventArgs.h"
#include "data/repository/ZDataRepository.h"

#include <QtXml/QDomElement>

#include <limits>

namespace Names = CalculatedXmlNames;
using ParameterValueReads::AsText;

namespace {

using Self = ZDataParameterCalculationMeasurement;
using ValueDelegate =
    ZTwoArgDelegate<Self, Self, ZData::IDataParameterControl&, ZData::ZDataParameterValueChangedEventArgs&>;
using RowDelegate =
    ZTwoArgDelegate<Self, Self, ZData::IDataParameterControl&, ZData::ZDataParameterRowChangedEventArgs&>;
using TrialDelegate = ZTwoArgDelegate<Self, Self, ZDataRepository&, ZData::TrialEventArgs&>;
using MovedDelegate = ZTwoArgDelegate<Self, Self, ZDataRepository&, ZData::ZRunMovedToTrialEventArgs&>;

constexpr int TrialGroupKind = 2048;
constexpr int RunGroupType = 1;

}  // namespace

ZDataParameterCalculationMeasurement::ZDataParameterCalculationMeasurement(const QUuid& euid, int kind)
    : ZCalculationMeasurement(euid), m_sourceType(kind == ByTrialType ? ByTrialType : ByRunType)
{
    MakeAggregates();
    int attributes = 0;
    const ZData::IDataParameterControl* manager = Manager();
    if (manager != nullptr && manager->GetDataParameterAttributes(euid, attributes) == 0)
        SyncInfos();
    Subscribe(true);
    SyncTrialDataSets();
}

ZDataParameterCalculationMeasurement::ZDataParameterCalculationMeasurement() : ZCalculationMeasurement(QUuid()) {}

ZDataParameterCalculationMeasurement::~ZDataParameterCalculationMeasurement()
{
    Subscribe(false);
}

ZData::IDataParameterControl* ZDataParameterCalculationMeasurement::Manager()
{
    return ZDataParameterManager::Current();
}

// ---- Views ----

void ZDataParameterCalculationMeasurement::MakeAggregates()
{
    for (ZDataSet* old : {m_firstAggregate, m_secondAggregate}) {
        if (old != nullptr)
            ZDataMeasurement::DeleteDataSet(old->GetDataSetID(), false);
    }
    m_firstAggregate = ParameterDataSets::CreateAcrossDataSet(this, FirstAggregateDataSetID, true, GetEUID(),
                                                              m_sourceType, CacheMode());
    if (m_firstAggregate != nullptr)
        AddDataSetInternal(m_firstAggregate);
    m_secondAggregate = nullptr;
    if (!IsByTrial())
        return;
    m_secondAggregate = ParameterDataSets::CreateAcrossDataSet(this, SecondAggregateDataSetID, false, GetEUID(),
                                                               m_sourceType, CacheMode());
    if (m_secondAggregate != nullptr)
        AddDataSetInternal(m_secondAggregate);
}

void ZDataParameterCalculationMeasurement::SyncInfos()
{
    if (IsByTrial())
        m_trialInfos.SyncTrials(this, GetEUID());
    else
        m_runInfos.SyncRuns(this, GetEUID());
}

void ZDataParameterCalculationMeasurement::RefillAggregates()
{
    for (ZDataSet* aggregate : {m_firstAggregate, m_secondAggregate}) {
        if (aggregate != nullptr)
            ParameterDataSets::FillFromParameters(*aggregate, m_sourceType, GetEUID(), true);
    }
}

void ZDataParameterCalculationMeasurement::SyncTrialDataSets()
{
    const ZData::IDataParameterControl* manager = Manager();
    if (manager == nullptr)
        return;
    for (int number : manager->GetTrialNumbers()) {
        const uint trial = static_cast<uint>(number);
        UpdateTrialDataSet(manager->GetTrialIDForTrialNumber(trial), trial);
    }
}

void ZDataParameterCalculationMeasurement::UpdateTrialDataSet(const QUuid& trialID, uint trialNumber)
{
    // A by-trial column's trial rows are its computed data sets.
    if (IsByTrial() || trialID.isNull() || trialNumber == 0)
        return;
    ZDataSet* dataSet = ZDataMeasurement::GetDataSetByID(trialID);
    if (dataSet == nullptr) {
        dataSet = ParameterDataSets::MakeParameterDataSet(this, trialID, TrialGroupKind, static_cast<int>(trialNumber),
                                                          ParameterDataSets::ByRunIndependentType, GetEUID(),
                                                          m_sourceType, CacheMode(), false, false);
        if (dataSet == nullptr)
            return;
        AddDataSetInternal(dataSet);
    }
    ParameterDataSets::WriteTrialRuns(*dataSet, trialNumber);
}

void ZDataParameterCalculationMeasurement::WriteAggregateRow(ZDataSet* aggregate, uint number, const QVariant& value)
{
    if (aggregate == nullptr || number == 0)
        return;
    const ZDataValue shown = value.isValid() ? ZDataValue(value.toDouble()) : ZDataValue();
    ZData::IDataEdit& edit = *aggregate;
    edit.WritePoint(number - 1, ZDataValue(double(number)), shown);
}

// ---- Computed values ----

void ZDataParameterCalculationMeasurement::OnDataSetComputed(ZData::IDataBundle*, const QUuid& dataSetId)
{
    ZData::IDataParameterControl* control = Manager();
    ZDataParameterManager* manager = ZDataParameterManager::Current();
    if (control == nullptr || manager == nullptr)
        return;
    ZDataSet* dataSet = ZDataMeasurement::GetDataSetByID(dataSetId);
    const uint number = IsByTrial() ? control->GetTrialNumber(dataSetId) : control->GetRunNumber(dataSetId);
    ZDataSet* hiddenTarget = IsByTrial() ? m_secondAggregate : m_firstAggregate;
    ZDataValue first;
    const bool read = dataSet != nullptr && dataSet->GetSampleCount() > 0 &&
                      dataSet->GetDependentValue(0, first) == ZDataResultCode::NoError;
    if (!read) {
        if (dataSet != nullptr && dataSet->GetSampleCount() > 0)
            return;
        if (IsHidden()) {
            if (IsByTrial())
                WriteAggregateRow(m_secondAggregate, number, QVariant());
        } else if (IsByTrial()) {
            manager->SetParameterValue(dataSetId, GetEUID(), QVariant());
            RefillAggregates();
        } else if (dataSet != nullptr) {
            WriteAggregateRow(m_firstAggregate, number, QVariant());
        }
        return;
    }
    QVariant value;
    if (first.IsImaginary())
        value = std::numeric_limits<double>::quiet_NaN();
    else if (first.IsPresent())
        value = first.GetStoredValue();
    if (manager->SetParameterValue(dataSetId, GetEUID(), value) == 0) {
        RefillAggregates();
        if (IsByTrial() || number == 0)
            return;
        const uint trial = control->GetTrialNumberForRun(static_cast<int>(number));
        if (trial != 0)
            UpdateTrialDataSet(control->GetTrialIDForTrialNumber(trial), trial);
        return;
    }
    if (IsHidden())
        WriteAggregateRow(hiddenTarget, number, value);
}

// ---- Data source and measurement ----

int ZDataParameterCalculationMeasurement::GetIndependentVariableType() const
{
    return IsByTrial() ? ParameterDataSets::ByTrialIndependentType : ParameterDataSets::ByRunIndependentType;
}

int ZDataParameterCalculationMeasurement::GetDataSetIndependentVariable(const QUuid& dataSetId, QUuid& sourceId) const
{
    sourceId = QUuid();
    if (dataSetId == FirstAggregateDataSetID)
        return ParameterDataSets::ByRunIndependentType;
    if (dataSetId == SecondAggregateDataSetID)
        return ParameterDataSets::ByTrialIndependentType;
    return RowIndexIndependent;
}

bool ZDataParameterCalculationMeasurement::SetHidden(bool hidden)
{
    const bool changed = hidden != IsHidden();
    ZCalculationMeasurement::SetHidden(hidden);
    SetVisible(!hidden);
    if (changed)
        MakeAggregates();
    return !hidden;
}

void ZDataParameterCalculationMeasurement::SetLongName(const QString& name)
{
    ZCalculationMeasurement::SetLongName(name);
    if (ZData::IDataParameterControl* manager = Manager())
        manager->SetDataParameterName(GetEUID(), name);
}

QUuid ZDataParameterCalculationMeasurement::GetDataSetIDForDataGroup(int dataGroupType) const
{
    if (dataGroupType == AggregateGroupType)
        return FirstAggregateDataSetID;
    return IsByTrial() ? QUuid() : m_runInfos.GetLatestRowID();
}

QUuid ZDataParameterCalculationMeasurement::GetCurrentDataSetID() const
{
    return GetDataSetIDForDataGroup(GetDataGroup());
}

// ---- Trial face ----

ZData::ITrialInfo* ZDataParameterCalculationMeasurement::GetTrialInfo(const QUuid& trialID)
{
    return m_trialInfos.FindByTrialID(trialID);
}

void ZDataParameterCalculationMeasurement::GetTrialInfos(QList<ZData::ITrialInfo*>& infos)
{
    ParameterTrialInfos::AppendLiveInfos(m_trialInfos, infos);
}

void ZDataParameterCalculationMeasurement::RaiseTrialEvent(
    ZEvent<ZData::ITrialMeasurement&, ZData::TrialEventArgs&>& event, const QUuid& trialID, int trialNumber,
    ZData::IDataInfo* info, bool flag)
{
    ParameterTrialInfos::Raise(*this, event, trialID, trialNumber, info, flag);
}

// ---- Parameter reference face ----

ZData::IDataInfo* ZDataParameterCalculationMeasurement::GetRunDataInfo(uint runNumber)
{
    return m_runInfos.GetLiveInfo(runNumber);
}

ZData::IDataInfo* ZDataParameterCalculationMeasurement::GetTrialDataInfo(uint trialNumber)
{
    return m_trialInfos.GetLiveInfo(trialNumber);
}

ZDataResultCode ZDataParameterCalculationMeasurement::GetRunValueText(uint rowNumber, QString& text)
{
    if (IsByTrial())
        return GetTrialValueText(rowNumber, text);
    ZData::IDataParameterControl* manager = Manager();
    QVariant value;
    if (manager == nullptr)
        return AsText(1, value, text);
    return AsText(manager->GetRunParameterDisplayText(value, rowNumber, GetEUID()), value, text);
}

ZDataResultCode ZDataParameterCalculationMeasurement::GetRunValue(uint rowNumber, ZDataValue& value)
{
    return ParameterValueReads::RunValueAsNumber(*this, rowNumber, value);
}

ZDataResultCode ZDataParameterCalculationMeasurement::GetTrialValueText(uint trialNumber, QString& text)
{
    return ParameterValueReads::TrialValueText(IsByTrial() ? Manager() : nullptr, trialNumber, GetEUID(), text);
}

ZDataResultCode ZDataParameterCalculationMeasurement::GetTrialValue(uint trialNumber, ZDataValue& value)
{
    return ParameterValueReads::TrialValueAsNumber(*this, trialNumber, value);
}

// ---- Subscriptions and handlers ----

void ZDataParameterCalculationMeasurement::Subscribe(bool subscribe)
{
    if (subscribe == m_subscribed)
        return;
    m_subscribed = subscribe;
    if (ZData::IDataParameterControl* manager = Manager()) {
        SetSubscribed(manager->ZRunParameterValueChanged, ValueDelegate(this, &Self::OnParameterValueChanged),
                      subscribe);
        if (IsByTrial())
            SetSubscribed(manager->ZDataParameterValueChanged, ValueDelegate(this, &Self::OnParameterValueChanged),
                          subscribe);
        SetSubscribed(manager->ZRunDeleted, RowDelegate(this, &Self::OnRunRowDeleteChanged), subscribe);
        SetSubscribed(manager->ZRunUndeleted, RowDelegate(this, &Self::OnRunRowDeleteChanged), subscribe);
    }
    if (ZDataRepository* repository = ZDataRepository::Instance()) {
        SetSubscribed(repository->TrialAdded, TrialDelegate(this, &Self::OnTrialCreated), subscribe);
        SetSubscribed(repository->TrialDeleting, TrialDelegate(this, &Self::OnTrialDeleteChanging), subscribe);
        SetSubscribed(repository->TrialDeleted, TrialDelegate(this, &Self::OnTrialDeleteChanged), subscribe);
        SetSubscribed(repository->TrialRestored, TrialDelegate(this, &Self::OnTrialRestored), subscribe);
        SetSubscribed(repository->RunMovedToTrial, MovedDelegate(this, &Self::OnRunMovedToTrial), subscribe);
    }
}

void ZDataParameterCalculationMeasurement::OnParameterValueChanged(ZData::IDataParameterControl&,
                                                                   ZData::ZDataParameterValueChangedEventArgs& args)
{
    if (args.parameterID != GetEUID())
        return;
    const uint row = static_cast<uint>(args.rowNumber);
    if (!args.oldValue.isValid() && args.groupKind != TrialGroupKind && !m_runInfos.HasRow(row))
        m_runInfos.InsertInfo(row, new ZRunParameterDataInfo(this, args.rowID, row));
    if (ZDataSetSingletonValueChanged.HandlerCount() == 0)
        return;
    if (args.groupKind == TrialGroupKind)
        m_trialInfos.NotifySingletonValueChanged(args.groupKind, row);
    else
        m_runInfos.NotifySingletonValueChanged(args.groupKind, row);
}

void ZDataParameterCalculationMeasurement::OnRunRowDeleteChanged(ZData::IDataParameterControl& manager,
                                                                 ZData::ZDataParameterRowChangedEventArgs& args)
{
    RefillAggregates();
    if (IsByTrial())
        return;
    const uint trial = manager.GetTrialNumberForRun(args.rowNumber);
    if (trial == 0)
        return;
    const QUuid trialID = manager.GetTrialIDForTrialNumber(trial);
    UpdateTrialDataSet(trialID, trial);
    RaiseTrialEvent(TrialRunDeleteChangedEvent, trialID, static_cast<int>(trial), nullptr, true);
}

void ZDataParameterCalculationMeasurement::OnTrialCreated(ZDataRepository&, ZData::TrialEventArgs& args)
{
    const uint number = static_cast<uint>(args.trialNumber);
    if (!IsByTrial()) {
        UpdateTrialDataSet(args.trialId, number);
        RaiseTrialEvent(TrialCreatedEvent, args.trialId, args.trialNumber, args.trialInfo, args.flag);
        return;
    }
    ParameterTrialInfos::AddTrial(*this, *this, m_trialInfos, args);
}

void ZDataParameterCalculationMeasurement::OnTrialDeleteChanging(ZDataRepository&, ZData::TrialEventArgs& args)
{
    if (!IsByTrial()) {
        RaiseTrialEvent(TrialDeleteChangingEvent, args.trialId, args.trialNumber, args.trialInfo, args.flag);
        return;
    }
    ParameterTrialInfos::AnnounceDeleting(*this, m_trialInfos, args);
}

void ZDataParameterCalculationMeasurement::OnTrialDeleteChanged(ZDataRepository&, ZData::TrialEventArgs& args)
{
    if (!IsByTrial()) {
        UpdateTrialDataSet(args.trialId, static_cast<uint>(args.trialNumber));
        RefillAggregates();
        RaiseTrialEvent(TrialDeleteChangedEvent, args.trialId, args.trialNumber, nullptr, args.flag);
        return;
    }
    ParameterTrialInfos::RemoveTrial(*this, m_trialInfos, args);
}

void ZDataParameterCalculationMeasurement::OnTrialRestored(ZDataRepository&, ZData::TrialEventArgs& args)
{
    const uint number = static_cast<uint>(args.trialNumber);
    if (!IsByTrial()) {
        UpdateTrialDataSet(args.trialId, number);
        RefillAggregates();
        RaiseTrialEvent(TrialDeleteChangedEvent, args.trialId, args.trialNumber, nullptr, false);
        return;
    }
    ZTrialParameterTrialInfo* info = m_trialInfos.TakeDeletedInfo(number);
    if (info == nullptr && !m_trialInfos.HasRow(number))
        info = new ZTrialParameterTrialInfo(this, args.trialId, number);
    if (info == nullptr)
        return;
    m_trialInfos.InsertInfo(number, info);
    RaiseTrialEvent(TrialDeleteChangedEvent, args.trialId, args.trialNumber, info, false);
}

void ZDataParameterCalculationMeasurement::OnRunMovedToTrial(ZDataRepository&, ZData::ZRunMovedToTrialEventArgs& args)
{
    RefillAggregates();
    if (IsByTrial())
        return;
    const ZData::IDataParameterControl* manager = Manager();
    if (manager == nullptr)
        return;
    for (int trial : {args.previousTrialNumber, args.trialNumber}) {
        const uint number = static_cast<uint>(trial);
        UpdateTrialDataSet(manager->GetTrialIDForTrialNumber(number), number);
    }
}

// ---- Persistence ----

void ZDataParameterCalculationMeasurement::SaveToXml(QDomElement& element) const
{
    ZDataSource::SaveToXml(element);
    element.setAttribute(Names::DataGroup, QString::number(GetDataGroup()));
    element.setAttribute(Names::SourceType, QString::number(m_sourceType));
    const int independentType = ZCalculationMeasurement::GetIndependentVariableType();
    element.setAttribute(Names::IndependentType, QString::number(independentType));
    if (IsByTrial())
        m_trialInfos.SaveToXml(element);
    else
        m_runInfos.SaveToXml(element);
}

bool ZDataParameterCalculationMeasurement::LoadFromXml(const QDomElement& element)
{
    if (!ZDataSource::LoadFromXml(element))
        return false;
    SetDataGroup(element.attribute(Names::DataGroup).toInt());
    m_sourceType = element.attribute(Names::SourceType).toInt() == ByTrialType ? ByTrialType : ByRunType;
    SetVisible(true);
    SyncInfos();
    if (IsByTrial())
        m_trialInfos.LoadFromXml(element);
    else
        m_runInfos.LoadFromXml(element);
    MakeAggregates();
    Subscribe(true);
    SyncTrialDataSets();
    return true;
}
