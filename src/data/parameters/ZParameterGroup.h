#pragma once

#include "core/support/ISavable.h"
#include "data/parameters/IGroupParameterOwner.h"
#include "data/parameters/ZDataParameterEventArgs.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <QtXml/QDomElement>

#include <memory>

struct ParameterGroupXmlNames;

// One row's values, by parameter id.
using ParameterRow = QMap<QUuid, QVariant>;

// One parameter (column) of a group.
struct ParameterDefinition {
    // Only user-defined parameters can be deleted; their values are saved whole.
    static constexpr int UserDefined = 0x001;
    static constexpr int ReadOnly = 0x100;
    static constexpr int NoParameterColumn = 0x200;
    static constexpr int Numeric = 0x400;

    QUuid id;
    int attributes = 0;
    QString name;
    // Preset values by trial id.
    QMap<QUuid, QVariant> presets;
};

// Reads one row's values at the time of a row event. It shares the values
// with the group, so a row deleted for good while the event is raised stays
// readable until the accessor goes.
class ZDataParameterRowAccessor final : public ZData::IDataParameterRowAccessor {
public:
    explicit ZDataParameterRowAccessor(std::shared_ptr<const ParameterRow> values) : m_values(std::move(values)) {}

    int GetValue(const QUuid& parameterID, QVariant& value) const override;

private:
    std::shared_ptr<const ParameterRow> m_values;
};

// A small table of named, typed values: parameter definitions (columns) and
// rows, both keyed by id, with rows and user parameters held aside for undo
// and preset values per trial. The number parameter of the group (run or
// trial number) is an alternate key: an index from number to row.
//
// Result codes: 0 done, 3 parameter already defined, 5 row not in the group,
// 6 parameter not defined, 7 number value null, 8 number already used.
// In a workbook the run group is its own element's contents (ISavable); the
// trial group has its own element and attribute names. Held rows and held
// parameters are not saved. Used on the data-engine thread only.
class ZParameterGroup : public ISavable {
public:
    static constexpr int RunGroupKind = 1;
    static constexpr int TrialGroupKind = 2048;
    static constexpr int BothGroupsKind = 4095;

    // The owner (may be null) hears value changes and new parameters.
    ZParameterGroup(int kind, IGroupParameterOwner* owner);
    ~ZParameterGroup() override;
    ZParameterGroup(const ZParameterGroup&) = delete;
    ZParameterGroup& operator=(const ZParameterGroup&) = delete;

    int GetKind() const { return m_kind; }

    // An existing id: 3, unless the group has rows and overwriteValues is
    // set, when every row takes the value (nothing reported).
    int AddParameter(const QUuid& id, const QString& name, int attributes, bool overwriteValues,
                     const QVariant& value);
    void AddRow(const QUuid& rowID);
    int SetValue(const QUuid& rowID, const QUuid& parameterID, const QVariant& value, bool deferred);
    int SetPreset(const QUuid& parameterID, const QUuid& trialID, const QVariant& value, bool deferred);

    QUuid FindRowByAltKey(const QUuid& parameterID, const QVariant& value) const;
    QList<int> GetAltKeys(const QUuid& parameterID) const;
    const ParameterRow* GetRowValuesByAltKey(const QUuid& parameterID, const QVariant& value) const;
    // The row's current number becomes its only index entry.
    void UpdateAltKey(const QUuid& parameterID, const QUuid& rowID);
    void RemoveAltKey(const QUuid& parameterID, const QUuid& rowID);

    // Held: the row waits for UndeleteRow. Not held: a live row goes, or a
    // held one is dropped; an accessor made before keeps reading it.
    void DeleteRow(const QUuid& rowID, bool holdForUndo);
    void UndeleteRow(const QUuid& rowID);
    // Only user-defined parameters.
    bool DeleteParameter(const QUuid& id, bool holdForUndo);
    bool UndeleteParameter(const QUuid& id);
    // Every live row goes, with its index entries.
    void DeleteAllRows();
    // Every definition goes, with its index.
    void DeleteAllParameters();

    // A held row is found first; the accessor does not own the values.
    std::unique_ptr<ZDataParameterRowAccessor> CreateRowAccessor(const QUuid& rowID) const;
    bool GetParameterIDs(QList<QUuid>& ids) const;
    bool GetUserParameterIDs(QList<QUuid>& ids) const;

    // The run group's definitions, presets and rows. Loading never fails:
    // missing parts read as empty and a value that cannot be read as
    // invalid; a loaded row replaces a live row of the same id, and the
    // number index is rebuilt from the live rows.
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;
    void SaveTrialGroupToXml(QDomElement& element) const;
    void LoadTrialGroupFromXml(const QDomElement& element);

    // Every live row without a value (null) for the parameter takes the
    // given one; values rows already hold stay. Nothing is reported.
    void FillMissingValues(const QUuid& parameterID, const QVariant& value);

    bool HasRow(const QUuid& rowID) const { return m_rows.contains(rowID); }
    int RowCount() const { return m_rows.size(); }
    QList<QUuid> RowIDs() const { return m_rows.keys(); }
    const ParameterRow* Row(const QUuid& rowID) const;
    ParameterDefinition* Definition(const QUuid& id);
    const ParameterDefinition* Definition(const QUuid& id) const;
    QList<const ParameterDefinition*> Definitions() const;
    bool HoldsDeletedParameter(const QUuid& id) const { return m_deletedValues.contains(id); }
    // The group's number parameter (run or trial number), null when neither
    // is defined.
    QUuid NumberParameterID() const;

private:
    using AltKeyIndex = QMap<uint, QUuid>;

    int AddDefinition(const QUuid& id, const QString& name, int attributes);
    // A definition with an invalid value in every live row, unreported.
    ParameterDefinition& MakeDefinition(const QUuid& id, const QString& name, int attributes);
    void SaveGroupToXml(QDomElement& element, const ParameterGroupXmlNames& names) const;
    void WriteDefinitions(QDomElement& element, const QString& definitionTag, const QString& idName,
                          const QString& attributesName, const QString& nameName) const;
    void LoadGroupFromXml(const QDomElement& element, const ParameterGroupXmlNames& names);
    void ReadDefinition(const QDomElement& element, const ParameterGroupXmlNames& names);
    void ReadRow(const QDomElement& element, const ParameterGroupXmlNames& names);
    void RebuildAltKeyIndex(const QUuid& parameterID);
    static bool IsNumberParameter(const QUuid& id);

    int m_kind;
    IGroupParameterOwner* m_owner;
    QMap<QUuid, std::shared_ptr<ParameterDefinition>> m_definitions;
    QMap<QUuid, std::shared_ptr<ParameterRow>> m_rows;
    QMap<QUuid, std::shared_ptr<AltKeyIndex>> m_altKeys;
    QMap<QUuid, std::shared_ptr<ParameterRow>> m_deletedRows;
    QMap<QUuid, std::shared_ptr<QMap<QUuid, QVariant>>> m_deletedValues;
    QMap<QUuid, std::shared_ptr<ParameterDefinition>> m_deletedDefinitions;
};
