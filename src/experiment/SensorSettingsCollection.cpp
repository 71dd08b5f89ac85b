/*
 * Saves and rebuilds a map from sensor id to heap-allocated settings objects. Loading first frees
 * the current entries, then looks up each stored sensor in the hardware manager and makes settings
 * only for sensors found there. Copies of the map hold the same pointers, so loading or deleting
 * through one copy leaves the others dangling; both belong to the owning holder alone.
 */
#include "experiment/SensorSettingsCollection.h"

#include "experiment/ExperimentXmlNames.h"
#include "experiment/ZSensorSettings.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"

namespace ExperimentControls {

namespace {
// Sensors of these types take no part in experiment settings.
bool IsSensorTypeLeftOutOfSettings(int id)
{
    return id == 33002 || id == 21000;
}
}  // namespace

void SensorSettingsCollection::SaveToXml(QDomElement& parent) const
{
    if (parent.isNull())
        return;
    for (auto entry = cbegin(); entry != cend(); ++entry) {
        if (entry.value() == nullptr)
            continue;
        QDomElement element = parent.ownerDocument().createElement(ExperimentXml::SensorSettings);
        entry.value()->SaveToXml(element);
        parent.appendChild(element);
    }
}

bool SensorSettingsCollection::LoadFromXml(const QDomElement& parent)
{
    // Freed before the early return, so a null parent or an absent hardware manager still leaves
    // an empty collection.
    DeleteAll();
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (parent.isNull() || hardware == nullptr)
        return true;
    for (QDomElement element = parent.firstChildElement(ExperimentXml::SensorSettings); !element.isNull();
         element = element.nextSiblingElement(ExperimentXml::SensorSettings)) {
        const QString uid = element.attribute(ExperimentXml::SensorUid);
        if (uid.isEmpty())
            continue;
        Drosk::ISensor* sensor = hardware->FindSensorByUuid(QUuid(uid));
        if (sensor == nullptr || IsSensorTypeLeftOutOfSettings(sensor->GetId()))
            continue;
        auto settings = std::make_unique<ZSensorSettings>(0, sensor);
        settings->LoadFromXml(element);
        // A second element for the same sensor replaces the first one's
        // settings, which nobody else holds.
        ISensorSettings*& slot = (*this)[sensor->GetUuid()];
        // operator[] inserts a null pointer for a new sensor, and deleting that does nothing.
        delete slot;
        slot = settings.release();
    }
    return true;
}

QString SensorSettingsCollection::ToString() const
{
    QString text;
    for (auto entry = cbegin(); entry != cend(); ++entry)
        if (entry.value() != nullptr)
            text += entry.value()->ToString() + QLatin1Char('\n');
    return text;
}

void SensorSettingsCollection::DeleteAll()
{
    // The pointers are copied out and the map emptied first, so no destructor can find a deleted
    // entry through this map.
    const QList<ISensorSettings*> owned = values();
    clear();
    qDeleteAll(owned);
}

}  // namespace ExperimentControls
