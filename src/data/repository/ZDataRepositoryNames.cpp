/*
 * Names are looked up and tested for conflicts through the source index, and the same index helps
 * decide when a sensor column must add its channel to its name to stay distinct. Two full passes
 * set the channel flags for long names and for symbols, while the deleted, restored and renamed
 * handlers recompute only the sensor columns that bear the affected name. The long name work
 * stands still while the repository resets, and so does the symbol pass. Index look-ups depend on
 * OnSourceNamesChanged passing name changes on.
 */
#include "data/repository/ZDataRepository.h"

#include "core/text/LabelTemplates.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/repository/SourceIndex.h"
#include "hardware/api/ISensorInfo.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace {

// Values of the kind argument. Kind 1, the short name, is written as a plain number in
// NameKeyOfKind, where other values fall back on the long name.
constexpr int GenericTypeNameKind = 0;
constexpr int LongNameKind = 2;
constexpr int SymbolNameKind = 3;

bool IsSensorColumn(const ZDataSource* source)
{
    return source->GetDataSourceType() == ZDataSourceType::SensorMeasurement;
}

// Null both for a column that is no sensor measurement and for one that has no hardware sensor at
// present.
Drosk::ISensor* HardwareSensorOf(const ZDataSource* source)
{
    const auto* column = dynamic_cast<const ZData::ISensorMeasurement*>(source);
    return column != nullptr ? column->GetHardwareSensor() : nullptr;
}

// Sensor kinds whose channel texts do not tell two sensors on different
// interfaces apart.
bool IsSharedChannelSensorKind(const Drosk::ISensor* sensor)
{
    constexpr int FirstSharedKind = 2501;
    constexpr int SecondSharedKind = 2502;
    return sensor->GetId() == FirstSharedKind || sensor->GetId() == SecondSharedKind;
}

// Hardware is compared before text: two sensors with IDs 2501 or 2502 on different interfaces
// differ even when their channel texts are equal. A column compared with itself never differs, so
// a group may include its own first member.
bool SensorColumnsDiffer(const ZDataSource* first, const ZDataSource* other)
{
    const Drosk::ISensor* firstSensor = HardwareSensorOf(first);
    const Drosk::ISensor* otherSensor = HardwareSensorOf(other);
    if (firstSensor != nullptr && otherSensor != nullptr && firstSensor != otherSensor &&
        IsSharedChannelSensorKind(firstSensor) && IsSharedChannelSensorKind(otherSensor) &&
        firstSensor->GetInterface() != otherSensor->GetInterface())
        return true;
    return other->GetChannelIDName() != first->GetChannelIDName();
}

SourceIndex::NameKey NameKeyOfKind(int kind)
{
    switch (kind) {
    case GenericTypeNameKind:
        return SourceIndex::GenericTypeNameKey;
    case 1:
        return SourceIndex::ShortNameKey;
    case SymbolNameKind:
        return SourceIndex::SymbolNameKey;
    default:
        return SourceIndex::LongNameKey;
    }
}

// Kind 3 asks past the experimental constants.
bool IsNotConstantWhenAsked(const ZDataSource* source, bool skipConstants)
{
    return !skipConstants || source->GetDataSourceType() != ZDataSourceType::ExperimentalConstant;
}

bool ConflictsWithAsking(const ZDataSource* source, bool askingIsSensor)
{
    return askingIsSensor || !IsSensorColumn(source);
}

// The unnamed flag is there only to fit the filter signature FirstLiveNamed takes.
bool IsSensorColumnNamed(const ZDataSource* source, bool)
{
    return IsSensorColumn(source);
}

}  // namespace

// When several live columns share the name, only the first the index gives is returned.
ZData::IDataSource* ZDataRepository::FindDataSourceByName(const QString& name, int kind) const
{
    ZDataSource* source = m_sourceIndex->FirstLiveNamed(NameKeyOfKind(kind), name);
    return source != nullptr ? source->GetDataSourceInterface() : nullptr;
}

bool ZDataRepository::IsNameInUse(const QString& name, int kind) const
{
    if (name.isEmpty())
        return false;
    // Kinds other than the generic type name are all tested against long names, short names and
    // symbols included; kind 3 only leaves out the constants.
    if (kind != GenericTypeNameKind)
        return IsLongNameInUse(name, kind == SymbolNameKind);
    return m_sourceIndex->FirstLiveNamed(SourceIndex::GenericTypeNameKey, name) != nullptr;
}

bool ZDataRepository::IsLongNameInUse(const QString& name, bool skipConstants) const
{
    return m_sourceIndex->FirstLiveNamed(SourceIndex::LongNameMatchKey, name, IsNotConstantWhenAsked,
                                         skipConstants) != nullptr;
}

bool ZDataRepository::IsNameInUseForSource(const QString& name, int kind, const QUuid& id) const
{
    const ZDataSource* asking = FindDataSource(id);
    if (asking == nullptr)
        return IsNameInUse(name, kind);
    if (kind == LongNameKind && name == asking->GetLongName())
        return true;
    // The test uses the text the column will show, so a name that is taken on its own may be free
    // once the channel is added.
    const QString text =
        asking->GetShowChannelIDName() ? FormatNameWithChannel(name, asking->GetChannelIDName(), false, false) : name;
    if (text.isEmpty())
        return false;
    if (kind != LongNameKind)
        return IsNameInUse(text, kind);
    // A non-sensor column's name never conflicts with a sensor column's: the
    // channel text tells them apart.
    return m_sourceIndex->FirstLiveNamed(SourceIndex::LongNameMatchKey, text, ConflictsWithAsking,
                                         IsSensorColumn(asking)) != nullptr;
}

QList<ZDataSource*> ZDataRepository::LiveSensorColumns() const
{
    QList<ZDataSource*> columns;
    for (ZDataSource* source : m_dataSources) {
        if (!source->IsDeleted() && IsSensorColumn(source))
            columns.append(source);
    }
    return columns;
}

void ZDataRepository::UpdateSensorChannelNames()
{
    if (m_resetting)
        return;
    QList<ZDataSource*> sensors;
    QList<const ZDataSource*> others;
    for (ZDataSource* source : m_dataSources) {
        if (source->IsDeleted())
            continue;
        if (IsSensorColumn(source))
            sensors.append(source);
        else
            others.append(source);
    }
    // Each group of one generic type is handled once, at its first member,
    // and struck from the working list.
    while (!sensors.isEmpty()) {
        // Stays valid while the loop below erases entries, since the list holds pointers and not
        // the columns themselves.
        const ZDataSource* first = sensors.first();
        QList<ZDataSource*> group;
        for (auto it = sensors.begin(); it != sensors.end();) {
            if ((*it)->GetGenericType() == first->GetGenericType()) {
                group.append(*it);
                it = sensors.erase(it);
            } else {
                ++it;
            }
        }
        // One differing member switches the channel on for the whole group: with channel texts A,
        // A and B, the third differs from the first and all three show theirs.
        bool groupDiffers = false;
        for (const ZDataSource* member : group) {
            if (SensorColumnsDiffer(first, member)) {
                groupDiffers = true;
                break;
            }
        }
        for (ZDataSource* member : group) {
            // Even in a group that does not differ, a member shows its channel if a column that is
            // no sensor column has the same long name.
            bool show = groupDiffers;
            for (int i = 0; !show && i < others.size(); ++i)
                show = member->IsLongName(others[i]->GetLongName());
            member->SetShowChannelIDName(show);
        }
    }
}

void ZDataRepository::UpdateSensorChannelSymbols()
{
    if (m_resetting)
        return;
    // A column shows its channel in its symbol when another column with the
    // same symbol sits on another channel: when its symbol is found on more
    // than one channel. Grouping by symbol keeps the pass linear.
    const QList<ZDataSource*> sensors = LiveSensorColumns();
    // A symbol found on channels 1 and 2 gives a set of two, and its columns show the channel; two
    // columns on channel 1 give a set of one and do not. The sets are complete before a flag is
    // written, because the last column can change the answer for the first.
    QHash<QString, QSet<QString>> channelsOfSymbol;
    for (const ZDataSource* column : sensors)
        channelsOfSymbol[column->GetSymbolName()].insert(column->GetChannelIDName());
    for (ZDataSource* column : sensors)
        column->SetChannelIDInSymbol(channelsOfSymbol.value(column->GetSymbolName()).size() > 1);
}

void ZDataRepository::ShowChannelNamesMatching(const QString& name, bool onlyWhenShared)
{
    // Most names belong to no sensor column; the name index says so without
    // walking every column, which made each added or removed formula row
    // cost a pass over the workbook.
    if (m_sourceIndex->FirstLiveNamed(SourceIndex::LongNameMatchKey, name, IsSensorColumnNamed) == nullptr)
        return;
    QList<ZDataSource*> matching;
    for (ZDataSource* column : LiveSensorColumns()) {
        if (column->IsLongName(name))
            matching.append(column);
    }
    // With onlyWhenShared, one matching column hides its channel and two or more show it. Without
    // it, a single match is enough, because a column of another type bears the name too.
    const bool show = !onlyWhenShared || matching.size() > 1;
    for (ZDataSource* column : matching)
        column->SetShowChannelIDName(show);
}

// The name has lost one bearer, so a sensor column left alone with it can drop its channel again.
void ZDataRepository::OnNamedSourceDeleted(ZDataSource* source)
{
    if (m_resetting || source == nullptr || IsSensorColumn(source))
        return;
    ShowChannelNamesMatching(source->GetLongName(), true);
}

// The restored column takes its name back, so even a single sensor column with that name has to
// show its channel.
void ZDataRepository::OnNamedSourceRestored(ZDataSource* source)
{
    if (m_resetting || source == nullptr || IsSensorColumn(source))
        return;
    ShowChannelNamesMatching(source->GetLongName(), false);
}

void ZDataRepository::OnSourceRenamed(ZDataSource* source, const QString& oldName, const QString& newName)
{
    if (m_resetting || source == nullptr || IsSensorColumn(source))
        return;
    // The old name goes first so that the new one has the last word: a sensor column that matches
    // both ends up showing its channel.
    ShowChannelNamesMatching(oldName, true);
    ShowChannelNamesMatching(newName, false);
}

void ZDataRepository::OnLongNameChanged(ZDataSource* source, const QString& oldName, const QString& newName)
{
    OnSourceRenamed(source, oldName, newName);
}

void ZDataRepository::OnSymbolNameChanged()
{
    // The whole pass is run again, since a changed symbol can affect the columns that share the
    // old one as well as those that share the new one.
    UpdateSensorChannelSymbols();
}

void ZDataRepository::OnSourceNamesChanged(const ZDataSource* source)
{
    m_sourceIndex->NamesChanged(source);
}
