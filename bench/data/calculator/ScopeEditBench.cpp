// One edit in the workbook scope as the manager holds it (every formula
// with its own column): a chain x0 = 1, x<i> = x<i-1> + 1, where redefining
// x0 reaches every row and redefining the last row reaches none; and a
// fan-out y<i> = x0 + i, where redefining x0 reaches every row in one level.
// An edit should cost what it reaches: the first-row edits grow linearly
// with the rows, the last-row edit stays flat.

#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>

#include "data/calculator/expressions/ICalculationExpressionAccess.h"
#include "data/calculator/manager/ZCalcManager.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/repository/ZDataRepository.h"
#include "support/BenchWorld.h"

namespace {

enum class Shape { Chain, FanOut };

QString RowText(Shape shape, int row)
{
    if (row == 0)
        return QStringLiteral("x0 = 1");
    if (shape == Shape::Chain)
        return QStringLiteral("x%1 = x%2 + 1").arg(row).arg(row - 1);
    return QStringLiteral("y%1 = x0 + %1").arg(row);
}

// A repository and a manager reset as at engine start, with the scope's rows.
class Workbook {
public:
    Workbook(Shape shape, int rows)
    {
        BenchData::LetTheWorldGo();
        ZDataRepository::Create();
        ZCalcManager::Create();
        manager = ZCalcManager::Instance();
        manager->Reset();
        for (int row = 0; row < rows; ++row)
            Store(RowText(shape, row), -1);
    }
    ~Workbook()
    {
        ZCalcManager::Destroy();
        ZDataRepository::Destroy();
    }
    int Store(const QString& text, int row)
    {
        ZCalcParser* parser = manager->GetParser();
        parser->Reset();
        const int stored = parser->ParseAndStore(text, ZCalcManager::ScopeWorkbook, row, false, QUuid(), nullptr);
        parser->Reset();
        return stored;
    }
    double ValueAt(int row) const
    {
        return manager->GetScopeContainer(ZCalcManager::ScopeWorkbook)->GetExpressionAccess(row)->GetConstantValue();
    }

    ZCalcManager* manager = nullptr;
};

// Redefines one row with two values in turn; the timed figure is one edit.
void RedefineRow(benchmark::State& state, Shape shape, bool lastRow)
{
    const int rows = static_cast<int>(state.range(0));
    Workbook workbook(shape, rows);
    const int row = lastRow ? rows - 1 : 0;
    const QString texts[2] = {RowText(shape, row), lastRow ? QStringLiteral("x%1 = 7").arg(row)
                                                           : QStringLiteral("x0 = 2")};
    int turn = 0;
    for (auto _ : state) {
        turn = 1 - turn;
        if (workbook.Store(texts[turn], row) != row) {
            state.SkipWithError("the edit was not stored in its row");
            return;
        }
    }
    // The last row shows that the edit reached it: 1 + (rows - 1) in the
    // chain, x0 + rows - 1 in the fan-out, after an even or odd count of edits.
    const double first = turn == 1 && !lastRow ? 2.0 : 1.0;
    const double expected = lastRow ? (turn == 1 ? 7.0 : rows) : first + rows - 1;
    if (workbook.ValueAt(rows - 1) != expected)
        state.SkipWithError("the last row does not show the edit");
    state.SetComplexityN(rows);
}

void BM_ChainFirstRowEdit(benchmark::State& state)
{
    RedefineRow(state, Shape::Chain, false);
}

void BM_ChainLastRowEdit(benchmark::State& state)
{
    RedefineRow(state, Shape::Chain, true);
}

void BM_FanOutSourceEdit(benchmark::State& state)
{
    RedefineRow(state, Shape::FanOut, false);
}

}  // namespace

BENCHMARK(BM_ChainFirstRowEdit)->Arg(100)->Arg(1000)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ChainLastRowEdit)->Arg(100)->Arg(1000)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_FanOutSourceEdit)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();
