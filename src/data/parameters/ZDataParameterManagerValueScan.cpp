#include "data/parameters/ZDataParameterManager.h"

#include "core/text/ZNumberFormatter.h"

#include <QtCore/QPair>
#include <QtCore/QVariant>

#include <algorithm>

QList<QPair<int, QString>> ZDataParameterManager::ParameterValueTexts(const QUuid& id) const
{
    QList<QPair<int, QString>> texts;
    const ZParameterGroup* group = GroupDefining(id);
    if (group == nullptr)
        return texts;
    const bool trials = group == m_trialGroup.get();
    const QVector<int> numbers = trials ? GetTrialNumbers() : GetRunNumbers();
    for (int number : numbers) {
        if (number <= 0)
            continue;
        const uint row = static_cast<uint>(number);
        QVariant value;
        const int result = trials ? GetDataParameterValueByTrialNumber(value, row, id)
                                  : GetRunParameterValue(value, GetRunIDForRunNumber(row), id);
        if (result == 0)
            texts.append(qMakePair(number, value.toString()));
    }
    return texts;
}

int ZDataParameterManager::FindRowWithParameterValue(const QUuid& id) const
{
    for (const QPair<int, QString>& entry : ParameterValueTexts(id)) {
        if (!entry.second.trimmed().isEmpty() && !ZNumberFormatter::IsValidNumberText(entry.second))
            return entry.first;
    }
    return 0;
}

int ZDataParameterManager::GetHighestParameterValue(const QUuid& id) const
{
    int highest = 0;
    for (const QPair<int, QString>& entry : ParameterValueTexts(id)) {
        bool error = false;
        int32_t decimals = 0;
        ZNumberFormatter::ParseNumberLocal(entry.second, &error, &decimals);
        if (!error && !entry.second.trimmed().isEmpty())
            highest = std::max(highest, static_cast<int>(decimals));
    }
    return highest;
}

bool ZDataParameterManager::HasTrialValue(uint trialNumber, const QUuid& id) const
{
    QVariant value;
    return GetDataParameterValueByTrialNumber(value, trialNumber, id) == 0 && !value.isNull();
}
