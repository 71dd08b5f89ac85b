#include "data/parameters/ZParameterGroup.h"

#include "data/parameters/ParameterCodes.h"
#include "data/values/FixedIdentifiers.h"

int ZDataParameterRowAccessor::GetValue(const QUuid& parameterID, QVariant& value) const
{
    if (!m_values)
        return kNoRow;
    auto found = m_values->constFind(parameterID);
    if (found == m_values->constEnd())
        return kNotDefined;
    value = found.value();
    return kDone;
}

ZParameterGroup::ZParameterGroup(int kind, IGroupParameterOwner* owner) : m_kind(kind), m_owner(owner) {}

ZParameterGroup::~ZParameterGroup()
{
    DeleteAllRows();
    DeleteAllParameters();
}

bool ZParameterGroup::IsNumberParameter(const QUuid& id)
{
    return id == RunNumberParameterID || id == TrialNumberParameterID;
}

QUuid ZParameterGroup::NumberParameterID() const
{
    if (m_definitions.contains(RunNumberParameterID))
        return RunNumberParameterID;
    return m_definitions.contains(TrialNumberParameterID) ? TrialNumberParameterID : QUuid();
}

ParameterDefinition& ZParameterGroup::MakeDefinition(const QUuid& id, const QString& name, int attributes)
{
    auto definition = std::make_shared<ParameterDefinition>();
    definition->id = id;
    definition->attributes = attributes;
    definition->name = name;
    m_definitions.insert(id, definition);
    if (IsNumberParameter(id))
        m_altKeys.insert(id, std::make_shared<AltKeyIndex>());
    for (const auto& row : std::as_const(m_rows))
        row->insert(id, QVariant());
    return *definition;
}

int ZParameterGroup::AddDefinition(const QUuid& id, const QString& name, int attributes)
{
    MakeDefinition(id, name, attributes);
    if (m_owner != nullptr)
        m_owner->OnParameterAdded(ZData::ZDataGroupParameterEventArgs(m_kind, id));
    return kDone;
}

int ZParameterGroup::AddParameter(const QUuid& id, const QString& name, int attributes, bool overwriteValues,
                                  const QVariant& value)
{
    if (!m_definitions.contains(id))
        return AddDefinition(id, name, attributes);
    if (m_rows.isEmpty() || !overwriteValues)
        return kAlreadyDefined;
    for (const auto& row : std::as_const(m_rows))
        row->insert(id, value);
    return kDone;
}

void ZParameterGroup::FillMissingValues(const QUuid& parameterID, const QVariant& value)
{
    for (const auto& row : std::as_const(m_rows)) {
        QVariant& stored = (*row)[parameterID];
        if (stored.isNull())
            stored = value;
    }
}

void ZParameterGroup::AddRow(const QUuid& rowID)
{
    if (m_rows.contains(rowID))
        return;
    auto row = std::make_shared<ParameterRow>();
    for (auto it = m_definitions.cbegin(); it != m_definitions.cend(); ++it)
        row->insert(it.key(), QVariant());
    m_rows.insert(rowID, row);
}

int ZParameterGroup::SetValue(const QUuid& rowID, const QUuid& parameterID, const QVariant& value, bool deferred)
{
    const auto row = m_rows.value(rowID);
    if (!row)
        return kNoRow;
    if (!m_definitions.contains(parameterID))
        return kNotDefined;
    QVariant& stored = (*row)[parameterID];
    const QVariant old = stored;
    if (old == value)
        return kDone;
    if (IsNumberParameter(parameterID)) {
        if (value.isNull())
            return kNullNumber;
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            const QVariant other = it.value()->value(parameterID);
            if (it.key() != rowID && !other.isNull() && other == value)
                return kNumberUsed;
        }
        // A renumbered row must not stay findable under its former number.
        RemoveAltKey(parameterID, rowID);
    }
    (*row)[parameterID] = value;
    if (IsNumberParameter(parameterID))
        UpdateAltKey(parameterID, rowID);
    if (m_owner != nullptr)
        m_owner->OnParameterValueChanged(ZData::ZDataParameterValueChangedEventArgs(m_kind, parameterID, rowID, old,
                                                                                      value),
                                         deferred);
    return kDone;
}

int ZParameterGroup::SetPreset(const QUuid& parameterID, const QUuid& trialID, const QVariant& value, bool deferred)
{
    const auto definition = m_definitions.value(parameterID);
    if (!definition)
        return kNotDefined;
    const QVariant old = definition->presets.value(trialID);
    if (value.isValid())
        definition->presets.insert(trialID, value);
    else
        definition->presets.remove(trialID);
    if (m_owner != nullptr)
        m_owner->OnParameterValueChanged(
            ZData::ZDataParameterValueChangedEventArgs(m_kind, parameterID, QUuid(), old, value), deferred);
    return kDone;
}

QUuid ZParameterGroup::FindRowByAltKey(const QUuid& parameterID, const QVariant& value) const
{
    const auto index = m_altKeys.value(parameterID);
    return index ? index->value(value.toUInt()) : QUuid();
}

QList<int> ZParameterGroup::GetAltKeys(const QUuid& parameterID) const
{
    QList<int> numbers;
    if (const auto index = m_altKeys.value(parameterID)) {
        for (uint number : index->keys())
            numbers.append(static_cast<int>(number));
    }
    return numbers;
}

const ParameterRow* ZParameterGroup::GetRowValuesByAltKey(const QUuid& parameterID, const QVariant& value) const
{
    return Row(FindRowByAltKey(parameterID, value));
}

void ZParameterGroup::UpdateAltKey(const QUuid& parameterID, const QUuid& rowID)
{
    const auto index = m_altKeys.value(parameterID);
    const auto row = m_rows.value(rowID);
    if (!index || !row || !m_definitions.contains(parameterID))
        return;
    const uint number = row->value(parameterID).toUInt();
    index->remove(number);
    index->insert(number, rowID);
}

void ZParameterGroup::RemoveAltKey(const QUuid& parameterID, const QUuid& rowID)
{
    const auto index = m_altKeys.value(parameterID);
    const auto row = m_rows.value(rowID);
    if (!index || !row)
        return;
    const uint number = row->value(parameterID).toUInt();
    if (index->value(number) == rowID)
        index->remove(number);
}

void ZParameterGroup::DeleteRow(const QUuid& rowID, bool holdForUndo)
{
    if (m_rows.contains(rowID)) {
        const QUuid numberParameter = NumberParameterID();
        if (!numberParameter.isNull())
            RemoveAltKey(numberParameter, rowID);
        const auto row = m_rows.take(rowID);
        if (holdForUndo)
            m_deletedRows.insert(rowID, row);
        return;
    }
    if (!holdForUndo)
        m_deletedRows.remove(rowID);
}

void ZParameterGroup::UndeleteRow(const QUuid& rowID)
{
    const auto row = m_deletedRows.take(rowID);
    if (!row)
        return;
    if (m_rows.contains(rowID))
        DeleteRow(rowID, false);
    m_rows.insert(rowID, row);
    const QUuid numberParameter = NumberParameterID();
    if (!numberParameter.isNull())
        UpdateAltKey(numberParameter, rowID);
}

bool ZParameterGroup::DeleteParameter(const QUuid& id, bool holdForUndo)
{
    const auto definition = m_definitions.value(id);
    if (!definition || (definition->attributes & ParameterDefinition::UserDefined) == 0)
        return false;
    m_definitions.remove(id);
    if (holdForUndo) {
        m_deletedDefinitions.insert(id, definition);
        auto held = std::make_shared<QMap<QUuid, QVariant>>();
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
            held->insert(it.key(), it.value()->take(id));
        m_deletedValues.insert(id, held);
    } else {
        for (const auto& row : std::as_const(m_rows))
            row->remove(id);
    }
    return true;
}

bool ZParameterGroup::UndeleteParameter(const QUuid& id)
{
    const auto held = m_deletedValues.take(id);
    if (!held)
        return false;
    if (const auto definition = m_deletedDefinitions.take(id))
        m_definitions.insert(id, definition);
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->insert(id, held->take(it.key()));
    return true;
}

void ZParameterGroup::DeleteAllRows()
{
    // Every index points at live rows only, so every index is emptied.
    for (const auto& index : std::as_const(m_altKeys))
        index->clear();
    m_rows.clear();
}

void ZParameterGroup::DeleteAllParameters()
{
    m_definitions.clear();
    m_altKeys.clear();
}

std::unique_ptr<ZDataParameterRowAccessor> ZParameterGroup::CreateRowAccessor(const QUuid& rowID) const
{
    auto row = m_deletedRows.value(rowID);
    if (!row)
        row = m_rows.value(rowID);
    return row ? std::make_unique<ZDataParameterRowAccessor>(row) : nullptr;
}

bool ZParameterGroup::GetParameterIDs(QList<QUuid>& ids) const
{
    ids.append(m_definitions.keys());
    return true;
}

bool ZParameterGroup::GetUserParameterIDs(QList<QUuid>& ids) const
{
    bool appended = false;
    for (const auto& definition : m_definitions) {
        if ((definition->attributes & ParameterDefinition::UserDefined) != 0) {
            ids.append(definition->id);
            appended = true;
        }
    }
    return appended;
}

const ParameterRow* ZParameterGroup::Row(const QUuid& rowID) const
{
    const auto row = m_rows.value(rowID);
    return row.get();
}

ParameterDefinition* ZParameterGroup::Definition(const QUuid& id)
{
    return m_definitions.value(id).get();
}

const ParameterDefinition* ZParameterGroup::Definition(const QUuid& id) const
{
    return m_definitions.value(id).get();
}

QList<const ParameterDefinition*> ZParameterGroup::Definitions() const
{
    QList<const ParameterDefinition*> definitions;
    for (const auto& definition : m_definitions)
        definitions.append(definition.get());
    return definitions;
}
