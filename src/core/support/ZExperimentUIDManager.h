#pragma once

#include <QtCore/QUuid>

#include "core/support/ISavable.h"

// The process-wide maker of unique ids for data sources, measurements, runs,
// bundles and view models. It has no state, so it saves and loads nothing.
class ZExperimentUIDManager final : public ISavable {
public:
    // Made on first use; lives to the end of the process.
    static ZExperimentUIDManager& Instance();

    // A new random (version 4) id; safe from any thread.
    QUuid CreateUID() const;

    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

    ZExperimentUIDManager(const ZExperimentUIDManager&) = delete;
    ZExperimentUIDManager& operator=(const ZExperimentUIDManager&) = delete;

private:
    ZExperimentUIDManager() = default;
};
