#include "data/parameters/ZDataParameterMeasurement.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "core/text/ZNumberFormatter.h"
#include "data/parameters/ParameterCodes.h"
#include "data/parameters/ParameterTrialInfos.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/IRepository.h"
#include "data/repository/RunEventArgs.h"
#include "data/sources/ZDataSourceEventArgs.h"

#include <memory>

namespace {

using ValueDelegate = ZTwoArgDelegate<ZDataParameterMeasurement, ZDataParameterMeasurement,
                                      ZData::IDataParameterControl&, ZData::ZDataParameterValueChangedEventArgs&>;
using RowDelegate = ZTwoArgDelegate<ZDataParameterMeasurement, ZDataParameterMeasurement, ZData::IDataParameterControl&,
                                    ZData::ZDataParameterRowChangedEventArgs&>;
using TrialDelegate =
    ZTwoArgDelegate<ZDataParameterMeasurement, ZDataParameterMeasurement, ZData::IRepository&, ZData::TrialEventArgs&>;
using MovedDelegate = ZTwoArgDelegate<ZDataParameterMeasurement, ZDataParameterMeasurement, ZData::IRepository&,
                                      ZData::ZRunMovedToTrialEventArgs&>;

}  // namespace

// ---- Subscriptions ----

void ZDataParameterMeasurement::SubscribeToParameterEvents()
{
    ChangeSubscriptions(true);
}

void ZDataParameterMeasurement::UnsubscribeFromParameterEvents()
{
    ChangeSubscriptions(false);
}

void ZDataParameterMeasurement::ChangeSubscriptions(bool subscribe)
{
    if (ZData::IDataParameterControl* manager = Manager()) {
        SetSubscribed(manager->ZRunParameterValueChanged,
                      ValueDelegate(this, &ZDataParameterMeasurement::OnMeasuredParameterChanged), subscribe);
        // Only trial columns follow trial values; removing is harmless for both.
        if (IsTrialColumn() || !subscribe)
            SetSubscribed(manager->ZDataParameterValueChanged,
                          ValueDelegate(this, &ZDataParameterMeasurement::OnMeasuredParameterChanged), subscribe);
        SetSubscribed(manager->ZRunDeleted, RowDelegate(this, &ZDataParameterMeasurement::OnRunDeleted), subscribe);
        SetSubscribed(manager->ZRunUndeleted, RowDelegate(this, &ZDataParameterMeasurement::OnRunUndeleted), subscribe);
    }
    if (ZData::IRepository* repository = Repository()) {
        SetSubscribed(repository->TrialAdded, TrialDelegate(this, &ZDataParameterMeasurement::OnTrialAdded), subscribe);
        SetSubscribed(repository->TrialDeleting, TrialDelegate(this, &ZDataParameterMeasurement::OnTrialDeleting),
                      subscribe);
        SetSubscribed(repository->TrialDeleted, TrialDelegate(this, &ZDataParameterMeasurement::OnTrialDeleted),
                      subscribe);
        SetSubscribed(repository->TrialRestored, TrialDelegate(this, &ZDataParameterMeasurement::OnTrialUndeleted),
                      subscribe);
        SetSubscribed(repository->RunMovedToTrial,
                      MovedDelegate(this, &ZDataParameterMeasurement::OnRunMovedBetweenTrials), subscribe);
    }
}

void ZDataParameterMeasurement::RaiseTrialEvent(ZEvent<ZData::ITrialMeasurement&, ZData::TrialEventArgs&>& event,
                                                const QUuid& trialID, int trialNumber, ZData::IDataInfo* info,
                                                bool flag)
{
    ParameterTrialInfos::Raise(*this, event, trialID, trialNumber, info, flag);
}

// ---- Value type and decimals ----

void ZDataParameterMeasurement::SetValueTypeState(int state, bool numeric, int oldType, int newType)
{
    m_valueTypeState = state;
    if (ZDataParameterManager* manager = ZDataParameterManager::Current()) {
        if (numeric)
            manager->SetDataParameterAttributes(GetEUID(), NumericAttribute);
        else
            manager->ClearDataParameterAttributes(GetEUID(), NumericAttribute);
    }
    if (ZDataTypeChanged.HandlerCount() == 0)
        return;
    ZData::ZDataTypeChangedEventArgs args(oldType, newType);
    ZDataTypeChanged.Raise(*this, args);
}

bool ZDataParameterMeasurement::FindTextValue(int& row) const
{
    const ZDataParameterManager* manager = ZDataParameterManager::Current();
    return manager != nullptr && manager->FindNonNumericParameterValue(GetEUID(), row) == 0;
}

void ZDataParameterMeasurement::RecheckValueType()
{
    int row = 0;
    if (FindTextValue(row))
        SetValueTypeState(row, false, 0, 2);
    else
        SetValueTypeState(0, true, 0, 1);
}

void ZDataParameterMeasurement::UpdateValueType(const QVariant& value, int rowNumber)
{
    if (m_valueTypeState == ValueTypeUnknown) {
        RecheckValueType();
        return;
    }
    const bool text = ZDataParameterManager::IsNonNumericValue(value);
    if (m_valueTypeState == 0) {
        if (text)
            SetValueTypeState(rowNumber, false, 1, 2);
        return;
    }
    if (rowNumber != m_valueTypeState && m_valueTypeState != -1)
        return;
    if (text)
        return;
    int row = 0;
    if (FindTextValue(row))
        m_valueTypeState = row;
    else
        SetValueTypeState(0, true, 2, 1);
}

void ZDataParameterMeasurement::AdaptNumberFormat(int decimals, bool wasNumeric)
{
    const ZNumberFormatter before = GetNumberFormatter();
    ZNumberFormatter after = before;
    const int current = before.GetFixedDecimals();
    if (wasNumeric && current == decimals)
        return;
    if (wasNumeric && current < decimals) {
        after.SetFixedDecimals(decimals);
    } else {
        const ZDataParameterManager* manager = ZDataParameterManager::Current();
        const int highest = manager != nullptr ? manager->GetMaxDecimalPlaces(GetEUID()) : 0;
        if (highest == current)
            return;
        after.SetFixedDecimals(highest);
    }
    // Stored directly: going through SetNumberFormatter would end the
    // automatic adaptation.
    StoreNumberFormatter(after);
    ZData::ZNumberFormatterChangedEventArgs args(before, after);
    RaiseNumberFormatterChanged(args);
}

// ---- Manager events ----

void ZDataParameterMeasurement::OnMeasuredParameterChanged(ZData::IDataParameterControl&,
                                                           ZData::ZDataParameterValueChangedEventArgs& args)
{
    if (args.parameterID != GetEUID())
        return;
    const bool wasNumeric = m_valueTypeState == 0;
    UpdateValueType(args.newValue, args.rowNumber != 0 ? args.rowNumber : -1);
    if (m_autoDetectNumberFormat && GetValueType() == 1) {
        bool error = false;
        int32_t decimals = 0;
        ZNumberFormatter::ParseNumberLocal(args.newValue.toString(), &error, &decimals);
        AdaptNumberFormat(decimals, wasNumeric);
    }
    if (ZDataSetSingletonValueChanged.HandlerCount() > 0) {
        const uint row = static_cast<uint>(args.rowNumber);
        if (args.groupKind == TrialGroupType)
            m_trialInfos.NotifySingletonValueChanged(args.groupKind, row);
        else
            m_runInfos.NotifySingletonValueChanged(args.groupKind, row);
    }
    if (IsTrialColumn()) {
        FillDataSetFromParameters(m_acrossTrialsDataSet);
        return;
    }
    if (const ZData::IDataParameterControl* manager = Manager())
        EnsureTrialDataSet(manager->GetTrialNumberForRun(args.rowNumber));
}

uint ZDataParameterMeasurement::RefillForRunRow(const ZData::ZDataParameterRowChangedEventArgs& args,
                                                QUuid& trialID)
{
    const uint trial = ParameterTrialInfos::TrialOfRunRow(args, trialID);
    EnsureTrialDataSet(trial);
    RefillAcrossSets();
    return trial;
}

void ZDataParameterMeasurement::OnRunDeleted(ZData::IDataParameterControl&,
                                             ZData::ZDataParameterRowChangedEventArgs& args)
{
    if (IsTrialColumn()) {
        RefillAcrossSets();
        return;
    }
    QUuid trialID;
    const uint trial = RefillForRunRow(args, trialID);
    if (args.rowNumber == m_valueTypeState)
        UpdateValueType(QStringLiteral("0"), args.rowNumber);
    else if (m_valueTypeState == 0)
        RecheckValueType();
    if (trial != 0)
        RaiseTrialEvent(TrialRunDeleteChangedEvent, trialID, static_cast<int>(trial), nullptr, true);
}

void ZDataParameterMeasurement::OnRunUndeleted(ZData::IDataParameterControl&,
                                               ZData::ZDataParameterRowChangedEventArgs& args)
{
    if (IsTrialColumn()) {
        RefillAcrossSets();
        return;
    }
    QUuid trialID;
    const uint trial = RefillForRunRow(args, trialID);
    RecheckValueType();
    RaiseTrialEvent(TrialRunsChangedEvent, trialID, static_cast<int>(trial), nullptr, false);
}

// ---- Repository trial events ----

void ZDataParameterMeasurement::OnTrialAdded(ZData::IRepository&, ZData::TrialEventArgs& args)
{
    RefillAcrossSets();
    if (!IsTrialColumn()) {
        EnsureTrialDataSet(static_cast<uint>(args.trialNumber));
        RaiseTrialEvent(TrialCreatedEvent, args.trialId, args.trialNumber, args.trialInfo, args.flag);
        return;
    }
    ParameterTrialInfos::AddTrial(*this, *this, m_trialInfos, args);
}

void ZDataParameterMeasurement::OnTrialDeleting(ZData::IRepository&, ZData::TrialEventArgs& args)
{
    if (!IsTrialColumn()) {
        RaiseTrialEvent(TrialDeleteChangingEvent, args.trialId, args.trialNumber, args.trialInfo, args.flag);
        return;
    }
    ParameterTrialInfos::AnnounceDeleting(*this, m_trialInfos, args);
}

void ZDataParameterMeasurement::OnTrialDeleted(ZData::IRepository&, ZData::TrialEventArgs& args)
{
    RefillAcrossSets();
    if (!IsTrialColumn()) {
        RaiseTrialEvent(TrialDeleteChangedEvent, args.trialId, args.trialNumber, nullptr, args.flag);
        return;
    }
    ParameterTrialInfos::RemoveTrial(*this, m_trialInfos, args);
}

void ZDataParameterMeasurement::OnTrialUndeleted(ZData::IRepository&, ZData::TrialEventArgs& args)
{
    RefillAcrossSets();
    const uint number = static_cast<uint>(args.trialNumber);
    if (!IsTrialColumn()) {
        EnsureTrialDataSet(number);
        RaiseTrialEvent(TrialRowChangedEvent, args.trialId, args.trialNumber, args.trialInfo, args.flag);
        return;
    }
    ZTrialParameterTrialInfo* info = m_trialInfos.TakeDeletedInfo(number);
    if (info == nullptr)
        info = ParameterTrialInfos::FindOrMakeInfo(*this, m_trialInfos, args.trialId, number);
    RaiseTrialEvent(TrialRowChangedEvent, args.trialId, args.trialNumber, info, args.flag);
}

void ZDataParameterMeasurement::OnRunMovedBetweenTrials(ZData::IRepository&, ZData::ZRunMovedToTrialEventArgs& args)
{
    RefillAcrossSets();
    EnsureTrialDataSet(static_cast<uint>(args.previousTrialNumber));
    EnsureTrialDataSet(static_cast<uint>(args.trialNumber));
}

// ---- The base's data-set operations ----

void ZDataParameterMeasurement::SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber,
                                                  int state, double startValue, bool startFlag, double endLimit,
                                                  bool collecting)
{
    ZDataMeasurement::SetRecordingState(dataSetId, dataGroupType, dataGroupNumber, state, startValue, startFlag,
                                        endLimit, collecting);
    const uint run = static_cast<uint>(dataGroupNumber);
    if (m_runInfos.HasRow(run))
        return;
    auto* info = new ZRunParameterDataInfo(this, dataSetId, run);
    m_runInfos.InsertInfo(run, info);
    auto added = std::make_unique<ZData::ZDataSetAddedEventArgs>(dataSetId, dataGroupType, dataGroupNumber, info);
    if (AreEventsDeferred()) {
        QueueEvent(AddedEvent, std::move(added));
        return;
    }
    RaiseDataSetAdded(*added);
    RefillAcrossSets();
    if (const ZData::IRepository* repository = Repository())
        EnsureTrialDataSet(repository->GetCurrentTrialNumber());
}

void ZDataParameterMeasurement::DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete)
{
    std::unique_ptr<ZRunParameterDataInfo> dropped;
    ZRunParameterDataInfo* info = m_runInfos.RemoveInfo(dataSetId, keepForUndelete);
    if (info == nullptr)
        return;
    if (!keepForUndelete)
        dropped.reset(info);
    // The record names data sets only; an info is announced by its id.
    ZData::ZDataSetDeletedEventArgs args(dataSetId, nullptr, keepForUndelete);
    RaiseDataSetDeleted(args);
}

void ZDataParameterMeasurement::UndeleteDataSet(const QUuid& dataSetId)
{
    const ZData::IDataParameterControl* manager = Manager();
    const uint run = manager != nullptr ? manager->GetRunNumber(dataSetId) : 0;
    if (run == 0 || m_runInfos.HasRow(run))
        return;
    ZRunParameterDataInfo* info = m_runInfos.TakeDeletedInfo(run);
    if (info == nullptr) {
        info = new ZRunParameterDataInfo(this, dataSetId, run);
        m_runInfos.InsertInfo(run, info);
    }
    ZData::ZDataSetUndeletedEventArgs args(dataSetId, info);
    RaiseDataSetUndeleted(args);
}

void ZDataParameterMeasurement::OnDataSetEventRaised(int kind)
{
    if (m_addingOwnDataSet || kind < AddedEvent || kind > UndeletedEvent)
        return;
    RefillAcrossSets();
    if (kind != AddedEvent)
        return;
    const ZData::IRepository* repository = Repository();
    const ZData::IDataParameterControl* manager = Manager();
    const uint trial = repository != nullptr ? repository->GetCurrentTrialNumber() : 0;
    const QUuid trialID = manager != nullptr ? manager->GetTrialIDForTrialNumber(trial) : QUuid();
    EnsureTrialDataSet(trial);
    RaiseTrialEvent(TrialRunsChangedEvent, trialID, static_cast<int>(trial), nullptr, false);
}
