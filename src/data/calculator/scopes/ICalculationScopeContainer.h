#pragma once

#include <QtCore/QUuid>

#include "data/calculator/expressions/ExpressionSettings.h"

struct CalcSymbol;

namespace ZCalculationSupport {
class ICalculationExpression;
}

namespace ZCalcParserLib {

class ICalculationExpressionAccess;
class ICalculationTransactionInfo;

// The rows of formulas of one scope as the calculator page and the
// calculation manager see them. A row index is the row's identity for every
// request. Data-engine thread only.
class ICalculationScopeContainer {
public:
    // The operations below stand in the face's slot order.
    virtual ~ICalculationScopeContainer() = default;
    virtual int GetScope() const = 0;
    // The container's own symbol of that exact name; no other scope is asked.
    virtual CalcSymbol* FindSymbol(const char* name) const = 0;
    // Null outside the rows.
    virtual ZCalculationSupport::ICalculationExpression* GetExpression(int row) const = 0;
    virtual ICalculationExpressionAccess* GetExpressionAccess(int row) const = 0;
    virtual int GetSymbolCount() const = 0;
    virtual int GetRowCount() const = 0;
    // True outside the rows and for rows without a formula.
    virtual bool IsRowEmpty(int row) const = 0;
    // The first row holding an expression without a tree; -1 when none.
    virtual int FindFirstBlankRow() const = 0;
    // A negative row appends; a row at or past the end changes nothing and
    // answers 1; 0 otherwise.
    virtual int InsertRow(int row) = 0;
    // The row's new index, or -1 when the move is not possible.
    virtual int MoveRow(int from, int to) = 0;
    virtual bool RemoveExpression(int row, bool keepTarget, ICalculationTransactionInfo* info) = 0;
    virtual int FindRowByEuid(const QUuid& euid) const = 0;
    // The row defining the symbol: through its tree (viaTree) or, when
    // includeBadAssignments and the symbol has no tree, its bad assignment.
    virtual int FindDefinition(CalcSymbol* symbol, bool includeBadAssignments, bool& viaTree) const = 0;
    virtual bool ApplyExpressionSettings(int row, ExpressionSettings settings, bool fromTransaction) = 0;
    // The changed rows, readable while RowsChanged is being raised.
    virtual int GetChangedRowCount() const = 0;
    virtual int GetChangedRow(int i) const = 0;
    // Deletes every row and symbol; with detachAll the target columns are
    // deleted for good and the symbols let go of their links first.
    virtual void Clear(bool detachAll) = 0;

protected:
    ICalculationScopeContainer() = default;
};

}  // namespace ZCalcParserLib
