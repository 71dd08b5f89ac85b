#pragma once

#include <QtXml/QDomElement>

// The sensor datasheet database as the data library sees it. The hardware
// manager's database implements this face and installs its process-wide
// instance at start-up; the data library, built below the hardware library,
// reaches it only through here. Installed once, then only read, on the
// data-engine thread.
class IDatasheetDatabase {
public:
    virtual ~IDatasheetDatabase() = default;

    // Root element of the parsed datasheets.xml; null while nothing is loaded.
    virtual QDomElement GetDocumentRoot() const = 0;

    // The default and US default unit ids (group × 256 + unit "ID") of a
    // sensor's measurement. False when the sensor, the measurement or its unit
    // information is missing; the outputs are then not to be used.
    virtual bool GetMeasurementUnitInfo(int sensorId, int measurementId, int& defaultUnit,
                                        int& usDefaultUnit) const = 0;

    // Whether the numbered sensor group of the datasheets lists the sensor
    // type id (single ids and id ranges).
    virtual bool IsSensorInGroup(int sensorId, int group) const = 0;
    // Whether the numbered interface group lists the interface type. The
    // data library never asks; a database without interface groups lists
    // none.
    virtual bool IsInterfaceInGroup(int /*interfaceType*/, int /*group*/) const { return false; }

    // The installed database; none before start-up.
    static const IDatasheetDatabase* Instance() { return s_instance; }
    static void SetInstance(const IDatasheetDatabase* database) { s_instance = database; }

private:
    static inline const IDatasheetDatabase* s_instance = nullptr;
};
