#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include "hardware/manager/DatasheetGroupCache.h"
#include "hardware/manager/IDatasheetDatabase.h"
#include "hardware/manager/ZHWResourceInfo.h"

// The sensor datasheet database: datasheets.xml of the sensors folder, with
// the description of every sensor, measurement, interface, output, generic
// measurement, unit and numbered group the hardware layer knows. Loaded at
// engine start; from then on the document is fixed. Elements handed out
// are handles on the document's nodes, not copies. Every lookup answers in
// document order with the first match; unknown ids give empty texts, false,
// -1 or no record. Used on the data-engine thread only; no lock.
//
// The database owns the hardware resource registry, whose display strings it
// rebuilds after a load and whose translations name its sensor records.
class ZDatasheetDatabase final : public IDatasheetDatabase {
public:
    struct SensorRecord {
        int id = 0;
        int iconId = 0;
        int inputCount = 1;
        // The translated Tag; the untranslated form when there is none.
        QString name;
        QDomElement element;
    };

    // An empty database ("enu", no document, no records) with its registry.
    ZDatasheetDatabase();
    ZDatasheetDatabase(const ZDatasheetDatabase&) = delete;
    ZDatasheetDatabase& operator=(const ZDatasheetDatabase&) = delete;

    // The process-wide database, installed as the data library's datasheet
    // database and, with its registry, as its resource registry on first use.
    static ZDatasheetDatabase& Instance();

    ZHWResourceInfo& Resources() { return m_resources; }
    const ZHWResourceInfo& Resources() const { return m_resources; }

    // The user's lower-case three-letter language abbreviation, which picks
    // the unit choices of a Group by its Locale.
    void SetLocaleCode(const QString& code) { m_localeCode = code; }
    QString GetLocaleCode() const { return m_localeCode; }
    // The sensors folder the file was looked for in.
    QString GetDatasheetPath() const { return m_datasheetPath; }

    // Rebuilds the sensor records and answers their count. While no document
    // is held, or the one held came from another sensors folder,
    // datasheets.xml is read first (and the registry reloaded); a missing or
    // unparsable file leaves the database empty, to be tried again at the
    // next call.
    int Load();

    QDomElement GetDocumentRoot() const override { return m_document.documentElement(); }

    // ---- Sensors and their measurements ----
    // The first record with the id, or null.
    const SensorRecord* FindSensorRecord(int sensorId) const;
    int GetSensorIconId(int sensorId) const;
    bool GetSensorElement(int sensorId, QDomElement& element) const;
    QString GetSensorTag(int sensorId) const;
    // The NameTag of the first such Measurement among all Sensor elements
    // with the id.
    QString GetMeasurementNameTag(int sensorId, int measurementId) const;
    // 2041 and 2097, 2501 and 2502 are twins; -1 for every other id.
    static int GetEquivalentSensorId(int sensorId);

    // ---- Interfaces, outputs and generic measurements ----
    // False for code 0 whatever the file holds.
    bool GetInterfaceElement(int interfaceType, QDomElement& element) const;
    bool GetOutputElement(int outputId, QDomElement& element) const;
    bool GetGenericMeasurements(QStringList& tags, QList<int>& ids) const;
    QString GetGenericMeasurementTag(int genericId) const;
    int FindGenericMeasurementId(const QString& tag) const;
    // Each unit group with the generic measurement that stands for it: its
    // first one, or the last one marked Default; with all set, every generic
    // measurement with its group.
    bool GetGenericMeasurementUnitGroups(QList<int>& ids, QStringList& unitGroupTags, bool all) const;

    // ---- Numbered groups ----
    // While Shift is held a query of group 8 answers for group 9.
    bool IsSensorInGroup(int sensorId, int group) const override;
    bool IsInterfaceInGroup(int interfaceType, int group) const override;
    // Appends copies of the members' records, then sorts the whole list: group
    // 19 in its fixed order, group 20 with its four leaders first, else by
    // key (1 for members of group 16, inputs + 1 for others) and name.
    void GetSensorRecordsInGroup(int group, QList<SensorRecord>& records) const;
    // (name, sensor id) of the members in the order above.
    void GetMeasurementNames(int group, QList<QPair<QString, int>>& names) const;

    // ---- Units (group id × 256 + unit id) ----
    // The id of the first Unit with the tag; -1 when none.
    int FindUnitId(const QString& unitTag) const;
    QString GetUnitTag(int unit) const;
    // The tags and ids of the first UnitGroup with that Tag, and its Default.
    bool GetUnitsOfGroup(const QString& groupTag, QStringList& unitTags, QList<int>& unitIds,
                         QString& defaultTag) const;
    // The units offered for a measurement's UnitType, narrowed by the Group
    // its UnitGroup names (chosen by the locale code), and the default unit,
    // which the list may leave out.
    bool GetCompatibleUnits(const QString& unitTag, const QString& subsetTag, QList<int>& units,
                            int& defaultUnit) const;
    bool GetMeasurementUnitInfo(int sensorId, int measurementId, int& defaultUnit,
                                int& usDefaultUnit) const override;
    // value in "to" = scale × value in "from" + offset; false across groups or
    // for a unit without Scale, leaving scale and offset unwritten.
    bool GetUnitConversion(int fromUnit, int toUnit, double& scale, double& offset) const;

    // ---- Smart sensors ----
    // Turns a sensor's raw datasheet bytes into a Sensor element of the
    // datasheets.xml form in element (callers pass an empty source path).
    // The database itself is not changed: the sensor is known only to the
    // interface that read it.
    bool ImportRawDatasheet(const QString& sourcePath, const QByteArray& raw, QDomElement element) const;

private:
    QDomElement Section(const QString& name) const;
    void ReadDocument();
    void IndexSensorElements();
    bool IsMemberOfStandardOrderFirstGroup(int sensorId) const;
    void SortRecords(int group, QList<SensorRecord>& records) const;
    // The Measurement elements with the id inside the Sensor elements with the
    // sensor id, in document order.
    QList<QDomElement> FindMeasurementElements(int sensorId, int measurementId) const;

    ZHWResourceInfo m_resources;
    QString m_localeCode = QStringLiteral("enu");
    QString m_datasheetPath;
    QDomDocument m_document;
    QList<SensorRecord> m_records;
    // Position in m_records of the first record of each id.
    QHash<int, int> m_recordIndex;
    // Every Sensor element of each ID, in document order.
    QHash<int, QVector<QDomElement>> m_sensorElements;
    mutable DatasheetGroupCache m_sensorGroups{DatasheetGroupCache::Kind::Sensor};
    mutable DatasheetGroupCache m_interfaceGroups{DatasheetGroupCache::Kind::Interface};
};
