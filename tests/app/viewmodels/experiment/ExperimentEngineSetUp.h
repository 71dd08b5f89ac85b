#pragma once

#include "app/engine/shim/DefaultHardwareSettings.h"
#include "app/engine/shim/InterfaceMakerRegistration.h"
#include "core/files/ApplicationFolders.h"
#include "core/text/EngineStartTexts.h"
#include "core/text/ZLocaleSettings.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/QuarvoSuiteNameFactory.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <memory>

namespace ExperimentTestSupport {

// The libraries as the engine's start makes them, on the calling thread and
// without the engine's thread: the datasheets of the resources folder (one
// with a Sensors folder holding the shipped files), the signs numbers are
// written and read with (a typed column keeps its numbers as text), the
// repository, the hardware manager with the computer's sensors restored from
// the shipped default hardware settings, and the experiment controller with
// the active settings set 1.
inline void StartLibrariesWithComputerSensors(const QString& resourcesFolder)
{
    SetCommonResourcePath(resourcesFolder);
    ZLocaleSettings::Instance().SetLanguage(QStringLiteral("enu"), 9, 1);
    ApplyEngineStartTexts(QStringLiteral("en-US"));
    ZDatasheetDatabase& datasheets = ZDatasheetDatabase::Instance();
    datasheets.SetLocaleCode(QStringLiteral("enu"));
    datasheets.Load();
    ZDataRepository::Create();
    Namespaces::ZNamespaceFactory::SetInstance(std::make_unique<QuarvoSuiteNameFactory>());
    RegisterInterfaceMakersWithManager();
    QuarvoHardware::CreateInstance(true);
    QuarvoHardware::Instance()->SetDatasheetDatabase(&datasheets);
    DefaultHardwareSettings::Restore(*QuarvoHardware::Instance(),
                                     resourcesFolder + QStringLiteral("/Sensors/DefaultHardwareSettings.xml"));
    QCoreApplication::processEvents();
    ZExperimentControl* control = ZExperimentControl::Instance();
    control->Initialize();
    control->AddExperimentSettings(1, false);
    control->SetActiveExperimentSettings(1);
}

// Takes them down again, for a harness that starts them anew.
inline void StopLibraries()
{
    ZExperimentControl::DeleteInstance();
    QuarvoHardware::DestroyInstance();
    QuarvoHardware::ClearInterfaceMakers();
    ZDataRepository::Destroy();
}

}  // namespace ExperimentTestSupport
