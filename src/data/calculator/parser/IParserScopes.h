#pragma once

#include <QtCore/QStringList>
#include <QtCore/QUuid>

struct ASTNode;
struct CalcSymbol;
class ZCalcScopeContainer;

namespace ZCalcParserLib {

// What the parser service asks of the scope set: the scope containers by
// level and the data-source symbols. Levels without a container, and a set
// without data-source symbols, give the neutral answers noted.
class IParserScopes {
public:
    virtual ~IParserScopes() = default;

    // ---- Scope containers ----
    virtual bool HasContainer(int level) const = 0;
    // Finds without creating along the level's chain; null when absent.
    virtual CalcSymbol* Lookup(const char* name, int level) = 0;
    // Finds or creates the name in the level's own container; null without one.
    virtual CalcSymbol* CreateName(const char* name, int level) = 0;
    // The level's container's own symbol of that name, or null.
    virtual CalcSymbol* FindContainerSymbol(int level, const char* name) = 0;
    // The row of the level holding a BadAssignment of the symbol; -1 when none.
    virtual int FindBadAssignmentRow(int level, const CalcSymbol* symbol) = 0;
    // The tree of the stored expression at that row of the level; null when none.
    virtual const ASTNode* StoredExpressionRoot(int level, int row) = 0;
    // The level's container, which stores parsed formulas; null when none.
    virtual ZCalcScopeContainer* GetScopeContainer(int) { return nullptr; }
    // Takes the container at its own level; null clears the level, whose
    // container then belongs to the caller. Nothing without containers.
    virtual void SetScopeContainer(int, ZCalcScopeContainer*) {}

    // ---- Data-source symbols ----
    virtual CalcSymbol* FindDataSourceSymbolByEUID(const QUuid& euid) = 0;
    // A plain name, without brackets.
    virtual CalcSymbol* FindDataSourceSymbolByName(const char* name) = 0;
    // A name in square brackets.
    virtual CalcSymbol* FindDataSourceSymbol(const char* bracketedName) = 0;
    // -1 without one.
    virtual int GetDefaultUnit(const CalcSymbol* symbol) = 0;
    // -1 when the source knows no such unit.
    virtual int GetUnitByName(const CalcSymbol* symbol, const char* unitName) = 0;
    // Null when the source has no such data group.
    virtual QUuid GetDataGroupId(const CalcSymbol* symbol, const char* groupName) = 0;
    // The type and number of a data group; false when the id names none.
    virtual bool DescribeDataGroup(const QUuid& dataGroupId, int& type, int& number) = 0;
    // Maps the column of the EUID under the plain name; false without symbols.
    virtual bool AddDataSourceSymbol(const char*, const QUuid&) { return false; }
    // Lists the column symbols on the formula debug output (the lines are
    // also returned); nothing without symbols.
    virtual QStringList ListDataSourceSymbols(bool) { return {}; }
};

}  // namespace ZCalcParserLib
