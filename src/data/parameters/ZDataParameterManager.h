#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "core/support/ISavable.h"
#include "core/threads/ZTimer.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/parameters/IGroupParameterOwner.h"
#include "data/parameters/ZParameterGroup.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <QtCore/QVector>

#include <memory>

// The process-wide store of run and trial parameters: a run group (rows are
// runs) and a trial group (rows are trials), each with its built-in
// parameters under fixed ids, the display order of all parameters, the runs
// of each trial, presets and value reports that can be delivered later, one
// per turn of a zero-interval timer. Saved in a workbook as the contents of
// its "RunParameters" element. Used on the data-engine thread only.
class ZDataParameterManager : public ZData::IDataParameterControl,
                              public IGroupParameterOwner,
                              public ZEventHandlerHost,
                              public ISavable {
public:
    // The current manager, or null.
    static ZDataParameterManager* Current();
    // Makes a manager with its groups, unless there is one already.
    static void CreateCurrent();
    static void DestroyCurrent();

    ~ZDataParameterManager() override;

    // Both groups made anew with their built-in parameters; the display
    // order, the runs of each trial and the queued reports start afresh.
    void Reset();

    // ---- Workbook ----
    // Both groups and the display order of the user parameters.
    void SaveToXml(QDomElement& element) const override;
    // Into a freshly reset store; never fails. A workbook from before trials
    // gets the trial-id and comment parameters without losing values its
    // runs hold; one from before the display order lists the user
    // parameters by id.
    bool LoadFromXml(const QDomElement& element) override;

    // ---- IDataParameterControl ----
    void SetReservedParameterName(const QUuid& id, const QString& name) override;
    QString GetReservedParameterName(const QUuid& id) const override;
    int SetDataParameterName(const QUuid& id, const QString& name) override;
    int GetDataParameterName(const QUuid& id, QString& name) const override;
    int GetDataParameterInfo(const QUuid& id, int& groupKind, QString& name, int& attributes) const override;
    int GetDataParameterAttributes(const QUuid& id, int& attributes) const override;
    int GetDataParameterIDs(int groupKind, QList<QUuid>& ids) const override;
    int GetParameterValueByNumber(const QUuid& id, uint number, QVariant& value) override;
    int SetParameterValueByNumber(uint number, const QUuid& id, const QVariant& value) override;
    int SetParameterPreset(const QUuid& id, const QUuid& trialID, const QVariant& value) override;
    int GetParameterPreset(const QUuid& id, const QUuid& trialID, QVariant& value) const override;
    int AddRunParameter(const QUuid& id, const QString& name, int attributes) override;
    int SetRunParameterValueByRunNumber(unsigned runNumber, const QUuid& id, const QVariant& value) override;
    int GetRunParameterDisplayText(QVariant& value, unsigned runNumber, const QUuid& id) override;
    QUuid GetRunIDForRunNumber(uint runNumber) const override;
    uint GetRunNumber(const QUuid& runID) const override;
    int GetRunCount() const override;
    bool RunNumberExists(unsigned runNumber) const override;
    QVector<int> GetRunNumbers() const override;
    QList<int> FindRunNumbers(const QList<QPair<QUuid, QVariant>>& criteria) const override;
    int AddDataParameter(const QUuid& id, const QString& name, int attributes) override;
    int SetDataParameterValueByTrialNumber(uint trialNumber, const QUuid& id, const QVariant& value) override;
    int GetDataParameterValueByTrialNumber(QVariant& value, uint trialNumber, const QUuid& id) const override;
    QUuid GetTrialIDForTrialNumber(uint trialNumber) const override;
    uint GetTrialNumber(const QUuid& trialID) const override;
    uint GetNextTrialNumber() const override { return GetLastTrialNumber() + 1; }
    QVector<int> GetTrialNumbers() const override;
    int DeleteParameter(const QUuid& id, bool holdForUndo) override;
    int UndeleteParameter(const QUuid& id) override;
    uint GetTrialNumberForRun(int runNumber) const override;
    QVector<int> GetRunNumbersForTrial(uint trialNumber) const override;
    int GetRunCountForTrial(uint trialNumber) const override;
    void SetRatesDisplayFormat(const QString& format) override;
    void SetModeDisplayName(int mode, const QString& text) override;
    // The largest trial number; 0 without trials.
    uint GetLastTrialNumber() const;

    // ---- Values, for the repository and the parameter columns ----
    // 1 without a run group, 5 run not live, 6 parameter not defined.
    int GetRunParameterValue(QVariant& value, const QUuid& runID, const QUuid& id) const override;
    int GetDataParameterValue(QVariant& value, const QUuid& trialID, const QUuid& id) const;
    // Unless forced, a parameter the group does not define or a read-only
    // one gives 4.
    int SetRunParameterValue(const QUuid& runID, const QUuid& id, const QVariant& value, bool force,
                             bool deferred) override;
    int SetDataParameterValue(const QUuid& trialID, const QUuid& id, const QVariant& value, bool force,
                              bool deferred);
    // Forced, to whichever group defines the parameter (trials first).
    int SetParameterValue(const QUuid& rowID, const QUuid& id, const QVariant& value);
    int SetParameterValueByNumberDeferred(uint number, const QUuid& id, const QVariant& value);
    int SetParameterPresetDeferred(const QUuid& id, const QUuid& trialID, const QVariant& value);
    int SetDataParameterAttributes(const QUuid& id, int bits);
    int ClearDataParameterAttributes(const QUuid& id, int bits);
    // Debug listing of every run's and trial's values.
    void DumpParameters() const;
    // Over the values of the group defining the parameter (trials first):
    // its live rows in row-id order (the monitor run left out), then its
    // presets in trial-id order, leaving out the presets of trials that have
    // runs (theirs show in the runs). A value that is present and whose text
    // is no number text (empty text among them) is a hit: answers 0 with the
    // row's run or trial number, -1 for a preset. Without a hit, and for a
    // parameter no group defines, answers 1.
    int FindNonNumericParameterValue(const QUuid& id, int& number) const;
    // The largest count of decimals over the same values that are numbers;
    // 0 when there is none.
    int GetMaxDecimalPlaces(const QUuid& id) const;
    // A value that counts as text in a parameter column: present (a valid
    // QVariant, empty text too), and its text is no number text.
    static bool IsNonNumericValue(const QVariant& value);
    // The trial has a value of the parameter that is not null.
    bool HasTrialValue(uint trialNumber, const QUuid& id) const;

    // ---- Runs and trials ----
    void EnsureRun(const QUuid& runID) override;
    void EnsureTrial(const QUuid& trialID);
    bool HasRun(const QUuid& runID) const override;
    // ZRunDeleted is raised with an accessor that still reads the run.
    void SetRunDeleted(const QUuid& runID, bool holdForUndo);
    void UndeleteRun(const QUuid& runID);
    void SetTrialDeleted(const QUuid& trialID, bool holdForUndo);
    void UndeleteTrial(const QUuid& trialID);
    void RebuildTrialRunMap();
    // 0, 3 already in that trial, 5 no such run, 6 no such trial, or the
    // result of the write.
    int MoveRunToTrial(uint runNumber, uint trialNumber, int& oldTrialNumber);
    // The first run of a trial takes the trial's presets of the user-defined
    // run parameters.
    void ApplyTrialPresets(uint runNumber, uint previousRunNumber, const QUuid& trialID);
    // The writable user-defined trial values of source go to target.
    void CopyTrialParameterValues(uint targetTrialNumber, uint sourceTrialNumber);
    bool GetPreviousRunInTrial(int runNumber, const QUuid& trialID, int& previousRunNumber) const;

    // ---- IGroupParameterOwner ----
    void OnParameterValueChanged(ZData::ZDataParameterValueChangedEventArgs args, bool deferred) override;
    void OnParameterAdded(ZData::ZDataGroupParameterEventArgs args) override;

    ZParameterGroup* RunGroup() const { return m_runGroup.get(); }
    ZParameterGroup* TrialGroup() const { return m_trialGroup.get(); }
    int PendingValueChangeCount() const { return m_pendingValueChanges.size(); }

protected:
    // A new manager is the current one until it is destroyed; it has no
    // groups until Reset.
    ZDataParameterManager();

private:
    // The group defining the parameter, trials first; null when none does.
    ZParameterGroup* GroupDefining(const QUuid& id) const;
    ZParameterGroup* GroupDefiningRunsFirst(const QUuid& id) const;
    // Unless the id is there already.
    void AppendToParameterOrder(const QUuid& id);
    // Appends the id to the display order unless it is there.
    int AddParameterTo(ZParameterGroup* group, const QUuid& id, const QString& name, int attributes);
    int ChangeAttributes(const QUuid& id, int set, int cleared);
    static int SetGroupValue(ZParameterGroup* group, const QUuid& rowID, const QUuid& id, const QVariant& value,
                             bool force, bool deferred);
    static int GetGroupValue(const ZParameterGroup* group, QVariant& value, const QUuid& rowID, const QUuid& id);
    void Dispatch(ZData::ZDataParameterValueChangedEventArgs& args);
    void OnValueChangeTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);
    void ResetParameterOrder();
    void NoteRunNumbered(const QUuid& runID);
    QUuid RunTrialID(const QUuid& runID) const;
    QString FormatRates(const QVariant& rates) const;
    // Calls visit(number, value) for each value the scans above look at, in
    // their order, until it answers true; number is the row's run or trial
    // number, -1 for a preset. False when no group defines the parameter.
    template <class Visitor>
    bool VisitParameterValues(const QUuid& id, Visitor&& visit) const;
    void RaiseRowEvent(ZEvent<ZData::IDataParameterControl&, ZData::ZDataParameterRowChangedEventArgs&>& event,
                       ZData::ZDataParameterRowChangedEventArgs& args);

    std::unique_ptr<ZParameterGroup> m_runGroup;
    std::unique_ptr<ZParameterGroup> m_trialGroup;
    QMap<QUuid, QString> m_reservedNames;
    QMap<uint, QVector<int>> m_trialRuns;
    QList<QUuid> m_parameterOrder;
    // The ids of m_parameterOrder, so that appending stays linear in a
    // workbook's many entries.
    QSet<QUuid> m_parameterOrderIds;
    int m_builtInCount = 0;
    QList<ZData::ZDataParameterValueChangedEventArgs> m_pendingValueChanges;
    ZTimer m_valueChangeTimer{true};
};
