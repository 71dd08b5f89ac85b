/*
 * Keeps the settings of one trigger and applies them through a soft trigger of its own or a
 * hardware trigger shared by the managers. A setter stores its value in the base condition, then
 * asks GetTriggerImplementation for the trigger, which is built on demand from the stored
 * settings. The choice depends on the controller's state, the other managers and the watched
 * input. Each run has its own frame control, and one-shot stops go through a timer. The registry
 * of managers is shared state, so one manager's teardown affects the others.
 */
#include "experiment/triggers/ZTriggerManager.h"

#include "data/bundles/base/IDataBundle.h"
#include "data/values/UnitIds.h"
#include "experiment/ExperimentControlEventArgs.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/IExperimentControl.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/ZExperimentSettings.h"
#include "experiment/conditions/TriggerEventArgs.h"
#include "experiment/triggers/ZFrameControl.h"
#include "experiment/triggers/ZSoftTrigger.h"
#include "experiment/triggers/ZTriggerInTheBox.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"

#include <cmath>
#include <limits>

using namespace ExperimentControls;

namespace {

// In this recording mode a manager of kind 1 does no framing: its bundles go to burst mode 0 and
// it builds no soft trigger.
constexpr int ContinuousRecording = 1;

// The process-wide state of the trigger managers: used on the data-engine
// thread only.
struct Registry {
    // Live managers take part in state changes and count as peers; parked ones were torn down but
    // can be restored. A manager moves between the sets and is not in both.
    QSet<ZTriggerManager*> live;
    QSet<ZTriggerManager*> parked;
    std::unique_ptr<ZTriggerInTheBox> hardwareTrigger;
    // The number of managers that hold the shared trigger, each counted once through its
    // m_holdsHardwareTrigger flag.
    int hardwareReferences = 0;
};

Registry& Managers()
{
    static Registry registry;
    return registry;
}

ZExperimentControl* Controller()
{
    return ZExperimentControl::ExistingInstance();
}

// Without a controller the state reads Idle, so callers need no null check.
int ControllerState()
{
    ZExperimentControl* control = Controller();
    return control != nullptr ? control->GetState() : Idle;
}

// Null without a controller, and also when the active settings are of another class; callers must
// handle both.
ZExperimentSettings* ActiveSettings()
{
    ZExperimentControl* control = Controller();
    return control != nullptr ? dynamic_cast<ZExperimentSettings*>(&control->GetActiveExperimentSettings()) : nullptr;
}

int RunningSettingsId()
{
    ZExperimentControl* control = Controller();
    return control != nullptr ? control->GetRunningExperimentSettings().GetId() : 0;
}

// A length total as stored, without unit conversion; undefined reads NaN.
double Total(const ZConditionDataLengths& lengths)
{
    return lengths.preDataLength.ToDouble() + lengths.postDataLength.ToDouble();
}

// NaN marks a rate that cannot be read in seconds. Comparisons with NaN are false, and the
// permission checks rely on that to pass over such rates.
double PeriodSeconds(SamplingRate rate)
{
    if (!rate.ConvertToUnit(UnitIds::Seconds))
        return std::numeric_limits<double>::quiet_NaN();
    return rate.ToDouble();
}

// Counts a re-entry for the life of the scope.
class GuardScope {
public:
    // The destructor undoes the count on every way out, so early returns in the guarded methods
    // cannot leave a guard raised.
    explicit GuardScope(int& guard) : m_guard(guard) { ++m_guard; }
    ~GuardScope() { --m_guard; }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    int& m_guard;
};

using RunDelegate = ZTwoArgDelegate<ZTriggerManager, ZTriggerManager, IExperimentControl&, ZRunEventArgs&>;
using RateDelegate = ZTwoArgDelegate<ZTriggerManager, ZTriggerManager, IExperimentControl&,
                                     Conditions::ZSensorSamplingRateEventArgs&>;
using FrameCompleteDelegate = ZOneArgDelegate<ZTriggerManager, ZTriggerManager, ZFrameControl&>;

}  // namespace

// The manager belongs to the settings that are active at its creation. That id is kept, and later
// decides its peers and whether a running experiment concerns it.
ZTriggerManager::ZTriggerManager(int kind) : m_kind(kind)
{
    ZExperimentControl* control = Controller();
    if (control != nullptr)
        m_settingsId = control->GetActiveExperimentSettings().GetId();
    if (Drosk::IDrosk* hardware = Drosk::IDrosk::Current())
        hardware->FrameComplete.AddHandler(
            ZOneArgDelegate<ZTriggerManager, ZTriggerManager, int>(this, &ZTriggerManager::OnHardwareFrameEnded));
    if (control != nullptr) {
        control->RunCreated.AddHandler(RunDelegate(this, &ZTriggerManager::OnRunCreated));
        control->RunDeleted.AddHandler(RunDelegate(this, &ZTriggerManager::OnRunDeleted));
        control->CurrentRunChanged.AddHandler(RunDelegate(this, &ZTriggerManager::OnCurrentRunChanged));
    }
    m_stopTimer.Elapsed.AddHandler(
        ZTwoArgDelegate<ZTriggerManager, ZTriggerManager, ZTimer&, ZTimerElapsedEventArgs&>(
            this, &ZTriggerManager::OnStopTimer));
    if (control != nullptr) {
        if (IExperimentSettings* settings = control->FindExperimentSettings(m_settingsId)) {
            settings->SensorRateEvent.AddHandler(RateDelegate(this, &ZTriggerManager::OnSensorRateEvent));
            settings->SensorSamplingRateChanged.AddHandler(
                RateDelegate(this, &ZTriggerManager::OnSensorSamplingRateChanged));
        }
    }
    // Registered last, when the subscriptions are in place, so that a manager found in the
    // registry is fully set up.
    Managers().live.insert(this);
}

// Order matters: the timer stops first so no pending stop reaches a dying manager, the soft
// trigger goes before the frame controls it points to, and the hardware trigger is released while
// the registry still knows this manager.
ZTriggerManager::~ZTriggerManager()
{
    m_stopTimer.Stop();
    // The soft trigger goes before its frame control, which forgets it first.
    DeleteSoftTrigger();
    m_frameControls.clear();
    ReleaseHardwareTrigger();
    Registry& registry = Managers();
    registry.live.remove(this);
    registry.parked.remove(this);
    // The handler host's base removes the subscriptions that are left.
}

// ---- Registries ----

QSet<ZTriggerManager*> ZTriggerManager::GetManagersForSettings(int settingsId)
{
    QSet<ZTriggerManager*> managers;
    for (ZTriggerManager* manager : std::as_const(Managers().live)) {
        if (manager->m_settingsId == settingsId)
            managers.insert(manager);
    }
    return managers;
}

ZTriggerInTheBox* ZTriggerManager::GetSharedHardwareTrigger()
{
    return Managers().hardwareTrigger.get();
}

// The result includes this manager while it is live, so a count of 1 means it is alone. Parked
// managers do not count.
QSet<ZTriggerManager*> ZTriggerManager::Peers(bool primaryOnly) const
{
    QSet<ZTriggerManager*> peers = GetManagersForSettings(m_settingsId);
    if (primaryOnly) {
        for (auto it = peers.begin(); it != peers.end();)
            it = (*it)->m_kind != 0 ? peers.erase(it) : std::next(it);
    }
    return peers;
}

void ZTriggerManager::OnStateChanged(int runNumber)
{
    // Works on a copy of the set, because an update may add or remove managers. The membership
    // test comes first in the condition below, so a manager that has left the set is not
    // dereferenced.
    const QSet<ZTriggerManager*> managers = Managers().live;
    for (ZTriggerManager* manager : managers) {
        if (!Managers().live.contains(manager) || manager->m_stateChangeGuard != 0)
            continue;
        const GuardScope guard(manager->m_stateChangeGuard);
        manager->m_currentRunNumber = runNumber;
        manager->UpdateTriggerImplementation();
    }
}

void ZTriggerManager::TeardownAll()
{
    const QSet<ZTriggerManager*> managers = Managers().live;
    for (ZTriggerManager* manager : managers)
        manager->Teardown();
}

void ZTriggerManager::DeleteAll()
{
    // The copy is needed because each destructor removes its manager from the live set. Parked
    // managers are not touched.
    const QSet<ZTriggerManager*> managers = Managers().live;
    for (ZTriggerManager* manager : managers)
        delete manager;
    Managers().live.clear();
}

// With keep the manager is parked instead of deleted. A manager that is already parked is no
// longer live, so it gets false either way.
bool ZTriggerManager::RemoveTriggerManager(Conditions::ICondition* condition, bool keep)
{
    auto* manager = dynamic_cast<ZTriggerManager*>(condition);
    if (manager == nullptr || !Managers().live.contains(manager))
        return false;
    if (!keep) {
        delete manager;
        return true;
    }
    if (manager->m_parked)
        return false;
    Managers().live.remove(manager);
    Managers().parked.insert(manager);
    manager->Teardown();
    // Set after the teardown; from here on the setters answer Ignored until RestoreTriggerManager
    // clears it.
    manager->m_parked = true;
    return true;
}

int ZTriggerManager::RestoreTriggerManager(Conditions::ICondition* condition)
{
    auto* manager = dynamic_cast<ZTriggerManager*>(condition);
    if (manager == nullptr)
        return InvalidParameterValue;
    if (!manager->m_parked)
        return ItemDoesNotExist;
    Managers().parked.remove(manager);
    Managers().live.insert(manager);
    // The manager must be live and no longer parked before the update, which refuses parked
    // managers and counts live ones as peers.
    manager->m_parked = false;
    manager->UpdateTriggerImplementation();
    return Ok;
}

// ---- The implementation ----

ZTrigger* ZTriggerManager::GetTriggerImplementation()
{
    // Null is a normal result, for instance while idle with a single primary manager, or when an
    // update already under way calls back in here. A manager's own soft trigger takes precedence
    // over the shared hardware trigger.
    if (!m_softTrigger && !Managers().hardwareTrigger)
        UpdateTriggerImplementation();
    if (m_softTrigger)
        return m_softTrigger.get();
    return Managers().hardwareTrigger.get();
}

ZFrameControl* ZTriggerManager::GetFrameControl(int runNumber) const
{
    const auto found = m_frameControls.find(runNumber);
    return found != m_frameControls.end() ? found->second.get() : nullptr;
}

// The tests run from the most general to the most specific. Recording and waiting for a trigger
// take the soft trigger, and so do several primary managers in any state, even Idle. Only a lone
// primary while Monitoring gets as far as the look at the measurement, where hardware is possible.
int ZTriggerManager::ChooseImplementation() const
{
    constexpr int Nothing = 0;
    constexpr int Soft = 1;
    constexpr int Hardware = 2;
    const int state = ControllerState();
    if (state == Recording || state == WaitingForTrigger)
        return Soft;
    if (Peers(true).size() > 1)
        return Soft;
    if (state == PlayingBack)
        return Soft;
    if (state != Monitoring)
        return Nothing;
    ZData::IDataBundle* bundle = nullptr;
    int input = 0;
    GetDataBundle(bundle, input);
    if (ZTriggerInTheBox* shared = Managers().hardwareTrigger.get()) {
        Drosk::IMeasurement* mine = nullptr;
        if (FindInputMeasurement(bundle, input, mine) != Ok || mine == nullptr)
            return Soft;
        ZData::IDataBundle* sharedBundle = nullptr;
        int sharedInput = 0;
        shared->GetDataBundle(sharedBundle, sharedInput);
        Drosk::IMeasurement* theirs = nullptr;
        FindInputMeasurement(sharedBundle, sharedInput, theirs);
        // The hardware trigger is shared only when both watch the same measurement. Mine is known
        // not to be null here, so a shared trigger without a measurement leads to the soft one.
        return theirs == mine ? Hardware : Soft;
    }
    // The column behind input 1, whatever input is watched.
    if (bundle == nullptr || bundle->GetInputMeasurementObject(1) == nullptr)
        return Nothing;
    Drosk::IMeasurement* measurement = nullptr;
    switch (FindInputMeasurement(bundle, 1, measurement)) {
    case Ok:
        return Hardware;
    case NotSupported:
        // A sensor column without its hardware measurement.
        return Nothing;
    default:
        return Soft;
    }
}

// Returns 0 when nothing was built, 1 for the soft trigger, 2 for hardware and 3 when the manager
// does not apply now. The setters may call it again and again, since an existing soft trigger is
// simply kept.
int ZTriggerManager::UpdateTriggerImplementation()
{
    constexpr int NotApplicable = 3;
    if (m_parked)
        return NotApplicable;
    // Building a trigger calls setters that ask for the implementation again; without this guard
    // the update would recurse.
    if (m_implementationGuard >= 1)
        return 0;
    if (RunningSettingsId() != m_settingsId)
        return NotApplicable;
    const GuardScope guard(m_implementationGuard);
    ZData::IDataBundle* bundle = nullptr;
    int input = 0;
    GetDataBundle(bundle, input);
    if (bundle == nullptr)
        return 0;
    // A soft trigger stays until it is deleted, by Teardown for example; a state that would now
    // suit hardware does not replace it here.
    if (m_softTrigger)
        return 1;
    switch (ChooseImplementation()) {
    case 2:
        UseHardwareTrigger();
        return 2;
    case 1: {
        const ZExperimentSettings* settings = ActiveSettings();
        if (m_kind == 1 && settings != nullptr && settings->GetRecordingMode() == ContinuousRecording) {
            SetBundlesBurstMode(0);
            if (ZFrameControl* frameControl = GetFrameControl(m_currentRunNumber)) {
                // Burst mode is reset and the adapters are taken off while the frame control still
                // exists; only then is it deleted.
                frameControl->SetBurstMode(0);
                frameControl->SetEnabled(false);
                DeleteFrameControl(m_currentRunNumber);
            }
            return NotApplicable;
        }
        UseSoftTrigger();
        return 1;
    }
    default:
        return 0;
    }
}

void ZTriggerManager::UseHardwareTrigger()
{
    Registry& registry = Managers();
    if (registry.hardwareTrigger) {
        // Only a manager of kind 0 overwrites the shared settings; others join with the trigger as
        // it is.
        if (m_kind == 0)
            registry.hardwareTrigger->CopyFrom(*this);
        // Joining twice counts once. After one manager creates the trigger the count is 1; a
        // second makes it 2, and another update of the second leaves it at 2.
        if (!m_holdsHardwareTrigger)
            ++registry.hardwareReferences;
        m_holdsHardwareTrigger = true;
        return;
    }
    // Must come before construction, since the hardware trigger copies this manager's settings,
    // burst mode included, in its constructor.
    if (m_kind == 1)
        SetBurstMode(1);
    registry.hardwareTrigger = std::make_unique<ZTriggerInTheBox>(*this);
    registry.hardwareReferences = 1;
    // Flags left from an earlier trigger are cleared in both sets, or their managers would later
    // release a reference to the new trigger that they never took.
    for (ZTriggerManager* manager : std::as_const(registry.live))
        manager->m_holdsHardwareTrigger = false;
    for (ZTriggerManager* manager : std::as_const(registry.parked))
        manager->m_holdsHardwareTrigger = false;
    m_holdsHardwareTrigger = true;
}

// Clearing the flag makes a second call harmless, so the count drops once per holder. The last
// holder deletes the trigger.
void ZTriggerManager::ReleaseHardwareTrigger()
{
    Registry& registry = Managers();
    if (!m_holdsHardwareTrigger || !registry.hardwareTrigger)
        return;
    m_holdsHardwareTrigger = false;
    if (--registry.hardwareReferences <= 0) {
        registry.hardwareTrigger.reset();
        registry.hardwareReferences = 0;
    }
}

// Deletes the trigger whatever the count. Clearing the flags keeps former holders from counting
// down a trigger that is created later.
void ZTriggerManager::DeleteSharedHardwareTrigger()
{
    Registry& registry = Managers();
    registry.hardwareTrigger.reset();
    registry.hardwareReferences = 0;
    for (ZTriggerManager* manager : std::as_const(registry.live))
        manager->m_holdsHardwareTrigger = false;
    for (ZTriggerManager* manager : std::as_const(registry.parked))
        manager->m_holdsHardwareTrigger = false;
}

void ZTriggerManager::UseSoftTrigger()
{
    if (m_kind == 1)
        StoreBurstMode(0);
    ZFrameControl* frameControl = EnsureFrameControl(m_currentRunNumber);
    // Kept apart from the current run number, which can move on while the soft trigger still
    // frames through the frame control of this run.
    m_softTriggerRun = m_currentRunNumber;
    // The constructor copies the settings from this manager and registers the bundles, so both the
    // burst mode and the frame control have to be ready before it.
    m_softTrigger = std::make_unique<ZSoftTrigger>(*this, frameControl);
}

ZFrameControl* ZTriggerManager::EnsureFrameControl(int runNumber)
{
    // The lookup adds an empty entry for a new run, and the reference fills it in place. An
    // existing frame control is returned as it is, so its handler is added once.
    std::unique_ptr<ZFrameControl>& frameControl = m_frameControls[runNumber];
    if (!frameControl) {
        frameControl = std::make_unique<ZFrameControl>();
        frameControl->FrameComplete.AddHandler(FrameCompleteDelegate(this, &ZTriggerManager::OnFrameComplete));
    }
    return frameControl.get();
}

void ZTriggerManager::DeleteFrameControl(int runNumber)
{
    const auto found = m_frameControls.find(runNumber);
    if (found == m_frameControls.end())
        return;
    // The soft trigger framing through it goes first: it would reach a
    // deleted frame control.
    if (m_softTrigger && runNumber == m_softTriggerRun)
        DeleteSoftTrigger();
    // Moved out of the map before erasing, so the object lives to the end of the function: its
    // handler can still be removed, and GetFrameControl no longer finds it while it is destroyed.
    std::unique_ptr<ZFrameControl> frameControl = std::move(found->second);
    m_frameControls.erase(found);
    frameControl->FrameComplete.RemoveHandler(FrameCompleteDelegate(this, &ZTriggerManager::OnFrameComplete));
}

// The frame control holds a plain pointer to the trigger, so it has to let go before the trigger
// is destroyed. The lookup uses the run the trigger was made for, not the current one.
void ZTriggerManager::DeleteSoftTrigger()
{
    if (!m_softTrigger)
        return;
    // The frame control forgets the trigger and takes its adapter out.
    if (ZFrameControl* frameControl = GetFrameControl(m_softTriggerRun))
        frameControl->ClearTrigger();
    m_softTrigger.reset();
}

// Undoes the framing of the current run but keeps the manager and its frame control. The shared
// hardware trigger is dropped for the other managers too, not just released by this one.
void ZTriggerManager::Teardown()
{
    // A one-shot stop still pending belongs to the sampling that ended.
    m_stopTimer.Stop();
    if (ZFrameControl* frameControl = GetFrameControl(m_currentRunNumber)) {
        frameControl->ClearTrigger();
        for (ZData::IDataBundle* bundle : GetDataBundles())
            frameControl->RemoveDataBundle(bundle);
        frameControl->FrameComplete.RemoveHandler(FrameCompleteDelegate(this, &ZTriggerManager::OnFrameComplete));
    }
    DeleteSoftTrigger();
    DeleteSharedHardwareTrigger();
    ClearExtraBundles();
}

// Reaches the bundles directly and leaves the stored burst mode unchanged.
void ZTriggerManager::SetBundlesBurstMode(int mode)
{
    for (ZData::IDataBundle* bundle : GetDataBundles())
        bundle->SetBurstMode(mode);
}

// ---- Permissions ----

bool ZTriggerManager::IsPrimaryManager() const
{
    // The set holds non-const pointers, so the cast serves the lookup only; nothing is modified.
    return Managers().live.contains(const_cast<ZTriggerManager*>(this)) && m_kind == 0;
}

bool ZTriggerManager::CanSetBurstMode() const
{
    // A manager without peers may change the mode freely. Otherwise one active manager of kind 0
    // is enough to refuse, and this manager counts among the peers itself.
    const QSet<ZTriggerManager*> peers = Peers(false);
    if (peers.size() <= 1)
        return true;
    for (const ZTriggerManager* peer : peers) {
        if (peer->m_kind == 0 && peer->IsActive())
            return false;
    }
    return true;
}

// The shared hardware buffers must suit the longest frame. With totals of 5 for A and 3 for B, B
// may go to 6 but not to 4, while A, being the longest, may also shrink to 2. Without a hardware
// trigger, largestTotal stays 0 and any positive total is accepted.
bool ZTriggerManager::CanSetDataLengths(const ZConditionDataLengths& lengths) const
{
    const ZTriggerManager* largest = nullptr;
    double largestTotal = 0.0;
    if (Managers().hardwareTrigger) {
        for (const ZTriggerManager* peer : Peers(false)) {
            const double total = Total(peer->GetDataLengths());
            // A NaN total from undefined lengths fails this comparison, so such a peer sets no
            // limit.
            if (total > largestTotal) {
                largestTotal = total;
                largest = peer;
            }
        }
    }
    return largest == this || Total(lengths) > largestTotal;
}

bool ZTriggerManager::CanSetSamplingRate(const SamplingRate& rate) const
{
    const double newPeriod = PeriodSeconds(rate);
    if (!Managers().hardwareTrigger)
        return !std::isnan(newPeriod);
    const int state = ControllerState();
    QSet<ZTriggerManager*> considered;
    // Which managers compete depends on the state: those of the active settings when idle, those
    // of the running settings when monitoring, and the live ones of any settings otherwise.
    if (state == Idle) {
        const ZExperimentSettings* settings = ActiveSettings();
        considered = GetManagersForSettings(settings != nullptr ? settings->GetId() : 0);
    } else if (state == Monitoring) {
        considered = GetManagersForSettings(RunningSettingsId());
    } else {
        considered = Managers().live;
    }
    const ZTriggerManager* fastest = nullptr;
    double shortest = std::numeric_limits<double>::max();
    for (const ZTriggerManager* manager : std::as_const(considered)) {
        const double period = PeriodSeconds(manager->GetSamplingRate());
        if (period < shortest) {
            shortest = period;
            fastest = manager;
        }
    }
    // If no considered manager has a readable rate, shortest is still the largest double and an
    // ordinary new period passes. An unreadable new rate is NaN and passes only for the fastest
    // manager itself.
    return fastest == this || shortest > newPeriod;
}

// True while the hardware samples for other settings. Setters that check it have stored their
// value by then, but neither touch the implementation nor raise their event.
bool ZTriggerManager::IsFilteredByRun() const
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    return hardware != nullptr && hardware->IsSampling() && RunningSettingsId() != m_settingsId;
}

// ---- Conditions::ICondition ----

int ZTriggerManager::SuspendSampling()
{
    // The flag pairs each suspend with one resume; a second suspend, or one outside Monitoring, is
    // ignored.
    if (m_suspended || ControllerState() != Monitoring)
        return Ignored;
    m_suspended = true;
    if (ZTrigger* implementation = GetTriggerImplementation())
        implementation->SuspendSampling();
    return Ok;
}

int ZTriggerManager::ResumeSampling()
{
    if (!m_suspended || ControllerState() != Monitoring)
        return Ignored;
    if (ZTrigger* implementation = GetTriggerImplementation())
        implementation->ResumeSampling();
    m_suspended = false;
    return Ok;
}

int ZTriggerManager::SetActive(bool active)
{
    // Only a live manager of kind 0 can be switched on or off; for the others even the stored
    // state stays as it was.
    if (m_parked || !IsPrimaryManager())
        return Ignored;
    ZCondition::SetActive(active);
    if (IsFilteredByRun())
        return Ok;
    if (ZTrigger* implementation = GetTriggerImplementation())
        implementation->SetActive(active);
    return Ok;
}

int ZTriggerManager::SetOneShot(bool oneShot)
{
    if (m_parked)
        return Ignored;
    ZCondition::SetOneShot(oneShot);
    if (ZTrigger* implementation = GetTriggerImplementation())
        implementation->SetOneShot(oneShot);
    return Ok;
}

int ZTriggerManager::SetBurstMode(int mode)
{
    if (m_parked || !CanSetBurstMode())
        return Ignored;
    ZCondition::SetBurstMode(mode);
    if (m_kind == 1)
        SetBundlesBurstMode(mode);
    if (IsFilteredByRun())
        return Ok;
    if (ZTrigger* implementation = GetTriggerImplementation())
        implementation->SetBurstMode(mode);
    // The controller is the event's sender, so without one no event is raised.
    if (ZExperimentControl* control = Controller()) {
        Conditions::ZTriggerFrameModeEventArgs args(mode);
        BurstModeEvent.Raise(*control, args);
    }
    return Ok;
}

int ZTriggerManager::SetThreshold(const ZPhysicalQuantity& threshold)
{
    if (m_parked)
        return Ignored;
    // Stored before the implementation is requested: if that call builds a new trigger, it copies
    // a condition that already holds this threshold. The other setters keep the same order.
    ZCondition::SetThreshold(threshold);
    if (ZTrigger* implementation = GetTriggerImplementation())
        implementation->SetThreshold(threshold);
    return Ok;
}

int ZTriggerManager::SetOffset(const ZPhysicalQuantity&)
{
    return NotSupported;
}

int ZTriggerManager::SetBehavior(int behavior)
{
    if (m_parked)
        return Ignored;
    // Among several live managers, whatever their settings, only those of kind 0 may change the
    // behaviour; a single manager may do so whatever its kind.
    if (Managers().live.size() > 1 && m_kind != 0)
        return Ignored;
    ZCondition::SetBehavior(behavior);
    if (IsFilteredByRun())
        return Ok;
    if (ZTrigger* implementation = GetTriggerImplementation())
        implementation->SetBehavior(behavior);
    if (ZExperimentControl* control = Controller()) {
        Conditions::ZTriggerBehaviorEventArgs args(behavior);
        BehaviorEvent.Raise(*control, args);
    }
    return Ok;
}

int ZTriggerManager::SetDataSource(const QUuid&)
{
    return NotSupported;
}

int ZTriggerManager::AddDataBundle(ZData::IDataBundle* bundle)
{
    if (m_parked)
        return Ignored;
    ZCondition::AddDataBundle(bundle);
    if (m_kind == 1 && bundle != nullptr)
        bundle->SetBurstMode(0);
    if (ZTrigger* implementation = GetTriggerImplementation())
        implementation->AddDataBundle(bundle);
    // A changed set of bundles can change the trigger sensors, which have to share one period.
    UpdateCommonSamplePeriod();
    return Ok;
}

int ZTriggerManager::RemoveDataBundle(ZData::IDataBundle* bundle)
{
    if (m_parked)
        return Ignored;
    ZCondition::RemoveDataBundle(bundle);
    if (ZTrigger* implementation = GetTriggerImplementation())
        implementation->RemoveDataBundle(bundle);
    UpdateCommonSamplePeriod();
    return Ok;
}

int ZTriggerManager::SetDataBundle(ZData::IDataBundle* bundle, int input)
{
    if (m_parked)
        return Ignored;
    ZData::IDataBundle* stored = nullptr;
    int storedInput = 0;
    GetDataBundle(stored, storedInput);
    // Setting the same bundle and input again would otherwise repeat the hardware setup and the
    // change of active sensor.
    if (bundle == stored && input == storedInput)
        return Ignored;
    ZCondition::SetDataBundle(bundle, input);
    // A null bundle is stored but not passed on, so an existing implementation keeps watching its
    // previous input.
    if (bundle == nullptr) {
        UpdateCommonSamplePeriod();
        return Ok;
    }
    ZExperimentSettings* settings = ActiveSettings();
    if (m_kind == 1 && settings != nullptr && settings->GetRecordingMode() == ContinuousRecording)
        bundle->SetBurstMode(0);
    if (ZTrigger* implementation = GetTriggerImplementation())
        implementation->SetDataBundle(bundle, input);
    if (settings == nullptr)
        return Ok;
    GetDataBundle(stored, storedInput);
    Drosk::ISensor* sensor = nullptr;
    FindInputSensor(stored, storedInput, sensor);
    if (sensor == nullptr)
        return Ok;
    // The active sensor changes only if this manager's settings are the active or the running
    // ones; otherwise it would alter an experiment it does not belong to.
    if (settings->GetId() != m_settingsId && RunningSettingsId() != m_settingsId)
        return Ok;
    settings->SetActiveSensor(sensor->GetUuid(), false);
    return Ok;
}

int ZTriggerManager::SetSamplingRate(const SamplingRate& rate)
{
    if (m_parked)
        return Ignored;
    // A call made while a rate is being applied returns Ok without effect, which ends the loop in
    // which a rate change triggers another. Ok also comes back when ApplySamplingRate refuses the
    // rate.
    if (m_rateGuard == 0)
        ApplySamplingRate(rate);
    return Ok;
}

int ZTriggerManager::ApplySamplingRate(const SamplingRate& rate)
{
    if (m_rateGuard != 0)
        return Ignored;
    const GuardScope guard(m_rateGuard);
    if (!CanSetSamplingRate(rate))
        return Ignored;
    if (ZTrigger* implementation = GetTriggerImplementation()) {
        implementation->SetSamplingRate(rate);
        ZCondition::SetSamplingRate(rate);
        return Ok;
    }
    // With no trigger to do it, the manager sets the sensors' rates itself, and the rate is stored
    // only if there are active experiment settings.
    SetRateForTriggerSensors(rate, m_settingsId, false);
    return Ok;
}

void ZTriggerManager::UpdateCommonSamplePeriod()
{
    const QVector<Drosk::ISensor*>& sensors = GetTriggerSensors();
    if (sensors.size() < 2 || sensors.first() == nullptr)
        return;
    double period = sensors.first()->GetSampleRate(true);
    bool changed = false;
    // Starts at the second sensor: the first supplies the starting period, and its own limits are
    // not consulted.
    for (int i = 1; i < sensors.size(); ++i) {
        const Drosk::ISensor* sensor = sensors[i];
        if (sensor == nullptr)
            continue;
        if (std::fabs(sensor->GetSampleRate(true) - period) >= 0x1p-52)
            changed = true;
        const double slowest = sensor->GetMinSampleRate();
        // A longest period of 0 or less is not taken as a limit. The shortest period is tested
        // afterwards, so it wins if the two conflict.
        if (slowest > 0 && period > slowest) {
            period = slowest;
            changed = true;
        }
        const double fastest = sensor->GetMaxSampleRate(true, true);
        if (fastest > period) {
            period = fastest;
            changed = true;
        }
    }
    // Goes through the ordinary setter, so the permission check and the rate guard apply and the
    // common period may still be refused.
    if (changed)
        SetSamplingRate(SamplingRate(period, UnitIds::Seconds));
}

int ZTriggerManager::SetKeepPreData(bool keep)
{
    if (m_parked)
        return Ignored;
    ZCondition::SetKeepPreData(keep);
    if (ZTrigger* implementation = GetTriggerImplementation())
        implementation->SetKeepPreData(keep);
    return Ok;
}

int ZTriggerManager::SetDataLengths(const ZConditionDataLengths& lengths)
{
    if (m_parked || !CanSetDataLengths(lengths))
        return Ignored;
    ZCondition::SetDataLengths(lengths);
    if (IsFilteredByRun())
        return Ok;
    if (ZTrigger* implementation = GetTriggerImplementation())
        implementation->SetDataLengths(lengths);
    if (ZExperimentControl* control = Controller()) {
        Conditions::ZTriggerBuffersEventArgs args(lengths.preDataLength, lengths.postDataLength);
        DataLengthsEvent.Raise(*control, args);
    }
    return Ok;
}

// ---- Events ----

void ZTriggerManager::OnRunCreated(IExperimentControl&, ZRunEventArgs& args)
{
    m_currentRunNumber = args.runNumber;
    // Creating the frame control with the run means it is there, with its handler, before a soft
    // trigger needs it.
    EnsureFrameControl(args.runNumber);
}

void ZTriggerManager::OnCurrentRunChanged(IExperimentControl&, ZRunEventArgs& args)
{
    // Only the number moves. An existing soft trigger stays with the frame control of the run it
    // was built for.
    m_currentRunNumber = args.runNumber;
}

void ZTriggerManager::OnRunDeleted(IExperimentControl&, ZRunEventArgs& args)
{
    DeleteFrameControl(args.runNumber);
}

void ZTriggerManager::OnTriggered(Conditions::ICondition&, Conditions::ZConditionTriggeredEventArgs&)
{
    if (IsOneShot())
        StopOnNextTurn();
}

void ZTriggerManager::OnFrameComplete(ZFrameControl&)
{
    if (IsOneShot())
        StopOnNextTurn();
}

// An interval of 0 elapses once control is back in the event loop, so the controller is not
// stopped from inside the trigger or frame notification that asked for it.
void ZTriggerManager::StopOnNextTurn()
{
    m_stopTimer.QtTimer().setInterval(0);
    m_stopTimer.Start();
}

void ZTriggerManager::OnStopTimer(ZTimer&, ZTimerElapsedEventArgs&)
{
    // The timer stops before the controller does, so a request is used up by one stop.
    m_stopTimer.Stop();
    if (ZExperimentControl* control = Controller())
        control->Stop();
}

void ZTriggerManager::OnHardwareFrameEnded(int)
{
    // The frame event arrives inside the hardware's poll, which may start
    // sampling again after a stop made there: the stop waits for the loop.
    const int state = ControllerState();
    // Playback, for example, is left alone: a hardware frame ends a one-shot only while recording
    // or monitoring.
    if (IsOneShot() && (state == Recording || state == Monitoring))
        StopOnNextTurn();
}

void ZTriggerManager::OnSensorRateEvent(IExperimentControl&, Conditions::ZSensorSamplingRateEventArgs& args)
{
    if (ZExperimentControl* control = Controller())
        FirstSamplingRateEvent.Raise(*control, args);
}

void ZTriggerManager::OnSensorSamplingRateChanged(IExperimentControl&, Conditions::ZSensorSamplingRateEventArgs& args)
{
    // Stores the rate in the base condition directly, because the sensors already have it;
    // SetSamplingRate would send it to them again.
    ZCondition::SetSamplingRate(args.secondRate);
    if (ZExperimentControl* control = Controller())
        SecondSamplingRateEvent.Raise(*control, args);
}
