/*
 * Publishes the hardware manager to the data repository in two ways: through a process-wide record
 * and by binding a repository that already exists. Destruction undoes both.
 */
#include "hardware/manager/HardwareRepositoryLink.h"

#include "data/measurements/sensor/ZSensorMeasurementHardwareColumns.h"
#include "data/repository/RepositoryHardwareLink.h"
#include "data/repository/ZDataRepository.h"
#include "hardware/manager/QuarvoHardware.h"

namespace {

// The sensor columns the repository's hardware handlers make; one set for
// the process, as there is one manager.
ZSensorMeasurementHardwareColumns& SensorColumns()
{
    // Built at first use and kept until the process ends, so it outlives the manager.
    static ZSensorMeasurementHardwareColumns columns;
    return columns;
}

}  // namespace

namespace HardwareRepositoryLink {

void OnHardwareCreated(QuarvoHardware& hardware)
{
    // The manager fills two slots of the record, each through its own pointer type.
    RepositoryHardwareLink::Installed() = {&hardware, &hardware, &SensorColumns()};
    if (ZDataRepository* repository = ZDataRepository::Instance()) {
        repository->BindHardware(&hardware, &SensorColumns());
        repository->SetSummaryHardware(&hardware);
    }
}

void OnHardwareDestroying(QuarvoHardware&)
{
    // Cleared so that a repository made later does not pick up a destroyed manager.
    RepositoryHardwareLink::Installed() = {};
    if (ZDataRepository* repository = ZDataRepository::Instance()) {
        repository->UnbindHardware();
        repository->SetSummaryHardware(nullptr);
    }
}

}  // namespace HardwareRepositoryLink
