#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "core/text/ZNumberFormatter.h"
#include "data/calculator/evaluation/ISourceUnitConversion.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcInput.h"
#include "data/calculator/tree/CalcSymbol.h"

class ZDataValue;

namespace ZData {
class IDataSource;
}
namespace ZCalculationSupport {
class ICalculationExpression;
}

// What the calculator asks of or tells the repository's columns. Each
// operation looks the column up by its EUID in the process-wide repository
// and gives the neutral answer noted when there is no repository, no such
// column or a column of another kind.
namespace ZCalcParserLib {

ZData::IDataSource* GetSource(const QUuid& euid);
bool UndeleteSource(const QUuid& euid);
// Null when the undelete failed.
ZData::IDataSource* UndeleteAndGetSource(const QUuid& euid);
// A computed column lets go of its formula first. False for the null EUID.
bool DeleteSource(const QUuid& euid, bool keepForUndo);
// Adds the column to the repository; its EUID is returned and stamped into
// the target of an assignment root. Null for no column.
QUuid AddSourceForExpression(ZData::IDataSource* source, ASTNode* root);
// The column a formula of that kind makes: a calculated column (data-parameter
// calculation 1016 for kinds 7 and 9, 1017 for 8 and 10, else 1007) for a
// formula that reads data or must be calculated (flags 0x80), a model range
// for flags 0x2, otherwise an immediate calculation holding the folded value
// of a constant root. Calculated columns and model ranges come from the
// registered maker (null without one). With add set the column joins the
// repository.
ZData::IDataSource* CreateSourceForExpression(const QString& name, int expressionKind, ASTNode* root, quint32 flags,
                                              bool measurement, bool add);
// Makes a new, not yet added column of a computed type (1005, 1007, 1016,
// 1017) with the name; null when it cannot. The library of calculated columns
// registers it; null unregisters.
using ComputedSourceMaker = ZData::IDataSource* (*)(int sourceType, const QString& name);
void SetComputedSourceMaker(ComputedSourceMaker maker);
// A computed column gets the formula (rebuilt, edits not kept); a column
// whose formula cannot be computed is hidden.
void BindExpression(ZData::IDataSource* source, ZCalculationSupport::ICalculationExpression* expression);
// The column of the EUID takes the formula again: a calculated or
// data-parameter column keeps its values (not rebuilt, edits kept), an
// immediate calculation or model range is rebuilt. With restart a calculated
// or data-parameter column computes every data set again. The column, or
// null for any other kind.
ZData::IDataSource* AttachExpression(const QUuid& euid, ZCalculationSupport::ICalculationExpression* expression,
                                     bool restart);
// For a computed column: its NotifyCalculationChanged; true when sent.
bool NotifyCalculationChanged(const QUuid& euid);
// A formula leaves a calculated column, an immediate calculation or a model
// range (types 1007, 101, 1005) for the input column: the old column lets go
// of it, and the input column takes the name unless keepName is set or the
// name is null. False for other kinds, which are left alone.
bool ChangeInputKind(const QUuid& euid, const QUuid& inputEuid, const QString& name, bool flag, bool keepName);
bool RenameSource(const QUuid& euid, const QString& name);
// Copies the quantity (generic type and unit) of the EUID's column to the
// target when the target allows both to change.
bool CopyQuantityFrom(const QUuid& euid, ZData::IDataSource* target);
// 1 when the EUID's column has the symbol's name, 2 when the column of the
// symbol's EUID has it, else 0. The symbol's name is bracketed.
int CompareSourceName(const QUuid& euid, const CalcSymbol* symbol);
bool GetSourceType(const QUuid& euid, int& type);
// The column's run data sets (group type 13), tracksRuns its TracksRuns.
int GetRunDataSetCount(const QUuid& euid, bool& tracksRuns);
// 1 immediate calculation, 2 calculation, 3 model range (alternate 4, 5, 6).
int ClassifyComputedSource(const QUuid& euid, bool alternate);
// Converts value in place from the column's base unit to unit; false (value
// unchanged) without a column or when the two units do not convert.
bool ConvertFromBaseUnitOf(const ZData::IDataSource* source, int unit, ZDataValue& value);
// The conversion every evaluator of the product uses: the column is looked
// up by EUID in the process-wide repository at each conversion, so a
// column that changes unit after the formula was parsed converts from its
// new base unit, and a formula outliving its column reads the plain value.
const ISourceUnitConversion& RepositoryUnitConversion();
bool CopyNumberFormatter(const QUuid& euid, ZNumberFormatter& formatter);
bool FormatValueLikeSource(const QUuid& euid, double value, QString& text);
bool IsModelRangeSource(const ZData::IDataSource* source, bool& isModelRange);
// Rebuilds the inputs from the collected Reference and TransformCall nodes:
// equal inputs are shared; each node is bound to its input's position.
void CollectInputs(const ASTNodeList& nodes, CalcInputList& inputs);
// A calculated measurement stops every worker of its data sets; false for
// any other column.
bool StopCalculationOf(const QUuid& euid);
// A calculated measurement computes its data sets again; false for any
// other column.
bool RecalculateSource(const QUuid& euid);
// A model range reads its range from its formula again; false for any
// other column.
bool ApplyRangeOf(const QUuid& euid);
// A calculated measurement appends the diagnostic description of its first
// bundle to text; false for any other column.
bool PassValueToCalculation(QString& text, const QUuid& euid);

}  // namespace ZCalcParserLib
