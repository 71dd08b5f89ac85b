#pragma once

#include <QtCore/QString>

// Element and attribute names of the calculated columns in a workbook.
namespace CalculatedXmlNames {

inline const QString DataGroup = QStringLiteral("DataGroup");
inline const QString IndependentType = QStringLiteral("MeasurementIndVarType");
inline const QString SourceType = QStringLiteral("DataMeasSourceType");
inline const QString StoredDataSet = QStringLiteral("DataSet");
inline const QString ComputedDataSet = QStringLiteral("DataSetAttributes");
inline const QString Transactions = QStringLiteral("DataSetTransactions");
inline const QString CalcDataType = QStringLiteral("CalcDataType");
inline const QString DataSetID = QStringLiteral("DataSetID");

}  // namespace CalculatedXmlNames
