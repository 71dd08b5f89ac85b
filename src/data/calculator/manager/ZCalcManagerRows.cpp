#include "data/calculator/manager/ZCalcManager.h"

#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"

// The manager's uses of the containers' rows. The containers keep no rows
// yet, so no row holds a formula, nothing can be stored or removed, and a
// sandbox starts empty and merges nothing back.

ZCalcParserLib::ICalculationExpressionAccess* ZCalcManager::RowAccess(ZCalcScopeContainer&, int)
{
    return nullptr;
}

int ZCalcManager::RowCount(const ZCalcScopeContainer&)
{
    return 0;
}

int ZCalcManager::StoreRow(ZCalcScopeContainer&, int, ZCalcExpression* expression, const QUuid&)
{
    delete expression;
    return 1;
}

bool ZCalcManager::RemoveRow(ZCalcScopeContainer&, int, bool)
{
    return false;
}

void ZCalcManager::CopyScope(ZCalcScopeContainer&, ZCalcScopeContainer&) {}

bool ZCalcManager::MergeScope(ZCalcScopeContainer&, ZCalcScopeContainer&, const QList<QUuid>&, QMap<int, QUuid>&)
{
    return false;
}
