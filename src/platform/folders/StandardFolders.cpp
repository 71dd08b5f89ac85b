#include "platform/folders/StandardFolders.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QtGlobal>

namespace Platform {

namespace {
constexpr const char* kHomeVariable = "KELVANE_HOME";
}

QString CommonAppDataFolder()
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    if (!home.isEmpty())
        return home;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

}  // namespace Platform
