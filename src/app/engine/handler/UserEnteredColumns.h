#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace ZData {
class IDataInfo;
class IDataMeasurement;
class IUserEnteredDataMeasurement;
}  // namespace ZData

// Makes a user-entered column of the page with its settings and, unless it
// has one already, its first data set named from firstSetName ("Run %1" or
// "Set %1" when empty, "%1" standing for 1). A null EUID asks for a new one.
// Null when the repository made no user-entered column.
ZData::IDataMeasurement* CreateUserEnteredMeasurementWithFirstSet(const QString& name, const QString& unitText,
                                                                  bool tracksRuns, bool newSetTakesPriorData,
                                                                  bool protectFromRunDeletion,
                                                                  const QString& firstSetName, const QUuid& euid);

// The localised run-name template with "%1" for the number: string 20202
// with "%d" written as "%1", or "Run %1" while that text is empty.
QString RunNameTemplate();

// The user-entered columns whose data sets go with deleted runs, in the
// order of the repository's summary.
QList<ZData::IDataMeasurement*> CollectNonProtectedUserEnteredMeasurements();

// Gives every column of the list a data set of number 1 named from the run
// template.
void RestoreUserEnteredDataSets(const QList<ZData::IDataMeasurement*>& measurements);

// Restores the list once when one of its columns has no data set left;
// answers whether it did.
bool RestoreWhenOneLostAllDataSets(const QList<ZData::IDataMeasurement*>& measurements);

// The column when it is a user-entered one; null otherwise.
ZData::IDataMeasurement* UserEnteredMeasurement(const QUuid& euid);

// The next data set of a user-entered column, numbered one above the highest
// of its group (runs when it tracks runs, else sets) and named by the name
// factory; null for any other column or when none was made.
ZData::IDataInfo* CreateNextUserEnteredDataSet(const QUuid& euid);
