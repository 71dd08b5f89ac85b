/*
 * Moves formulas into the rows of a scope's container. The store, insert and append paths all pass
 * on the parser's current m_expression, so a parse or BuildExpression has to come first, and
 * ownership leaves the parser once the container accepts. The two Create methods build trees from
 * column symbols: the function one goes through the same current expression, while the reference
 * one hands its formula straight to the container.
 */
#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/parser/IParserScopes.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/FormulaText.h"
#include "data/calculator/tree/ZCalcChecker.h"

namespace {

constexpr quint32 kReferenceExpressionFlags = 129;

}  // namespace

ZCalcScopeContainer* ZCalcParser::GetScopeContainer(int level) const
{
    return m_scopes ? m_scopes->GetScopeContainer(level) : nullptr;
}

void ZCalcParser::SetScopeContainer(int level, ZCalcScopeContainer* container)
{
    if (m_scopes)
        m_scopes->SetScopeContainer(level, container);
}

// A result of 0 is the container's acceptance, and from then on m_expression belongs to it and no
// longer to the parser. With any other result the parser stays the owner. The row goes back
// unchanged either way.
int ZCalcParser::KeepOrHandOver(int result, int row)
{
    if (result == 0)
        m_ownsExpression = false;
    return row;
}

int ZCalcParser::StoreExpression(int level, int row, bool allowDuplicate, const QUuid& euid,
                                 ZCalcParserLib::ICalculationTransactionInfo* info)
{
    ZCalcScopeContainer* container = GetScopeContainer(level);
    // The ownership test also stops a second store after a successful one: the expression then
    // belongs to a container already, and the call gives -1 instead of putting it in two rows.
    if (!container || !m_expression || !m_ownsExpression)
        return -1;
    int stored = -1;
    const int result = container->SetExpression(row, m_expression, allowDuplicate, euid, info, stored);
    return KeepOrHandOver(result, stored);
}

int ZCalcParser::StoreExpressionInCurrentScope(int row, bool allowDuplicate, const QUuid& euid,
                                               ZCalcParserLib::ICalculationTransactionInfo* info)
{
    return StoreExpression(m_currentScope, row, allowDuplicate, euid, info);
}

int ZCalcParser::InsertExpressionRow(int level, int row, bool allowDuplicate, const QUuid& euid,
                                     ZCalcParserLib::ICalculationTransactionInfo* info)
{
    ZCalcScopeContainer* container = GetScopeContainer(level);
    if (!container || !m_expression || !m_ownsExpression)
        return -1;
    int stored = -1;
    const int result = container->InsertExpression(row, m_expression, allowDuplicate, euid, info, stored);
    return KeepOrHandOver(result, stored);
}

int ZCalcParser::AppendExpressionRow(int level)
{
    ZCalcScopeContainer* container = GetScopeContainer(level);
    if (!container || !m_expression || !m_ownsExpression)
        return -1;
    int stored = -1;
    const bool refused = container->AppendExpression(m_expression, stored);
    // AppendExpression answers true for a refusal, so it is mapped to 1 here, because
    // KeepOrHandOver takes 0 as the sign to give up ownership.
    return KeepOrHandOver(refused ? 1 : 0, stored);
}

int ZCalcParser::ParseAndStore(const QString& text, int level, int row, bool allowDuplicate, const QUuid& euid,
                               ZCalcParserLib::ICalculationTransactionInfo* info)
{
    Reset();
    Parse(text, 0);
    return StoreExpression(level, row, allowDuplicate, euid, info);
}

// Finds the symbol a formula assigns to, or null when the column is unknown. With alias set it is
// the container's own symbol under the column's name without brackets, so [Mass] gives Mass,
// created if the scope lacks it. Both symbols are then linked as partners, so either one leads to
// the other.
CalcSymbol* ZCalcParser::ColumnSymbol(const QUuid& euid, int level, bool alias)
{
    CalcSymbol* column = m_scopes ? m_scopes->FindDataSourceSymbolByEUID(euid) : nullptr;
    ZCalcScopeContainer* container = GetScopeContainer(level);
    if (!column || !alias || !container || !column->name)
        return column;
    QByteArray plain(column->name);
    if (plain.startsWith('[') && plain.endsWith(']'))
        plain = plain.mid(1, plain.size() - 2);
    CalcSymbol* named = container->FindOrCreateSymbol(plain.constData());
    if (named) {
        named->partner = column;
        column->partner = named;
    }
    return named ? named : column;
}

int ZCalcParser::CreateReferenceExpression(const QUuid& euid, int level, bool alias)
{
    ZCalcScopeContainer* container = GetScopeContainer(level);
    CalcSymbol* symbol = ColumnSymbol(euid, level, alias);
    // Tested before the first NewNode, so giving up here leaves no half-built tree behind.
    if (!container || !symbol)
        return -1;
    ASTNode* text = NewNode(ExpressionString);
    text->left.text = DuplicateText("");
    text->right.integer = m_errorPosition[1];
    ASTNode* root = NewNode(BadAssignment);
    root->left.symbol = symbol;
    root->right.node = text;
    auto* formula = new ZCalcExpression(NewSettings(), root, CheckBadAssignment);
    formula->AddFlags(kReferenceExpressionFlags);
    int row = -1;
    // True means refused. This formula never became m_expression, so m_ownsExpression does not
    // cover it and it has to be deleted here.
    if (container->AddBadAssignment(formula, row)) {
        delete formula;
        return -1;
    }
    return row;
}

int ZCalcParser::CreateFunctionExpression(const QUuid& target, const CalcInput& input, int functionId, int level,
                                          bool alias)
{
    const char* name = m_functionTable.GetNameOfId(functionId);
    CalcSymbol* function = name ? FindSymbol(name) : nullptr;
    // The input can fill exactly one argument. An unknown function, or one that takes two
    // arguments, falls back to a plain reference expression for the target.
    if (!function || m_functionTable.GetArgumentCountOfId(functionId) != 1)
        return CreateReferenceExpression(target, level, alias);
    ZCalcScopeContainer* container = GetScopeContainer(level);
    CalcSymbol* assigned = ColumnSymbol(target, level, alias);
    CalcSymbol* read = m_scopes ? m_scopes->FindDataSourceSymbolByEUID(input.sourceId) : nullptr;
    if (!container || !assigned || !read)
        return -1;
    ASTNode* reference = NewNode(Reference);
    reference->left.symbol = read;
    // Unit 0 counts as a unit; only a negative number leaves the reference without a unit node.
    if (input.unit >= 0) {
        reference->right.node = NewNode(ReferenceUnit);
        reference->right.node->left.integer = input.unit;
    }
    ASTNode* call = NewNode(FunctionCall);
    call->left.symbol = function;
    call->right.node = reference;
    ASTNode* root = NewNode(Assignment);
    root->left.symbol = assigned;
    root->right.node = call;
    Reset();
    BuildExpression(root, kReferenceExpressionFlags);
    // Takes no tree as an argument: it inserts what BuildExpression has just made current, so the
    // two calls must stay in this order.
    return InsertExpressionRow(level, container->FindFirstBlankRow(), false, target, nullptr);
}
