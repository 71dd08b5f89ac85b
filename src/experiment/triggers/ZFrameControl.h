#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventHandlerHost.h"
#include "core/threads/ZTimer.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <map>

class IBundleDetail;
class SoftTriggerAdapter;
class ZDataInput;
class ZFrameAdapter;
struct ZTimerElapsedEventArgs;

namespace Conditions {
class ICondition;
class ZConditionTriggeredEventArgs;
}  // namespace Conditions

namespace ZData {
class IDataBundle;
class IDataRead;
}  // namespace ZData

// Cuts one run's data into pre- and post-trigger frames for a soft trigger.
// The trigger's input gets a soft-trigger adapter that fires it; every
// time-based input of the registered bundles gets a frame adapter that shows
// the frame around the latest trigger. A trigger opens a frame on every
// frame adapter; once all are filled, on the next turn of the event loop,
// the soft-trigger adapter is armed again and FrameComplete is raised, so
// that its subscribers never run inside the data notices.
//
// Lives on the data-engine thread, which delivers the bundles' data.
class ZFrameControl : public ZEventHandlerHost {
public:
    ZFrameControl();
    ~ZFrameControl() override;
    ZFrameControl(const ZFrameControl&) = delete;
    ZFrameControl& operator=(const ZFrameControl&) = delete;

    ZEvent<ZFrameControl&, ZNullTypelist> FrameComplete;

    // Registers the bundle (once); while enabled its time-based inputs get
    // frame adapters. A bundle the repository does not know is ignored.
    void AddDataBundle(ZData::IDataBundle* bundle);
    void AddBundle(IBundleDetail* bundle);
    // Takes the bundle's frame adapters off, and the trigger with them when
    // the bundle holds its input; the bundle goes back to burst mode 0.
    void RemoveDataBundle(ZData::IDataBundle* bundle);
    void RemoveBundle(IBundleDetail* bundle);

    // Watches the bundle's input with the trigger (not owned).
    void SetTrigger(ZData::IDataBundle* bundle, int input, Conditions::ICondition* trigger);
    void ClearTrigger();
    // The lengths before and after a trigger, in the inputs' own units.
    void SetFrameLengths(double preLength, double postLength);
    void SetBurstMode(int mode);
    // Off takes every adapter off and forgets the trigger; on puts them back
    // only when a trigger is recorded.
    void SetEnabled(bool on);
    bool IsEnabled() const { return m_enabled; }

    SoftTriggerAdapter* GetTriggerAdapter() const { return m_triggerAdapter; }
    const QList<ZFrameAdapter*>& GetFrameAdapters() const { return m_frameAdapters; }
    bool HasTrigger() const { return m_trigger != nullptr; }

private:
    void ApplyFrameLengths();
    void AttachFrameAdapters(IBundleDetail& bundle);
    void DetachFrameAdapters(IBundleDetail& bundle);
    void AttachAllFrameAdapters();
    void DetachAllFrameAdapters();
    void RemoveAllBundles();
    // Adapters enter and leave a bundle's chains through the bundle, which
    // keeps its statistics workers from reading a chain meanwhile.
    void InstallTriggerAdapter(IBundleDetail& bundle, Conditions::ICondition* trigger);
    void RemoveTriggerAdapter(IBundleDetail* bundle);
    // The registered bundle whose input the trigger watches; null otherwise.
    IBundleDetail* TriggerBundle() const;
    void ForgetTrigger();
    void UnsubscribeFrameAdapter(ZFrameAdapter& adapter);

    void OnTriggered(Conditions::ICondition& trigger, Conditions::ZConditionTriggeredEventArgs& args);
    void OnFrameClosed(ZData::IDataRead& adapter);
    void OnCompletionTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);
    void OnTriggerAdapterDestroyed(SoftTriggerAdapter& adapter);
    void OnFrameAdapterDestroyed(ZFrameAdapter& adapter);
    void OnBundleDestroyed(IBundleDetail& bundle);

    bool m_enabled = true;
    SoftTriggerAdapter* m_triggerAdapter = nullptr;
    // The trigger the adapter fires; the recorded one may be forgotten first.
    Conditions::ICondition* m_adapterTrigger = nullptr;
    std::map<QUuid, IBundleDetail*> m_bundles;
    QList<ZFrameAdapter*> m_frameAdapters;
    QUuid m_triggerBundleId;
    int m_triggerInputIndex = -1;
    Conditions::ICondition* m_trigger = nullptr;
    double m_preLength = 0.0;
    double m_postLength = 10.0;
    int m_burstMode = 0;
    ZTimer m_completionTimer{false};
};
