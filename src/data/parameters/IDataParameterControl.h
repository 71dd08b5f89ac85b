#pragma once

#include "core/events/ZEvent.h"
#include "data/parameters/ZDataParameterEventArgs.h"
#include "data/parameters/ZDataParameterValueChangedEventArgs.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <QtCore/QVector>

namespace ZData {

// The store of run and trial parameters as the rest of the system uses it.
// Result codes: 0 done, 1 the group is missing, 3 already defined, 4
// read-only (or not defined) on a write that is not forced, 5 unknown row or
// nothing to list, 6 unknown parameter (also a rename to the same name), 7 a
// null number, 8 a number used by another row, 10 no preset for that trial.
// Group kinds: 1 runs, 2048 trials, 4095 both.
class IDataParameterControl {
public:
    // ---- Events, in declaration order; the face is the sender ----
    ZEvent<IDataParameterControl&, ZDataParameterValueChangedEventArgs&> ZRunNameChanged;
    // Any run parameter value or run-parameter preset changed.
    ZEvent<IDataParameterControl&, ZDataParameterValueChangedEventArgs&> ZRunParameterValueChanged;
    ZEvent<IDataParameterControl&, ZDataParameterValueChangedEventArgs&> ZTrialNameChanged;
    ZEvent<IDataParameterControl&, ZDataParameterValueChangedEventArgs&> ZDataParameterValueChanged;
    ZEvent<IDataParameterControl&, ZDataParameterRowChangedEventArgs&> ZRunDeleted;
    ZEvent<IDataParameterControl&, ZDataParameterRowChangedEventArgs&> ZRunUndeleted;
    ZEvent<IDataParameterControl&, ZDataParameterRowChangedEventArgs&> ZTrialDeleted;
    ZEvent<IDataParameterControl&, ZDataParameterRowChangedEventArgs&> ZTrialUndeleted;
    ZEvent<IDataParameterControl&, ZDataGroupParameterEventArgs&> ZRunParameterAdded;
    ZEvent<IDataParameterControl&, ZDataGroupParameterEventArgs&> ZDataParameterAdded;
    ZEvent<IDataParameterControl&, ZDataGroupParameterEventArgs&> ZParameterDeleted;
    ZEvent<IDataParameterControl&, ZDataGroupParameterEventArgs&> ZParameterUndeleted;
    ZEvent<IDataParameterControl&, ZDataParameterNameChangedEventArgs&> ZDataParameterNameChanged;

    // ---- Operations ----
    virtual void SetReservedParameterName(const QUuid& id, const QString& name) = 0;
    virtual QString GetReservedParameterName(const QUuid& id) const = 0;
    virtual int SetDataParameterName(const QUuid& id, const QString& name) = 0;
    virtual int GetDataParameterName(const QUuid& id, QString& name) const = 0;
    virtual int GetDataParameterInfo(const QUuid& id, int& groupKind, QString& name, int& attributes) const = 0;
    virtual int GetDataParameterAttributes(const QUuid& id, int& attributes) const = 0;
    // In display order.
    virtual int GetDataParameterIDs(int groupKind, QList<QUuid>& ids) const = 0;
    virtual int GetParameterValueByNumber(const QUuid& id, uint number, QVariant& value) = 0;
    virtual int SetParameterValueByNumber(uint number, const QUuid& id, const QVariant& value) = 0;
    virtual int SetParameterPreset(const QUuid& id, const QUuid& trialID, const QVariant& value) = 0;
    virtual int GetParameterPreset(const QUuid& id, const QUuid& trialID, QVariant& value) const = 0;
    virtual int AddRunParameter(const QUuid& id, const QString& name, int attributes) = 0;
    // Writes a run's parameter, not forced and not deferred.
    virtual int SetRunParameterValueByRunNumber(unsigned runNumber, const QUuid& parameterID,
                                                const QVariant& value) = 0;
    // Reads a run's parameter into value. The incoming value's text is the
    // format request: "NoFormat" gives the raw value; otherwise the rates and
    // mode parameters come as display text.
    virtual int GetRunParameterDisplayText(QVariant& value, unsigned runNumber, const QUuid& parameterID) = 0;
    virtual QUuid GetRunIDForRunNumber(uint runNumber) const = 0;
    virtual uint GetRunNumber(const QUuid& runID) const = 0;
    virtual int GetRunCount() const = 0;
    // The number leads to a live run.
    virtual bool RunNumberExists(unsigned runNumber) const = 0;
    // Ascending as unsigned numbers, so -4 and -2 come last.
    virtual QVector<int> GetRunNumbers() const = 0;
    // The runs whose values equal every (parameter, value) criterion.
    virtual QList<int> FindRunNumbers(const QList<QPair<QUuid, QVariant>>& criteria) const = 0;
    virtual int AddDataParameter(const QUuid& id, const QString& name, int attributes) = 0;
    virtual int SetDataParameterValueByTrialNumber(uint trialNumber, const QUuid& id, const QVariant& value) = 0;
    virtual int GetDataParameterValueByTrialNumber(QVariant& value, uint trialNumber, const QUuid& id) const = 0;
    virtual QUuid GetTrialIDForTrialNumber(uint trialNumber) const = 0;
    virtual uint GetTrialNumber(const QUuid& trialID) const = 0;
    virtual uint GetNextTrialNumber() const = 0;
    virtual QVector<int> GetTrialNumbers() const = 0;
    // Only user-defined parameters.
    virtual int DeleteParameter(const QUuid& id, bool holdForUndo) = 0;
    virtual int UndeleteParameter(const QUuid& id) = 0;
    virtual uint GetTrialNumberForRun(int runNumber) const = 0;
    virtual QVector<int> GetRunNumbersForTrial(uint trialNumber) const = 0;
    virtual int GetRunCountForTrial(uint trialNumber) const = 0;
    virtual void SetRatesDisplayFormat(const QString& format) = 0;
    virtual void SetModeDisplayName(int mode, const QString& text) = 0;

    // ---- The run rows by id, as the data sets and the columns read and
    // write them ----
    // 1 without a run group, 5 run not live, 6 parameter not defined.
    virtual int GetRunParameterValue(QVariant& value, const QUuid& runID, const QUuid& id) const = 0;
    // Unless forced, a parameter the group does not define or a read-only
    // one gives 4.
    virtual int SetRunParameterValue(const QUuid& runID, const QUuid& id, const QVariant& value, bool force,
                                     bool deferred) = 0;
    virtual void EnsureRun(const QUuid& runID) = 0;
    virtual bool HasRun(const QUuid& runID) const = 0;

    virtual ~IDataParameterControl() = default;
};

}  // namespace ZData
