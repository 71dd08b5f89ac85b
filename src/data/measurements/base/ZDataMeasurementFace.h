/*
 * Joins the measurement implementation and the public interface in one object, so that a single
 * override answers callers holding either side. Calls go down to Base through qualified names,
 * while events come up: the base calls its pure virtual Raise operations, which end here and fire
 * the interface's events. The template keeps no state of its own; whatever it answers lives in
 * Base.
 */
#pragma once

#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/sources/ZDataSourceFace.h"

#include <type_traits>

// A measurement class's face over its ZDataMeasurement base: the measurement
// operations of the face are forwarded to the base, the base's data-set
// Raise operations raise the face's events with the face as sender, and the
// face is the measurement's interface and its data sets' source. Base is
// ZDataMeasurement or a class derived from it; Interface is
// ZData::IDataMeasurement or an interface derived from it.
//
// Left to the measurement class: what ZDataSourceFace leaves open, less
// GetIndependentVariableTypes, which answers the measurement's data group.
template <class Base, class Interface = ZData::IDataMeasurement>
class ZDataMeasurementFace : public ZDataSourceFace<Base, Interface> {
    // Checked at compile time, because the forwards below name ZDataMeasurement's members through
    // Base. Either parameter may also be the named class itself.
    static_assert(std::is_base_of_v<ZDataMeasurement, Base>);
    static_assert(std::is_base_of_v<ZData::IDataMeasurement, Interface>);

public:
    using ZDataSourceFace<Base, Interface>::ZDataSourceFace;

    // Answers NoDataGroupType until a group is set or loaded.
    int GetIndependentVariableTypes() const override { return Base::GetDataGroup(); }
    bool PermitsDataSetRenaming() const override { return false; }

    // The Base:: prefix, here and in the forwards below, switches off virtual dispatch. Without it
    // the call would come back to this override and recurse without end. A measurement class
    // changes an answer by overriding the operation below this template, or in Base.
    bool HasData() const override { return Base::HasData(); }
    ZData::IDataRead* GetDataRead(const QUuid& id) override { return Base::GetDataRead(id); }
    ZData::IDataRead* GetDataReadForDataGroup(int type) override { return Base::GetDataReadForDataGroup(type); }
    QUuid GetDataSetIDForDataGroup(int type) const override { return Base::GetDataSetIDForDataGroup(type); }
    QUuid GetCurrentDataSetID() const override { return Base::GetCurrentDataSetID(); }
    // ZDataMeasurement answers null for every id, so callers must expect null from columns that
    // cannot be edited.
    ZData::IDataEdit* GetDataEdit(const QUuid& id) override { return Base::GetDataEdit(id); }
    ZData::IDataInfo* GetDataSet(const QUuid& id) override { return Base::GetDataSet(id); }
    ZData::IDataInfo* FindDataSetByGroup(int type, int number) override
    {
        return Base::FindDataSetByGroup(type, number);
    }
    // ZDataMeasurement declares this operation and the id version below non-virtual. A call made
    // through a ZDataMeasurement pointer therefore goes straight to the base and would miss an
    // override placed here or further down.
    void GetDataSetsOfGroupType(QList<ZData::IDataInfo*>& sets, int filter) override
    {
        Base::GetDataSetsOfGroupType(sets, filter);
    }
    void GetDataSetIDsOfGroupType(QList<QUuid>& ids, int filter) const override
    {
        Base::GetDataSetIDsOfGroupType(ids, filter);
    }
    int GetDataSetCount(int filter) const override { return Base::GetDataSetCount(filter); }
    ZDataAdapter* CreateDataSetAdapter(const QUuid& id) override { return Base::CreateDataSetAdapter(id); }
    int GetNaturalIndependentVariableType(int type) const override
    {
        return Base::GetNaturalIndependentVariableType(type);
    }
    int GetIndependentVariableType() const override { return Base::GetIndependentVariableType(); }
    bool IsLive() const override { return Base::IsLive(); }
    double GetSamplePeriod() const override { return Base::GetSamplePeriod(); }
    bool IsDataSetLive(const QUuid& id) const override { return Base::IsDataSetLive(id); }
    // ZDataMeasurement's version returns 0 and leaves euid untouched, so the caller should
    // initialise it and look at the result first. GetIndependentVariable behaves the same way.
    int GetDataSetIndependentVariable(const QUuid& id, QUuid& euid) const override
    {
        return Base::GetDataSetIndependentVariable(id, euid);
    }
    int GetIndependentVariable(QUuid& euid) const override { return Base::GetIndependentVariable(euid); }
    double GetSamplePeriodForRate() const override { return Base::GetSamplePeriodForRate(); }
    bool UsesRecordedSampleRates() const override { return Base::UsesRecordedSampleRates(); }
    double GetDataSetSampleRate(const QUuid& id) const override { return Base::GetDataSetSampleRate(id); }
    ZDataResultCode GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const override
    {
        return Base::GetTypicalRange(minimum, maximum);
    }
    void SetNeverPreviews(bool never) override { Base::SetNeverPreviews(never); }
    void SetExpectsFramedData(bool expects) override { Base::SetExpectsFramedData(expects); }
    void CreateDataSet(QUuid& id, const QString& name, int number, int independentVariableType) override
    {
        Base::CreateDataSet(id, name, number, independentVariableType);
    }
    void GetOrCreateDataSet(int type, int number, const QUuid& id) override
    {
        Base::GetOrCreateDataSet(type, number, id);
    }
    bool KeepsOwnIndependentValues() const override { return Base::KeepsOwnIndependentValues(); }
    void SetDataSetSymbols(const QMap<QUuid, ZDataSymbol>& symbols) override { Base::SetDataSetSymbols(symbols); }
    // Only this one call is fixed to Base. Inside it the base calls SetPreferredColor virtually,
    // so a measurement class that overrides that still takes part.
    void ApplyPreferredColor(ColorValue color) override { Base::ApplyPreferredColor(color); }
    ZData::IAggregateDataSetOwner* GetAggregateDataSetOwner() override { return Base::GetAggregateDataSetOwner(); }
    // Unless Base overrides the pair, the option reads false and setting it has no effect.
    bool QueryKindOption() const override { return Base::QueryKindOption(); }
    void SetKindOption(bool option) override { Base::SetKindOption(option); }
    void SetCrossRunGroups(const QVector<int>& numbers) override { Base::SetCrossRunGroups(numbers); }
    void UpdateCrossRunOptions(int value, bool flag) override { Base::UpdateCrossRunOptions(value, flag); }
    void AddDataSet(ZDataSet* dataSet) override { Base::AddDataSet(dataSet); }
    void EnsureSpecialDataSets() override { Base::EnsureSpecialDataSets(); }

    // The conversion to the interface happens here, where the full type is known; ZDataMeasurement
    // itself has no such conversion and must ask. The base uses the answer as the source in its
    // colour notice, for example.
    ZData::IDataMeasurement* GetDataMeasurementInterface() override { return this; }
    const ZData::IDataMeasurement* GetDataMeasurementInterface() const override { return this; }
    ZData::IDataMeasurement* GetSourceInterface() override { return this; }

    // Nothing is held back at this point: the base decides on queueing before it calls a Raise
    // operation. The this-> is needed because the event belongs to a base that depends on the
    // template parameters, where a plain name would not be looked up.
    void RaiseDataSetAdded(ZData::ZDataSetAddedEventArgs& args) override { this->ZDataSetAdded.Raise(Face(), args); }
    // A data set that is not kept is destroyed once its deletion was heard, so handlers must not
    // hold on to a pointer to it.
    void RaiseDataSetDeleted(ZData::ZDataSetDeletedEventArgs& args) override
    {
        this->ZDataSetDeleted.Raise(Face(), args);
    }
    void RaiseDataSetUndeleted(ZData::ZDataSetUndeletedEventArgs& args) override
    {
        this->ZDataSetUndeleted.Raise(Face(), args);
    }
    // The base's own event kinds, 0 to 2, do not include this one.
    void RaiseDataSetsTrackRunsChanged(ZData::ZDataSetsTrackRunsChangedEventArgs& args) override
    {
        this->ZDataSetsTrackRunsChanged.Raise(Face(), args);
    }

private:
    // Gives all events the same sender type, IDataMeasurement, even when Interface is a derived
    // interface.
    ZData::IDataMeasurement& Face() { return *this; }
};
