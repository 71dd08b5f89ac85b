/*
 * Holds the run and trial parameters of the current workbook in two groups, and offers access to
 * their definitions, values and presets by row id or by run and trial number. CreateCurrent makes
 * the single instance and Reset fills both groups with the built-in parameters; before that the
 * groups are null, which the accessors check. Setters go through the group, and reported value
 * changes arrive at OnParameterValueChanged, which raises them at once or queues them for the
 * timer. Dispatch then picks the run or trial event. Lookups by number use the number parameters
 * as alternate keys.
 */
#include "data/parameters/ZDataParameterManager.h"

#include "core/events/ZDelegate.h"
#include "data/parameters/ParameterCodes.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/SamplingRate.h"
#include "data/values/UnitIds.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <atomic>

namespace {
// Made and destroyed on the data-engine thread; atomic because workers read
// the pointer while a data set answers their queries.
std::atomic<ZDataParameterManager*> g_current{nullptr};

// %1 takes the sensor name and %2 the rate text. The format is static, so it applies to every
// manager and survives Reset.
QString& RatesDisplayFormat()
{
    static QString format = QStringLiteral("%1: %2");
    return format;
}

// Static like the rates format: the names stay when the manager is reset or replaced.
QMap<int, QString>& ModeDisplayNames()
{
    static QMap<int, QString> names;
    return names;
}

// The name is only the initial one. SetReservedParameterName can replace it in m_reservedNames,
// and Reset reads it from there.
struct BuiltIn {
    QUuid id;
    const char* name;
    int attributes;
};

// In the order the groups are made.
const BuiltIn kRunParameters[] = {
    {RunNumberParameterID, "!Number!", 0x500},
    {RunNameParameterID, "!Name!", 0},
    {RecordingStartParameterID, "!Recording Start!", 0x100},
    {StartTimeParameterID, "!Start Time!", 0x100},
    {StopTimeParameterID, "!Stop Time!", 0x100},
    {RatesParameterID, "!Rates!", 0x100},
    {ModeParameterID, "!Mode!", 0x100},
    {TrialIDParameterID, "!TrialID!", 0x200},
    {RunCommentParameterID, "!RunComment!", 0},
};
// Both lists use the names !Number! and !Name!. They don't clash, because reserved names are
// stored by id and the ids of run and trial parameters differ.
const BuiltIn kTrialParameters[] = {
    {TrialNumberParameterID, "!Number!", 0x500},
    {TrialNameParameterID, "!Name!", 0},
};

using ParameterEventDelegate =
    ZTwoArgDelegate<ZDataParameterManager, ZDataParameterManager, ZTimer&, ZTimerElapsedEventArgs&>;
}  // namespace

ZDataParameterManager* ZDataParameterManager::Current()
{
    return g_current.load();
}

void ZDataParameterManager::CreateCurrent()
{
    if (Current() != nullptr)
        return;
    // The constructor stores the new object in g_current itself, which is why the pointer isn't
    // stored here. The groups come into being only in Reset.
    auto* manager = new ZDataParameterManager();
    manager->Reset();
}

void ZDataParameterManager::DestroyCurrent()
{
    // The destructor clears g_current, and deleting null does nothing, so this may be called
    // without a manager.
    delete Current();
}

ZDataParameterManager::ZDataParameterManager()
{
    for (const BuiltIn& parameter : kRunParameters)
        m_reservedNames.insert(parameter.id, QString::fromLatin1(parameter.name));
    for (const BuiltIn& parameter : kTrialParameters)
        m_reservedNames.insert(parameter.id, QString::fromLatin1(parameter.name));
    ResetParameterOrder();
    m_valueChangeTimer.Elapsed.AddHandler(ParameterEventDelegate(this, &ZDataParameterManager::OnValueChangeTimer));
    // Published last, after the names, the order and the timer handler are set up, so a thread
    // that reads the pointer doesn't meet a manager without them.
    g_current.store(this);
}

ZDataParameterManager::~ZDataParameterManager()
{
    ZDataParameterManager* self = this;
    // Clears the pointer only if it still refers to this object. The exchange needs a modifiable
    // variable for the expected value, hence the local copy of this.
    g_current.compare_exchange_strong(self, nullptr);
    m_valueChangeTimer.Stop();
}

void ZDataParameterManager::ResetParameterOrder()
{
    // This order decides how GetDataParameterIDs lists parameters, and it differs from the order
    // in which the groups are filled. TrialIDParameterID is a run parameter but is left out, so it
    // isn't listed unless it is added through AddParameterTo.
    m_parameterOrder = {TrialNumberParameterID, TrialNameParameterID, RunNumberParameterID, RunNameParameterID,
                        StartTimeParameterID,   StopTimeParameterID,  RecordingStartParameterID,
                        RatesParameterID,       ModeParameterID,      RunCommentParameterID};
    // Taken before anything is appended, so it counts the ten built-in entries only.
    m_builtInCount = m_parameterOrder.size();
    m_parameterOrderIds = QSet<QUuid>(m_parameterOrder.cbegin(), m_parameterOrder.cend());
}

void ZDataParameterManager::Reset()
{
    // Both old groups go before a new one is made, so old and new groups don't exist side by side.
    // All rows, added parameters and presets held by the groups are lost.
    m_runGroup.reset();
    m_trialGroup.reset();
    m_runGroup = std::make_unique<ZParameterGroup>(ZParameterGroup::RunGroupKind, this);
    // Names come from m_reservedNames, not from the table, so names set through
    // SetReservedParameterName take effect here.
    for (const BuiltIn& parameter : kRunParameters)
        m_runGroup->AddParameter(parameter.id, m_reservedNames.value(parameter.id), parameter.attributes, false,
                                 QVariant());
    m_trialGroup = std::make_unique<ZParameterGroup>(ZParameterGroup::TrialGroupKind, this);
    for (const BuiltIn& parameter : kTrialParameters)
        m_trialGroup->AddParameter(parameter.id, m_reservedNames.value(parameter.id), parameter.attributes, false,
                                   QVariant());
    ResetParameterOrder();
    // A new workbook hears nothing of the old one's trials or reports.
    m_trialRuns.clear();
    m_pendingValueChanges.clear();
    m_valueChangeTimer.Stop();
}

// ---- Names and definitions ----

void ZDataParameterManager::SetReservedParameterName(const QUuid& id, const QString& name)
{
    // Ids that aren't built in are ignored. An existing definition keeps its name; the new one
    // shows up at the next Reset, while SetDataParameterName renames at once.
    if (m_reservedNames.contains(id))
        m_reservedNames.insert(id, name);
}

QString ZDataParameterManager::GetReservedParameterName(const QUuid& id) const
{
    return m_reservedNames.value(id);
}

ZParameterGroup* ZDataParameterManager::GroupDefining(const QUuid& id) const
{
    // The trial group wins when both groups define the id. Names, attributes and SetParameterValue
    // use this order; deletion and presets use the opposite one, GroupDefiningRunsFirst.
    if (m_trialGroup && m_trialGroup->Definition(id) != nullptr)
        return m_trialGroup.get();
    if (m_runGroup && m_runGroup->Definition(id) != nullptr)
        return m_runGroup.get();
    return nullptr;
}

ZParameterGroup* ZDataParameterManager::GroupDefiningRunsFirst(const QUuid& id) const
{
    if (m_runGroup && m_runGroup->Definition(id) != nullptr)
        return m_runGroup.get();
    if (m_trialGroup && m_trialGroup->Definition(id) != nullptr)
        return m_trialGroup.get();
    return nullptr;
}

int ZDataParameterManager::SetDataParameterName(const QUuid& id, const QString& name)
{
    ZParameterGroup* group = GroupDefining(id);
    ParameterDefinition* definition = group != nullptr ? group->Definition(id) : nullptr;
    // An unchanged name gives the same result as an unknown id and raises no event, so kNotDefined
    // alone doesn't tell the caller that the parameter is missing.
    if (definition == nullptr || definition->name == name)
        return kNotDefined;
    // The event data must be built before the assignment, as it takes the old name from the
    // definition.
    ZData::ZDataParameterNameChangedEventArgs changed(group->GetKind(), id, definition->name, name);
    definition->name = name;
    ZDataParameterNameChanged.Raise(*this, changed);
    return kDone;
}

int ZDataParameterManager::GetDataParameterName(const QUuid& id, QString& name) const
{
    const ZParameterGroup* group = GroupDefining(id);
    if (group == nullptr)
        return kNotDefined;
    name = group->Definition(id)->name;
    return kDone;
}

int ZDataParameterManager::GetDataParameterInfo(const QUuid& id, int& groupKind, QString& name,
                                                int& attributes) const
{
    const ZParameterGroup* group = GroupDefining(id);
    if (group == nullptr) {
        // For an unknown id only the group kind is written; name and attributes keep what the
        // caller had in them.
        groupKind = ZParameterGroup::BothGroupsKind;
        return kNotDefined;
    }
    const ParameterDefinition* definition = group->Definition(id);
    groupKind = group->GetKind();
    name = definition->name;
    attributes = definition->attributes;
    return kDone;
}

int ZDataParameterManager::GetDataParameterAttributes(const QUuid& id, int& attributes) const
{
    const ZParameterGroup* group = GroupDefining(id);
    if (group == nullptr)
        return kNotDefined;
    attributes = group->Definition(id)->attributes;
    return kDone;
}

int ZDataParameterManager::GetDataParameterIDs(int groupKind, QList<QUuid>& ids) const
{
    ids.clear();
    QList<const ZParameterGroup*> groups;
    // The kind is tested as bits, so a value with both bits set collects from both groups. 1 asks
    // for runs, 2048 for trials and 2049 for both.
    if ((groupKind & ZParameterGroup::RunGroupKind) != 0 && m_runGroup)
        groups.append(m_runGroup.get());
    if ((groupKind & ZParameterGroup::TrialGroupKind) != 0 && m_trialGroup)
        groups.append(m_trialGroup.get());
    const bool anyDefined = std::any_of(groups.cbegin(), groups.cend(),
                                        [](const ZParameterGroup* group) { return !group->Definitions().isEmpty(); });
    if (!anyDefined)
        return kNoRow;
    // Walks the common order instead of the groups, which gives a stable listing and drops ids
    // whose parameter has been deleted. The break keeps an id defined in both groups from
    // appearing twice.
    for (const QUuid& id : m_parameterOrder) {
        for (const ZParameterGroup* group : std::as_const(groups)) {
            if (group->Definition(id) != nullptr) {
                ids.append(id);
                break;
            }
        }
    }
    return kDone;
}

void ZDataParameterManager::AppendToParameterOrder(const QUuid& id)
{
    // The set mirrors the list to make this test quick, so both must change together. A deleted
    // parameter keeps its place here and returns to it when it is restored or added again.
    if (!m_parameterOrderIds.contains(id)) {
        m_parameterOrderIds.insert(id);
        m_parameterOrder.append(id);
    }
}

int ZDataParameterManager::AddParameterTo(ZParameterGroup* group, const QUuid& id, const QString& name,
                                          int attributes)
{
    if (group == nullptr)
        return kNoGroup;
    // The id enters the order even if the group then refuses the parameter. That doesn't show,
    // because GetDataParameterIDs lists only ids that a group defines.
    AppendToParameterOrder(id);
    return group->AddParameter(id, name, attributes, false, QVariant());
}

int ZDataParameterManager::AddRunParameter(const QUuid& id, const QString& name, int attributes)
{
    return AddParameterTo(m_runGroup.get(), id, name, attributes);
}

int ZDataParameterManager::AddDataParameter(const QUuid& id, const QString& name, int attributes)
{
    // Here "data parameter" means a parameter of the trial group, whereas GetDataParameterName and
    // its neighbours search both groups.
    return AddParameterTo(m_trialGroup.get(), id, name, attributes);
}

int ZDataParameterManager::DeleteParameter(const QUuid& id, bool holdForUndo)
{
    ZParameterGroup* group = GroupDefiningRunsFirst(id);
    if (group == nullptr || !group->DeleteParameter(id, holdForUndo))
        return kNotDefined;
    // Raised after the group has let go of the parameter, so a handler that looks it up there no
    // longer finds it. The event carries the group kind because the id can't be resolved any more.
    ZData::ZDataGroupParameterEventArgs deleted(group->GetKind(), id);
    ZParameterDeleted.Raise(*this, deleted);
    DumpParameters();
    return kDone;
}

int ZDataParameterManager::UndeleteParameter(const QUuid& id)
{
    // A deleted parameter has no definition to search for, so the groups are asked what they hold
    // for undo, runs first as in DeleteParameter.
    ZParameterGroup* group = m_runGroup && m_runGroup->HoldsDeletedParameter(id)       ? m_runGroup.get()
                             : m_trialGroup && m_trialGroup->HoldsDeletedParameter(id) ? m_trialGroup.get()
                                                                                       : nullptr;
    if (group == nullptr || !group->UndeleteParameter(id))
        return kNotDefined;
    ZData::ZDataGroupParameterEventArgs restored(group->GetKind(), id);
    ZParameterUndeleted.Raise(*this, restored);
    DumpParameters();
    return kDone;
}

int ZDataParameterManager::ChangeAttributes(const QUuid& id, int set, int cleared)
{
    ZParameterGroup* group = GroupDefining(id);
    if (group == nullptr)
        return kNotDefined;
    int& attributes = group->Definition(id)->attributes;
    // Clearing comes last, so a bit in both masks ends up cleared. Starting from 0x500, clearing
    // 0x100 leaves 0x400, and setting 0x200 on that gives 0x600. No event is raised.
    attributes = (attributes | set) & ~cleared;
    return kDone;
}

int ZDataParameterManager::SetDataParameterAttributes(const QUuid& id, int bits)
{
    return ChangeAttributes(id, bits, 0);
}

int ZDataParameterManager::ClearDataParameterAttributes(const QUuid& id, int bits)
{
    return ChangeAttributes(id, 0, bits);
}

void ZDataParameterManager::SetRatesDisplayFormat(const QString& format)
{
    RatesDisplayFormat() = format;
}

void ZDataParameterManager::SetModeDisplayName(int mode, const QString& text)
{
    ModeDisplayNames().insert(mode, text);
}

// ---- Values ----

int ZDataParameterManager::GetGroupValue(const ZParameterGroup* group, QVariant& value, const QUuid& rowID,
                                         const QUuid& id)
{
    if (group == nullptr)
        return kNoGroup;
    // The row is checked before the definition: an unknown row with an unknown parameter gives
    // kNoRow. On each failure value stays as the caller passed it.
    const ParameterRow* row = group->Row(rowID);
    if (row == nullptr)
        return kNoRow;
    if (group->Definition(id) == nullptr)
        return kNotDefined;
    value = row->value(id);
    return kDone;
}

int ZDataParameterManager::GetRunParameterValue(QVariant& value, const QUuid& runID, const QUuid& id) const
{
    return GetGroupValue(m_runGroup.get(), value, runID, id);
}

int ZDataParameterManager::GetDataParameterValue(QVariant& value, const QUuid& trialID, const QUuid& id) const
{
    return GetGroupValue(m_trialGroup.get(), value, trialID, id);
}

int ZDataParameterManager::SetGroupValue(ZParameterGroup* group, const QUuid& rowID, const QUuid& id,
                                         const QVariant& value, bool force, bool deferred)
{
    if (group == nullptr)
        return kNoGroup;
    // Without force an undefined parameter is reported as kReadOnly, not as kNotDefined. With
    // force the group decides about unknown ids, and read-only parameters can be written.
    if (!force) {
        const ParameterDefinition* definition = group->Definition(id);
        if (definition == nullptr || (definition->attributes & ParameterDefinition::ReadOnly) != 0)
            return kReadOnly;
    }
    return group->SetValue(rowID, id, value, deferred);
}

int ZDataParameterManager::SetRunParameterValue(const QUuid& runID, const QUuid& id, const QVariant& value,
                                                bool force, bool deferred)
{
    const int result = SetGroupValue(m_runGroup.get(), runID, id, value, force, deferred);
    // The run number is the key that runs are found by, so a newly numbered run needs further
    // bookkeeping, but only once the value has really been stored.
    if (result == kDone && id == RunNumberParameterID)
        NoteRunNumbered(runID);
    return result;
}

int ZDataParameterManager::SetDataParameterValue(const QUuid& trialID, const QUuid& id, const QVariant& value,
                                                 bool force, bool deferred)
{
    const int result = SetGroupValue(m_trialGroup.get(), trialID, id, value, force, deferred);
    // A trial that has received its number starts with an empty list of runs under that number.
    // Reset clears these lists together with the groups.
    if (result == kDone && id == TrialNumberParameterID)
        m_trialRuns.insert(value.toUInt(), QVector<int>());
    return result;
}

int ZDataParameterManager::SetParameterValue(const QUuid& rowID, const QUuid& id, const QVariant& value)
{
    // Forced and immediate: this entry writes read-only parameters too, unlike the setters by
    // number below. The row id must belong to the group that defines the parameter, trials being
    // tried first.
    if (m_trialGroup && m_trialGroup->Definition(id) != nullptr)
        return SetDataParameterValue(rowID, id, value, true, false);
    if (m_runGroup && m_runGroup->Definition(id) != nullptr)
        return SetRunParameterValue(rowID, id, value, true, false);
    return kNotDefined;
}

int ZDataParameterManager::SetRunParameterValueByRunNumber(unsigned runNumber, const QUuid& id,
                                                           const QVariant& value)
{
    return SetRunParameterValue(GetRunIDForRunNumber(runNumber), id, value, false, false);
}

int ZDataParameterManager::SetDataParameterValueByTrialNumber(uint trialNumber, const QUuid& id,
                                                              const QVariant& value)
{
    return SetDataParameterValue(GetTrialIDForTrialNumber(trialNumber), id, value, false, false);
}

int ZDataParameterManager::GetDataParameterValueByTrialNumber(QVariant& value, uint trialNumber,
                                                              const QUuid& id) const
{
    if (!m_trialGroup)
        return kNoGroup;
    return GetDataParameterValue(value, GetTrialIDForTrialNumber(trialNumber), id);
}

namespace {
int SetByNumber(ZDataParameterManager& manager, uint number, const QUuid& id, const QVariant& value, bool deferred)
{
    // The parameter decides what the number means. Number 5 is trial 5 for a trial parameter and
    // run 5 for a run parameter. Force is off, so read-only parameters are refused.
    if (manager.TrialGroup() && manager.TrialGroup()->Definition(id) != nullptr)
        return manager.SetDataParameterValue(manager.GetTrialIDForTrialNumber(number), id, value, false, deferred);
    if (manager.RunGroup() && manager.RunGroup()->Definition(id) != nullptr)
        return manager.SetRunParameterValue(manager.GetRunIDForRunNumber(number), id, value, false, deferred);
    return kNotDefined;
}
}  // namespace

int ZDataParameterManager::SetParameterValueByNumber(uint number, const QUuid& id, const QVariant& value)
{
    return SetByNumber(*this, number, id, value, false);
}

int ZDataParameterManager::SetParameterValueByNumberDeferred(uint number, const QUuid& id, const QVariant& value)
{
    return SetByNumber(*this, number, id, value, true);
}

int ZDataParameterManager::GetParameterValueByNumber(const QUuid& id, uint number, QVariant& value)
{
    // Trial values come back raw, while run values pass through the display formatting, so rates
    // and modes arrive as text unless value held "NoFormat" on entry.
    if (m_trialGroup && m_trialGroup->Definition(id) != nullptr)
        return GetDataParameterValueByTrialNumber(value, number, id);
    return GetRunParameterDisplayText(value, number, id);
}

int ZDataParameterManager::SetParameterPreset(const QUuid& id, const QUuid& trialID, const QVariant& value)
{
    ZParameterGroup* group = GroupDefiningRunsFirst(id);
    return group != nullptr ? group->SetPreset(id, trialID, value, false) : kNotDefined;
}

int ZDataParameterManager::SetParameterPresetDeferred(const QUuid& id, const QUuid& trialID, const QVariant& value)
{
    ZParameterGroup* group = GroupDefiningRunsFirst(id);
    return group != nullptr ? group->SetPreset(id, trialID, value, true) : kNotDefined;
}

int ZDataParameterManager::GetParameterPreset(const QUuid& id, const QUuid& trialID, QVariant& value) const
{
    const ZParameterGroup* group = GroupDefiningRunsFirst(id);
    if (group == nullptr)
        return kNotDefined;
    const ParameterDefinition* definition = group->Definition(id);
    // Tested separately so that a missing preset gives kNoPreset, which a caller can tell from a
    // preset whose value is null.
    if (!definition->presets.contains(trialID))
        return kNoPreset;
    value = definition->presets.value(trialID);
    return kDone;
}

QString ZDataParameterManager::FormatRates(const QVariant& rates) const
{
    // The map goes from sensor id, as text, to sample period in seconds. It is walked in key
    // order, so the sensors appear by id text and not by name.
    const QVariantMap periods = rates.toMap();
    const Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    QString text;
    for (auto it = periods.cbegin(); it != periods.cend(); ++it) {
        const Drosk::ISensor* sensor = hardware != nullptr ? hardware->FindSensorByUuid(QUuid(it.key())) : nullptr;
        // Without hardware, or for a sensor it doesn't know, there is no name to show, so the
        // entry is left out. With no hardware at all the text is empty.
        if (sensor == nullptr)
            continue;
        const QString name = sensor->GetName();
        const SamplingRate period(it.value().toDouble(), UnitIds::Seconds);
        text += RatesDisplayFormat().arg(name, SamplingRate::ToDisplayString(period, 1, 2));
        if (std::next(it) != periods.cend())
            text += QLatin1Char(';');
    }
    return text;
}

int ZDataParameterManager::GetRunParameterDisplayText(QVariant& value, unsigned runNumber, const QUuid& id)
{
    if (!m_runGroup)
        return kNoGroup;
    // value is both input and output. The caller's "NoFormat" request has to be read before the
    // next call overwrites it with the stored value.
    const bool raw = value.toString() == QLatin1String("NoFormat");
    const int result = GetRunParameterValue(value, GetRunIDForRunNumber(runNumber), id);
    if (result != kDone || raw)
        return result;
    if (id == RatesParameterID) {
        value = FormatRates(value);
    } else if (id == ModeParameterID) {
        const int mode = value.toInt();
        // A mode outside 0 to 4, or one without a registered name, keeps its stored value. With a
        // name set only for 2, mode 2 becomes text and mode 3 stays as it was.
        if (mode >= 0 && mode <= 4 && ModeDisplayNames().contains(mode))
            value = ModeDisplayNames().value(mode);
    }
    return kDone;
}

QList<int> ZDataParameterManager::FindRunNumbers(const QList<QPair<QUuid, QVariant>>& criteria) const
{
    QList<int> numbers;
    if (!m_runGroup)
        return numbers;
    // One undefined parameter makes the whole search fail with an empty list, which looks the same
    // as no match.
    for (const auto& criterion : criteria) {
        if (m_runGroup->Definition(criterion.first) == nullptr)
            return numbers;
    }
    for (int number : GetRunNumbers()) {
        const ParameterRow* row = m_runGroup->Row(GetRunIDForRunNumber(static_cast<uint>(number)));
        if (row == nullptr)
            continue;
        // All criteria must hold. An empty criteria list is met by every run that has a row, so it
        // returns all their numbers.
        const bool matches = std::all_of(criteria.cbegin(), criteria.cend(), [row](const auto& criterion) {
            return row->value(criterion.first) == criterion.second;
        });
        if (matches)
            numbers.append(number);
    }
    return numbers;
}

// ---- Numbers ----

QUuid ZDataParameterManager::GetRunIDForRunNumber(uint runNumber) const
{
    return m_runGroup ? m_runGroup->FindRowByAltKey(RunNumberParameterID, runNumber) : QUuid();
}

uint ZDataParameterManager::GetRunNumber(const QUuid& runID) const
{
    const ParameterRow* row = m_runGroup ? m_runGroup->Row(runID) : nullptr;
    // 0 means that the row or the group is missing, and callers such as the info maps treat it as
    // "no run".
    return row != nullptr ? row->value(RunNumberParameterID).toUInt() : 0u;
}

int ZDataParameterManager::GetRunCount() const
{
    return m_runGroup ? m_runGroup->RowCount() : 0;
}

bool ZDataParameterManager::RunNumberExists(unsigned runNumber) const
{
    const QUuid id = GetRunIDForRunNumber(runNumber);
    return !id.isNull() && m_runGroup->HasRow(id);
}

QVector<int> ZDataParameterManager::GetRunNumbers() const
{
    if (!m_runGroup)
        return QVector<int>();
    const QList<int> numbers = m_runGroup->GetAltKeys(RunNumberParameterID);
    return QVector<int>(numbers.cbegin(), numbers.cend());
}

QUuid ZDataParameterManager::GetTrialIDForTrialNumber(uint trialNumber) const
{
    return m_trialGroup ? m_trialGroup->FindRowByAltKey(TrialNumberParameterID, trialNumber) : QUuid();
}

uint ZDataParameterManager::GetTrialNumber(const QUuid& trialID) const
{
    const ParameterRow* row = m_trialGroup ? m_trialGroup->Row(trialID) : nullptr;
    return row != nullptr ? row->value(TrialNumberParameterID).toUInt() : 0u;
}

QVector<int> ZDataParameterManager::GetTrialNumbers() const
{
    if (!m_trialGroup)
        return QVector<int>();
    const QList<int> numbers = m_trialGroup->GetAltKeys(TrialNumberParameterID);
    return QVector<int>(numbers.cbegin(), numbers.cend());
}

uint ZDataParameterManager::GetLastTrialNumber() const
{
    // Starts at 0, so a workbook without trials answers 0. The numbers are compared one by one, so
    // their order doesn't matter.
    uint last = 0;
    for (int number : GetTrialNumbers())
        last = std::max(last, static_cast<uint>(number));
    return last;
}

// ---- Reports ----

void ZDataParameterManager::OnParameterValueChanged(ZData::ZDataParameterValueChangedEventArgs args, bool deferred)
{
    // An immediate report overtakes deferred ones still in the queue, so handlers may see it
    // before older changes.
    if (!deferred) {
        Dispatch(args);
        return;
    }
    m_pendingValueChanges.append(args);
    // Interval 0 lets the timer fire as soon as control is back in the event loop, after the code
    // that set the value has finished. The queued copy of the args lives on until then.
    m_valueChangeTimer.QtTimer().setInterval(0);
    m_valueChangeTimer.Start();
}

void ZDataParameterManager::OnParameterAdded(ZData::ZDataGroupParameterEventArgs args)
{
    if (args.groupKind == ZParameterGroup::TrialGroupKind)
        ZDataParameterAdded.Raise(*this, args);
    else
        ZRunParameterAdded.Raise(*this, args);
}

void ZDataParameterManager::Dispatch(ZData::ZDataParameterValueChangedEventArgs& args)
{
    const bool trial = args.groupKind == ZParameterGroup::TrialGroupKind;
    // References, not copies: the events must be raised on the manager's own members, where the
    // handlers are registered.
    auto& valueEvent = trial ? ZDataParameterValueChanged : ZRunParameterValueChanged;
    auto& nameEvent = trial ? ZTrialNameChanged : ZRunNameChanged;
    const QUuid nameParameter = trial ? TrialNameParameterID : RunNameParameterID;
    const bool isName = args.parameterID == nameParameter;
    // The number is looked up only when the reporter left it at 0 and somebody listens, which
    // spares the search otherwise. It happens at dispatch time, so a deferred change carries the
    // number the row has now, or 0 if the row is gone.
    if (args.rowNumber == 0 && !args.rowID.isNull() &&
        (valueEvent.HandlerCount() != 0 || (isName && nameEvent.HandlerCount() != 0)))
        args.rowNumber = static_cast<int>(trial ? GetTrialNumber(args.rowID) : GetRunNumber(args.rowID));
    // A name change is raised twice, first as a value change and then as a name change, with the
    // same args object. Whatever a value handler alters in it is seen by the name handlers.
    valueEvent.Raise(*this, args);
    if (isName)
        nameEvent.Raise(*this, args);
}

void ZDataParameterManager::OnValueChangeTimer(ZTimer&, ZTimerElapsedEventArgs&)
{
    // A tick can find the queue empty, for example after Reset has cleared it.
    if (m_pendingValueChanges.isEmpty())
        return;
    // One change per tick, oldest first, so other events get their turn in between. Three queued
    // changes take three ticks.
    ZData::ZDataParameterValueChangedEventArgs next = m_pendingValueChanges.takeFirst();
    if (!m_pendingValueChanges.isEmpty()) {
        // Restarted before Dispatch, and the entry is already out of the queue, so handlers that
        // defer further changes find queue and timer in a consistent state.
        m_valueChangeTimer.QtTimer().setInterval(0);
        m_valueChangeTimer.Start();
    }
    Dispatch(next);
}

void ZDataParameterManager::DumpParameters() const
{
    // One routine serves both groups; the number parameter, the numbers and the header text are
    // all that differ. It reads only, and DeleteParameter and UndeleteParameter call it after
    // raising their events.
    auto dumpRows = [](const ZParameterGroup& group, const QUuid& numberParameter, const QVector<int>& numbers,
                       const char* header) {
        for (int number : numbers) {
            const ParameterRow* row = group.GetRowValuesByAltKey(numberParameter, static_cast<uint>(number));
            // Reports a number whose row can't be found and goes on with the next, so one bad key
            // doesn't cut the dump short.
            if (row == nullptr) {
                qDebug().noquote() << QStringLiteral(
                                          "Altkey type or value not found for RunParameterGroup, altkey type %1, "
                                          "value = %2")
                                          .arg(numberParameter.toString())
                                          .arg(number);
                continue;
            }
            qDebug().noquote() << QString::fromLatin1(header).arg(number);
            for (const ParameterDefinition* definition : group.Definitions()) {
                const QVariant value = row->value(definition->id);
                qDebug().noquote() << QStringLiteral("    %1: %2")
                                          .arg(definition->name,
                                               value.isNull() ? QStringLiteral("NULL") : value.toString());
                // Rates hold a map, which has no useful plain text, so their entries are written
                // one per line below the parameter.
                if (definition->id != RatesParameterID)
                    continue;
                // Any other type, including a null value for a run whose rates were not set, is
                // logged as a wrong type, and the dump moves on to the next parameter.
                if (value.type() != QVariant::Map) {
                    qDebug().noquote() << QStringLiteral("        ERROR: Run Parameter is wrong type.");
                    continue;
                }
                const QVariantMap rates = value.toMap();
                for (auto it = rates.cbegin(); it != rates.cend(); ++it)
                    qDebug().noquote() << QStringLiteral("        SensorID: %1, SamplePeriod: %2")
                                              .arg(it.key(), it.value().toString());
            }
        }
    };
    qDebug().noquote() << QStringLiteral("--------- DUMPING RUN PARAMETERS --------");
    if (m_runGroup)
        dumpRows(*m_runGroup, RunNumberParameterID, GetRunNumbers(), "RunParameters for Run #%1:");
    if (m_trialGroup) {
        qDebug().noquote() << QStringLiteral("--------- DUMPING TRIAL PARAMETERS --------");
        dumpRows(*m_trialGroup, TrialNumberParameterID, GetTrialNumbers(), "DataParameters for Trial #%1:");
    }
    qDebug().noquote() << QStringLiteral("--------- DUMPING PARAMETERS COMPLETE --------");
}
