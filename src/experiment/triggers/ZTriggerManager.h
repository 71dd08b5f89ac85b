#pragma once

#include "core/threads/ZTimer.h"
#include "experiment/triggers/ZTrigger.h"

#include <QtCore/QSet>

#include <map>
#include <memory>

class ZFrameControl;
class ZSoftTrigger;
class ZTriggerInTheBox;

namespace ExperimentControls {
class IExperimentControl;
class ZRunEventArgs;
}  // namespace ExperimentControls

namespace Conditions {
class ZSensorSamplingRateEventArgs;
}  // namespace Conditions

// The trigger a client of the experiment controller holds. It keeps every
// trigger setting and hands each to the implementation it chooses when
// sampling starts: its own soft trigger, which tests samples in software and
// cuts frames through the frame control of the current run, or the one
// hardware trigger all managers share. Around that it keeps a frame control
// per run, lets several managers of one settings set share the hardware
// trigger (who may change lengths, rates, behaviour and burst mode), re-raises
// setting changes as events, and stops a one-shot experiment after its
// trigger or frame.
//
// Every manager sits in one of two process-wide registries, live or parked
// (deleted but restorable). Everything runs on the data-engine thread.
class ZTriggerManager final : public ZTrigger {
public:
    // Kind 0 or 1; several rules differ between them.
    explicit ZTriggerManager(int kind);
    ~ZTriggerManager() override;

    int GetKind() const { return m_kind; }
    int GetSettingsId() const { return m_settingsId; }
    bool IsParked() const { return m_parked; }
    // The soft trigger, else the shared hardware trigger (possibly none),
    // chosen first when neither exists.
    ZTrigger* GetTriggerImplementation();
    // 0 nothing chosen, 1 the soft trigger, 2 the hardware trigger, 3 not
    // applicable.
    int UpdateTriggerImplementation();
    ZSoftTrigger* GetSoftTrigger() const { return m_softTrigger.get(); }
    ZFrameControl* GetFrameControl(int runNumber) const;
    int GetCurrentRunNumber() const { return m_currentRunNumber; }

    bool IsPrimaryManager() const;
    bool CanSetBurstMode() const;
    bool CanSetDataLengths(const ZConditionDataLengths& lengths) const;
    bool CanSetSamplingRate(const SamplingRate& rate) const;

    // ---- Conditions::ICondition ----
    int SuspendSampling() override;
    int ResumeSampling() override;
    int SetActive(bool active) override;
    int SetOneShot(bool oneShot) override;
    int SetBurstMode(int mode) override;
    int SetThreshold(const ZPhysicalQuantity& threshold) override;
    ZPhysicalQuantity GetOffset() const override { return ZPhysicalQuantity(0.0, 0); }
    int SetOffset(const ZPhysicalQuantity&) override;
    int SetBehavior(int behavior) override;
    int SetDataSource(const QUuid&) override;
    int AddDataBundle(ZData::IDataBundle* bundle) override;
    int RemoveDataBundle(ZData::IDataBundle* bundle) override;
    int SetDataBundle(ZData::IDataBundle* bundle, int input) override;
    int SetSamplingRate(const SamplingRate& rate) override;
    int SetKeepPreData(bool keep) override;
    int SetDataLengths(const ZConditionDataLengths& lengths) override;
    QString GetClassName() const { return QStringLiteral("ZTriggerManager"); }

    // The soft trigger's firings and the frame controls' completions: a
    // one-shot manager stops the experiment on the next turn of the loop.
    void OnTriggered(Conditions::ICondition& trigger, Conditions::ZConditionTriggeredEventArgs& args);

    // ---- The registries, for the experiment controller ----
    // After every change into a state other than Idle, with the current run.
    static void OnStateChanged(int runNumber);
    // When sampling stops: no soft or hardware trigger is left.
    static void TeardownAll();
    // At a reset or disconnection: every live manager goes.
    static void DeleteAll();
    // keep: parks a live manager (Teardown); else deletes it. False for a
    // condition that is no live manager (or, to park, is parked already).
    static bool RemoveTriggerManager(Conditions::ICondition* condition, bool keep);
    // 0, 3 not a trigger manager, 4 not parked.
    static int RestoreTriggerManager(Conditions::ICondition* condition);
    static QSet<ZTriggerManager*> GetManagersForSettings(int settingsId);
    static ZTriggerInTheBox* GetSharedHardwareTrigger();

private:
    // The live managers with this settings id; kind 0 only when asked.
    QSet<ZTriggerManager*> Peers(bool primaryOnly) const;
    // The operation is for sampling under other settings: stop at that point.
    bool IsFilteredByRun() const;
    // Chooses soft (1), hardware (2) or nothing (0) by the rules.
    int ChooseImplementation() const;
    void UseHardwareTrigger();
    // Lets go of the shared hardware trigger when this manager holds it; the
    // last holder deletes it.
    void ReleaseHardwareTrigger();
    static void DeleteSharedHardwareTrigger();
    void UseSoftTrigger();
    ZFrameControl* EnsureFrameControl(int runNumber);
    void DeleteFrameControl(int runNumber);
    int ApplySamplingRate(const SamplingRate& rate);
    void UpdateCommonSamplePeriod();
    void SetBundlesBurstMode(int mode);
    void Teardown();
    void DeleteSoftTrigger();

    void OnRunCreated(ExperimentControls::IExperimentControl& sender, ExperimentControls::ZRunEventArgs& args);
    void OnRunDeleted(ExperimentControls::IExperimentControl& sender, ExperimentControls::ZRunEventArgs& args);
    void OnCurrentRunChanged(ExperimentControls::IExperimentControl& sender, ExperimentControls::ZRunEventArgs& args);
    void OnFrameComplete(ZFrameControl& frameControl);
    void OnHardwareFrameEnded(int frame);
    void OnStopTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);
    // A one-shot stop runs from the event loop, never inside the data or
    // frame call chain that fired it.
    void StopOnNextTurn();
    void OnSensorRateEvent(ExperimentControls::IExperimentControl& sender,
                           Conditions::ZSensorSamplingRateEventArgs& args);
    void OnSensorSamplingRateChanged(ExperimentControls::IExperimentControl& sender,
                                     Conditions::ZSensorSamplingRateEventArgs& args);

    bool m_suspended = false;
    bool m_parked = false;
    const int m_kind;
    std::unique_ptr<ZSoftTrigger> m_softTrigger;
    // The run whose frame control the soft trigger frames through.
    int m_softTriggerRun = 0;
    // Whether this manager counts in the shared hardware trigger's holders.
    bool m_holdsHardwareTrigger = false;
    int m_currentRunNumber = 0;
    std::map<int, std::unique_ptr<ZFrameControl>> m_frameControls;
    int m_settingsId = 0;
    int m_implementationGuard = 0;
    int m_rateGuard = 0;
    int m_stateChangeGuard = 0;
    ZTimer m_stopTimer{true};
};
