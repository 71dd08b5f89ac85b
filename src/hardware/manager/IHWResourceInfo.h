#pragma once

#include <QtCore/QString>

// The hardware resource registry as the data library sees it: display texts
// of units and of generic measurements. The hardware manager's registry implements this face and installs
// its process-wide instance at start-up. Installed once, then only read, on
// the data-engine thread.
class IHWResourceInfo {
public:
    virtual ~IHWResourceInfo() = default;

    // The display text of a unit id; empty for 0, -1 and custom units.
    virtual QString GetUnitName(int unit) const = 0;
    // The display name of a generic measurement id; empty for an unknown id.
    virtual QString GetGenericMeasurementName(int genericType) const = 0;

    // The installed registry; none before start-up.
    static const IHWResourceInfo* Instance() { return s_instance; }
    static void SetInstance(const IHWResourceInfo* registry) { s_instance = registry; }

    // The installed registry's text of a unit; empty while none is installed.
    static QString UnitDisplayName(int unit) { return s_instance ? s_instance->GetUnitName(unit) : QString(); }
    // The installed registry's name of a generic measurement; empty while none
    // is installed.
    static QString GenericMeasurementDisplayName(int genericType)
    {
        return s_instance ? s_instance->GetGenericMeasurementName(genericType) : QString();
    }

private:
    static inline const IHWResourceInfo* s_instance = nullptr;
};
