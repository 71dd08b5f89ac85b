/*
 * Holds the state of cart accessories in memory (vector displays, fan and motor outputs by UUID,
 * and two triggers) and carries it to and from XML. Loading fills the store first and then, if a
 * hardware manager is given, sends the state to the matching device and takes a use of it. Saving
 * writes only entries marked active and triggers marked set. The operations on the hardware
 * further down work on the same maps, so what they store is what the next save writes.
 */
#include "app/engine/shim/DeviceStateStore.h"

#include "app/engine/shim/DeviceStateStoreAccessories.h"
#include "core/support/XmlAttributes.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IHardwareAsset.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IOutput.h"

#include <QtCore/QDebug>
#include <QtXml/QDomElement>

#include <algorithm>

namespace {

// These tags and attribute names are the saved format, used by both the writer and the reader. An
// element under a changed tag would be skipped without a message.
const QString kVectorDisplayTag = QStringLiteral("TrundleVectorDisplayState");
const QString kLauncherTag = QStringLiteral("LobberState");
const QString kDropCartTag = QStringLiteral("PlumbetState");
const QString kFanTag = QStringLiteral("TrundleFanState");
const QString kMotorTag = QStringLiteral("TrundleMotorState");
const QString kEuidAttribute = QStringLiteral("EUID");
const QString kMeasurementKindAttribute = QStringLiteral("VectorDisplayMeasType");
// The order is that of the ranges array: kind 1 uses index 0 and kind 4 uses index 3. Reordering
// the names would load each range into the wrong kind.
const QString kRangeAttributes[4] = {QStringLiteral("VectorDisplayRangeF"), QStringLiteral("VectorDisplayRangeAx"),
                                     QStringLiteral("VectorDisplayRangeA"), QStringLiteral("VectorDisplayRangeV")};
const QString kChangeSignAttribute = QStringLiteral("VectorDisplayChangeSign");
const QString kOutputThrustAttribute = QStringLiteral("Thrust");
const QString kOutputEnableOnRecordAttribute = QStringLiteral("EnableOnRecord");
const QString kLauncherPrefix = QStringLiteral("Lobber");
const QString kDropCartPrefix = QStringLiteral("Plumbet");
// The launcher's time attribute is spelt so in every workbook written.
const QString kLauncherTimeAttribute = QStringLiteral("LobberTriggerTIme");
const QString kDropCartTimeAttribute = QStringLiteral("PlumbetTriggerTime");

// The vector display shows kind 4 in tenths of its range.
constexpr double kFourthKindScale = 0.1;

template <typename State>
bool AnyActive(const QMap<QUuid, State>& entries)
{
    return std::any_of(entries.cbegin(), entries.cend(), [](const State& entry) { return entry.active; });
}

// QMap iterates in key order, so the same set of active entries is always saved in the same order.
template <typename State>
QVector<QUuid> ActiveKeys(const QMap<QUuid, State>& entries)
{
    QVector<QUuid> keys;
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
        if (entry.value().active)
            keys.append(entry.key());
    return keys;
}

// A QDomElement is a handle to a shared node, so attributes set on the returned child after this
// call still land in the parent's tree.
QDomElement AppendChild(QDomElement& parent, const QString& tag)
{
    QDomElement child = parent.ownerDocument().createElement(tag);
    parent.appendChild(child);
    return child;
}

// The time attribute is passed whole instead of being built from the prefix, because the two
// triggers spell its ending differently.
void SaveTrigger(QDomElement& element, const QString& tag, const QString& prefix, const QString& timeAttribute,
                 const CartTriggerState& trigger)
{
    if (!trigger.set)
        return;
    QDomElement child = AppendChild(element, tag);
    WriteIntAttribute(child, prefix + QStringLiteral("TriggerType"), trigger.triggerType);
    WriteDoubleAttribute(child, prefix + QStringLiteral("TriggerDistance"), trigger.distance);
    WriteDoubleAttribute(child, timeAttribute, trigger.time);
}

void SaveOutputStates(QDomElement& element, const QString& tag, const QMap<QUuid, AccessoryOutputState>& outputs)
{
    for (const QUuid& key : DeviceStateStore::GetActiveOutputKeys(outputs)) {
        // On a const QMap, operator[] inserts nothing and returns a copy, which this reference
        // keeps alive for the rest of the iteration.
        const AccessoryOutputState& state = outputs[key];
        QDomElement child = AppendChild(element, tag);
        child.setAttribute(kEuidAttribute, key.toString(QUuid::WithBraces));
        WriteDoubleAttribute(child, kOutputThrustAttribute, state.thrust);
        // Only a yes or no is kept: any mode other than kEnableOnRecordMode is written as false
        // and comes back as 0.
        WriteBoolAttribute(child, kOutputEnableOnRecordAttribute, state.mode == AccessoryOutputState::kEnableOnRecordMode);
    }
}

// A present attribute that does not convert is worth a line: the value it
// stood for is lost.
void NoteUnreadable(const QDomElement& element, const QString& name, const char* kept)
{
    qWarning().noquote() << QStringLiteral("DeviceStateStore::LoadFromXml: %1 \"%2\" of %3 is not usable; %4")
                                .arg(name, element.attribute(name), element.tagName(), QLatin1String(kept));
}

// Like ReadDoubleAttribute: a present text that is no number reads 0.
void ReadStateDouble(const QDomElement& element, const QString& name, double& out)
{
    // An absent or empty attribute is not logged, since no value was lost.
    if (!ReadDoubleAttribute(element, name, out) && !element.attribute(name).isEmpty())
        NoteUnreadable(element, name, "read as 0");
}

// The integer attribute when it is one of the accepted values; otherwise
// the target keeps its value (a text that repeats the kept value, as a
// trigger that was never given a type is written, is no loss).
void ReadChoice(const QDomElement& element, const QString& name, int lowest, int highest, int& out)
{
    if (element.attribute(name).isEmpty())
        return;
    int value = 0;
    const bool integer = ReadIntAttribute(element, name, value);
    // With a range of 1 to 4 and a kept value of 2, "3" is taken, while "9" or "abc" leaves 2 and
    // is logged. With a kept value of 0, a written "0" is out of range but equal, so it passes
    // quietly.
    if (integer && value >= lowest && value <= highest)
        out = value;
    else if (!integer || value != out)
        NoteUnreadable(element, name, "the previous value stays");
}

QUuid ReadEuid(const QDomElement& element)
{
    const QString text = element.attribute(kEuidAttribute);
    const QUuid id(text);
    // QUuid turns unparsable text into the null id, so the text is checked to tell damage from a
    // null id that was written on purpose. An absent attribute is not logged either.
    if (id.isNull() && !text.isEmpty() && text != QUuid().toString(QUuid::WithBraces))
        NoteUnreadable(element, kEuidAttribute, "kept under the null id");
    return id;
}

// Any type but by distance sends the time.
void SendTrigger(Drosk::IInterface& cart, const CartTriggerState& trigger)
{
    // Distance and time go through the same call, and the type passed first tells the cart how to
    // take the number.
    if (trigger.triggerType == CartTriggerState::kByDistance)
        cart.SetAccessoryTrigger(CartTriggerState::kByDistance, trigger.distance);
    else
        cart.SetAccessoryTrigger(CartTriggerState::kByTime, trigger.time);
}

// Takes a reference on the asset behind the output; an output without an asset is passed over.
void AddUse(Drosk::IOutput& output)
{
    if (Drosk::IHardwareAsset* asset = output.GetHardwareAsset())
        asset->AddRef();
}

}  // namespace

DeviceStateStore& DeviceStateStore::Instance()
{
    static DeviceStateStore store;
    return store;
}

// ---- Writing ----

bool DeviceStateStore::HasActiveVectorDisplayState() const
{
    return AnyActive(m_vectorDisplays);
}

bool DeviceStateStore::HasActiveFanState() const
{
    return AnyActive(m_fans);
}

bool DeviceStateStore::HasActiveMotorState() const
{
    return AnyActive(m_motors);
}

QVector<QUuid> DeviceStateStore::GetActiveVectorDisplayKeys() const
{
    return ActiveKeys(m_vectorDisplays);
}

QVector<QUuid> DeviceStateStore::GetActiveOutputKeys(const QMap<QUuid, AccessoryOutputState>& outputs)
{
    return ActiveKeys(outputs);
}

// Must test the same conditions under which SaveToXml writes a child, so a new kind of state has
// to be added to both.
bool DeviceStateStore::HasStateToSave() const
{
    return HasActiveVectorDisplayState() || m_launcherTrigger.set || m_dropCartTrigger.set || HasActiveFanState() ||
           HasActiveMotorState();
}

// Appends to whatever the element already holds and removes nothing, so saving twice into one
// element doubles the children.
void DeviceStateStore::SaveToXml(QDomElement& element) const
{
    if (element.isNull())
        return;
    for (const QUuid& key : GetActiveVectorDisplayKeys()) {
        const VectorDisplayState& state = m_vectorDisplays[key];
        QDomElement child = AppendChild(element, kVectorDisplayTag);
        child.setAttribute(kEuidAttribute, key.toString(QUuid::WithBraces));
        WriteIntAttribute(child, kMeasurementKindAttribute, state.measurementKind);
        // All four ranges are written, not just the one for the current kind, so the others
        // survive a reload. They are stored without the scale and sign, which ApplyVectorDisplay
        // applies when sending.
        for (int kind = 0; kind < 4; ++kind)
            WriteDoubleAttribute(child, kRangeAttributes[kind], state.ranges[kind]);
        WriteBoolAttribute(child, kChangeSignAttribute, state.changeSign);
    }
    SaveTrigger(element, kLauncherTag, kLauncherPrefix, kLauncherTimeAttribute, m_launcherTrigger);
    SaveTrigger(element, kDropCartTag, kDropCartPrefix, kDropCartTimeAttribute, m_dropCartTrigger);
    SaveOutputStates(element, kFanTag, m_fans);
    SaveOutputStates(element, kMotorTag, m_motors);
}

// ---- Reading ----

void DeviceStateStore::LoadFromXml(const QDomElement& element, Drosk::IDrosk* hardware)
{
    // The store is not cleared first: outputs that the element does not name keep their entries.
    // With null hardware only the store is filled.
    if (element.isNull())
        return;
    const QDomElement vectorDisplay = element.firstChildElement(kVectorDisplayTag);
    if (!vectorDisplay.isNull())
        LoadVectorDisplay(vectorDisplay, hardware);
    const QDomElement launcher = element.firstChildElement(kLauncherTag);
    if (!launcher.isNull())
        LoadTrigger(launcher, kLauncherPrefix, kLauncherTimeAttribute, CartAccessories::kLauncher, m_launcherTrigger,
                    hardware);
    const QDomElement dropCart = element.firstChildElement(kDropCartTag);
    if (!dropCart.isNull())
        LoadTrigger(dropCart, kDropCartPrefix, kDropCartTimeAttribute, CartAccessories::kDropCart, m_dropCartTrigger,
                    hardware);
    LoadOutputStates(element, kFanTag, m_fans, hardware);
    LoadOutputStates(element, kMotorTag, m_motors, hardware);
}

void DeviceStateStore::LoadVectorDisplay(const QDomElement& element, Drosk::IDrosk* hardware)
{
    const QUuid key = ReadEuid(element);
    // Starts from a fresh state, so the insert below replaces an earlier entry for this id as a
    // whole and merges nothing.
    VectorDisplayState state;
    ReadChoice(element, kMeasurementKindAttribute, 1, 4, state.measurementKind);
    for (int kind = 0; kind < 4; ++kind)
        ReadStateDouble(element, kRangeAttributes[kind], state.ranges[kind]);
    ReadBoolAttribute(element, kChangeSignAttribute, state.changeSign);
    state.active = true;
    // The entry has to be in the map before ApplyVectorDisplay runs, because that method reads the
    // state from there.
    m_vectorDisplays.insert(key, state);
    if (hardware == nullptr)
        return;
    Drosk::IInterface* cart = hardware->FindInterfaceByUuid(key);
    if (cart == nullptr)
        cart = CartAccessories::FindInterfaceForAccessoryKind(hardware, CartAccessories::kVectorDisplay);
    if (cart != nullptr)
        ApplyVectorDisplay(cart, true);
}

void DeviceStateStore::LoadTrigger(const QDomElement& element, const QString& prefix, const QString& timeAttribute,
                                   int accessoryKind, CartTriggerState& trigger, Drosk::IDrosk* hardware)
{
    trigger.set = true;
    ReadChoice(element, prefix + QStringLiteral("TriggerType"), CartTriggerState::kByDistance,
               CartTriggerState::kByTime, trigger.triggerType);
    ReadStateDouble(element, prefix + QStringLiteral("TriggerDistance"), trigger.distance);
    ReadStateDouble(element, timeAttribute, trigger.time);
    if (hardware == nullptr)
        return;
    // Trigger elements are written without an id, so the null id is asked for first and then a
    // cart is sought by its accessory kind.
    Drosk::IInterface* cart = hardware->FindInterfaceByUuid(QUuid());
    if (cart == nullptr)
        cart = CartAccessories::FindInterfaceForAccessoryKind(hardware, accessoryKind);
    // The trigger stays stored without a cart; a launcher's can still be sent later by
    // ApplyLauncherTrigger.
    if (cart == nullptr)
        return;
    SendTrigger(*cart, trigger);
    CartAccessories::AcquireAccessory(*cart, accessoryKind);
}

void DeviceStateStore::LoadOutputStates(const QDomElement& parent, const QString& tag,
                                        QMap<QUuid, AccessoryOutputState>& outputs, Drosk::IDrosk* hardware)
{
    // Every element with this tag is read; if two carry the same id, the later one's settings
    // stand.
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag)) {
        const QUuid key = ReadEuid(child);
        // The entry may already exist, so mode and thrust are reset before reading. Otherwise an
        // attribute missing from the element could leave an older setting in force.
        AccessoryOutputState& state = outputs[key];
        state.mode = 0;
        state.thrust = AccessoryOutputState::kDefaultThrust;
        ReadStateDouble(child, kOutputThrustAttribute, state.thrust);
        bool enableOnRecord = false;
        if (ReadBoolAttribute(child, kOutputEnableOnRecordAttribute, enableOnRecord))
            state.mode = enableOnRecord ? AccessoryOutputState::kEnableOnRecordMode : 0;
        state.active = true;
        // The null id is never looked up. Its state is stored all the same, but no output is
        // touched.
        Drosk::IOutput* output = key.isNull() || hardware == nullptr ? nullptr : hardware->FindOutputByUuid(key);
        if (output == nullptr)
            continue;
        output->SetDCVoltage(state.thrust);
        output->SetOutputMode(state.mode);
        AddUse(*output);
    }
}

// ---- Operations on the hardware ----

void DeviceStateStore::ApplyVectorDisplay(Drosk::IInterface* interface, bool acquire)
{
    if (interface == nullptr)
        return;
    // This map is not const, so operator[] adds a default entry for an interface that has none
    // yet.
    const VectorDisplayState& state = m_vectorDisplays[interface->GetUuid()];
    // The reader keeps the kind within 1 to 4; the guard keeps the index in
    // the ranges whatever a caller set.
    const int kind = std::clamp(state.measurementKind, 1, 4);
    // For kind 4 with a range of 5.0 the value sent is 0.5, or -0.5 with the sign changed; for
    // kind 2 a range of 5.0 is sent as it is. The stored range is not altered.
    double value = state.ranges[kind - 1] * (kind == 4 ? kFourthKindScale : 1.0);
    if (state.changeSign)
        value = -value;
    interface->SetVectorDisplayScale(kind, value);
    if (acquire)
        CartAccessories::AcquireAccessory(*interface, CartAccessories::kVectorDisplay);
}

bool DeviceStateStore::SetAccessoryPresent(const QUuid& outputId, int outputType, bool present,
                                           Drosk::IDrosk* hardware)
{
    // Fans and motors live in separate maps; any other output type selects none and is answered
    // with false.
    QMap<QUuid, AccessoryOutputState>* outputs =
        outputType == kFanOutputType ? &m_fans : outputType == kMotorOutputType ? &m_motors : nullptr;
    if (outputs == nullptr)
        return false;
    // Absence removes no entry, and a known output is not reset, so an accessory that goes and
    // returns keeps its stored thrust and mode.
    if (!present || outputs->contains(outputId))
        return true;
    outputs->insert(outputId, AccessoryOutputState());
    // Only a newly added output gets here. It is brought to the default thrust and mode 0, and a
    // missing device still counts as success.
    Drosk::IOutput* output = outputId.isNull() || hardware == nullptr ? nullptr : hardware->FindOutputByUuid(outputId);
    if (output != nullptr) {
        output->SetDCVoltage(AccessoryOutputState::kDefaultThrust);
        output->SetOutputMode(0);
    }
    return true;
}

// Updates the store only; sending thrust and mode to the output is left to the caller, as
// ApplyLegacyFanState does.
bool DeviceStateStore::StoreFanState(const QUuid& outputId, double thrust, int mode, Drosk::IDrosk* hardware)
{
    if (outputId.isNull())
        return false;
    AccessoryOutputState& state = m_fans[outputId];
    state.mode = mode;
    state.thrust = thrust;
    // The use is taken on the change to active, so repeated calls with new settings do not add
    // further references.
    if (!state.active) {
        state.active = true;
        if (Drosk::IOutput* output = hardware != nullptr ? hardware->FindOutputByUuid(outputId) : nullptr)
            AddUse(*output);
    }
    return true;
}

bool DeviceStateStore::ApplyLegacyFanState(const QUuid& outputId, double thrust, int mode, Drosk::IDrosk* hardware)
{
    Drosk::IOutput* fan = CartAccessories::FindFanOutput(hardware, outputId);
    if (fan == nullptr)
        return false;
    // Stored under the id of the fan that was found, not the id passed in, so the entry's key is
    // that output's own.
    const bool stored = StoreFanState(fan->GetUuid(), thrust, mode, hardware);
    fan->SetDCVoltage(thrust);
    fan->SetOutputMode(mode);
    // A running fan is switched off once it has its new settings, so the call never leaves it
    // started.
    if (fan->IsEnabled())
        fan->SetEnabled(false);
    return stored;
}

// Answered from the interfaces the hardware manager knows, not from the stored maps.
bool DeviceStateStore::IsAccessoryKindActive(int accessoryKind, const Drosk::IDrosk* hardware) const
{
    return CartAccessories::FindInterfaceWithActiveAccessory(hardware, accessoryKind) != nullptr;
}

// ---- The library shim's events ----

void DeviceStateStore::ApplyLauncherTrigger(Drosk::IInterface& interface) const
{
    // Lets the caller pass any interface: nothing is sent unless a trigger is stored and this cart
    // has a launcher.
    if (!m_launcherTrigger.set || interface.GetAccessoriesOfKind(CartAccessories::kLauncher).isEmpty())
        return;
    SendTrigger(interface, m_launcherTrigger);
}

void DeviceStateStore::Clear()
{
    m_vectorDisplays.clear();
    m_fans.clear();
    m_motors.clear();
    m_launcherTrigger.set = false;
}
