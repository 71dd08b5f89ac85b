/*
 * Builds the names a sensor column shows from its stored names, the channel text and the
 * interface's label. The long and short names follow m_showChannelIdName, the symbol follows
 * m_channelIdInSymbol, and GetName joins by its flags alone. JoinChannelText serves the long name
 * and GetName; the short and symbol names call the formatter directly and never carry the label.
 * The setters ignore an unchanged value, and otherwise note the change before they raise the
 * event.
 */
#include "data/measurements/sensor/ZSensorMeasurement.h"

#include "core/text/LabelTemplates.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorChannels.h"
#include "hardware/api/ISensorInfo.h"

namespace {
constexpr int PortInterfaceType = 1057;

const Drosk::ISensorChannels* SensorChannels()
{
    // The cast gives null when there is no current object or it lacks the channel interface, so
    // callers must test the result.
    return dynamic_cast<const Drosk::ISensorChannels*>(Drosk::IDrosk::Current());
}
}  // namespace

void ZSensorMeasurement::SetChannelIDName(const QString& name)
{
    if (name == m_channelIdName)
        return;
    m_channelIdName = name;
    NoteNamesChanged();
    RaiseChannelNameChanged();
}

void ZSensorMeasurement::SetShowChannelIDName(bool show)
{
    // The repository re-applies the switch to every column whenever one is
    // added; only a real change renames the column for the page.
    if (show == m_showChannelIdName)
        return;
    m_showChannelIdName = show;
    NoteNamesChanged();
    RaiseChannelNameChanged();
}

void ZSensorMeasurement::SetChannelIDInSymbol(bool inSymbol)
{
    if (inSymbol == m_channelIdInSymbol)
        return;
    // Read before the switch flips, as GetDefaultSymbolName depends on it; the event needs both
    // the old and the new text.
    const QString oldSymbol = GetDefaultSymbolName();
    m_channelIdInSymbol = inSymbol;
    NoteNamesChanged();
    ZData::ZNameChangedEventArgs args(oldSymbol, GetDefaultSymbolName(), ZData::SymbolNameKind);
    RaiseNameChanged(args);
}

bool ZSensorMeasurement::IsOnSingleEntryPortInterface() const
{
    const Drosk::ISensorChannels* channels = SensorChannels();
    const Drosk::ISensor* sensor = GetHardwareSensor();
    if (channels == nullptr || sensor == nullptr)
        return false;
    const QVector<Drosk::SensorChannelEntry> entries = channels->GetChannelsOfSensor(sensor);
    // Only the first entry decides: type 1057 with a count of 1 gives true, with a count of 2
    // false. The tests for an empty list and a null interface must stay ahead of the calls on the
    // entry.
    return !entries.isEmpty() && entries.front().interface != nullptr &&
           entries.front().interface->GetType() == PortInterfaceType && entries.front().count < 2;
}

// A labelled interface adds its label: directly to the name when there is no channel name or the
// interface takes several sensors, otherwise after the channel name. A sensor in port form that is
// not listed for channel names gets no label; GetName then takes the name with the channel name as
// joined, while the long name falls through to the last join.
QString ZSensorMeasurement::JoinChannelText(const QString& name, bool nameForm, int kind) const
{
    const bool port = IsOnSingleEntryPortInterface();
    const Drosk::IInterface* interface = HardwareInterface();
    if (interface != nullptr && interface->HasLabel()) {
        if (m_channelIdName.isEmpty() || m_onMultiSensorInterface)
            return FormatNameWithChannel(name, interface->GetLabel(), true, port);
        const QString joined = FormatNameWithChannel(name, m_channelIdName, false, port);
        const Drosk::ISensorChannels* channels = SensorChannels();
        const bool listed = channels != nullptr && channels->IsListedForChannelNames(GetHardwareSensor()->GetId());
        if (!port || listed)
            return FormatNameWithChannel(joined, interface->GetLabel(), true, port);
        if (nameForm)
            return joined;
    }
    const bool qualified = m_hardware != nullptr && m_hardware->IsChannelQualified();
    // A symbol asked for through GetName takes the comma form regardless of the hardware; the rest
    // take it only for a channel-qualified measurement, so not when unbound.
    const bool comma = nameForm && kind == ZData::SymbolNameKind ? true : qualified;
    return FormatNameWithChannel(name, m_channelIdName, comma, port);
}

QString ZSensorMeasurement::GetDefaultLongName() const
{
    if (!m_showChannelIdName)
        return GetLongName();
    return JoinChannelText(GetLongName(), false, ZData::LongNameKind);
}

QString ZSensorMeasurement::GetDefaultShortName() const
{
    if (!m_showChannelIdName)
        return GetShortName();
    return FormatNameWithChannel(GetShortName(), m_channelIdName, false, false);
}

QString ZSensorMeasurement::GetDefaultSymbolName() const
{
    if (!m_channelIdInSymbol)
        return GetSymbolName();
    return FormatNameWithChannel(GetSymbolName(), m_channelIdName, true, false);
}

QString ZSensorMeasurement::GetName(int kind, uint flags) const
{
    QString name = GetNameByKind(kind);
    if ((flags & NumberFlag) != 0)
        name = JoinChannelText(name, true, kind);
    if ((flags & AppendSymbolFlag) != 0)
        name = AppendUnitsToName(name, GetSymbolName(), kind == ZData::SymbolNameKind);
    return name;
}

bool ZSensorMeasurement::NameMatches(const QString& text, int kind) const
{
    // The stored name matches whatever the switch says, so text written without the channel name
    // is still recognised while it is shown.
    if (text == GetNameByKind(kind))
        return true;
    if (!m_showChannelIdName)
        return false;
    switch (kind) {
    case ZData::LongNameKind:
        return text == GetDefaultLongName();
    case ZData::ShortNameKind:
        return text == GetDefaultShortName();
    default:
        return text == GetDefaultSymbolName();
    }
}

bool ZSensorMeasurement::IsLongName(const QString& text) const
{
    return NameMatches(text, ZData::LongNameKind);
}

QStringList ZSensorMeasurement::GetLongNameMatches() const
{
    // The texts NameMatches accepts for the long name.
    QStringList matches{GetNameByKind(ZData::LongNameKind)};
    // One entry with the switch off, two with it on; an equal pair is not reduced to one.
    if (m_showChannelIdName)
        matches.append(GetDefaultLongName());
    return matches;
}

bool ZSensorMeasurement::IsShortName(const QString& text) const
{
    return NameMatches(text, ZData::ShortNameKind);
}

bool ZSensorMeasurement::IsSymbolName(const QString& text) const
{
    return NameMatches(text, ZData::SymbolNameKind);
}
