#pragma once

#include "core/support/ColorValue.h"
#include "core/text/ZNumberFormatter.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QUuid>

namespace ZData {
class IDataMeasurement;
}

// The face of a measurement that each of its data sets holds as its owner:
// what a data set asks of the column it belongs to. ZDataMeasurement answers
// it for every measurement kind.
class IDataSetContainer {
public:
    // The measurement's own token: EUID, null data-set id, type, default unit.
    virtual ZDataToken GetDataToken() const = 0;
    virtual QUuid GetEUID() const = 0;
    // The interval the measurement's interval storages must have; 0 for a
    // measurement without a fixed period.
    virtual double GetSamplePeriod() const = 0;
    virtual bool IsDataSetLive(const QUuid& dataSetId) const = 0;
    virtual bool UsesRecordedSampleRates() const = 0;
    // The sample period recorded for that data set's run; 0 when none.
    virtual double GetDataSetSampleRate(const QUuid& dataSetId) const = 0;
    // A copy of the measurement's number formatter, which turns its numbers
    // into text.
    virtual ZNumberFormatter GetNumberFormatter() const = 0;
    // The group type of the data sets the measurement records.
    virtual int GetDataGroup() const = 0;
    // The measurement's interface face.
    virtual ZData::IDataMeasurement* GetSourceInterface() = 0;
    // Told after a data set's filter changed; refills the data set from
    // parameter values where the kind does that.
    virtual void RefreshDataSetFromParameters(const QUuid& dataSetId) = 0;
    // The live data set collects pending values (recording states 2 and 4).
    virtual bool IsReplaying() const = 0;
    // Set while the measurement starts or stops a pending collection; every
    // change notice carries it as its rebuild flag.
    virtual bool IsChangingRecording() const = 0;
    virtual bool GetUsePreferredColor() const = 0;
    // The preferred colour when it is used, else kNoColor.
    virtual ColorValue GetNewDataSetColor() const = 0;
    // Whether the measurement's values for that data set are evenly spaced.
    virtual bool HasUniformInterval(const QUuid& dataSetId) const = 0;
    // Told by a data set whose storage could not grow (FileSystemError or
    // StorageBufferOverflow); the repository takes it from there.
    virtual void StartRepositoryTimer() = 0;
    // Told once by a data set whose values reached its end limit.
    virtual void NotifyEndLimitReached() = 0;
    // Whether the measurement is writing values into its current data set
    // just now; the repository's data summary may leave a busy one out.
    virtual bool IsBusy() const = 0;
    // Brings the measurement's data sets in line with its inputs again, for
    // the kinds whose data sets follow other columns.
    virtual void ResyncDataSets() = 0;

protected:
    // The data sets never delete their owner.
    ~IDataSetContainer() = default;
};
