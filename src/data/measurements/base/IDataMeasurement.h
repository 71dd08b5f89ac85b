#pragma once

#include "core/events/ZEvent.h"
#include "core/support/ColorValue.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/measurements/base/ZDataSetUndeletedEventArgs.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataSymbol.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

class ZDataSet;
class ZDataAdapter;

namespace ZData {

class IAggregateDataSetOwner;
class IDataEdit;
class IDataInfo;
class IDataRead;

// The face of a measurement column: one data set per data group, found by
// id or by group, with the events that announce data sets coming and going.
// Every column kind implements it by forwarding to ZDataMeasurement (see
// ZDataMeasurementFace). A null id or an absent data set gives null.
//
// Filters of the data-set listings: 0x1 every data set but the monitor one,
// 0x8 the monitor data set, 0x1000 with 0x1 leaves out the group (1, -4),
// 13 every data set.
class IDataMeasurement : public IDataSource {
public:
    // ---- Events, in declaration order ----
    ZEvent<IDataMeasurement&, ZDataSetAddedEventArgs&> ZDataSetAdded;
    ZEvent<IDataMeasurement&, ZDataSetDeletedEventArgs&> ZDataSetDeleted;
    ZEvent<IDataMeasurement&, ZDataSetUndeletedEventArgs&> ZDataSetUndeleted;
    // Raised by a data set of the measurement after it was renamed.
    ZEvent<IDataMeasurement&, ZDataSetUndeletedEventArgs&> ZDataSetRestored;
    ZEvent<IDataMeasurement&, ZDataSetsTrackRunsChangedEventArgs&> ZDataSetsTrackRunsChanged;
    ZEvent<IDataMeasurement&, ZDataSetSingletonValueChangedEventArgs&> ZDataSetSingletonValueChanged;
    ZEvent<IDataMeasurement&, ZIndependentVariableTypeChangedEventArgs&> ZIndependentVariableTypeChanged;

    // ---- Operations, in the order of the interface ----
    // Whether a data set of the column may be renamed by itself, when no run
    // carries its name.
    virtual bool PermitsDataSetRenaming() const = 0;
    // Some data set holds at least one value.
    virtual bool HasData() const = 0;
    virtual IDataRead* GetDataRead(const QUuid& dataSetId) = 0;
    virtual IDataRead* GetDataReadForDataGroup(int dataGroupType) = 0;
    // The data set with the highest number of that group type among those
    // that are not the monitor data set; the null id when there is none.
    virtual QUuid GetDataSetIDForDataGroup(int dataGroupType) const = 0;
    virtual QUuid GetCurrentDataSetID() const = 0;
    // Null unless the column kind is editable.
    virtual IDataEdit* GetDataEdit(const QUuid& dataSetId) = 0;
    virtual IDataInfo* GetDataSet(const QUuid& dataSetId) = 0;
    virtual IDataInfo* FindDataSetByGroup(int dataGroupType, int dataGroupNumber) = 0;
    // Ordered by group type, then group number.
    virtual void GetDataSetsOfGroupType(QList<IDataInfo*>& dataSets, int filter) = 0;
    virtual void GetDataSetIDsOfGroupType(QList<QUuid>& ids, int filter) const = 0;
    virtual int GetDataSetCount(int filter) const = 0;
    // A new source adapter reading that data set, owned by the caller; null
    // for an id the column cannot read. Most columns answer a ZDataSetAdapter;
    // a parameter column's runs and trials are read through parameter
    // adapters, which are not data sets.
    virtual ZDataAdapter* CreateDataSetAdapter(const QUuid& dataSetId) = 0;
    // The value-storage kind of the dependent values: 1 numbers, -1 texts.
    virtual int GetNaturalIndependentVariableType(int independentVariableType) const = 0;
    // 0 none, 1 time, 2 row index, 5 another measurement, 7 and 8 parameters.
    virtual int GetIndependentVariableType() const = 0;
    virtual bool IsLive() const = 0;
    virtual double GetSamplePeriod() const = 0;
    virtual bool IsDataSetLive(const QUuid& dataSetId) const = 0;
    virtual int GetDataSetIndependentVariable(const QUuid& dataSetId, QUuid& euid) const = 0;
    virtual int GetIndependentVariable(QUuid& euid) const = 0;
    // The accuracy with which the measurement's independent values are known.
    virtual double GetSamplePeriodForRate() const = 0;
    virtual bool UsesRecordedSampleRates() const = 0;
    virtual double GetDataSetSampleRate(const QUuid& dataSetId) const = 0;
    // In the base unit; UndefinedResult with both values empty when the
    // column knows none.
    virtual ZDataResultCode GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const = 0;
    virtual void SetNeverPreviews(bool never) = 0;
    virtual void SetExpectsFramedData(bool expects) = 0;
    // A data set of group type 12; a null id is replaced by a new one. A
    // "%1" in the name becomes the group number.
    virtual void CreateDataSet(QUuid& dataSetId, const QString& name, int dataGroupNumber,
                               int independentVariableType) = 0;
    // The data set of a parameter view over runs or trials.
    virtual void GetOrCreateDataSet(int dataGroupType, int dataGroupNumber, const QUuid& dataSetId) = 0;
    virtual bool KeepsOwnIndependentValues() const = 0;
    // Stops using the preferred colour, then gives each listed data set its
    // symbol.
    virtual void SetDataSetSymbols(const QMap<QUuid, ZDataSymbol>& symbols) = 0;
    // Uses the preferred colour from now on, and makes it this one.
    virtual void ApplyPreferredColor(ColorValue color) = 0;
    virtual IAggregateDataSetOwner* GetAggregateDataSetOwner() = 0;
    virtual bool QueryKindOption() const = 0;
    virtual void SetKindOption(bool option) = 0;
    virtual void SetCrossRunGroups(const QVector<int>& groupNumbers) = 0;
    virtual void UpdateCrossRunOptions(int value, bool flag) = 0;
    // Takes ownership; a data set of group type 15 is added silently.
    virtual void AddDataSet(ZDataSet* dataSet) = 0;
    // The across-runs data sets (group types 14 and 15), made once.
    virtual void EnsureSpecialDataSets() = 0;

protected:
    IDataMeasurement() = default;
};

}  // namespace ZData
