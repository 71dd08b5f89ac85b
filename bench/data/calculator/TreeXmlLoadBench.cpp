// Loading a scope's stored formulas: reading each row's tree and settling
// the evaluation order when every formula is stored before the one it
// needs (the worst order). Time should grow linearly with the formula count;
// names are not resolved here (no parser), so this is the reader and the
// order bookkeeping alone.

#include <benchmark/benchmark.h>

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <vector>

#include "data/calculator/printers/ZCalcXmlContext.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"

namespace {

// Row i: "x<i> = x<i+1> + 1", written as the tree writer stores it.
QDomElement StoredRows(QDomDocument& document, int count)
{
    QDomElement container = document.createElement(QStringLiteral("Container"));
    document.appendChild(container);
    for (int i = 0; i < count; ++i) {
        QDomElement row = document.createElement(QStringLiteral("Expression"));
        row.setAttribute(QStringLiteral("Index"), i);
        QDomElement assignment = document.createElement(QStringLiteral("ASTNode"));
        assignment.setAttribute(QStringLiteral("Type"), Assignment);
        assignment.setAttribute(QStringLiteral("Name"), QStringLiteral("x%1").arg(i));
        QDomElement sum = document.createElement(QStringLiteral("ASTNode"));
        sum.setAttribute(QStringLiteral("Type"), Add);
        QDomElement reference = document.createElement(QStringLiteral("ASTNode"));
        reference.setAttribute(QStringLiteral("Type"), Reference);
        reference.setAttribute(QStringLiteral("Name"), QStringLiteral("x%1").arg(i + 1));
        QDomElement one = document.createElement(QStringLiteral("ASTNode"));
        one.setAttribute(QStringLiteral("Type"), Number);
        one.setAttribute(QStringLiteral("Value"), 1);
        one.setAttribute(QStringLiteral("String"), QStringLiteral("1"));
        sum.appendChild(reference);
        sum.appendChild(one);
        assignment.appendChild(sum);
        row.appendChild(assignment);
        container.appendChild(row);
    }
    return container;
}

void LoadInReverseDependencyOrder(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QDomDocument document;
    const QDomElement container = StoredRows(document, count);
    std::vector<CalcSymbol> symbols(count + 1);
    for (auto _ : state) {
        ZCalcXmlContext context(nullptr, 1, ZCalcXmlContext::kRulesVersion);
        std::vector<ASTNode*> roots;
        roots.reserve(count);
        int index = 0;
        for (QDomElement row = container.firstChildElement(); !row.isNull(); row = row.nextSiblingElement(), ++index) {
            roots.push_back(context.LoadTree(row));
            CalcSymbolVector needed{&symbols[index + 1]};
            context.RemoveDefined(needed);
            context.SetPendingDependencies(index, needed);
        }
        int evaluated = 0;
        context.SymbolDefined(&symbols[count]);
        while (context.ReadyCount() > 0) {
            const int ready = context.PopReady();
            ++evaluated;
            context.SymbolDefined(&symbols[ready]);
        }
        benchmark::DoNotOptimize(evaluated);
        for (ASTNode* root : roots)
            FreeTree(root);
    }
    state.SetComplexityN(count);
}

}  // namespace

BENCHMARK(LoadInReverseDependencyOrder)->Arg(1000)->Arg(4000)->Complexity(benchmark::oN);
