/*
 * Holds the names, data sources, units and data groups that a parser test needs in memory,
 * together with a checker and a printer whose results are easy to predict. Names live in one
 * symbol table per level, data sources in a table of their own, so a plain name lookup does not
 * find a source. Tests fill the tables first; the parser then asks through the interface methods,
 * which answer an unknown key with null, -1, false or a null id.
 */
#include "data/calculator/parser/FakeParserScopes.h"

#include <new>

#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/ExpressionAnalysis.h"
#include "data/calculator/tree/TreeDump.h"
#include "data/calculator/tree/TreeOperations.h"

namespace CalculatorTest {

// Just these two levels get a table. The map's at() throws for any other key, which is why the
// methods below ask HasContainer first.
FakeParserScopes::FakeParserScopes()
{
    m_levels[1] = std::make_unique<CalcSymbolTable>();
    m_levels[2] = std::make_unique<CalcSymbolTable>();
}

// The created result is not looked at: the fields are set on each call, so adding the same name
// again replaces its id and default unit.
CalcSymbol* FakeParserScopes::AddDataSource(const char* bracketedName, const QUuid& euid, int defaultUnit)
{
    bool created = false;
    CalcSymbol* symbol = m_sources.Lookup(bracketedName, true, created);
    symbol->stype = SensorSymbol;
    symbol->scope = 4;
    symbol->isSourceAlias = 1;
    symbol->euid = euid;
    m_defaultUnits.insert(symbol, defaultUnit);
    return symbol;
}

// Searches from the given level outwards, and the inner level wins. Level 1 tries table 1 and then
// table 2, level 2 tries only table 2, and a level above 2 finds nothing.
CalcSymbol* FakeParserScopes::Lookup(const char* name, int level)
{
    for (int at = level; at <= 2; ++at) {
        if (HasContainer(at))
            if (CalcSymbol* symbol = m_levels.at(at)->Find(name))
                return symbol;
        if (level > 2)
            break;
    }
    return nullptr;
}

CalcSymbol* FakeParserScopes::CreateName(const char* name, int level)
{
    if (!HasContainer(level))
        return nullptr;
    bool created = false;
    CalcSymbol* symbol = m_levels.at(level)->Lookup(name, true, created);
    // A symbol that was already there keeps its scope; only a new one takes the level.
    if (created)
        symbol->scope = level;
    return symbol;
}

CalcSymbol* FakeParserScopes::FindContainerSymbol(int level, const char* name)
{
    return HasContainer(level) ? m_levels.at(level)->Find(name) : nullptr;
}

// Answers row 0 for a pending symbol and -1 for none. The pending list is shared by both levels,
// so the level matters only through having a container.
int FakeParserScopes::FindBadAssignmentRow(int level, const CalcSymbol* symbol)
{
    return HasContainer(level) && pendingRows.contains(symbol) ? 0 : -1;
}

CalcSymbol* FakeParserScopes::FindDataSourceSymbolByEUID(const QUuid& euid)
{
    // A linear search in table order; if two sources share an id, the first one is returned.
    for (CalcSymbol* symbol : m_sources.Symbols())
        if (symbol->euid == euid)
            return symbol;
    return nullptr;
}

CalcSymbol* FakeParserScopes::FindDataSourceSymbolByName(const char*)
{
    return nullptr;
}

CalcSymbol* FakeParserScopes::FindDataSourceSymbol(const char* bracketedName)
{
    return m_sources.Find(bracketedName);
}

int FakeParserScopes::GetDefaultUnit(const CalcSymbol* symbol)
{
    // The key is the symbol's address, so an equal name in another table does not match.
    return m_defaultUnits.value(symbol, -1);
}

int FakeParserScopes::GetUnitByName(const CalcSymbol*, const char* unitName)
{
    return m_units.value(unitName, -1);
}

QUuid FakeParserScopes::GetDataGroupId(const CalcSymbol*, const char* groupName)
{
    // An unknown name gives a default-built QUuid, which is the null id.
    return m_groups.value(groupName);
}

// Leaves type and number untouched when the id is unknown, so callers must test the result before
// using them.
bool FakeParserScopes::DescribeDataGroup(const QUuid& dataGroupId, int& type, int& number)
{
    const auto found = m_groupKinds.constFind(dataGroupId);
    if (found == m_groupKinds.constEnd())
        return false;
    type = found->first;
    number = found->second;
    return true;
}

ExpressionAnalysis FakeChecker::Check(ASTNode* root, const Request& request)
{
    // The call is counted and its request kept before the exception, so a test can inspect a check
    // that ran out of memory too.
    ++checks;
    lastRequest = request;
    if (throwOutOfMemory)
        throw std::bad_alloc();
    ExpressionAnalysis analysis;
    ResetAnalysis(analysis);
    analysis.code = 0;
    CalcSymbolVector symbols;
    CollectReferencedSymbols(root, symbols);
    for (const CalcSymbol* symbol : symbols)
        if (symbol->stype == UnknownSymbol)
            analysis.code = 1;
    // For "x = 2" the constant is taken from the right side; any other tree is evaluated as a
    // whole.
    const bool assignment = root && root->kind == Assignment;
    analysis.flags = assignment ? 0x1 : 0;
    analysis.constantValue = ConstantValue(assignment ? root->right.node : root);
    return analysis;
}

QByteArray FakePrinter::PrintInfix(const ASTNode* root)
{
    return DumpTree(root);
}

QString FakePrinter::PrintMathML(const ASTNode* root, const ExpressionAnalysis* analysis)
{
    const QString code = analysis ? QString::number(analysis->code) : QStringLiteral("-");
    // Both values go into one arg call because it fills the places in a single pass; a "%1" inside
    // the printed tree would otherwise be replaced as well.
    return QStringLiteral("<math code=%1>%2</math>").arg(code, QString::fromUtf8(DumpTree(root)));
}

}  // namespace CalculatorTest
