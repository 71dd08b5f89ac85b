/*
 * Keeps the element and attribute spellings in one place, as inline constants that all including
 * sources share.
 */
#pragma once

#include <QtCore/QString>

// Element and attribute names of the workbook's "DataRepository" element.
namespace RepositoryXml {
inline const QString SelectionManager = QStringLiteral("SelectionManager");
inline const QString MasterTime = QStringLiteral("MasterTimeMeasurement");
inline const QString MasterDateTime = QStringLiteral("MasterDateTimeMeasurement");
inline const QString DataTimer = QStringLiteral("DataTimerMeasurement");
inline const QString DataSource = QStringLiteral("DataSource");
inline const QString RunParameters = QStringLiteral("RunParameters");
// The stored text ends in a capital "ID", unlike the constant's name. XML names are
// case-sensitive, so changing a literal's case would stop it matching workbooks already saved with
// it.
inline const QString CurrentTrialId = QStringLiteral("CurrentTrialID");
inline const QString SourceType = QStringLiteral("DataMeasSourceType");
inline const QString IsVirtual = QStringLiteral("MeasurementIsVirtual");
inline const QString Euid = QStringLiteral("EUID");
inline const QString LongName = QStringLiteral("LongName");
}  // namespace RepositoryXml
