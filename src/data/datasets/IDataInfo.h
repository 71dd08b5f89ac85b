#pragma once

#include "core/events/ZEvent.h"
#include "core/support/ColorValue.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

class ZAggregateDataSet;
class ZDataSymbol;

namespace ZData {

class IDataMeasurement;
class IDataRead;
class IDataReadFilter;

// What a data set is: identity, name, symbol, times, data group, collection
// state, the spacing and order of its values, exclusions and transactions,
// and its owner's answers about it. The values are read through IDataRead.
class IDataInfo {
public:
    // Deletes the data set.
    virtual ~IDataInfo() = default;

    virtual QUuid GetDataSetID() const = 0;
    // For runs the run's name, for calibration runs the repository's text.
    virtual QString GetName() const = 0;
    // A run's name is written to its run parameter, which then renames.
    virtual void SetName(const QString& name) = 0;
    virtual void SetStartTime(const QDateTime& startTime) = 0;
    // The time set, else a run's start time; invalid when neither exists.
    virtual QDateTime GetStartTime() const = 0;
    // A run's stop time; invalid for other data groups.
    virtual QDateTime GetStopTime() const = 0;
    virtual bool IsReadOnly() const = 0;
    virtual bool IsRunDataSet() const = 0;
    // Made for manual recording, which keeps one sample at a time.
    virtual bool IsKeepSampled() const = 0;
    virtual bool IsDataAvailable() const = 0;
    virtual IDataMeasurement* GetDataMeasurement() = 0;
    virtual IDataRead* GetDataRead() = 0;
    virtual IDataReadFilter* GetDataReadFilter() = 0;
    // The owner's token carrying this data set's id.
    virtual ZDataToken GetDataToken() const = 0;
    virtual bool MatchesToken(const ZDataToken& token) const = 0;
    // Both make the symbol on first use.
    virtual ColorValue GetSymbolColor() = 0;
    virtual void SetSymbol(const ZDataSymbol& symbol) = 0;
    // The data set keeps ownership.
    virtual ZDataSymbol* GetSymbol() = 0;
    // 1 time, 2 row index; others belong to the measurements.
    virtual qint32 GetIndependentVariableType() const = 0;
    virtual bool HasUniformIndependentInterval() const = 0;
    virtual bool HasOrderedIndependentValues() const = 0;
    // 0 unless uniform.
    virtual double GetIndependentInterval() const = 0;
    // Every value above the one before by more than the tolerance.
    virtual bool AreDependentValuesAscending() const = 0;
    virtual bool HasUniformDependentInterval() const = 0;
    virtual double GetDependentInterval() const = 0;
    virtual bool QueryOwnerFlag() const = 0;
    virtual double GetOwnerValue() const = 0;
    virtual bool IsLive() const = 0;
    virtual bool IsMonitoring() const = 0;
    virtual bool IsReplayLimited() const = 0;
    virtual bool IsCollectingPending() const = 0;
    virtual qint32 GetDataGroupType() const = 0;
    virtual qint32 GetDataGroupNumber() const = 0;
    // The frames refilled since the recording began (a sensor column resets
    // it at each recording); whether the data set holds values is HasData's
    // answer, never this count's.
    virtual quint64 GetFillCount() const = 0;
    // Some value is visible, or a framed data set holds a complete frame:
    // what "holds recorded values" means to every caller.
    virtual bool HasData() const = 0;
    virtual bool HasDeletedBlocks() const = 0;
    virtual bool HasExcludedValues() const = 0;
    virtual bool HasExcludedInRange(unsigned first, unsigned last) const = 0;
    virtual bool HasIncludedInRange(unsigned first, unsigned last) const = 0;
    virtual bool HasTransactions() const = 0;
    virtual bool HasOffsetTransactions() const = 0;
    // A run's collection mode; 0 for other data groups.
    virtual qint32 GetRunMode() const = 0;
    virtual bool IndependentSupportsDataOffset() const = 0;
    virtual bool DependentSupportsDataOffset() const = 0;
    virtual double GetIndependentDataOffset() const = 0;
    virtual double GetDependentDataOffset() const = 0;
    // False for the monitoring data set and calibration runs, which are not saved.
    virtual bool IsRegularDataSet() const = 0;
    virtual ZAggregateDataSet* AsAggregateDataSet() = 0;

    ZEvent<IDataInfo&, ZDataSetNameChangedEventArgs&> DataSetNameChanged;
    ZEvent<IDataInfo&, ZDataSymbolChangedEventArgs&> DataSymbolChanged;
};

}  // namespace ZData
