/*
 * Scans the stored values of one parameter, first the rows of the group that defines it and then
 * its presets. The scans share one walk that hands each value to a visitor, and a visitor
 * returning true ends it. One scan stops at the first value that is no number, the other runs to
 * the end for the highest decimal count.
 */
#include "data/parameters/ZDataParameterManager.h"

#include "core/text/ZNumberFormatter.h"
#include "data/values/FixedIdentifiers.h"

#include <QtCore/QVariant>

#include <algorithm>

bool ZDataParameterManager::IsNonNumericValue(const QVariant& value)
{
    // A stored empty text is a value too, and no number (the number parse
    // reads it as 0); only a missing value is not looked at.
    if (!value.isValid())
        return false;
    const QString text = value.toString();
    return text.trimmed().isEmpty() || !ZNumberFormatter::IsValidNumberText(text);
}

// Returns false only when no group defines the parameter, so true does not tell whether the
// visitor stopped the walk. Presets have no row and are passed with row number -1.
template <class Visitor>
bool ZDataParameterManager::VisitParameterValues(const QUuid& id, Visitor&& visit) const
{
    const ZParameterGroup* group = GroupDefining(id);
    if (group == nullptr)
        return false;
    const QUuid numberID = group->NumberParameterID();
    for (const QUuid& rowID : group->RowIDs()) {
        if (rowID == MonitorDataSetID)
            continue;
        const ParameterRow* row = group->Row(rowID);
        if (row != nullptr && visit(row->value(numberID).toInt(), row->value(id)))
            return true;
    }
    const ParameterDefinition* definition = group->Definition(id);
    if (definition == nullptr)
        return true;
    for (auto preset = definition->presets.cbegin(); preset != definition->presets.cend(); ++preset) {
        // A trial with runs shows its preset through them.
        const uint trial = GetTrialNumber(preset.key());
        if (trial != 0 && GetRunCountForTrial(trial) != 0)
            continue;
        if (visit(-1, preset.value()))
            return true;
    }
    return true;
}

// Returns 0 on a hit and 1 otherwise; without a hit, number keeps what the caller put there.
int ZDataParameterManager::FindNonNumericParameterValue(const QUuid& id, int& number) const
{
    bool hit = false;
    VisitParameterValues(id, [&](int rowNumber, const QVariant& value) {
        if (!IsNonNumericValue(value))
            return false;
        hit = true;
        number = rowNumber;
        return true;
    });
    return hit ? 0 : 1;
}

int ZDataParameterManager::GetMaxDecimalPlaces(const QUuid& id) const
{
    int highest = 0;
    VisitParameterValues(id, [&](int, const QVariant& value) {
        if (!value.isValid())
            return false;
        bool error = false;
        int32_t decimals = 0;
        const QString text = value.toString();
        ZNumberFormatter::ParseNumberLocal(text, &error, &decimals);
        if (!error && !text.trimmed().isEmpty())
            highest = std::max(highest, static_cast<int>(decimals));
        // Returning false keeps the walk going: values with 1 and 3 decimals must give 3, whatever
        // their order.
        return false;
    });
    return highest;
}

bool ZDataParameterManager::HasTrialValue(uint trialNumber, const QUuid& id) const
{
    QVariant value;
    return GetDataParameterValueByTrialNumber(value, trialNumber, id) == 0 && !value.isNull();
}
