#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QUuid>

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "data/calculator/parser/IExpressionChecker.h"
#include "data/calculator/parser/IFormulaTextPrinter.h"
#include "data/calculator/parser/IParserScopes.h"
#include "data/calculator/tree/CalcSymbolTable.h"

namespace CalculatorTest {

// Scope containers of levels 1 and 2 as plain symbol tables, and data
// sources the test adds, each with its units by name and data groups.
class FakeParserScopes : public ZCalcParserLib::IParserScopes {
public:
    FakeParserScopes();

    // A data source named "[name]"; returns its symbol.
    CalcSymbol* AddDataSource(const char* bracketedName, const QUuid& euid, int defaultUnit = -1);
    void AddUnit(const char* unitName, int unit) { m_units.insert(unitName, unit); }
    // A data group by name; its selector says group type and number.
    void AddDataGroup(const char* groupName, const QUuid& id, int type = 1, int number = 1)
    {
        m_groups.insert(groupName, id);
        m_groupKinds.insert(id, {type, number});
    }
    CalcSymbolTable& Level(int level) { return *m_levels.at(level); }

    bool HasContainer(int level) const override { return m_levels.count(level) != 0; }
    CalcSymbol* Lookup(const char* name, int level) override;
    CalcSymbol* CreateName(const char* name, int level) override;
    CalcSymbol* FindContainerSymbol(int level, const char* name) override;
    int FindBadAssignmentRow(int level, const CalcSymbol* symbol) override;
    const ASTNode* StoredExpressionRoot(int, int) override { return nullptr; }
    CalcSymbol* FindDataSourceSymbolByEUID(const QUuid& euid) override;
    CalcSymbol* FindDataSourceSymbolByName(const char* name) override;
    CalcSymbol* FindDataSourceSymbol(const char* bracketedName) override;
    int GetDefaultUnit(const CalcSymbol* symbol) override;
    int GetUnitByName(const CalcSymbol* symbol, const char* unitName) override;
    QUuid GetDataGroupId(const CalcSymbol* symbol, const char* groupName) override;
    bool DescribeDataGroup(const QUuid& dataGroupId, int& type, int& number) override;

    // Symbols that have a pending row.
    QList<const CalcSymbol*> pendingRows;

private:
    std::map<int, std::unique_ptr<CalcSymbolTable>> m_levels;
    CalcSymbolTable m_sources;
    QHash<const CalcSymbol*, int> m_defaultUnits;
    QHash<QByteArray, int> m_units;
    QHash<QByteArray, QUuid> m_groups;
    QHash<QUuid, std::pair<int, int>> m_groupKinds;
};

// Check code 0 for every tree (1 when an unknown name is referenced), the
// constant value of the right side, and assignment flag 0x1.
class FakeChecker : public ZCalcParserLib::IExpressionChecker {
public:
    ExpressionAnalysis Check(ASTNode* root, const Request& request) override;
    bool throwOutOfMemory = false;
    Request lastRequest;
    int checks = 0;
};

// Prints with the compact test picture (MathML: the picture and the check
// code in a math element).
class FakePrinter : public ZCalcParserLib::IFormulaTextPrinter {
public:
    QByteArray PrintInfix(const ASTNode* root) override;
    QString PrintMathML(const ASTNode* root, const ExpressionAnalysis* analysis) override;
};

}  // namespace CalculatorTest
