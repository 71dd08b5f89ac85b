/*
 * Keeps a column's names, units, visibility and number format, and tells listeners about changes.
 * A typical setter compares first, puts the old value in an event record, stores the new one and
 * calls a Raise operation that the column class implements; name changes are also reported to the
 * repository, if there is one. The unit operations share the base unit, the default unit and an
 * optional custom text. The checked ones ask the column for permission and hand over to unchecked
 * ones that do the work.
 */
#include "data/sources/ZDataSource.h"

#include "core/text/LabelTemplates.h"
#include "data/repository/IRepository.h"
#include "data/values/UnitIds.h"
#include "hardware/manager/IHWResourceInfo.h"

ZDataSource::ZDataSource(const QUuid& euid) : m_euid(euid)
{
    m_numberFormatter.ResetDigitsToDefaults();
}

ZDataSource::~ZDataSource() = default;

void ZDataSource::AnnounceDeletion()
{
    // The flag is set before the event goes out, so a handler that calls back here, or a second
    // caller, finds it set and DataSourceDeleted is not raised again.
    if (m_deletionAnnounced)
        return;
    m_deletionAnnounced = true;
    MarkBeingDeleted();
    ZData::ZDataSourceDeletedEventArgs deleted(GetDataSourceInterface(), false);
    RaiseDataSourceDeleted(deleted);
}

ZDataToken ZDataSource::GetDataToken() const
{
    return ZDataToken(m_euid, QUuid(), GetDataSourceType(), GetDefaultUnit());
}

void ZDataSource::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    ZData::ZVisibilityChangedEventArgs args(m_visible, visible);
    m_visible = visible;
    RaiseVisibilityChanged(args);
}

bool ZDataSource::SetHidden(bool hidden)
{
    m_hidden = hidden;
    // The old visibility is overwritten, not remembered: a column made invisible with
    // SetVisible(false) is visible again after SetHidden(false).
    m_visible = !hidden;
    return m_visible;
}

void ZDataSource::SetCustomGenericTypeString(const QString& text)
{
    if (text == m_customGenericTypeString)
        return;
    m_customGenericTypeString = text;
    NoteNamesChanged();
    if (m_genericType == CustomGenericType) {
        ZData::ZUnitChangedEventArgs args(m_defaultUnit, m_defaultUnit, 0);
        RaiseDefaultUnitChanged(args);
    }
}

// ---- Names ----

QString ZDataSource::GetNameByKind(int kind) const
{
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
    // The name comes through virtual getters, so a column class that answers another name is
    // respected here, while the appended symbol is the stored m_symbolName itself.
    const QString name = GetNameByKind(kind);
    if ((flags & AppendSymbolFlag) == 0)
        return name;
    return AppendUnitsToName(name, m_symbolName, kind == ZData::SymbolNameKind);
}

void ZDataSource::NoteNamesChanged() const
{
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->OnSourceNamesChanged(this);
}

QString ZDataSource::GetGenericTypeName() const
{
    if (m_genericType == CustomGenericType)
        return m_customGenericTypeString;
    return IHWResourceInfo::GenericMeasurementDisplayName(m_genericType);
}

void ZDataSource::SetLongName(const QString& name)
{
    if (name == m_longName)
        return;
    ZData::ZNameChangedEventArgs args(m_longName, name, ZData::LongNameKind);
    m_longName = name;
    NoteNamesChanged();
    // The field already holds the new name, so the old one has to come from the record. The
    // repository hears of the change before the listeners do, so a listener that turns to it finds
    // it informed.
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->OnLongNameChanged(this, args.oldName, args.newName);
    RaiseNameChanged(args);
}

void ZDataSource::SetShortName(const QString& name)
{
    if (name == m_shortName)
        return;
    ZData::ZNameChangedEventArgs args(m_shortName, name, ZData::ShortNameKind);
    m_shortName = name;
    NoteNamesChanged();
    RaiseNameChanged(args);
}

void ZDataSource::SetSymbolName(const QString& name)
{
    if (name == m_symbolName)
        return;
    ZData::ZNameChangedEventArgs args(m_symbolName, name, ZData::SymbolNameKind);
    m_symbolName = name;
    NoteNamesChanged();
    RaiseNameChanged(args);
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->OnSymbolNameChanged();
}

void ZDataSource::SetShowMeasurementSymbol(bool show)
{
    if (show == m_showMeasurementSymbol)
        return;
    m_showMeasurementSymbol = show;
    ZData::ZShowMeasurementSymbolArgs args(show);
    RaiseShowMeasurementSymbolChanged(args);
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

// ---- Units ----

QString ZDataSource::GetUnitName() const
{
    if (HasCustomUnits())
        return *m_customUnitString;
    return IHWResourceInfo::UnitDisplayName(m_defaultUnit);
}

void ZDataSource::SetDefaultUnit(int unit)
{
    if (unit == m_defaultUnit)
        return;
    // Going from custom units to unit 5, the record holds 0x8000 and 5 and serves both events: the
    // text is dropped, the base unit becomes 5 and is announced, then the default unit follows.
    // With base 3 and default 4, only the default would change.
    ZData::ZUnitChangedEventArgs args(m_defaultUnit, unit, 0);
    if (m_defaultUnit == UnitIds::CustomUnit)
        m_customUnitString.reset();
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

void ZDataSource::SetCustomUnitStringInternal(const QString& text, bool announce, int reason)
{
    if (HasCustomUnits() && *m_customUnitString == text)
        return;
    // Both units are read before the custom state replaces them. From base 3 and default 4 the
    // events carry 3 to 0x8000 and 4 to 0x8000. When a custom column only gets another text, old
    // and new are both 0x8000 and the events still go out, because the unit name is different.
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
    if (m_defaultUnit == UnitIds::CustomUnit && HasCustomUnits())
        units.append({UnitIds::CustomUnit, *m_customUnitString});
    else
        ZUnitsDatabase::GetUnitsOfGroup(m_defaultUnit, units);
    return units;
}

void ZDataSource::SetGenericTypeAndBaseUnit(int genericType, int unit, bool alsoDefault, int reason)
{
    if (CanChangeGenericType(genericType, unit, alsoDefault) && CanChangeBaseUnit())
        SetGenericTypeAndUnits(genericType, unit, alsoDefault, true, reason);
}

void ZDataSource::SetGenericTypeAndUnits(int genericType, int unit, bool alsoDefault, bool announce, int reason)
{
    m_customUnitString.reset();
    // Built before the next assignment because it carries the old generic type and base unit.
    ZData::ZDataSourceGenericTypeUnitChangedArgs notice(GetDataSourceInterface(), m_genericType, m_baseUnit);
    m_genericType = genericType;
    NoteNamesChanged();
    if (unit != m_baseUnit) {
        ZData::ZUnitChangedEventArgs baseArgs(m_baseUnit, unit, reason);
        ZData::ZUnitChangedEventArgs defaultArgs(m_defaultUnit, unit, reason);
        // Decided before the units are stored, since m_defaultUnit may equal unit afterwards and
        // the event below still needs the answer. With base 3, default 4 and unit 7, alsoDefault
        // gives 7 and 7 and two events; without it the default stays 4 and only BaseUnitChanged is
        // raised.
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
    // Goes out even when announce is off or the base unit stayed the same, since the generic type
    // may have changed.
    RaiseRepositoryGenericTypeNotice(notice);
}

void ZDataSource::SetCustomGenericType(int genericType, const QString& unitText, int reason)
{
    // The column is asked about both units, hence true, because entering the custom state replaces
    // the base and the default unit alike.
    if (CanChangeGenericType(genericType, UnitIds::CustomUnit, true) && AllowsCustomUnits())
        SetGenericTypeAndCustomUnit(genericType, unitText, true, reason);
}

void ZDataSource::SetGenericTypeAndCustomUnit(int genericType, const QString& unitText, bool announce, int reason)
{
    // Stored before the unit text, so that handlers of the unit events already read the new type.
    m_genericType = genericType;
    NoteNamesChanged();
    SetCustomUnitStringInternal(unitText, announce, reason);
}

void ZDataSource::RaiseRepositoryGenericTypeNotice(ZData::ZDataSourceGenericTypeUnitChangedArgs& args)
{
    // The event raises nothing while it has no handlers.
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->DataSourceGenericTypeUnitChanged.Raise(*repository, args);
}

int ZDataSource::SetNumberFormatter(const ZNumberFormatter& formatter)
{
    if (formatter != m_numberFormatter) {
        const ZNumberFormatter old = m_numberFormatter;
        m_numberFormatter = formatter;
        ZData::ZNumberFormatterChangedEventArgs args(old, m_numberFormatter);
        RaiseNumberFormatterChanged(args);
    }
    return 0;
}

int ZDataSource::IncrementUseCount()
{
    return ++m_useCount;
}

int ZDataSource::DecrementUseCount()
{
    // An extra decrement at 0 is ignored, so a later increment still gives 1.
    if (m_useCount > 0)
        --m_useCount;
    return m_useCount;
}
