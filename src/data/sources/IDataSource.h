#pragma once

#include "core/events/ZEvent.h"
#include "core/support/ColorValue.h"
#include "core/support/ISavable.h"
#include "core/text/ZNumberFormatter.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZUnitsDatabase.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace ZData {

// What every column has in common, as the rest of the program reads and
// changes it: identity, type, names, units, visibility, number format,
// accuracy, display range, colour and use count, with the events that
// announce their changes. Each column class implements this face by
// forwarding to its ZDataSource base (see ZDataSourceFace) and adds the
// answers of its kind. Used on the data-engine thread; events are raised
// synchronously there.
class IDataSource : public ISavable {
public:
    ~IDataSource() override = default;

    // ---- Events, in declaration order ----
    ZEvent<IDataSource&, ZDataSourceTypeChangingArgs&> DataSourceTypeChanging;
    // Long, short or symbol name.
    ZEvent<IDataSource&, ZNameChangedEventArgs&> NameChanged;
    // A sensor column's channel text or its visibility.
    ZEvent<IDataSource&, ZNullTypelist> ChannelNameChanged;
    ZEvent<IDataSource&, ZVisibilityChangedEventArgs&> VisibilityChanged;
    ZEvent<IDataSource&, ZDataSourceDeletedEventArgs&> DataSourceDeleted;
    ZEvent<IDataSource&, ZDataSourceUndeletedEventArgs&> DataSourceUndeleted;
    ZEvent<IDataSource&, ZUnitChangedEventArgs&> BaseUnitChanged;
    // The default (display) unit or the custom unit text.
    ZEvent<IDataSource&, ZUnitChangedEventArgs&> DefaultUnitChanged;
    ZEvent<IDataSource&, ZNumberFormatterChangedEventArgs&> NumberFormatterChanged;
    ZEvent<IDataSource&, ZNamingConventionEventArgs&> NamingConventionChanged;
    ZEvent<IDataSource&, ZMeasurementShowUnitsArgs&> ShowUnitsChanged;
    ZEvent<IDataSource&, ZShowMeasurementSymbolArgs&> ShowMeasurementSymbolChanged;
    // Any accuracy setting; never for experimental constants.
    ZEvent<IDataSource&, ZErrorChangedEventArgs&> ErrorChanged;

    // ---- Operations, in the order of the interface ----
    // SaveToXml and LoadFromXml (ISavable) write and read the column's
    // element: the common attributes, and the kind's own.

    // {EUID, null data set, type, default unit}.
    virtual ZDataToken GetDataToken() const = 0;
    // A ZDataSourceType code.
    virtual int GetDataSourceType() const = 0;
    virtual int GetSourceKind() const = 0;
    virtual int GetValueType() const = 0;
    virtual QUuid GetEUID() const = 0;
    // A generic measurement id of the resource registry; 1000 is custom.
    virtual int GetGenericType() const = 0;
    virtual bool IsUserEditable() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsHidden() const = 0;
    // Also makes the column invisible (or visible), without an event;
    // answers the new visibility.
    virtual bool SetHidden(bool hidden) = 0;
    virtual bool IsValid() const = 0;
    virtual bool QueryErrorState(bool& flag) const = 0;
    virtual int GetIndependentVariableTypes() const = 0;
    virtual QString GetCustomGenericTypeString() const = 0;
    virtual void SetCustomGenericTypeString(const QString& text) = 0;

    // The name of a NameKind; flag 8 appends the symbol name in the
    // unit-label pattern.
    virtual QString GetName(int kind, uint flags) const = 0;
    // The custom text for a custom generic type, else the registry's name.
    virtual QString GetGenericTypeName() const = 0;
    virtual QString GetMeasurementName() const = 0;
    virtual QString GetLongName() const = 0;
    virtual QString GetDefaultLongName() const = 0;
    virtual void SetLongName(const QString& name) = 0;
    virtual QString GetShortName() const = 0;
    virtual QString GetDefaultShortName() const = 0;
    virtual void SetShortName(const QString& name) = 0;
    virtual QString GetSymbolName() const = 0;
    virtual QString GetDefaultSymbolName() const = 0;
    virtual void SetSymbolName(const QString& name) = 0;
    virtual void SetShowMeasurementSymbol(bool show) = 0;
    virtual bool GetShowMeasurementSymbol() const = 0;
    virtual QString GetChannelIDName() const = 0;
    virtual bool GetShowChannelIDName() const = 0;
    virtual void SetShowChannelIDName(bool show) = 0;
    virtual int GetNamingConvention() const = 0;
    virtual void SetNamingConvention(int convention) = 0;
    virtual void SetShowUnits(bool show) = 0;
    virtual bool GetShowUnits() const = 0;

    // The custom unit text when there is one, else the registry's text of the
    // default unit.
    virtual QString GetUnitName() const = 0;
    virtual int GetBaseUnit() const = 0;
    virtual int GetDefaultUnit() const = 0;
    virtual void SetDefaultUnit(int unit) = 0;
    virtual bool AllowsCustomUnits() const = 0;
    // Ignored unless the column allows custom units.
    virtual void SetCustomUnitString(const QString& text, int reason) = 0;
    // The custom unit alone, or the units of the default unit's group.
    virtual QList<UnitWithName> GetCompatibleUnits() const = 0;
    virtual bool CanChangeGenericType(int genericType, int unit, bool alsoDefault) const = 0;
    virtual bool CanChangeBaseUnit() const = 0;
    // Ignored unless the column allows both changes.
    virtual void SetGenericTypeAndBaseUnit(int genericType, int unit, bool alsoDefault, int reason) = 0;
    // Ignored unless the column allows the type change and custom units.
    virtual void SetCustomGenericType(int genericType, const QString& unitText, int reason) = 0;
    // Always 0.
    virtual int SetNumberFormatter(const ZNumberFormatter& formatter) = 0;
    virtual ZNumberFormatter GetNumberFormatter() const = 0;

    // Holders of the column count themselves in and out; the count never
    // goes below 0. Each answers the new count.
    virtual int IncrementUseCount() = 0;
    virtual int DecrementUseCount() = 0;
    virtual int GetUseCount() const = 0;

    virtual bool HasDataSets() const = 0;
    virtual bool HasRecordedValues() const = 0;
    virtual bool DependsOnParameters() const = 0;
    virtual bool TracksRuns() const = 0;
    virtual bool HasExpression() const = 0;
    virtual double GetResolution() const = 0;

    // ---- Accuracy and display range ----
    virtual double GetDefaultAccuracy() const = 0;
    virtual void SetDefaultAccuracy(double accuracy) = 0;
    virtual double GetDefaultMinimumDisplayValue() const = 0;
    virtual void SetDefaultMinimumDisplayValue(double value) = 0;
    virtual double GetDefaultMaximumDisplayValue() const = 0;
    virtual void SetDefaultMaximumDisplayValue(double value) = 0;
    // Display range 0 to 10, default accuracy 1e-6, default digits, accuracy
    // type 0 with its values and references cleared; no event.
    virtual void ResetAccuracyDefaults() = 0;
    // 0 the default accuracy, 1 and 2 value pairs, 3 taken from the two
    // reference columns.
    virtual int GetAccuracyType() const = 0;
    virtual void SetAccuracyType(int type) = 0;
    virtual void SetMinAccuracy(double accuracy, int type) = 0;
    virtual void SetMaxAccuracy(double accuracy, int type) = 0;
    virtual double GetMinAccuracy(int type) const = 0;
    virtual double GetMaxAccuracy(int type) const = 0;
    virtual ZDataToken GetMinAccuracyReference() const = 0;
    virtual void SetMinAccuracyReference(const ZDataToken& reference) = 0;
    virtual ZDataToken GetMaxAccuracyReference() const = 0;
    virtual void SetMaxAccuracyReference(const ZDataToken& reference) = 0;
    // Raises ErrorChanged unless the column is an experimental constant.
    virtual void NotifyAccuracyChanged() = 0;

    virtual QUuid GetAuxiliaryId1() const = 0;
    virtual QUuid GetAuxiliaryId2() const = 0;

    virtual bool GetUsePreferredColor() const = 0;
    virtual void SetUsePreferredColor(bool use) = 0;
    virtual ColorValue GetPreferredColor() const = 0;
    virtual void SetPreferredColor(ColorValue color) = 0;
    // Columns with data sets give the colour to that data set's symbol.
    virtual void SetDataSetColor(const QUuid& dataSetId, ColorValue color) = 0;

protected:
    IDataSource() = default;
};

}  // namespace ZData
