#pragma once

#include <QtCore/QString>

namespace TestSupport {

// A resources folder whose Sensors folder holds copies of what the program
// ships in share/kelvane (its datasheets, display strings and default
// hardware set-up), laid out as the build puts them beside the program.
// One copy for the whole test run; tests only read it.
QString ShippedResourcesFolder();

// The path of one file the program ships, e.g. "WMM.COF".
QString ShippedFilePath(const QString& name);

// Copies the shipped files into a Sensors folder; false when one fails.
bool CopyShippedResources(const QString& sensorsFolder);

}  // namespace TestSupport
