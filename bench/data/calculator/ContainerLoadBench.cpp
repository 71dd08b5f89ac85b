// Loading a workbook's formulas into a reset calculator through the
// manager's "CalculationManager" element, with every formula stored before
// the one it needs (the worst order for settling the evaluation order):
// reading the trees, binding names, checking, and releasing each held-back
// row once what it reads is defined. Time should grow about linearly with
// the number of formulas.

#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <vector>

#include "data/calculator/expressions/ICalculationExpressionAccess.h"
#include "data/calculator/manager/ZCalcManager.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/repository/ZDataRepository.h"
#include "support/BenchWorld.h"

namespace {

const QString kContainerTag = QStringLiteral("Container");
const QString kExpressionTag = QStringLiteral("Expression");

// The workbook container element of the saved manager element.
QDomElement WorkbookContainer(const QDomElement& manager)
{
    for (QDomElement child = manager.firstChildElement(kContainerTag); !child.isNull();
         child = child.nextSiblingElement(kContainerTag)) {
        if (child.attribute(QStringLiteral("Scope")).toInt() == ZCalcManager::ScopeWorkbook)
            return child;
    }
    return {};
}

// "x0 = 1" and "x<i> = x<i-1> + 1", saved, then rewritten so that the
// last formula comes first: each row then reads a row stored after it.
bool SaveChainInReverseOrder(ZCalcManager& manager, int count, QDomDocument& document)
{
    manager.Reset();
    ZCalcParser* parser = manager.GetParser();
    for (int i = 0; i < count; ++i) {
        const QString text = i == 0 ? QStringLiteral("x0 = 1") : QStringLiteral("x%1 = x%2 + 1").arg(i).arg(i - 1);
        parser->Reset();
        if (parser->ParseAndStore(text, ZCalcManager::ScopeWorkbook, -1, false, QUuid(), nullptr) < 0)
            return false;
    }
    parser->Reset();
    QDomElement root = document.createElement(QStringLiteral("CalculationManager"));
    document.appendChild(root);
    manager.SaveToXml(root);
    QDomElement workbook = WorkbookContainer(root);
    std::vector<QDomElement> rows;
    for (QDomElement row = workbook.firstChildElement(kExpressionTag); !row.isNull();
         row = row.nextSiblingElement(kExpressionTag))
        rows.push_back(row);
    if (static_cast<int>(rows.size()) != count)
        return false;
    for (QDomElement& row : rows)
        workbook.removeChild(row);
    for (int index = 0; index < count; ++index) {
        QDomElement row = rows[static_cast<std::size_t>(count - 1 - index)];
        row.setAttribute(QStringLiteral("Index"), index);
        workbook.appendChild(row);
    }
    return true;
}

// Every row's formula is valid once the load has settled.
bool AllRowsValid(ZCalcManager& manager, int count)
{
    ZCalcScopeContainer* workbook = manager.GetScopeContainer(ZCalcManager::ScopeWorkbook);
    if (workbook == nullptr || workbook->GetRowCount() < count)
        return false;
    for (int row = 0; row < count; ++row) {
        ZCalcParserLib::ICalculationExpressionAccess* access = workbook->GetExpressionAccess(row);
        if (access == nullptr || access->GetValidity() != 0)
            return false;
    }
    return true;
}

void BM_LoadFormulasInReverseDependencyOrder(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ZDataRepository::Destroy();
    BenchData::LetTheWorldGo();
    ZDataRepository::Create();
    ZCalcManager::Create();
    ZCalcManager* manager = ZCalcManager::Instance();
    QDomDocument document;
    if (manager == nullptr || !SaveChainInReverseOrder(*manager, count, document)) {
        state.SkipWithError("the formulas could not be stored");
        ZCalcManager::Destroy();
        ZDataRepository::Destroy();
        return;
    }
    const QDomElement saved = document.documentElement();
    for (auto _ : state) {
        state.PauseTiming();
        manager->Reset();
        state.ResumeTiming();
        const bool loaded = manager->LoadFromXml(saved);
        benchmark::DoNotOptimize(loaded);
    }
    if (!AllRowsValid(*manager, count))
        state.SkipWithError("a loaded formula is not valid");
    state.SetComplexityN(count);
    ZCalcManager::Destroy();
    ZDataRepository::Destroy();
}
BENCHMARK(BM_LoadFormulasInReverseDependencyOrder)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
