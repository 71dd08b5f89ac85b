/*
 * Holds the descriptive state of one data column (names, units, accuracy, number format, colour,
 * relationships to other columns) and tells listeners when it changes. A typical setter returns
 * early on an unchanged value, builds the event arguments while the old value is still there,
 * stores the new value and then raises the event. Units, generic type and the custom unit text
 * depend on each other and are changed together, and accuracy changes are announced through one
 * shared notification. Relationships move between a live and a deleted list as the related columns
 * are deleted and undeleted. Loading from XML goes largely through the same setters, so it raises
 * the same events and depends on the order of its steps.
 */
#include "data/storage/ZDataSource.h"

#include "core/LabelTemplates.h"
#include "core/XmlAttributes.h"
#include "core/ZDelegate.h"
#include "core/ZLocaleSettings.h"
#include "core/ZNumberFormatterXml.h"
#include "data/repository/ZDataRepository.h"
#include "data/storage/DataSourceTypes.h"
#include "data/storage/IDataSource.h"
#include "data/storage/UnitIds.h"
#include "hardware/manager/IHWResourceInfo.h"

namespace {

using ZData::IDataSource;

// Attribute and element names of the column's XML element.
const QString kMeasurementName = QStringLiteral("MeasurementName");
// Saving and loading share these constants. Changing a text makes the value stored under the old
// text in existing elements unreadable.
const QString kLongName = QStringLiteral("LongName");
const QString kShortName = QStringLiteral("ShortName");
const QString kSymbolName = QStringLiteral("SymbolName");
const QString kShowMeasurementSymbol = QStringLiteral("ShowMeasurementSymbol");
const QString kBaseUnit = QStringLiteral("BaseUnit");
const QString kDefaultUnit = QStringLiteral("DefaultUnit");
const QString kNamingConvention = QStringLiteral("NamingConvention");
const QString kEUID = QStringLiteral("EUID");
const QString kGenericType = QStringLiteral("GenericType");
const QString kCustomGenericTypeString = QStringLiteral("CustomGenMeasTypeString");
const QString kVisible = QStringLiteral("Visible");
const QString kCustomUnitString = QStringLiteral("CustomUnitString");
const QString kShowUnits = QStringLiteral("ShowUnits");
const QString kDefaultMinimumDisplayValue = QStringLiteral("DefaultMinimumDisplayValue");
const QString kDefaultMaximumDisplayValue = QStringLiteral("DefaultMaximumDisplayValue");
const QString kDefaultAccuracy = QStringLiteral("DefaultAccuracy");
const QString kUsePreferredColor = QStringLiteral("UsePreferredColor");
const QString kPreferredColor = QStringLiteral("PreferredColor");
const QString kAccuracyType = QStringLiteral("AccuracyType");
// The two accuracy attributes hold numbers, or the EUIDs of columns when the accuracy type is
// kAccuracyFromReferences, so AccuracyType has to be known before they can be read.
const QString kMinAccuracy = QStringLiteral("MinAccuracy");
const QString kMaxAccuracy = QStringLiteral("MaxAccuracy");
// Only read here, and only for sensor measurements; SaveToXml of this class does not write it.
const QString kMeasurementIsVirtual = QStringLiteral("MeasurementIsVirtual");
const QString kRelationship = QStringLiteral("DataSourceRelationship");
const QString kRelationshipType = QStringLiteral("RelationshipType");
const QString kRelationshipDataSourceType = QStringLiteral("RelationshipDataSourceType");
const QString kRelationshipDataSourceID = QStringLiteral("RelationshipDataSourceID");

// Accuracy type whose errors come from the two reference columns.
constexpr int kAccuracyFromReferences = 3;
// A generic type of older workbooks and the one that replaced it.
constexpr int kRetiredGenericType = 71;
constexpr int kReplacingGenericType = 34;

using RelationshipList = QList<ZDataSourceRelationship>;

// Takes every relationship to the column out of the list, appending it to
// target unless that is null; answers whether any was found.
bool TakeRelationships(RelationshipList& list, const QUuid& relatedId, RelationshipList* target)
{
    bool found = false;
    // The loop has no step of its own: erase already answers the following element, so advancing
    // after it as well would skip one.
    for (auto it = list.begin(); it != list.end();) {
        if (it->RelationshipDataSourceID != relatedId) {
            ++it;
            continue;
        }
        // The copy has to come before the erase, which destroys the element the iterator points
        // to.
        if (target != nullptr)
            target->append(*it);
        it = list.erase(it);
        found = true;
    }
    return found;
}

// The related EUIDs of the relationships that pass the test, in order.
template <class Test>
QList<QUuid> RelatedIds(const RelationshipList& list, const Test& test)
{
    QList<QUuid> ids;
    for (const ZDataSourceRelationship& relationship : list) {
        if (test(relationship))
            ids.append(relationship.RelationshipDataSourceID);
    }
    return ids;
}

// Accuracy references count as changed only in what names the column.
bool IsSameReference(const ZDataToken& a, const ZDataToken& b)
{
    // The source type inside the token is not compared. A reference made by ReferenceToColumn,
    // which carries type 0, therefore equals one with a real type as long as EUID, data set and
    // unit agree.
    return a.GetEUID() == b.GetEUID() && a.GetDataSetID() == b.GetDataSetID() && a.GetUnitType() == b.GetUnitType();
}

// The reference a saved EUID stands for: the column as a whole, no unit.
ZDataToken ReferenceToColumn(const QString& euidText)
{
    // Text that is no valid UUID, or a missing attribute, gives a null EUID here; QUuid does not
    // report the failure.
    return ZDataToken(QUuid(euidText), QUuid(), 0, UnitIds::NoUnit);
}

using DeletedDelegate =
    ZTwoArgDelegate<ZDataSource, ZDataSource, IDataSource&, ZData::ZDataSourceDeletedEventArgs&>;
using UndeletedDelegate =
    ZTwoArgDelegate<ZDataSource, ZDataSource, IDataSource&, ZData::ZDataSourceUndeletedEventArgs&>;

}  // namespace

// Numbers are compared exactly, without a tolerance, while the two references go through
// IsSameReference. Two settings can thus count as the same although their tokens differ in the
// source type. A field added to the settings has to be added here too, or CopyAccuracySettings
// will not announce a change of it.
bool ZDataSource::AccuracySettings::IsSameAs(const AccuracySettings& other) const
{
    return defaultAccuracy == other.defaultAccuracy && currentMinAccuracy == other.currentMinAccuracy &&
           currentMaxAccuracy == other.currentMaxAccuracy && minAccuracyType2 == other.minAccuracyType2 &&
           maxAccuracyType2 == other.maxAccuracyType2 && minAccuracyType1 == other.minAccuracyType1 &&
           maxAccuracyType1 == other.maxAccuracyType1 && accuracyType == other.accuracyType &&
           defaultMinimumDisplayValue == other.defaultMinimumDisplayValue &&
           defaultMaximumDisplayValue == other.defaultMaximumDisplayValue &&
           IsSameReference(minAccuracyReference, other.minAccuracyReference) &&
           IsSameReference(maxAccuracyReference, other.maxAccuracyReference);
}

// The formatter starts with its default digits, the same state ResetAccuracyDefaults brings it
// back to.
ZDataSource::ZDataSource(const QUuid& euid) : m_euid(euid)
{
    m_numberFormatter.ResetDigitsToDefaults();
}

ZDataSource::~ZDataSource() = default;

// The token carries the default unit of this moment and no data set. One taken before a unit
// change differs from one taken after it when IsSameReference compares them.
ZDataToken ZDataSource::GetDataToken() const
{
    return ZDataToken(m_euid, QUuid(), GetDataSourceType(), GetDefaultUnit());
}

QUuid ZDataSource::GetEUID() const
{
    return m_euid;
}

int ZDataSource::GetGenericType() const
{
    return m_genericType;
}

bool ZDataSource::IsUserEditable() const
{
    return false;
}

int ZDataSource::GetDefaultDataGroupType() const
{
    return NoDataGroupType;
}

bool ZDataSource::IsVisible() const
{
    return m_visible;
}

// The arguments take the old value before the field changes, and the event follows the change, so
// a handler that asks IsVisible gets the new value.
void ZDataSource::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    ZData::ZVisibilityChangedEventArgs args(m_visible, visible);
    m_visible = visible;
    RaiseVisibilityChanged(args);
}

// Overwrites the visibility as well and raises no event, unlike SetVisible. SetHidden(true) leaves
// the column invisible and answers false; SetHidden(false) makes it visible even if
// SetVisible(false) came before. SetVisible in turn leaves the hidden flag alone.
bool ZDataSource::SetHidden(bool hidden)
{
    m_hidden = hidden;
    m_visible = !hidden;
    return m_visible;
}

QString ZDataSource::GetCustomGenericTypeString() const
{
    return m_customGenericTypeString;
}

void ZDataSource::SetCustomGenericTypeString(const QString& text)
{
    if (text == m_customGenericTypeString)
        return;
    m_customGenericTypeString = text;
    // The text shows only while the custom type is in use, so otherwise it is stored silently. The
    // event is a default unit change with the same unit as old and new; handlers must not take
    // equal units to mean that nothing changed.
    if (m_genericType == CustomGenericType) {
        ZData::ZUnitChangedEventArgs args(m_defaultUnit, m_defaultUnit, 0);
        RaiseDefaultUnitChanged(args);
    }
}

// ---- Names ----

QString ZDataSource::GetNameByKind(int kind) const
{
    // A kind that is none of the four named ones falls back to the generic type name, which is
    // empty unless the column has the custom generic type.
    switch (kind) {
    case ZData::ShortNameKind:
        return GetShortName();
    case ZData::LongNameKind:
        return GetLongName();
    case ZData::SymbolNameKind:
        return GetSymbolName();
    case ZData::MeasurementNameKind:
        return GetMeasurementName();
    default:
        return GetGenericTypeName();
    }
}

QString ZDataSource::GetName(int kind, uint flags) const
{
    const QString name = GetNameByKind(kind);
    if ((flags & AppendSymbolFlag) == 0)
        return name;
    // The last argument tells the helper that the name is itself the symbol. What is appended
    // comes from the stored symbol name, whichever kind of name was asked for.
    return AppendUnitsToName(name, m_symbolName, kind == ZData::SymbolNameKind);
}

QString ZDataSource::GetGenericTypeName() const
{
    if (m_genericType == CustomGenericType)
        return m_customGenericTypeString;
    return QString();
}

QString ZDataSource::GetMeasurementName() const
{
    return m_measurementName;
}

// No separate defaults are kept here: each of the GetDefault...Name methods answers the current
// name, so after a rename the default is the new name too.
QString ZDataSource::GetDefaultMeasurementName() const
{
    return m_measurementName;
}

QString ZDataSource::GetLongName() const
{
    return m_longName;
}

QString ZDataSource::GetDefaultLongName() const
{
    return m_longName;
}

void ZDataSource::SetLongName(const QString& name)
{
    if (name == m_longName)
        return;
    ZData::ZNameChangedEventArgs args(m_longName, name, ZData::LongNameKind);
    m_longName = name;
    // The repository hears of the new name before the column's own listeners do, so their handlers
    // run after its OnLongNameChanged. Without a repository only the event is raised.
    if (ZDataRepository* repository = ZDataRepository::Instance())
        repository->OnLongNameChanged(this, args.oldName, args.newName);
    RaiseNameChanged(args);
}

QString ZDataSource::GetShortName() const
{
    return m_shortName;
}

QString ZDataSource::GetDefaultShortName() const
{
    return m_shortName;
}

void ZDataSource::SetShortName(const QString& name)
{
    if (name == m_shortName)
        return;
    ZData::ZNameChangedEventArgs args(m_shortName, name, ZData::ShortNameKind);
    m_shortName = name;
    RaiseNameChanged(args);
}

QString ZDataSource::GetSymbolName() const
{
    return m_symbolName;
}

void ZDataSource::SetSymbolName(const QString& name)
{
    if (name == m_symbolName)
        return;
    ZData::ZNameChangedEventArgs args(m_symbolName, name, ZData::SymbolNameKind);
    m_symbolName = name;
    RaiseNameChanged(args);
    // Here the listeners come first and the repository last, the reverse of SetLongName. The
    // repository is not told which column changed.
    if (ZDataRepository* repository = ZDataRepository::Instance())
        repository->OnSymbolNameChanged();
}

QString ZDataSource::GetDefaultSymbolName() const
{
    return m_symbolName;
}

void ZDataSource::SetShowMeasurementSymbol(bool show)
{
    if (show == m_showMeasurementSymbol)
        return;
    m_showMeasurementSymbol = show;
    ZData::ZShowMeasurementSymbolArgs args(show);
    RaiseShowMeasurementSymbolChanged(args);
}

bool ZDataSource::GetShowMeasurementSymbol() const
{
    return m_showMeasurementSymbol;
}

// No channel ID is kept at this level: the channel ID setters ignore their argument, and the
// getters answer an empty name or false.
void ZDataSource::SetChannelIDName(const QString&) {}

QString ZDataSource::GetChannelIDName() const
{
    return QString();
}

void ZDataSource::SetShowChannelIDName(bool) {}

bool ZDataSource::GetShowChannelIDName() const
{
    return false;
}

void ZDataSource::SetChannelIDInSymbol(bool) {}

bool ZDataSource::GetChannelIDInSymbol() const
{
    return false;
}

int ZDataSource::GetNamingConvention() const
{
    return m_namingConvention;
}

void ZDataSource::SetNamingConvention(int convention)
{
    if (convention == m_namingConvention)
        return;
    ZData::ZNamingConventionEventArgs args(convention, m_namingConvention);
    m_namingConvention = convention;
    RaiseNamingConventionChanged(args);
}

void ZDataSource::SetShowUnits(bool show)
{
    if (show == m_showUnits)
        return;
    m_showUnits = show;
    ZData::ZMeasurementShowUnitsArgs args(show);
    RaiseShowUnitsChanged(args);
}

bool ZDataSource::GetShowUnits() const
{
    return m_showUnits;
}

bool ZDataSource::IsLongName(const QString& text) const
{
    return text == m_longName;
}

bool ZDataSource::IsShortName(const QString& text) const
{
    return text == m_shortName;
}

bool ZDataSource::IsSymbolName(const QString& text) const
{
    return text == m_symbolName;
}

// ---- Accuracy and display range ----

double ZDataSource::GetDefaultAccuracy() const
{
    return m_accuracy.defaultAccuracy;
}

void ZDataSource::SetDefaultAccuracy(double accuracy)
{
    if (accuracy == m_accuracy.defaultAccuracy)
        return;
    m_accuracy.defaultAccuracy = accuracy;
    NotifyAccuracyChanged();
}

double ZDataSource::GetDefaultMinimumDisplayValue() const
{
    return m_accuracy.defaultMinimumDisplayValue;
}

// Stored without a comparison and without an event, as is the maximum; a display that shows the
// range has to ask for it again.
void ZDataSource::SetDefaultMinimumDisplayValue(double value)
{
    m_accuracy.defaultMinimumDisplayValue = value;
}

double ZDataSource::GetDefaultMaximumDisplayValue() const
{
    return m_accuracy.defaultMaximumDisplayValue;
}

void ZDataSource::SetDefaultMaximumDisplayValue(double value)
{
    m_accuracy.defaultMaximumDisplayValue = value;
}

void ZDataSource::ResetAccuracyDefaults()
{
    // Everything but the current minimum and maximum accuracy returns to its initial value,
    // including the type, the references and the display range. No accuracy event is raised, so
    // the caller has to refresh whatever depends on these values.
    AccuracySettings defaults;
    defaults.currentMinAccuracy = m_accuracy.currentMinAccuracy;
    defaults.currentMaxAccuracy = m_accuracy.currentMaxAccuracy;
    m_accuracy = defaults;
    m_numberFormatter.ResetDigitsToDefaults();
}

int ZDataSource::GetAccuracyType() const
{
    return m_accuracy.accuracyType;
}

void ZDataSource::SetAccuracyType(int type)
{
    if (type == m_accuracy.accuracyType)
        return;
    m_accuracy.accuracyType = type;
    NotifyAccuracyChanged();
}

// Types 1 and 2 each have a slot of their own, so switching between them does not lose the other's
// value; current takes the value for every type. With accuracy 0.5 and type 2, type2 and current
// become 0.5 and type1 stays. For these two types the answer compares with the slot's former
// value, and the callers raise the accuracy event on true.
bool ZDataSource::StoreAccuracy(double accuracy, int type, double& type1, double& type2, double& current)
{
    double old = 0.0;
    if (type == 1) {
        old = type1;
        type1 = accuracy;
    } else if (type == 2) {
        old = type2;
        type2 = accuracy;
    }
    current = accuracy;
    return accuracy != old;
}

double ZDataSource::GetMinAccuracy(int type) const
{
    switch (type) {
    // Type 0 uses the single default accuracy instead of a value of its own for the minimum.
    case 0:
        return m_accuracy.defaultAccuracy;
    case 1:
        return m_accuracy.minAccuracyType1;
    case 2:
        return m_accuracy.minAccuracyType2;
    default:
        return m_accuracy.currentMinAccuracy;
    }
}

void ZDataSource::SetMinAccuracy(double accuracy, int type)
{
    if (StoreAccuracy(accuracy, type, m_accuracy.minAccuracyType1, m_accuracy.minAccuracyType2,
                      m_accuracy.currentMinAccuracy))
        NotifyAccuracyChanged();
}

double ZDataSource::GetMaxAccuracy(int type) const
{
    switch (type) {
    case 1:
        return m_accuracy.maxAccuracyType1;
    case 2:
        return m_accuracy.maxAccuracyType2;
    default:
        return m_accuracy.currentMaxAccuracy;
    }
}

void ZDataSource::SetMaxAccuracy(double accuracy, int type)
{
    if (StoreAccuracy(accuracy, type, m_accuracy.maxAccuracyType1, m_accuracy.maxAccuracyType2,
                      m_accuracy.currentMaxAccuracy))
        NotifyAccuracyChanged();
}

ZDataToken ZDataSource::GetMinAccuracyReference() const
{
    return m_accuracy.minAccuracyReference;
}

void ZDataSource::SetMinAccuracyReference(const ZDataToken& reference)
{
    SetAccuracyReference(m_accuracy.minAccuracyReference, reference);
}

ZDataToken ZDataSource::GetMaxAccuracyReference() const
{
    return m_accuracy.maxAccuracyReference;
}

void ZDataSource::SetMaxAccuracyReference(const ZDataToken& reference)
{
    SetAccuracyReference(m_accuracy.maxAccuracyReference, reference);
}

void ZDataSource::SetAccuracyReference(ZDataToken& stored, const ZDataToken& reference)
{
    // The comparison has to come before the assignment. The token is stored even when it counts as
    // the same, so that parts the comparison ignores, such as the source type, are still taken
    // over.
    const bool changed = !IsSameReference(stored, reference);
    stored = reference;
    if (changed)
        NotifyAccuracyChanged();
}

void ZDataSource::NotifyAccuracyChanged()
{
    // Experimental constants change their accuracy silently. The accuracy setters and
    // CopyAccuracySettings announce through this method, so the exception holds for them all.
    if (GetDataSourceType() == ZDataSourceType::ExperimentalConstant)
        return;
    ZData::ZErrorChangedEventArgs args;
    RaiseErrorChanged(args);
}

void ZDataSource::CopyAccuracySettings(const ZDataSource& from)
{
    // Compared before the copy, since afterwards the two would always agree. However many settings
    // differ, one event is raised at most.
    const bool differed = !m_accuracy.IsSameAs(from.m_accuracy);
    m_accuracy = from.m_accuracy;
    if (differed)
        NotifyAccuracyChanged();
}

// ---- Units ----

QString ZDataSource::GetUnitName() const
{
    // The custom text takes precedence over the name looked up for the default unit.
    if (HasCustomUnits())
        return *m_customUnitString;
    return IHWResourceInfo::UnitDisplayName(m_defaultUnit);
}

int ZDataSource::GetBaseUnit() const
{
    return m_baseUnit;
}

int ZDataSource::GetDefaultUnit() const
{
    return m_defaultUnit;
}

void ZDataSource::SetDefaultUnit(int unit)
{
    if (unit == m_defaultUnit)
        return;
    ZData::ZUnitChangedEventArgs args(m_defaultUnit, unit, 0);
    // The custom text belongs to the custom unit and is dropped when the default unit leaves it.
    // The test needs the old default unit, so it has to stand before the assignment below.
    if (m_defaultUnit == UnitIds::CustomUnit)
        m_customUnitString.reset();
    // A custom base unit does not survive a change of the default unit: it takes the new unit as
    // well. With any other base unit only the default changes. The base event is raised while
    // GetDefaultUnit still answers the old unit.
    if (m_baseUnit == UnitIds::CustomUnit) {
        m_baseUnit = unit;
        RaiseBaseUnitChanged(args);
    }
    m_defaultUnit = unit;
    RaiseDefaultUnitChanged(args);
}

void ZDataSource::SetCustomUnitString(const QString& text, int reason)
{
    if (AllowsCustomUnits())
        SetCustomUnitStringInternal(text, true, reason);
}

// Does the change without asking AllowsCustomUnits; that check is up to the callers. With announce
// false the fields change but no event is raised.
void ZDataSource::SetCustomUnitStringInternal(const QString& text, bool announce, int reason)
{
    if (HasCustomUnits() && *m_customUnitString == text)
        return;
    // Both old units are kept because the block below may overwrite them and the events need them.
    // If the column already has custom units, only the text changes and both events carry the same
    // unit as old and new.
    const int oldBaseUnit = m_baseUnit;
    const int oldDefaultUnit = m_defaultUnit;
    if (!HasCustomUnits()) {
        m_baseUnit = UnitIds::CustomUnit;
        m_defaultUnit = UnitIds::CustomUnit;
    }
    m_customUnitString = text;
    if (!announce)
        return;
    ZData::ZUnitChangedEventArgs baseArgs(oldBaseUnit, m_baseUnit, reason);
    RaiseBaseUnitChanged(baseArgs);
    ZData::ZUnitChangedEventArgs defaultArgs(oldDefaultUnit, m_defaultUnit, reason);
    RaiseDefaultUnitChanged(defaultArgs);
}

QList<UnitWithName> ZDataSource::GetCompatibleUnits() const
{
    QList<UnitWithName> units;
    // A custom unit belongs to no group in the units database, so it is offered alone under its
    // own text. Any other unit answers the units of its group.
    if (m_defaultUnit == UnitIds::CustomUnit && HasCustomUnits())
        units.append({UnitIds::CustomUnit, *m_customUnitString});
    else
        ZUnitsDatabase::GetUnitsOfGroup(m_defaultUnit, units);
    return units;
}

void ZDataSource::SetGenericTypeAndBaseUnit(int genericType, int unit, bool alsoDefault, int reason)
{
    // Both checks run before anything changes, so a refusal leaves type, unit and custom text as
    // they were, and the caller is not told. SetGenericTypeAndUnits does the same change without
    // these checks.
    if (CanChangeGenericType(genericType, unit, alsoDefault) && CanChangeBaseUnit())
        SetGenericTypeAndUnits(genericType, unit, alsoDefault, true, reason);
}

void ZDataSource::SetGenericTypeAndUnits(int genericType, int unit, bool alsoDefault, bool announce, int reason)
{
    // A custom text would otherwise go on naming the unit in GetUnitName after the new unit is
    // set.
    m_customUnitString.reset();
    // Built before any field changes, so that the notice carries the former generic type and base
    // unit.
    ZData::ZDataSourceGenericTypeUnitChangedArgs notice(GetDataSourceInterface(), m_genericType, m_baseUnit);
    m_genericType = genericType;
    if (unit != m_baseUnit) {
        ZData::ZUnitChangedEventArgs baseArgs(m_baseUnit, unit, reason);
        ZData::ZUnitChangedEventArgs defaultArgs(m_defaultUnit, unit, reason);
        // Decided before the fields change and used for both the assignment and the event. With
        // base unit 3, default unit 4 and unit 4, the base becomes 4, the default already matches,
        // and only the base event is raised.
        const bool defaultChanges = alsoDefault && unit != m_defaultUnit;
        m_baseUnit = unit;
        if (defaultChanges)
            m_defaultUnit = unit;
        if (announce) {
            RaiseBaseUnitChanged(baseArgs);
            if (defaultChanges)
                RaiseDefaultUnitChanged(defaultArgs);
        }
    }
    // Raised even when announce is false or the unit stayed the same; announce governs only the
    // two unit events.
    RaiseRepositoryGenericTypeNotice(notice);
}

void ZDataSource::SetCustomGenericType(int genericType, const QString& unitText, int reason)
{
    if (CanChangeGenericType(genericType, UnitIds::CustomUnit, true) && AllowsCustomUnits())
        SetGenericTypeAndCustomUnit(genericType, unitText, true, reason);
}

void ZDataSource::SetGenericTypeAndCustomUnit(int genericType, const QString& unitText, bool announce, int reason)
{
    m_genericType = genericType;
    SetCustomUnitStringInternal(unitText, announce, reason);
}

void ZDataSource::RaiseRepositoryGenericTypeNotice(ZData::ZDataSourceGenericTypeUnitChangedArgs& args)
{
    // The event raises nothing while it has no handlers.
    if (ZDataRepository* repository = ZDataRepository::Instance())
        repository->DataSourceGenericTypeUnitChanged.Raise(*repository, args);
}

int ZDataSource::SetNumberFormatter(const ZNumberFormatter& formatter)
{
    if (formatter != m_numberFormatter) {
        // A copy, not a reference: the assignment below overwrites the member, and the event needs
        // both the old and the new formatter.
        const ZNumberFormatter old = m_numberFormatter;
        m_numberFormatter = formatter;
        ZData::ZNumberFormatterChangedEventArgs args(old, m_numberFormatter);
        RaiseNumberFormatterChanged(args);
    }
    return 0;
}

ZNumberFormatter ZDataSource::GetNumberFormatter() const
{
    return m_numberFormatter;
}

int ZDataSource::IncrementUseCount()
{
    return ++m_useCount;
}

int ZDataSource::DecrementUseCount()
{
    // The count stops at zero, so one release too many does not make it negative, and the next
    // IncrementUseCount answers 1 again.
    if (m_useCount > 0)
        --m_useCount;
    return m_useCount;
}

int ZDataSource::GetUseCount() const
{
    return m_useCount;
}

bool ZDataSource::IsWaitingForReady() const
{
    return m_waitingForReady;
}

bool ZDataSource::IsReady() const
{
    return m_ready;
}

void ZDataSource::MarkBeingDeleted()
{
    m_isBeingDeleted = true;
}

bool ZDataSource::GetUsePreferredColor() const
{
    return m_usePreferredColor;
}

void ZDataSource::SetUsePreferredColor(bool use)
{
    m_usePreferredColor = use;
}

ColorValue ZDataSource::GetPreferredColor() const
{
    return m_preferredColor;
}

void ZDataSource::SetPreferredColor(ColorValue color)
{
    m_preferredColor = color;
}

void ZDataSource::SetDataSetColor(const QUuid&, ColorValue) {}

// ---- Relationships ----

void ZDataSource::AddRelationship(int type, int relatedSourceType, const QUuid& relatedId)
{
    const ZDataSourceRelationship relationship{type, relatedSourceType, relatedId};
    if (m_relationships.contains(relationship))
        return;
    // The relationship stands even if there is no repository or the repository does not find the
    // related column; only the subscription to that column's deletion is then left out.
    m_relationships.append(relationship);
    ZDataRepository* repository = ZDataRepository::Instance();
    if (repository == nullptr)
        return;
    // A second subscription of the same handler is ignored by the event.
    if (IDataSource* related = repository->GetDataSource(relatedId))
        related->DataSourceDeleted.AddHandler(DeletedDelegate(this, &ZDataSource::OnRelatedSourceDeleted));
}

QList<QUuid> ZDataSource::GetRelatedSourceIDs(int type, int relatedSourceType) const
{
    return RelatedIds(m_relationships, [&](const ZDataSourceRelationship& relationship) {
        return relationship.RelationshipType == type && relationship.RelationshipDataSourceType == relatedSourceType;
    });
}

QList<QUuid> ZDataSource::GetRelatedSourceIDsOfType(int type, bool deleted) const
{
    // The deleted list holds relationships whose column was deleted but kept for undelete; they no
    // longer appear in the live list, and so not in GetRelatedSourceIDs either.
    return RelatedIds(deleted ? m_deletedRelationships : m_relationships,
                      [&](const ZDataSourceRelationship& relationship) { return relationship.RelationshipType == type; });
}

void ZDataSource::OnRelatedSourceDeleted(IDataSource& source, ZData::ZDataSourceDeletedEventArgs& args)
{
    // Every relationship to the column follows it: the handler runs once per
    // deletion however many relationships name the column.
    const QUuid relatedId = source.GetEUID();
    // The column cannot come back, so its relationships leave both lists; one set aside by an
    // earlier deletion would otherwise stay forever.
    if (!args.keptForUndelete) {
        TakeRelationships(m_relationships, relatedId, nullptr);
        TakeRelationships(m_deletedRelationships, relatedId, nullptr);
        return;
    }
    // Subscribes to the undeletion only if something was moved, since there is nothing to restore
    // otherwise. The moved entries keep their type and source type, so they can return unchanged.
    if (TakeRelationships(m_relationships, relatedId, &m_deletedRelationships))
        source.DataSourceUndeleted.AddHandler(UndeletedDelegate(this, &ZDataSource::OnRelatedSourceUndeleted));
}

void ZDataSource::OnRelatedSourceUndeleted(IDataSource& source, ZData::ZDataSourceUndeletedEventArgs&)
{
    // Restored relationships go to the end of the live list, so their order may differ from before
    // the deletion. The undelete handler is removed as its work is done, while the deletion
    // handler stays subscribed, so a second deletion of the column is followed again.
    TakeRelationships(m_deletedRelationships, source.GetEUID(), &m_relationships);
    source.DataSourceUndeleted.RemoveHandler(UndeletedDelegate(this, &ZDataSource::OnRelatedSourceUndeleted));
}

// ---- XML ----

void ZDataSource::SaveToXml(QDomElement& element) const
{
    element.setAttribute(kMeasurementName, GetMeasurementName());
    element.setAttribute(kLongName, GetLongName());
    element.setAttribute(kShortName, GetShortName());
    element.setAttribute(kSymbolName, GetSymbolName());
    WriteBoolAttribute(element, kShowMeasurementSymbol, m_showMeasurementSymbol);
    WriteIntAttribute(element, kBaseUnit, m_baseUnit);
    WriteIntAttribute(element, kDefaultUnit, m_defaultUnit);
    WriteIntAttribute(element, kNamingConvention, m_namingConvention);
    element.setAttribute(kEUID, m_euid.toString());
    WriteIntAttribute(element, kGenericType, m_genericType);
    // The custom type text is written only with the custom type. A text set while another type is
    // in use is not saved.
    if (m_genericType == CustomGenericType)
        element.setAttribute(kCustomGenericTypeString, m_customGenericTypeString);
    WriteBoolAttribute(element, kVisible, m_visible);
    if (HasCustomUnits())
        element.setAttribute(kCustomUnitString, *m_customUnitString);
    WriteBoolAttribute(element, kShowUnits, m_showUnits);
    WriteDoubleAttribute(element, kDefaultMinimumDisplayValue, m_accuracy.defaultMinimumDisplayValue);
    WriteDoubleAttribute(element, kDefaultMaximumDisplayValue, m_accuracy.defaultMaximumDisplayValue);
    WriteDoubleAttribute(element, kDefaultAccuracy, m_accuracy.defaultAccuracy);
    WriteBoolAttribute(element, kUsePreferredColor, m_usePreferredColor);
    element.setAttribute(kPreferredColor, QString::number(m_preferredColor));
    WriteIntAttribute(element, kAccuracyType, m_accuracy.accuracyType);
    SaveAccuracy(element);
    SaveNumberFormatterToXml(element, QString::fromLatin1(kDataSourceNumberFormatterElement), m_numberFormatter);
    // Only live relationships are written; those set aside for a deleted column stay out of the
    // element.
    for (const ZDataSourceRelationship& relationship : m_relationships) {
        QDomElement child = AppendChildElement(element, kRelationship);
        WriteIntAttribute(child, kRelationshipType, relationship.RelationshipType);
        WriteIntAttribute(child, kRelationshipDataSourceType, relationship.RelationshipDataSourceType);
        child.setAttribute(kRelationshipDataSourceID, relationship.RelationshipDataSourceID.toString());
    }
}

void ZDataSource::SaveAccuracy(QDomElement& element) const
{
    const int type = m_accuracy.accuracyType;
    // With references the attributes take the EUIDs alone. The data set and the unit of the tokens
    // are not saved, which is why LoadAccuracy rebuilds them through ReferenceToColumn.
    if (type == kAccuracyFromReferences) {
        element.setAttribute(kMinAccuracy, m_accuracy.minAccuracyReference.GetEUID().toString());
        element.setAttribute(kMaxAccuracy, m_accuracy.maxAccuracyReference.GetEUID().toString());
        return;
    }
    WriteDoubleAttribute(element, kMinAccuracy, GetMinAccuracy(type));
    WriteDoubleAttribute(element, kMaxAccuracy, GetMaxAccuracy(type));
}

// Decides whether the names in the XML replace the ones the column already has. With localized
// names they always do. Otherwise time columns and experimental constants keep their own names,
// and a sensor column takes the saved ones only if QueryErrorState succeeds and sets its flag.
bool ZDataSource::KeepsSavedNames() const
{
    if (ZLocaleSettings::Instance().UsesLocalizedNames())
        return true;
    const int type = GetDataSourceType();
    if (IsSensorSourceType(type)) {
        bool flag = false;
        return GetDataSourceInterface()->QueryErrorState(flag) && flag;
    }
    return type != ZDataSourceType::Time && type != ZDataSourceType::ExperimentalConstant;
}

bool ZDataSource::LoadFromXml(const QDomElement& element)
{
    // Checked before anything is touched, so a null element leaves the column unchanged.
    if (element.isNull())
        return false;

    bool isVirtual = false;
    if (GetDataSourceType() == ZDataSourceType::SensorMeasurement)
        ReadBoolAttribute(element, kMeasurementIsVirtual, isVirtual);
    // A virtual measurement takes its saved names without asking KeepsSavedNames.
    if (isVirtual || KeepsSavedNames())
        LoadNames(element);

    int genericType = 0;
    ReadIntAttribute(element, kGenericType, genericType);
    // A saved 71 is loaded as 34, and the next save writes 34. Other types are taken as they are,
    // and 0 stands in when none is read.
    m_genericType = genericType == kRetiredGenericType ? kReplacingGenericType : genericType;
    if (m_genericType == CustomGenericType && element.hasAttribute(kCustomGenericTypeString))
        m_customGenericTypeString = element.attribute(kCustomGenericTypeString);

    m_euid = QUuid(element.attribute(kEUID));

    // Presence is tested rather than the text, so that an absent attribute clears a custom unit
    // from before the load instead of leaving an empty one.
    if (element.hasAttribute(kCustomUnitString))
        m_customUnitString = element.attribute(kCustomUnitString);
    else
        m_customUnitString.reset();

    bool showSymbol = false;
    ReadBoolAttribute(element, kShowMeasurementSymbol, showSymbol);
    SetShowMeasurementSymbol(showSymbol);
    bool visible = true;
    // Applied only when the attribute could be read, so the column otherwise keeps its visibility.
    // The symbol and unit switches around it are set in any case, with false as their fallback.
    if (ReadBoolAttribute(element, kVisible, visible))
        SetVisible(visible);
    // Has to be read before the default unit, because SetDefaultUnit looks at the base unit and
    // replaces a custom one. If both saved units are the custom unit, the base is replaced by the
    // same value, and on a column that had another default unit the custom text loaded above
    // survives, since the text is dropped only on leaving the custom unit.
    ReadIntAttribute(element, kBaseUnit, m_baseUnit);
    int defaultUnit = 0;
    ReadIntAttribute(element, kDefaultUnit, defaultUnit);
    SetDefaultUnit(defaultUnit);
    int namingConvention = 0;
    ReadIntAttribute(element, kNamingConvention, namingConvention);
    SetNamingConvention(namingConvention);
    bool showUnits = false;
    ReadBoolAttribute(element, kShowUnits, showUnits);
    SetShowUnits(showUnits);

    // "DefaultPrecision" of older workbooks is not used any more.
    double minimum = 0.0;
    ReadDoubleAttribute(element, kDefaultMinimumDisplayValue, minimum);
    SetDefaultMinimumDisplayValue(minimum);
    double maximum = 0.0;
    ReadDoubleAttribute(element, kDefaultMaximumDisplayValue, maximum);
    SetDefaultMaximumDisplayValue(maximum);
    double accuracy = 0.0;
    if (ReadDoubleAttribute(element, kDefaultAccuracy, accuracy))
        SetDefaultAccuracy(accuracy);
    LoadAccuracy(element);

    ZNumberFormatter formatter;
    LoadNumberFormatterFromXml(element, QString::fromLatin1(kDataSourceNumberFormatterElement), formatter);
    // Loaded into a fresh formatter, so nothing of the column's former format mixes in; the event
    // is raised only if the result differs from it.
    SetNumberFormatter(formatter);

    // Reset first, so that a missing or unreadable colour ends as kNoColor rather than the colour
    // from before the load.
    m_usePreferredColor = false;
    m_preferredColor = kNoColor;
    ReadBoolAttribute(element, kUsePreferredColor, m_usePreferredColor);
    bool isColor = false;
    const ColorValue color = element.attribute(kPreferredColor).toUInt(&isColor);
    if (isColor)
        m_preferredColor = color;

    for (QDomElement child = element.firstChildElement(kRelationship); !child.isNull();
         child = child.nextSiblingElement(kRelationship)) {
        // An entry without the related EUID names no column and is skipped; the remaining entries
        // are still read.
        if (!child.hasAttribute(kRelationshipDataSourceID))
            continue;
        ZDataSourceRelationship relationship;
        ReadIntAttribute(child, kRelationshipType, relationship.RelationshipType);
        ReadIntAttribute(child, kRelationshipDataSourceType, relationship.RelationshipDataSourceType);
        relationship.RelationshipDataSourceID = QUuid(child.attribute(kRelationshipDataSourceID));
        m_relationships.append(relationship);
    }
    return true;
}

void ZDataSource::LoadNames(const QDomElement& element)
{
    // The three setters announce each changed name, the long name to the repository too. An absent
    // attribute gives an empty name. The measurement name has no setter here and is replaced
    // without an event.
    SetLongName(element.attribute(kLongName));
    SetShortName(element.attribute(kShortName));
    SetSymbolName(element.attribute(kSymbolName));
    m_measurementName = element.attribute(kMeasurementName);
}

void ZDataSource::LoadAccuracy(const QDomElement& element)
{
    int type = 0;
    // Without a readable type the accuracy attributes cannot be interpreted, as they may be
    // numbers or EUIDs, so the accuracy limits and references all stay as they are.
    if (!ReadIntAttribute(element, kAccuracyType, type))
        return;
    SetAccuracyType(type);
    if (type == kAccuracyFromReferences) {
        SetMaxAccuracyReference(ReferenceToColumn(element.attribute(kMaxAccuracy)));
        SetMinAccuracyReference(ReferenceToColumn(element.attribute(kMinAccuracy)));
        return;
    }
    double maximum = 0.0;
    ReadDoubleAttribute(element, kMaxAccuracy, maximum);
    // The type chooses the slot that is filled. With type 2 and a saved maximum of 0.5, the type 2
    // maximum and the current maximum become 0.5, and the type 1 maximum is not touched.
    SetMaxAccuracy(maximum, type);
    double minimum = 0.0;
    ReadDoubleAttribute(element, kMinAccuracy, minimum);
    SetMinAccuracy(minimum, type);
}
