#pragma once

#include <QtCore/QString>

namespace Platform {

// The machine-wide application data folder. $KELVANE_HOME, when set, replaces
// it so tests and portable runs keep their files to themselves.
QString CommonAppDataFolder();

// The user's documents folder; $KELVANE_HOME + "/Documents" when that is set,
// so no test reaches into the real home. Nothing is created.
QString DocumentsFolder();

// The folder the program is installed in: the executable's folder, unless
// SetInstallationFolder put another in its place (tests do, to lay out
// resources of their own).
QString InstallationFolder();
// An empty path restores the executable's folder.
void SetInstallationFolder(const QString& folder);

}  // namespace Platform
