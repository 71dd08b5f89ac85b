/*
 * Makes, changes and removes the internal formulas that smooth a data source. Each is a hand-built
 * tree instead of parsed text, analysed and then stored as a row of the scope-0 container under
 * the EUID of its target. Changing the point count builds a new tree from the old formula's first
 * dependency and puts it in the same row.
 */
#include "data/calculator/manager/ZCalcManager.h"

#include "data/calculator/expressions/ICalculationExpression.h"
#include "data/calculator/expressions/ICalculationExpressionAccess.h"
#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcInput.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/ZCalcChecker.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/ZDataSource.h"
#include "data/values/ZDataToken.h"

// ---- Internal smoothing formulas ----

namespace {

constexpr int kSmoothFunctionId = 49;

// The data group that selects the data set of the source; false when the
// repository does not know the source as a measurement or it lacks the set.
bool FindDataGroup(const QUuid& sourceEuid, const QUuid& dataSetId, int& type, int& number)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    auto* measurement = repository ? dynamic_cast<ZData::IDataMeasurement*>(repository->FindDataMeasurement(sourceEuid))
                                   : nullptr;
    // The data set is looked up inside its measurement, and the outputs are written only on
    // success.
    ZData::IDataInfo* dataSet = measurement ? measurement->GetDataSet(dataSetId) : nullptr;
    if (!dataSet)
        return false;
    type = dataSet->GetDataGroupType();
    number = dataSet->GetDataGroupNumber();
    return true;
}

void AnalyseInternal(ZCalcExpression& expression)
{
    ZCalcChecker record;
    expression.InitFreshChecker(record);
    expression.Analyse(record, nullptr, nullptr, true);
}

}  // namespace

ZCalcExpression* ZCalcManager::BuildSmoothExpression(int points, const QUuid& sourceEuid, int unit,
                                                     const QUuid& dataSetId)
{
    // The id is turned into a name and the name into the parser's symbol, so the function must
    // already be registered there.
    const char* smoothName = m_functions.GetNameOfId(kSmoothFunctionId);
    CalcSymbol* smooth = m_parser && smoothName ? m_parser->FindSymbol(smoothName) : nullptr;
    CalcSymbol* source = m_scopes ? m_scopes->FindDataSourceSymbolByEUID(sourceEuid) : nullptr;
    if (!smooth || !source)
        return nullptr;
    ASTNode* selector = nullptr;
    if (!dataSetId.isNull()) {
        int groupType = 0;
        int groupNumber = 0;
        // The last failure exit lies before the first NewNode, so no return leaves nodes behind.
        if (!FindDataGroup(sourceEuid, dataSetId, groupType, groupNumber))
            return nullptr;
        selector = NewNode(DataGroupSelector);
        selector->left.integer = groupType;
        selector->right.integer = groupNumber;
    }
    // Built from the inside out. The finished tree is FunctionCall(smooth, ArgumentList(Number,
    // Reference(source, ReferenceUnit(unit, selector)))), where a null data set id leaves the
    // selector null.
    ASTNode* unitNode = NewNode(ReferenceUnit);
    unitNode->left.integer = unit;
    unitNode->right.node = selector;
    ASTNode* reference = NewNode(Reference);
    reference->left.symbol = source;
    reference->right.node = unitNode;
    ASTNode* count = NewNode(Number);
    count->left.number = points;
    ASTNode* arguments = NewNode(ArgumentList);
    arguments->left.node = count;
    arguments->right.node = reference;
    arguments->spacing[3] = ',';
    ASTNode* call = NewNode(FunctionCall);
    call->left.symbol = smooth;
    call->right.node = arguments;

    ExpressionSettings settings;
    m_parser->GetFlags(settings);
    // The caller owns the result until StoreRow takes it over or deletes it.
    auto* expression = new ZCalcExpression(settings, call, 0);
    expression->SetCheckQuestions(m_scopes.get());
    return expression;
}

ZCalcParserLib::ICalculationExpressionAccess* ZCalcManager::AddSmoothedSourceExpression(int points,
                                                                                        const ZDataToken& source,
                                                                                        const QUuid& euid)
{
    if (source.GetEUID().isNull() || !m_parser)
        return nullptr;
    // This container is made outside the scope set, so it needs the parser set by hand and
    // Shutdown resets it separately.
    if (!m_internal) {
        m_internal = std::make_unique<ZCalcScopeContainer>(ScopeInternal, true);
        m_internal->SetParser(m_parser.get());
    }
    ZCalcExpression* expression =
        BuildSmoothExpression(points, source.GetEUID(), source.GetUnitType(), source.GetDataSetID());
    if (!expression)
        return nullptr;
    // Analysed before it is stored, so the container receives a formula that has already been
    // through the checker.
    AnalyseInternal(*expression);
    int row = -1;
    // Row -1 appends. On refusal StoreRow has already deleted the expression, so returning null
    // loses nothing.
    return StoreRow(*m_internal, -1, expression, euid, row) == 0 ? m_internal->GetExpressionAccess(row) : nullptr;
}

void ZCalcManager::SetSmoothingPoints(ZCalcParserLib::ICalculationExpressionAccess* expression, int points)
{
    ZCalculationSupport::ICalculationExpression* calculation =
        expression ? expression->AsCalculationExpression() : nullptr;
    if (!calculation || !m_internal)
        return;
    CalcInputList inputs;
    // The old formula is the only record of its source, unit and data set; they are read back from
    // its first input, so nothing but the point count changes.
    calculation->GetDependencies(inputs);
    if (inputs.empty())
        return;
    const CalcInput& first = inputs.front();
    ZCalcExpression* rebuilt = BuildSmoothExpression(points, first.sourceId, first.unit, first.dataSetId);
    if (!rebuilt)
        return;
    AnalyseInternal(*rebuilt);
    // The EUID is copied before the row is replaced, so storing does not depend on the old
    // expression.
    const QUuid euid = expression->GetTargetEUID();
    const int row = m_internal->FindRowByEuid(euid);
    // StoreRow would append for a negative row and so create a second formula; the new one is
    // deleted here instead.
    if (row < 0) {
        delete rebuilt;
        return;
    }
    int storedRow = -1;
    StoreRow(*m_internal, row, rebuilt, euid, storedRow);
}

void ZCalcManager::RemoveSmoothedSourceExpression(ZCalcParserLib::ICalculationExpressionAccess* expression)
{
    if (!expression || !m_internal)
        return;
    // The row is found by target EUID, and the emptied container stays for the next smoothing
    // formula.
    m_internal->RemoveExpression(m_internal->FindRowByEuid(expression->GetTargetEUID()), false, nullptr);
}
