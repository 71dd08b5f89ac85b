/*
 * Joins two unrelated bases, the column implementation and the interface others see, into one
 * object. Calls arriving through the interface go down into Base, while events go the other way:
 * Base calls a virtual Raise operation, and the override here fires the matching event member of
 * the interface. Column state stays in Base; this template adds no data of its own. It is a
 * template so that the same forwarding serves different implementation classes and extended
 * interfaces.
 */
#pragma once

#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSource.h"

#include <type_traits>

// A column class's ZData::IDataSource face over its ZDataSource base: every
// operation of the face that the base answers is forwarded to the base (a
// column class overrides one to replace both), the base's Raise operations
// raise the face's events with the face as sender, and the face is the
// column's data-source interface. Base is ZDataSource or a class derived
// from it; Interface is ZData::IDataSource or an interface derived from it.
//
// Left to the column class: the operations the base leaves open
// (GetDataSourceType, GetSourceKind, GetValueType, AllowsCustomUnits,
// CanChangeGenericType, CanChangeBaseUnit) and the face's own (IsValid,
// QueryErrorState, GetIndependentVariableTypes, HasDataSets,
// HasRecordedValues, DependsOnParameters, TracksRuns, HasExpression,
// GetResolution).
template <class Base, class Interface = ZData::IDataSource>
class ZDataSourceFace : public Base, public Interface {
    // is_base_of_v also holds for a class and itself, so ZDataSource and ZData::IDataSource are
    // accepted as they stand. A wrong argument stops here with a plain message.
    static_assert(std::is_base_of_v<ZDataSource, Base>);
    static_assert(std::is_base_of_v<ZData::IDataSource, Interface>);

public:
    using Base::Base;

    // The Base:: qualifier is essential in each forwarder: it calls the base's version directly,
    // whereas an unqualified call would find this same override and recurse without end. The
    // forwarder is needed because a function in one base does not override a function of the same
    // name in a sibling base.
    void SaveToXml(QDomElement& element) const override { Base::SaveToXml(element); }
    bool LoadFromXml(const QDomElement& element) override { return Base::LoadFromXml(element); }
    ZDataToken GetDataToken() const override { return Base::GetDataToken(); }
    // Relationships of other columns name this column by its EUID, and their delete and undelete
    // handlers read it through this interface.
    QUuid GetEUID() const override { return Base::GetEUID(); }
    int GetGenericType() const override { return Base::GetGenericType(); }
    bool IsUserEditable() const override { return Base::IsUserEditable(); }
    bool IsVisible() const override { return Base::IsVisible(); }
    void SetVisible(bool visible) override { Base::SetVisible(visible); }
    bool IsHidden() const override { return Base::IsHidden(); }
    bool SetHidden(bool hidden) override { return Base::SetHidden(hidden); }
    QString GetCustomGenericTypeString() const override { return Base::GetCustomGenericTypeString(); }
    void SetCustomGenericTypeString(const QString& text) override { Base::SetCustomGenericTypeString(text); }

    // Takes a plain int, so values outside NameKind can arrive here; they are passed on unchecked.
    QString GetName(int kind, uint flags) const override { return Base::GetName(kind, flags); }
    QString GetGenericTypeName() const override { return Base::GetGenericTypeName(); }
    QString GetMeasurementName() const override { return Base::GetMeasurementName(); }
    QString GetLongName() const override { return Base::GetLongName(); }
    QString GetDefaultLongName() const override { return Base::GetDefaultLongName(); }
    void SetLongName(const QString& name) override { Base::SetLongName(name); }
    QString GetShortName() const override { return Base::GetShortName(); }
    QString GetDefaultShortName() const override { return Base::GetDefaultShortName(); }
    void SetShortName(const QString& name) override { Base::SetShortName(name); }
    QString GetSymbolName() const override { return Base::GetSymbolName(); }
    QString GetDefaultSymbolName() const override { return Base::GetDefaultSymbolName(); }
    void SetSymbolName(const QString& name) override { Base::SetSymbolName(name); }
    void SetShowMeasurementSymbol(bool show) override { Base::SetShowMeasurementSymbol(show); }
    bool GetShowMeasurementSymbol() const override { return Base::GetShowMeasurementSymbol(); }
    QString GetChannelIDName() const override { return Base::GetChannelIDName(); }
    bool GetShowChannelIDName() const override { return Base::GetShowChannelIDName(); }
    void SetShowChannelIDName(bool show) override { Base::SetShowChannelIDName(show); }
    int GetNamingConvention() const override { return Base::GetNamingConvention(); }
    void SetNamingConvention(int convention) override { Base::SetNamingConvention(convention); }
    void SetShowUnits(bool show) override { Base::SetShowUnits(show); }
    bool GetShowUnits() const override { return Base::GetShowUnits(); }

    QString GetUnitName() const override { return Base::GetUnitName(); }
    int GetBaseUnit() const override { return Base::GetBaseUnit(); }
    int GetDefaultUnit() const override { return Base::GetDefaultUnit(); }
    void SetDefaultUnit(int unit) override { Base::SetDefaultUnit(unit); }
    void SetCustomUnitString(const QString& text, int reason) override { Base::SetCustomUnitString(text, reason); }
    QList<UnitWithName> GetCompatibleUnits() const override { return Base::GetCompatibleUnits(); }
    // Three of the four parameters are int and the bool converts to int silently, so the compiler
    // will not catch swapped arguments. Keep the order the same here and in the call below.
    void SetGenericTypeAndBaseUnit(int genericType, int unit, bool alsoDefault, int reason) override
    {
        Base::SetGenericTypeAndBaseUnit(genericType, unit, alsoDefault, reason);
    }
    void SetCustomGenericType(int genericType, const QString& unitText, int reason) override
    {
        Base::SetCustomGenericType(genericType, unitText, reason);
    }
    // The base's result is handed back unchanged. LoadFromXml in the base calls this operation
    // too, and ignores the result.
    int SetNumberFormatter(const ZNumberFormatter& formatter) override { return Base::SetNumberFormatter(formatter); }
    ZNumberFormatter GetNumberFormatter() const override { return Base::GetNumberFormatter(); }
    int IncrementUseCount() override { return Base::IncrementUseCount(); }
    int DecrementUseCount() override { return Base::DecrementUseCount(); }
    int GetUseCount() const override { return Base::GetUseCount(); }

    double GetDefaultAccuracy() const override { return Base::GetDefaultAccuracy(); }
    void SetDefaultAccuracy(double accuracy) override { Base::SetDefaultAccuracy(accuracy); }
    double GetDefaultMinimumDisplayValue() const override { return Base::GetDefaultMinimumDisplayValue(); }
    void SetDefaultMinimumDisplayValue(double value) override { Base::SetDefaultMinimumDisplayValue(value); }
    double GetDefaultMaximumDisplayValue() const override { return Base::GetDefaultMaximumDisplayValue(); }
    void SetDefaultMaximumDisplayValue(double value) override { Base::SetDefaultMaximumDisplayValue(value); }
    // Keeps the current minimum and maximum accuracy, so a caller that wants those changed as well
    // has to set them separately.
    void ResetAccuracyDefaults() override { Base::ResetAccuracyDefaults(); }
    int GetAccuracyType() const override { return Base::GetAccuracyType(); }
    void SetAccuracyType(int type) override { Base::SetAccuracyType(type); }
    // The type picks the slot that is written and is independent of the column's own accuracy
    // type: SetMinAccuracy(0.5, 1) fills the type 1 slot even while GetAccuracyType answers 2.
    void SetMinAccuracy(double accuracy, int type) override { Base::SetMinAccuracy(accuracy, type); }
    void SetMaxAccuracy(double accuracy, int type) override { Base::SetMaxAccuracy(accuracy, type); }
    double GetMinAccuracy(int type) const override { return Base::GetMinAccuracy(type); }
    double GetMaxAccuracy(int type) const override { return Base::GetMaxAccuracy(type); }
    ZDataToken GetMinAccuracyReference() const override { return Base::GetMinAccuracyReference(); }
    void SetMinAccuracyReference(const ZDataToken& reference) override { Base::SetMinAccuracyReference(reference); }
    ZDataToken GetMaxAccuracyReference() const override { return Base::GetMaxAccuracyReference(); }
    void SetMaxAccuracyReference(const ZDataToken& reference) override { Base::SetMaxAccuracyReference(reference); }
    // Lets a holder of the interface announce an accuracy change without altering a setting. An
    // experimental constant still raises nothing.
    void NotifyAccuracyChanged() override { Base::NotifyAccuracyChanged(); }

    QUuid GetAuxiliaryId1() const override { return Base::GetAuxiliaryId1(); }
    QUuid GetAuxiliaryId2() const override { return Base::GetAuxiliaryId2(); }
    bool GetUsePreferredColor() const override { return Base::GetUsePreferredColor(); }
    void SetUsePreferredColor(bool use) override { Base::SetUsePreferredColor(use); }
    ColorValue GetPreferredColor() const override { return Base::GetPreferredColor(); }
    // Colours are passed as plain values; kNoColor is what the base stores when a loaded column
    // has no readable colour.
    void SetPreferredColor(ColorValue color) override { Base::SetPreferredColor(color); }
    void SetDataSetColor(const QUuid& dataSetId, ColorValue color) override { Base::SetDataSetColor(dataSetId, color); }

    // Converting this to the interface pointer adjusts the address to the interface part of the
    // object, so it may differ from the ZDataSource pointer; do not replace the conversion with a
    // reinterpret cast. The pointer does not own the column and is valid as long as the column
    // lives.
    ZData::IDataSource* GetDataSourceInterface() override { return this; }
    const ZData::IDataSource* GetDataSourceInterface() const override { return this; }

    void RaiseDataSourceTypeChanging(ZData::ZDataSourceTypeChangingArgs& args) override
    {
        // The event members come from a base that depends on a template parameter, so this-> is
        // needed for the compiler to look them up when the template is instantiated.
        this->DataSourceTypeChanging.Raise(Face(), args);
    }
    void RaiseDataSourceDeleted(ZData::ZDataSourceDeletedEventArgs& args) override
    {
        // Handlers in related columns read the sender's EUID and may subscribe to its
        // DataSourceUndeleted event during this call, so the column must still be whole when it is
        // raised.
        this->DataSourceDeleted.Raise(Face(), args);
    }
    void RaiseDataSourceUndeleted(ZData::ZDataSourceUndeletedEventArgs& args) override
    {
        // Has to come from the same object, with the same EUID, as the earlier deletion, since
        // related columns match their parked relationships by it. Their handler unsubscribes from
        // this event while it is being raised.
        this->DataSourceUndeleted.Raise(Face(), args);
    }
    void RaiseBaseUnitChanged(ZData::ZUnitChangedEventArgs& args) override { this->BaseUnitChanged.Raise(Face(), args); }
    void RaiseDefaultUnitChanged(ZData::ZUnitChangedEventArgs& args) override
    {
        this->DefaultUnitChanged.Raise(Face(), args);
    }
    void RaiseNumberFormatterChanged(ZData::ZNumberFormatterChangedEventArgs& args) override
    {
        this->NumberFormatterChanged.Raise(Face(), args);
    }
    void RaiseNameChanged(ZData::ZNameChangedEventArgs& args) override { this->NameChanged.Raise(Face(), args); }
    void RaiseVisibilityChanged(ZData::ZVisibilityChangedEventArgs& args) override
    {
        this->VisibilityChanged.Raise(Face(), args);
    }
    void RaiseNamingConventionChanged(ZData::ZNamingConventionEventArgs& args) override
    {
        this->NamingConventionChanged.Raise(Face(), args);
    }
    void RaiseShowUnitsChanged(ZData::ZMeasurementShowUnitsArgs& args) override
    {
        this->ShowUnitsChanged.Raise(Face(), args);
    }
    void RaiseShowMeasurementSymbolChanged(ZData::ZShowMeasurementSymbolArgs& args) override
    {
        this->ShowMeasurementSymbolChanged.Raise(Face(), args);
    }
    // The one event here raised with a sender and no argument record; listeners have to ask the
    // sender for the new name.
    void RaiseChannelNameChanged() override { this->ChannelNameChanged.Raise(Face()); }
    // Last step of an accuracy change: a setter in the base calls NotifyAccuracyChanged, which
    // calls this. The record carries no values, so the setting must be stored before the call.
    void RaiseErrorChanged(ZData::ZErrorChangedEventArgs& args) override { this->ErrorChanged.Raise(Face(), args); }

private:
    // Gives each Raise the sender as ZData::IDataSource&, the type that handlers such as
    // OnRelatedSourceDeleted take, whatever the concrete column class or extended interface is.
    ZData::IDataSource& Face() { return *this; }
};
