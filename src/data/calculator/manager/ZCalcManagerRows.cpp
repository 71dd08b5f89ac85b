#include "data/calculator/manager/ZCalcManager.h"

#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"

int ZCalcManager::StoreRow(ZCalcScopeContainer& container, int row, ZCalcExpression* expression, const QUuid& euid,
                           int& storedRow)
{
    // The container appends for a negative row; a row past the end would be refused.
    const int target = row < container.GetRowCount() ? row : -1;
    storedRow = -1;
    const int result = container.SetExpression(target, expression, false, euid, nullptr, storedRow);
    if (result != 0)
        delete expression;
    return result;
}
