#include "data/calculator/expressions/ZCalcExpression.h"

void ZCalcExpression::RemoveSymbolDependency(const CalcSymbol* symbol)
{
    SymbolDependency** link = &m_symbolDependencies;
    while (*link && (*link)->symbol != symbol)
        link = &(*link)->next;
    if (!*link)
        return;
    SymbolDependency* gone = *link;
    *link = gone->next;
    delete gone;
}
