/*
 * Answers whether an id belongs to a numbered group by turning the group's text list into number
 * ranges. Contains looks in the hash first and calls ReadGroup on a miss, which passes each list
 * item to ReadItem. Reset must supply a section before a group can be found, and again whenever
 * the document changes.
 */
#include "hardware/manager/DatasheetGroupCache.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>

#include "hardware/manager/DatasheetNames.h"

DatasheetGroupCache::DatasheetGroupCache(Kind kind) : m_kind(kind) {}

void DatasheetGroupCache::Reset(const QDomElement& section)
{
    m_section = section;
    // Ranges read from the former section would otherwise go on answering for the new one.
    m_groups.clear();
}

bool DatasheetGroupCache::Contains(int group, int id)
{
    auto cached = m_groups.constFind(group);
    if (cached == m_groups.constEnd()) {
        // Filled locally and stored only on success, so a group that fails halfway leaves no
        // partial ranges behind.
        Ranges ranges;
        if (!ReadGroup(group, ranges))
            return false;
        cached = m_groups.insert(group, ranges);
    }
    for (const auto& range : *cached) {
        // Both ends count: "3,10-12" is kept as (3,3) and (10,12), so 12 is a member and 4 is not.
        if (range.first <= id && id <= range.second)
            return true;
    }
    return false;
}

bool DatasheetGroupCache::ReadGroup(int group, Ranges& ranges) const
{
    const bool reports = m_kind == Kind::Sensor;
    QDomElement element = m_section.firstChildElement(DatasheetNames::Group);
    // Stops at the first group with the wanted number; a later one with the same number is not
    // read.
    while (!element.isNull() && DatasheetNames::IntegerAttribute(element, DatasheetNames::ID) != group)
        element = element.nextSiblingElement(DatasheetNames::Group);
    if (element.isNull()) {
        if (reports)
            qWarning().noquote() << QStringLiteral("Could not find sensor Group ID %1").arg(group);
        return false;
    }
    const QString& listName = reports ? DatasheetNames::SensorIDs : DatasheetNames::InterfaceIDs;
    // Empty parts vanish, so "5,,7" has two items, and a list of commas alone counts as empty.
    const QStringList items = element.attribute(listName).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (items.isEmpty()) {
        if (reports)
            qWarning().noquote() << QStringLiteral("Sensor Group ID %1 was empty").arg(group);
        return false;
    }
    for (int index = 0; index < items.size(); ++index) {
        // One malformed item rejects the whole group, including the items already read.
        if (!ReadItem(items[index], group, index, ranges))
            return false;
    }
    return true;
}

bool DatasheetGroupCache::ReadItem(const QString& item, int group, int index, Ranges& ranges) const
{
    const bool reports = m_kind == Kind::Sensor;
    // "7" gives one number and "10-12" two; "1-2-3" gives three and is refused.
    const QStringList numbers = item.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (numbers.size() != 1 && numbers.size() != 2) {
        if (reports)
            qWarning().noquote()
                << QStringLiteral("Sensor Group ID %1, item %2 format was invalid").arg(group).arg(index);
        return false;
    }
    bool lowRead = false;
    bool highRead = false;
    const int low = numbers.front().toInt(&lowRead, 10);
    // With a single number, front and back are the same entry, so "7" becomes the range (7,7).
    const int high = numbers.back().toInt(&highRead, 10);
    if (!lowRead || !highRead) {
        if (reports)
            qWarning().noquote()
                << QStringLiteral("Sensor Group ID %1, item %2 number was invalid").arg(group).arg(index);
        return false;
    }
    ranges.append({low, high});
    return true;
}
