#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

#include "hardware/manager/DatasheetStrings.h"
#include "hardware/manager/IHWResourceInfo.h"

class ZDatasheetDatabase;

// The hardware layer's resource registry: the folders of the sensor
// datasheets, firmware images and hardware pictures, the icon files of
// sensors and interfaces, and the display texts of everything datasheets.xml
// names by tag, from DatasheetStrings_<language>.txt of the sensors folder. A
// text without translation shows as the unknown marker, the tag and the
// marker, so that missing translations are visible. The maps are built when
// the datasheet database loads (Reload); until then every text is in its
// untranslated form. Used on the data-engine thread only; no lock.
class ZHWResourceInfo final : public IHWResourceInfo {
public:
    // The default unit and the generic measurement of a translated generic
    // measurement name.
    struct GenericMeasurementUnit {
        int unit = 0;
        int genericMeasurement = 0;
    };

    // A registry with empty maps over the database whose tags it translates.
    explicit ZHWResourceInfo(const ZDatasheetDatabase& datasheets);
    ZHWResourceInfo(const ZHWResourceInfo&) = delete;
    ZHWResourceInfo& operator=(const ZHWResourceInfo&) = delete;

    // The process-wide registry: the process-wide database's.
    static ZHWResourceInfo& Instance();

    // Empties every map, then BuildStringMaps.
    void Reload();
    // Reads the strings file of the user's language and fills the interface
    // names and the generic measurement tags.
    void BuildStringMaps();

    // "?" unless the host set another marker (it may be empty).
    void SetUnknownMarker(const QString& marker) { m_unknownMarker = marker; }
    QString GetUnknownMarker() const override { return m_unknownMarker; }

    // ---- Folders, with a closing "/" ----
    QString GetSensorsFolder() const;
    QString GetFirmwareFolder() const;
    QString GetHardwareImagesFolder() const;
    // "Icon<id>" in the images folder with the first of .ico and .png that
    // exists, else .svg unchecked; empty for a sensor without icon id.
    QString GetSensorIconPath(int sensorId) const;
    // Kind 1: "Icon<code>r.png" in the images folder; any other kind: the
    // interface's DiscoveryImage there, or empty.
    QString GetInterfaceImagePath(int interfaceType, int kind) const;

    // ---- Display texts ----
    // Untranslated: marker, tag, "%1", marker (also for an empty tag).
    QString TranslateSensorString(const QString& tag) const;
    // Untranslated: marker, tag, marker; empty for an empty tag.
    QString TranslateMeasurementName(const QString& tag) const override;
    QString TranslateSymbol(const QString& tag) const override;
    QString TranslateDescription(const QString& tag) const;
    // Untranslated: the tag itself.
    QString TranslateInterfaceString(const QString& tag) const;
    // Without a tag: marker, "sensor", id, marker.
    QString GetSensorName(int sensorId) const;
    // Without a tag: marker, "sensor", id, ":measurement", measurement id, marker.
    QString GetMeasurementName(int sensorId, int measurementId) const;
    // Empty for 0, -1 and custom units; without a tag: marker, "unit", group,
    // ":", unit in group, marker.
    QString GetUnitName(int unit) const override;
    // Empty for an unknown id and for an untranslated "None".
    QString GetGenericMeasurementName(int genericId) const override;
    // "IFace #<code>" for a code without a translated name.
    QString GetInterfaceName(int interfaceType) const;

    // ---- Generic measurements ----
    // The first id, in ascending order, whose tag is the text: true unless it
    // is 0. None: 0 and false.
    bool GetGenericMeasurementIdByTag(const QString& tag, int& id) const;
    const QMap<QString, QString>& GetGenericMeasurementStrings() const { return m_strings.genericMeasurements; }
    // Translated generic measurement name → its unit group's default unit and
    // the generic measurement; built on the first call after a reload.
    const QMap<QString, GenericMeasurementUnit>& GetGenericMeasurementUnits();

private:
    QString Untranslated(const QString& text) const;
    QString TranslateOrMark(const QMap<QString, QString>& map, const QString& tag) const;
    void FillInterfaceNames();
    void FillGenericMeasurementTags();

    const ZDatasheetDatabase& m_datasheets;
    QString m_sensorsSubfolder = QStringLiteral("Sensors");
    QString m_unknownMarker = QStringLiteral("?");
    DatasheetStrings m_strings;
    QMap<int, QString> m_interfaceNames;
    QMap<int, QString> m_genericMeasurementTags;
    QMap<QString, GenericMeasurementUnit> m_genericMeasurementUnits;
};
