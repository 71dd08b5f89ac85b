#pragma once

#include "core/support/ISavable.h"
#include "experiment/ExperimentControlEventArgs.h"

#include <QtCore/QMap>
#include <QtCore/QString>

namespace ExperimentControls {

class ISensorSettings;

// Sensor settings by the sensor's id. A value type: copies share the map and
// never own its objects; the one holder that owns them frees them with
// DeleteAll.
class SensorSettingsCollection : public ISavable, public QMap<ExperimentUID, ISensorSettings*> {
public:
    // One "SensorSettings" child per entry, in key order.
    void SaveToXml(QDomElement& parent) const override;
    // Deletes every entry, then makes settings for the "SensorSettings"
    // children whose sensor the hardware manager knows (sensor types 33002
    // and 21000 excepted). A null parent leaves the collection empty. True.
    bool LoadFromXml(const QDomElement& parent) override;
    // Each entry's text and a line break, in key order.
    QString ToString() const;
    // Deletes every settings object and empties the map.
    void DeleteAll();
};

}  // namespace ExperimentControls
