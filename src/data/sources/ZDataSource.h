#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "core/support/ColorValue.h"
#include "core/text/ZNumberFormatter.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/sources/ZDataSourceRelationship.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZUnitsDatabase.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtXml/QDomElement>

#include <optional>

namespace ZData {
class IDataSource;
}

// The implementation base of every column: it holds what all columns share
// (identity, names, units, generic type, visibility, number format,
// accuracy, display range, colour, use count, relationships) and writes and
// reads the common attributes of the column's XML element. A column class
// derives from it and from its ZData::IDataSource face (ZDataSourceFace does
// the forwarding), answers the operations left to it and raises the face's
// events when this base asks through the Raise operations.
//
// Units are in one of two states: unit ids, or a custom unit text with base
// and default unit 0x8000. Setters that find the value unchanged do nothing
// and raise nothing. Used on the data-engine thread; no lock.
class ZDataSource : public ZEventHandlerHost {
public:
    // Generic type 1000 is named by the custom generic type text.
    static constexpr int CustomGenericType = 1000;
    // GetName flag: append the symbol name in the unit-label pattern.
    static constexpr uint AppendSymbolFlag = 8;
    // Answered by GetDefaultDataGroupType: no data group.
    static constexpr int NoDataGroupType = 4095;

    ZDataSource(const ZDataSource&) = delete;
    ZDataSource& operator=(const ZDataSource&) = delete;
    // Unhooking from the related columns' events is left to the handler host.
    ~ZDataSource() override;

    // {EUID, null data set, type, default unit}.
    virtual ZDataToken GetDataToken() const;
    virtual int GetDataSourceType() const = 0;
    virtual int GetSourceKind() const = 0;
    virtual int GetValueType() const = 0;
    virtual QUuid GetEUID() const { return m_euid; }
    virtual int GetGenericType() const { return m_genericType; }
    virtual bool IsUserEditable() const { return false; }
    virtual int GetDefaultDataGroupType() const { return NoDataGroupType; }
    virtual bool IsVisible() const { return m_visible; }
    virtual void SetVisible(bool visible);
    virtual QString GetCustomGenericTypeString() const { return m_customGenericTypeString; }
    // With generic type 1000 the name shown with the units changes, so
    // DefaultUnitChanged is raised with equal old and new units.
    virtual void SetCustomGenericTypeString(const QString& text);

    // ---- Names ----
    // Kind (a ZData::NameKind) 1 short, 2 long, 3 symbol, 4 measurement name,
    // any other the generic type name, each through its getter. With
    // AppendSymbolFlag the symbol name follows in the unit-label pattern,
    // unless the symbol name was asked for or is empty.
    virtual QString GetName(int kind, uint flags) const;
    // The custom generic type text for generic type 1000; else the resource
    // registry's name of the generic measurement.
    virtual QString GetGenericTypeName() const;
    virtual QString GetMeasurementName() const { return m_measurementName; }
    virtual QString GetDefaultMeasurementName() const { return m_measurementName; }
    // Stores the name; the measurement name has no change event.
    virtual void SetMeasurementName(const QString& name) { m_measurementName = name; }
    virtual QString GetLongName() const { return m_longName; }
    // Whether GetLongName answers text, asked without copying the name; a
    // class that answers another long name overrides both.
    virtual bool HasLongName(const QString& text) const
    {
        return text.isSharedWith(m_longName) || text == m_longName;
    }
    virtual QString GetDefaultLongName() const { return m_longName; }
    // Tells the repository (OnLongNameChanged), then raises NameChanged.
    virtual void SetLongName(const QString& name);
    virtual QString GetShortName() const { return m_shortName; }
    virtual QString GetDefaultShortName() const { return m_shortName; }
    virtual void SetShortName(const QString& name);
    virtual QString GetSymbolName() const { return m_symbolName; }
    // Raises NameChanged, then tells the repository (OnSymbolNameChanged).
    virtual void SetSymbolName(const QString& name);
    virtual QString GetDefaultSymbolName() const { return m_symbolName; }
    virtual void SetShowMeasurementSymbol(bool show);
    virtual bool GetShowMeasurementSymbol() const { return m_showMeasurementSymbol; }
    // Channel texts belong to sensor columns: the base has none.
    virtual void SetChannelIDName(const QString&) {}
    virtual QString GetChannelIDName() const { return QString(); }
    virtual void SetShowChannelIDName(bool) {}
    virtual bool GetShowChannelIDName() const { return false; }
    virtual void SetChannelIDInSymbol(bool) {}
    virtual bool GetChannelIDInSymbol() const { return false; }
    virtual int GetNamingConvention() const { return m_namingConvention; }
    virtual void SetNamingConvention(int convention);
    virtual void SetShowUnits(bool show);
    virtual bool GetShowUnits() const { return m_showUnits; }

    // ---- Accuracy and display range ----
    virtual double GetDefaultAccuracy() const { return m_accuracy.defaultAccuracy; }
    virtual void SetDefaultAccuracy(double accuracy);
    virtual double GetDefaultMinimumDisplayValue() const { return m_accuracy.defaultMinimumDisplayValue; }
    // The display range setters raise nothing.
    virtual void SetDefaultMinimumDisplayValue(double value) { m_accuracy.defaultMinimumDisplayValue = value; }
    virtual double GetDefaultMaximumDisplayValue() const { return m_accuracy.defaultMaximumDisplayValue; }
    virtual void SetDefaultMaximumDisplayValue(double value) { m_accuracy.defaultMaximumDisplayValue = value; }
    // Display range 0 to 10, default accuracy 1e-6, default digits, per-type
    // values 0, references null, accuracy type 0; the last minimum and
    // maximum set stay. No event.
    virtual void ResetAccuracyDefaults();
    virtual int GetAccuracyType() const { return m_accuracy.accuracyType; }
    virtual void SetAccuracyType(int type);
    // Type 0 the default accuracy, 1 and 2 that type's minimum, any other
    // type the last minimum set.
    virtual double GetMinAccuracy(int type) const;
    // Types 1 and 2 store into that type's minimum; every type sets the last
    // minimum. The notice compares with the old minimum of types 1 and 2, and
    // with 0 for any other type.
    virtual void SetMinAccuracy(double accuracy, int type);
    // Types 1 and 2 that type's maximum, any other type (0 included) the last
    // maximum set.
    virtual double GetMaxAccuracy(int type) const;
    virtual void SetMaxAccuracy(double accuracy, int type);
    virtual ZDataToken GetMinAccuracyReference() const { return m_accuracy.minAccuracyReference; }
    // A notice only when the EUID, data-set id or unit differ.
    virtual void SetMinAccuracyReference(const ZDataToken& reference);
    virtual ZDataToken GetMaxAccuracyReference() const { return m_accuracy.maxAccuracyReference; }
    virtual void SetMaxAccuracyReference(const ZDataToken& reference);
    // ErrorChanged, except for an experimental constant.
    virtual void NotifyAccuracyChanged();

    // ---- Units ----
    virtual QString GetUnitName() const;
    virtual int GetBaseUnit() const { return m_baseUnit; }
    virtual int GetDefaultUnit() const { return m_defaultUnit; }
    // Leaves the custom state: the custom text goes, and a custom base unit
    // follows the default unit (BaseUnitChanged, then DefaultUnitChanged,
    // both with the old default unit).
    virtual void SetDefaultUnit(int unit);
    virtual bool AllowsCustomUnits() const = 0;
    virtual void SetCustomUnitString(const QString& text, int reason);
    virtual QList<UnitWithName> GetCompatibleUnits() const;
    virtual bool CanChangeGenericType(int genericType, int unit, bool alsoDefault) const = 0;
    virtual bool CanChangeBaseUnit() const = 0;
    virtual void SetGenericTypeAndBaseUnit(int genericType, int unit, bool alsoDefault, int reason);
    virtual void SetCustomGenericType(int genericType, const QString& unitText, int reason);
    // A copy is stored; NumberFormatterChanged {old, new} when it differs.
    // Always 0.
    virtual int SetNumberFormatter(const ZNumberFormatter& formatter);
    virtual ZNumberFormatter GetNumberFormatter() const { return m_numberFormatter; }

    virtual int IncrementUseCount();
    // Never below 0.
    virtual int DecrementUseCount();
    virtual int GetUseCount() const { return m_useCount; }

    // Columns that wait for their first data before collection may begin.
    virtual bool IsWaitingForReady() const { return m_waitingForReady; }
    virtual bool IsReady() const { return m_ready; }

    // ---- XML ----
    // Writes the common attributes, the "DataSourceNumberFormatter" child
    // and one "DataSourceRelationship" child per active relationship; column
    // classes add their own before or after.
    virtual void SaveToXml(QDomElement& element) const;
    // Reads them back through the setters, so the change events fire.
    // Absent attributes give the defaults of the loading rules (which are not
    // always the constructor's); a bad EUID gives the null identity. False,
    // nothing read, for a null element.
    virtual bool LoadFromXml(const QDomElement& element);

    // A text taken from the name itself (the repository's index files
    // those) shares it, and the comparison ends at its address.
    virtual bool IsLongName(const QString& text) const
    {
        return text.isSharedWith(m_longName) || text == m_longName;
    }
    // Every text IsLongName accepts, so that the repository can index them.
    virtual QStringList GetLongNameMatches() const { return {m_longName}; }
    virtual bool IsShortName(const QString& text) const { return text == m_shortName; }
    virtual bool IsSymbolName(const QString& text) const { return text == m_symbolName; }

    // The column's face: the sender of its events.
    virtual ZData::IDataSource* GetDataSourceInterface() = 0;
    virtual const ZData::IDataSource* GetDataSourceInterface() const = 0;

    // The repository starts deleting the column; listeners then ignore its
    // events.
    virtual void MarkBeingDeleted() { m_isBeingDeleted = true; }
    // Whoever deletes a column calls this first, once: the column is marked
    // as being deleted and DataSourceDeleted is raised while the column is
    // still whole. A destructor cannot do it, since the listeners would be
    // handed a column whose derived parts are gone. Columns with data sets
    // delete them here first, each deletion heard.
    virtual void AnnounceDeletion();

    virtual bool GetUsePreferredColor() const { return m_usePreferredColor; }
    virtual void SetUsePreferredColor(bool use) { m_usePreferredColor = use; }
    virtual ColorValue GetPreferredColor() const { return m_preferredColor; }
    virtual void SetPreferredColor(ColorValue color) { m_preferredColor = color; }
    // Nothing here: columns with data sets colour the data set's symbol.
    virtual void SetDataSetColor(const QUuid&, ColorValue) {}

    // ---- Raising the face's events; each column class raises the event of
    // its face with the record ----
    virtual void RaiseDataSourceTypeChanging(ZData::ZDataSourceTypeChangingArgs& args) = 0;
    virtual void RaiseDataSourceDeleted(ZData::ZDataSourceDeletedEventArgs& args) = 0;
    virtual void RaiseDataSourceUndeleted(ZData::ZDataSourceUndeletedEventArgs& args) = 0;
    virtual void RaiseBaseUnitChanged(ZData::ZUnitChangedEventArgs& args) = 0;
    virtual void RaiseDefaultUnitChanged(ZData::ZUnitChangedEventArgs& args) = 0;
    virtual void RaiseNumberFormatterChanged(ZData::ZNumberFormatterChangedEventArgs& args) = 0;
    virtual void RaiseNameChanged(ZData::ZNameChangedEventArgs& args) = 0;
    virtual void RaiseVisibilityChanged(ZData::ZVisibilityChangedEventArgs& args) = 0;
    virtual void RaiseNamingConventionChanged(ZData::ZNamingConventionEventArgs& args) = 0;
    virtual void RaiseShowUnitsChanged(ZData::ZMeasurementShowUnitsArgs& args) = 0;
    virtual void RaiseShowMeasurementSymbolChanged(ZData::ZShowMeasurementSymbolArgs& args) = 0;
    virtual void RaiseChannelNameChanged() = 0;
    virtual void RaiseErrorChanged(ZData::ZErrorChangedEventArgs& args) = 0;

    // ---- Non-virtual ----
    bool IsHidden() const { return m_hidden; }
    // Hidden columns are invisible and shown ones visible; no event. Answers
    // the new visibility.
    bool SetHidden(bool hidden);
    bool IsBeingDeleted() const { return m_isBeingDeleted; }
    bool IsDeletionAnnounced() const { return m_deletionAnnounced; }
    QUuid GetAuxiliaryId1() const { return m_auxiliaryId1; }
    QUuid GetAuxiliaryId2() const { return m_auxiliaryId2; }

    // The name GetName picks for the kind, without flags.
    QString GetNameByKind(int kind) const;
    // Tells the repository that the column answers other names (the
    // repository indexes them).
    void NoteNamesChanged() const;
    // Enters the custom state (or changes its text); when announce is set,
    // BaseUnitChanged and DefaultUnitChanged follow, each with its own old
    // unit and the reason.
    void SetCustomUnitStringInternal(const QString& text, bool announce, int reason);
    // Generic type and base unit (and the default unit too when alsoDefault),
    // without asking the column; the custom text goes. The unit events only
    // when announce is set, then the repository's generic-type notice.
    void SetGenericTypeAndUnits(int genericType, int unit, bool alsoDefault, bool announce, int reason);
    void SetGenericTypeAndCustomUnit(int genericType, const QString& unitText, bool announce, int reason);

    // ---- Marks kept for the repository ----
    // A deleted column stays registered so that it can be restored; the
    // repository alone sets and reads the mark.
    bool IsDeleted() const { return m_deleted; }
    void SetDeleted(bool deleted) { m_deleted = deleted; }
    // Only persistent columns are saved; columns rebuilt from others at each
    // load clear it.
    bool IsPersistent() const { return m_persistent; }
    void SetPersistent(bool persistent) { m_persistent = persistent; }
    // Set while a workbook is written, so that each column is written once.
    bool IsWritten() const { return m_written; }
    void SetWritten(bool written) { m_written = written; }
    // Set on every column before the repository deletes them all.
    bool IsTearingDown() const { return m_tearingDown; }
    void SetTearingDown(bool tearingDown) { m_tearingDown = tearingDown; }
    // The column this one replaced, and the column that replaced this one.
    QUuid GetReplacedSourceId() const { return m_replacedSourceId; }
    void SetReplacedSourceId(const QUuid& id) { m_replacedSourceId = id; }
    QUuid GetReplacementSourceId() const { return m_replacementSourceId; }
    void SetReplacementSourceId(const QUuid& id) { m_replacementSourceId = id; }

    // ---- Relationships ----
    // Records that this column depends on another; while the related column
    // is live, this column follows its deletion and restoration. An entry
    // equal to an active one is not added twice.
    void AddRelationship(int type, int relatedSourceType, const QUuid& relatedId);
    // EUIDs of the active relationships of that type and related type, in
    // order.
    QList<QUuid> GetRelatedSourceIDs(int type, int relatedSourceType) const;
    // EUIDs of the relationships of that type, of the related columns that
    // are deleted but may come back when deleted is set, else of the active
    // ones.
    QList<QUuid> GetRelatedSourceIDsOfType(int type, bool deleted) const;
    // The relationship type of a column that depends on another and goes
    // and comes back with it.
    static constexpr int FollowsSourceRelationship = 2;
    // Every relationship to that column moves to the deleted list when it is
    // kept for undelete, else goes.
    void OnRelatedSourceDeleted(ZData::IDataSource& source, ZData::ZDataSourceDeletedEventArgs& args);
    // Every relationship to the restored column becomes active again.
    void OnRelatedSourceUndeleted(ZData::IDataSource& source, ZData::ZDataSourceUndeletedEventArgs& args);

    // The seven accuracy values, accuracy type, display range and both
    // references; one ErrorChanged notice when any differed.
    void CopyAccuracySettings(const ZDataSource& from);
    // Whether loading takes the saved names (they may be the interface
    // language's, or the column's own choice) rather than keeping this
    // column's names.
    bool KeepsSavedNames() const;

protected:
    explicit ZDataSource(const QUuid& euid = QUuid());

    void SetAuxiliaryId1(const QUuid& id) { m_auxiliaryId1 = id; }
    void SetAuxiliaryId2(const QUuid& id) { m_auxiliaryId2 = id; }
    void SetWaitingForReady(bool waiting) { m_waitingForReady = waiting; }
    void SetReady(bool ready) { m_ready = ready; }
    // Takes the settings without NumberFormatterChanged, for columns whose
    // formatter follows another object's.
    void StoreNumberFormatter(const ZNumberFormatter& formatter) { m_numberFormatter = formatter; }

private:
    // The settings CopyAccuracySettings copies, with their defaults.
    struct AccuracySettings {
        double defaultAccuracy = 1e-6;
        double currentMinAccuracy = 0.0;
        double currentMaxAccuracy = 0.0;
        double minAccuracyType2 = 0.0;
        double maxAccuracyType2 = 0.0;
        double minAccuracyType1 = 0.0;
        double maxAccuracyType1 = 0.0;
        int accuracyType = 0;
        double defaultMinimumDisplayValue = 0.0;
        double defaultMaximumDisplayValue = 10.0;
        ZDataToken minAccuracyReference;
        ZDataToken maxAccuracyReference;

        bool IsSameAs(const AccuracySettings& other) const;
    };

    bool HasCustomUnits() const { return m_customUnitString.has_value(); }
    // Stores the accuracy of a type and the last value set; answers whether
    // the notice is due.
    static bool StoreAccuracy(double accuracy, int type, double& type1, double& type2, double& current);
    void SetAccuracyReference(ZDataToken& stored, const ZDataToken& reference);
    void RaiseRepositoryGenericTypeNotice(ZData::ZDataSourceGenericTypeUnitChangedArgs& args);
    void LoadNames(const QDomElement& element);
    void LoadAccuracy(const QDomElement& element);
    void SaveAccuracy(QDomElement& element) const;

    QUuid m_euid;
    int m_genericType = 0;
    QString m_customGenericTypeString;
    QString m_measurementName;
    QString m_longName;
    // Beside the long name: a look-up by name reads both.
    bool m_deleted = false;
    QString m_shortName;
    QString m_symbolName;
    int m_baseUnit = -1;
    int m_defaultUnit = -1;
    ZNumberFormatter m_numberFormatter;
    bool m_visible = true;
    bool m_hidden = false;
    int m_useCount = 0;
    // Present exactly in the custom state.
    std::optional<QString> m_customUnitString;
    int m_namingConvention = 2;
    bool m_showUnits = true;
    bool m_showMeasurementSymbol = false;
    AccuracySettings m_accuracy;
    bool m_isBeingDeleted = false;
    bool m_deletionAnnounced = false;
    QList<ZDataSourceRelationship> m_relationships;
    // Relationships to columns that are deleted but may come back.
    QList<ZDataSourceRelationship> m_deletedRelationships;
    bool m_waitingForReady = false;
    bool m_ready = false;
    // Meaning left to the column classes; not saved here.
    QUuid m_auxiliaryId1;
    QUuid m_auxiliaryId2;
    bool m_usePreferredColor = false;
    ColorValue m_preferredColor = kNoColor;
    bool m_persistent = true;
    bool m_written = false;
    bool m_tearingDown = false;
    QUuid m_replacedSourceId;
    QUuid m_replacementSourceId;
};
