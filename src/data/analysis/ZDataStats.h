#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "core/support/ISavable.h"
#include "data/analysis/IDataStats.h"
#include "data/analysis/ZDataStatsCalculation.h"
#include "data/values/ZPhysicalQuantity.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QUuid>
#include <QtXml/QDomDocument>

#include <memory>

class ZNumberFormatter;
class ZDataToken;

namespace ZData {
class IDataBundle;
class IDataRead;
class ZBundleDataChangedEventArgs;
class ZDataChangedEventArgs;
class ZInputAdapterChangedEventArgs;
class ZInputDataSetDeletedEventArgs;
class ZInputUnitChangedEventArgs;
class ZSelectionEventArgs;
class ZSelectionUpdatedEventArgs;
}  // namespace ZData

// The running statistics of one bundle input (minimum, maximum, mean,
// sample deviation, count, area over the companion input, values
// examined), recomputed on a worker of its own whenever the input's data,
// the bundle's selections or the input's settings change, and published on
// the input's DataStats event on the thread that made it. Appends read only
// the new values. Lives on the data-engine thread; the worker is never
// destroyed while it runs.
//
// A "Statistics" element loaded from a data set's XML is kept as it was and
// written back unchanged.
class ZDataStats : public IDataStats, public ISavable, public ZEventHandlerHost {
public:
    ZDataStats();
    ~ZDataStats() override;
    ZDataStats(const ZDataStats&) = delete;
    ZDataStats& operator=(const ZDataStats&) = delete;

    // Makes every bundle input's statistics one of these (the repository's
    // start).
    static void Register();

    // ---- The owner's operations ----
    void SetInput(ZData::IDataRead* input, int index, ZData::IDataRead* companion) override;
    void SetBundle(ZData::IDataBundle* bundle) override;
    // 0 or 1 restarts from the first value, 3 reads what was appended.
    void HandleInputChange(int kind, const QString& name) override;
    void GetResults(ZDataStatsResult& result) const override;
    // A complete result needs no more passes until the next change.
    void SuspendCalculation();
    // True deletes the worker and allows none.
    void SetDisabled(bool disabled);
    void SetIncludePending(bool include);
    void DeleteCalculationThread();
    // Fresh extremes over every value, then the current list.
    void GetRefreshedStatistics(QList<ZPhysicalQuantity>& statistics);
    bool IsComplete() const { return m_complete; }
    int GetProgress() const { return m_progress; }

    // ---- The input's words for them ----
    quint8 GetState() const override { return m_complete ? 1 : 0; }
    void SetActive(bool active) override { SetDisabled(!active); }
    void SetOption(int option) override { SetIncludePending(option != 0); }
    void ResumeCalculation() override { SuspendCalculation(); }
    // The bundle lets the input go: the worker goes and nothing of the
    // bundle or its inputs is used again.
    void StopThread() override { ReleaseFromBundle(); }
    bool PauseReading() override;

    // Writes the kept element back.
    void SaveToXml(QDomElement& element) const override;
    // Keeps the element; the statistics count as complete. False for a
    // null element.
    bool LoadFromXml(const QDomElement& element) override;

private:
    void Restart(int kind, const QString& name);
    ZDataStatsCalculation::SelectionState SelectionsOfBundle() const;
    void ReleaseFromBundle();
    void Continue();
    void EnsureCalculationThread(const QString& name);
    void ClearResults();
    void PublishResults(const QList<ZPhysicalQuantity>& statistics, bool complete, int progress);
    void RefreshExtremes();
    bool IsLiveInput() const;
    bool IsInputToken(const ZDataToken& token) const;
    static bool IsMasterTimeToken(const ZDataToken& token);
    void SubscribeBundle(ZData::IDataBundle* bundle, bool subscribe);
    void SubscribeInput(ZData::IDataRead* input, bool subscribe);

    void OnCalculationComplete(ZDataStatsCompleteArgs args);
    void OnInputDataChanged(ZData::IDataRead& sender, ZData::ZDataChangedEventArgs& args);
    void OnInputRefreshed(ZData::IDataRead& sender);
    void OnBundleDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args);
    void OnInputUnitChanged(ZData::IDataBundle& bundle, ZData::ZInputUnitChangedEventArgs& args);
    void OnInputAdapterChanged(ZData::IDataBundle& bundle, ZData::ZInputAdapterChangedEventArgs& args);
    void OnInputDataSetDeleted(ZData::IDataBundle& bundle, ZData::ZInputDataSetDeletedEventArgs& args);
    void OnSelectionEventAny(ZData::IDataBundle& bundle, ZData::ZSelectionEventArgs& args);
    void OnSelectionUpdated(ZData::IDataBundle& bundle, ZData::ZSelectionUpdatedEventArgs& args);
    void OnSelectionEventForInput(ZData::IDataBundle& bundle, ZData::ZSelectionEventArgs& args);
    void OnSelectionResetForInput(ZData::IDataBundle& bundle, ZData::ZSelectionEventArgs& args);
    void OnSelectionResetAny(ZData::IDataBundle& bundle, ZData::ZSelectionEventArgs& args);

    QList<ZPhysicalQuantity> m_current;
    QList<ZPhysicalQuantity> m_lastComplete;
    std::unique_ptr<ZDataStatsCalculation> m_worker;
    // Stopped by PauseReading: a restart or a continuation starts it again.
    bool m_paused = false;
    int m_progress = 0;
    bool m_awaitingFirstAppend = true;
    bool m_complete = false;
    ZData::IDataRead* m_input = nullptr;
    ZData::IDataRead* m_companion = nullptr;
    int m_inputIndex = -1;
    ZData::IDataBundle* m_bundle = nullptr;
    bool m_suspendedWhenComplete = false;
    bool m_showingLastComplete = false;
    bool m_disabled = false;
    bool m_groupedDataSet = false;
    bool m_publishOnceMore = false;
    bool m_includePending = false;
    QUuid m_selectionSetId;
    QMutex m_guard;
    // The loaded element, in a document of its own.
    QDomDocument m_kept;
};

// The formatter the table and meter views show counts with: fixed decimals,
// none after the point.
void ConstructCountNumberFormatter(ZNumberFormatter& formatter);
