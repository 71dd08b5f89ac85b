#pragma once

#include <QtCore/QHash>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtXml/QDomDocument>

#include "hardware/manager/IDatasheetDatabase.h"
#include "hardware/manager/IHWResourceInfo.h"

namespace TestSupport {

// A datasheet database over a document given as text, with measurement unit
// answers set by the test. Installed while it lives.
class FakeDatasheetDatabase final : public IDatasheetDatabase {
public:
    explicit FakeDatasheetDatabase(const QString& document);
    ~FakeDatasheetDatabase() override;
    FakeDatasheetDatabase(const FakeDatasheetDatabase&) = delete;
    FakeDatasheetDatabase& operator=(const FakeDatasheetDatabase&) = delete;

    void SetMeasurementUnits(int sensorId, int measurementId, int defaultUnit, int usDefaultUnit);
    void AddSensorToGroup(int sensorId, int group);

    QDomElement GetDocumentRoot() const override;
    bool GetMeasurementUnitInfo(int sensorId, int measurementId, int& defaultUnit,
                                int& usDefaultUnit) const override;
    bool IsSensorInGroup(int sensorId, int group) const override;

private:
    // Put back when this one goes, so a later test finds what was installed.
    const IDatasheetDatabase* m_previous;
    QDomDocument m_document;
    QHash<QPair<int, int>, QPair<int, int>> m_measurementUnits;
    QSet<QPair<int, int>> m_sensorGroups;
};

// A resource registry with unit, generic-measurement, measurement-name and
// symbol texts set by the test; a key without a text is untranslated, between
// two "?". Installed while it lives.
class FakeResourceInfo final : public IHWResourceInfo {
public:
    explicit FakeResourceInfo(const QHash<int, QString>& unitNames = {},
                              const QHash<int, QString>& genericMeasurementNames = {});
    ~FakeResourceInfo() override;
    FakeResourceInfo(const FakeResourceInfo&) = delete;
    FakeResourceInfo& operator=(const FakeResourceInfo&) = delete;

    QString GetUnitName(int unit) const override;
    QString GetGenericMeasurementName(int genericType) const override;
    QString TranslateMeasurementName(const QString& key) const override;
    QString TranslateSymbol(const QString& key) const override;
    QString GetUnknownMarker() const override { return QStringLiteral("?"); }

    // Translations as a strings file would give them.
    QHash<QString, QString> measurementNames;
    QHash<QString, QString> symbols;

private:
    QString TranslateOrMark(const QHash<QString, QString>& texts, const QString& key) const;

    // Put back when this one goes.
    const IHWResourceInfo* m_previous;
    QHash<int, QString> m_unitNames;
    QHash<int, QString> m_genericMeasurementNames;
};

}  // namespace TestSupport
