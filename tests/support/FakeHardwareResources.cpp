/*
 * Stands in for the datasheet database and the resource registry with answers held in memory. Each
 * constructor remembers the instance it displaces and installs itself, and each destructor puts
 * that one back. Fakes of the same kind that overlap must therefore end in reverse order of
 * creation, or a destroyed one could be installed again.
 */
#include "support/FakeHardwareResources.h"

namespace TestSupport {

// The initializer reads Instance() before SetInstance replaces it; afterwards it would save this
// object itself.
FakeDatasheetDatabase::FakeDatasheetDatabase(const QString& document) : m_previous(Instance())
{
    m_document.setContent(document);
    SetInstance(this);
}

FakeDatasheetDatabase::~FakeDatasheetDatabase()
{
    SetInstance(m_previous);
}

void FakeDatasheetDatabase::SetMeasurementUnits(int sensorId, int measurementId, int defaultUnit, int usDefaultUnit)
{
    // A second call for the same pair of ids replaces the first answer.
    m_measurementUnits.insert({sensorId, measurementId}, {defaultUnit, usDefaultUnit});
}

QDomElement FakeDatasheetDatabase::GetDocumentRoot() const
{
    return m_document.documentElement();
}

bool FakeDatasheetDatabase::GetMeasurementUnitInfo(int sensorId, int measurementId, int& defaultUnit,
                                                   int& usDefaultUnit) const
{
    const auto found = m_measurementUnits.constFind({sensorId, measurementId});
    // An unknown pair leaves both output arguments as the caller set them.
    if (found == m_measurementUnits.constEnd())
        return false;
    defaultUnit = found->first;
    usDefaultUnit = found->second;
    return true;
}

void FakeDatasheetDatabase::AddSensorToGroup(int sensorId, int group)
{
    m_sensorGroups.insert({sensorId, group});
}

bool FakeDatasheetDatabase::IsSensorInGroup(int sensorId, int group) const
{
    return m_sensorGroups.contains({sensorId, group});
}

FakeResourceInfo::FakeResourceInfo(const QHash<int, QString>& unitNames,
                                   const QHash<int, QString>& genericMeasurementNames)
    : m_previous(Instance()), m_unitNames(unitNames), m_genericMeasurementNames(genericMeasurementNames)
{
    SetInstance(this);
}

FakeResourceInfo::~FakeResourceInfo()
{
    SetInstance(m_previous);
}

QString FakeResourceInfo::GetUnitName(int unit) const
{
    // A unit without a name gives a null string, not a marked one.
    return m_unitNames.value(unit);
}

QString FakeResourceInfo::GetGenericMeasurementName(int genericType) const
{
    return m_genericMeasurementNames.value(genericType);
}

QString FakeResourceInfo::TranslateMeasurementName(const QString& key) const
{
    return TranslateOrMark(measurementNames, key);
}

QString FakeResourceInfo::TranslateSymbol(const QString& key) const
{
    return TranslateOrMark(symbols, key);
}

QString FakeResourceInfo::TranslateOrMark(const QHash<QString, QString>& texts, const QString& key) const
{
    if (key.isEmpty())
        return {};
    const QString marker = GetUnknownMarker();
    // With no text for "Temp" the answer is "?Temp?", while an empty key has already returned
    // empty without markers.
    return texts.value(key, marker + key + marker);
}

}  // namespace TestSupport
