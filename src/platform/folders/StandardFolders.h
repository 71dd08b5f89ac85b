#pragma once

#include <QtCore/QString>

namespace Platform {

// The machine-wide application data folder. $KELVANE_HOME, when set, replaces
// it so tests and portable runs keep their files to themselves.
QString CommonAppDataFolder();

}  // namespace Platform
