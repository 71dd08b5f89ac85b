#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace ZData {
class IDataMeasurement;
}

// Makes a user-entered column of the page with its settings and, unless it
// has one already, its first data set named from firstSetName ("Run %1" or
// "Set %1" when empty, "%1" standing for 1). A null EUID asks for a new one.
// Null when the repository made no user-entered column.
ZData::IDataMeasurement* CreateUserEnteredMeasurementWithFirstSet(const QString& name, const QString& unitText,
                                                                  bool tracksRuns, bool newSetTakesPriorData,
                                                                  bool protectFromRunDeletion,
                                                                  const QString& firstSetName, const QUuid& euid);
