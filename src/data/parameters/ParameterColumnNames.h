/*
 * Holds the XML names as shared constants, so that the code that writes a column and the code that
 * reads it use the same text.
 */
#pragma once

#include <QtCore/QString>

// The XML names of the parameter columns, their infos and aggregates.
namespace ParameterColumnNames {

inline const QString DataGroup = QStringLiteral("DataGroup");
inline const QString SourceType = QStringLiteral("DataMeasSourceType");
inline const QString AutoDetectNumberFormat = QStringLiteral("AutoDetectNumberFormat");
inline const QString DataSet = QStringLiteral("DataSet");
inline const QString DataSymbol = QStringLiteral("DataSymbol");
inline const QString RunInfo = QStringLiteral("DataSetAttributes");
inline const QString RunInfoID = QStringLiteral("DataSetID");
inline const QString TrialInfo = QStringLiteral("TrialAttributes");
inline const QString TrialInfoID = QStringLiteral("TrialID");
// The constant's name and its text differ: this one reads "ContainedDataSetID", while the constant
// ContainedDataSetID reads "DataSetID", the same text as RunInfoID.
inline const QString ContainedDataSet = QStringLiteral("ContainedDataSetID");
inline const QString ContainedDataSetID = QStringLiteral("DataSetID");
inline const QString True = QStringLiteral("TRUE");
inline const QString False = QStringLiteral("FALSE");

}  // namespace ParameterColumnNames
