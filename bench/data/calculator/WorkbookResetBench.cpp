// A workbook of formula rows, x0 = 1 and x<i> = x<i-1> + 1, against the
// parse of those rows alone: storing them in the workbook scope and resetting
// the manager should each cost at most twice the parse, at every size.

#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include "data/calculator/manager/ZCalcManager.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/repository/ZDataRepository.h"
#include "support/BenchWorld.h"

namespace {

// A count of 3 gives x0 = 1, x1 = x0 + 1, x2 = x1 + 1. Each row needs only the one before it, so
// storing in list order never meets a name that is defined later.
QStringList ChainFormulaTexts(int count)
{
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts.append(i == 0 ? QStringLiteral("x0 = 1") : QStringLiteral("x%1 = x%2 + 1").arg(i).arg(i - 1));
    return texts;
}

// A repository and a reset manager for one benchmark's run.
class ResetBenchManager {
public:
    // Any repository left from before is destroyed first, then the repository is created ahead of
    // the manager. The destructor takes them down in the opposite order.
    ResetBenchManager()
    {
        ZDataRepository::Destroy();
        BenchData::LetTheWorldGo();
        ZDataRepository::Create();
        ZCalcManager::Create();
        manager = ZCalcManager::Instance();
        manager->Reset();
    }
    ~ResetBenchManager()
    {
        ZCalcManager::Destroy();
        ZDataRepository::Destroy();
    }
    ResetBenchManager(const ResetBenchManager&) = delete;
    ResetBenchManager& operator=(const ResetBenchManager&) = delete;

    // A negative result from the parser stops the loop at once, before the closing parser reset;
    // both callers then abandon the run.
    bool StoreAll(const QStringList& texts)
    {
        ZCalcParser* parser = manager->GetParser();
        for (const QString& text : texts)
            if (parser->ParseAndStore(text, ZCalcManager::ScopeWorkbook, -1, false, QUuid(), nullptr) < 0)
                return false;
        parser->Reset();
        return true;
    }
    // The -1 for an absent scope can equal neither a row count nor zero, so the callers' checks
    // fail on it too.
    int RowCount() const
    {
        const ZCalcScopeContainer* workbook = manager->GetScopeContainer(ZCalcManager::ScopeWorkbook);
        return workbook ? workbook->GetRowCount() : -1;
    }

    ZCalcManager* manager = nullptr;
};

// The baseline: every row parsed (names bound, tree checked), none stored.
void BM_ParseFormulaRows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const QStringList texts = ChainFormulaTexts(count);
    ResetBenchManager bench;
    ZCalcParser* parser = bench.manager->GetParser();
    for (auto _ : state) {
        for (const QString& text : texts) {
            parser->Reset();
            benchmark::DoNotOptimize(parser->Parse(text, 0));
        }
        parser->Reset();
    }
    state.SetComplexityN(count);
}

void BM_StoreFormulaRows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const QStringList texts = ChainFormulaTexts(count);
    ResetBenchManager bench;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass must start from an empty scope, or the rows of the previous pass would still
        // be there when the count is checked. The clock is stopped so that only storing is
        // measured.
        bench.manager->Reset();
        state.ResumeTiming();
        if (!bench.StoreAll(texts) || bench.RowCount() != count) {
            state.SkipWithError("a row was not stored");
            return;
        }
    }
    state.SetComplexityN(count);
}

// The reverse of the store benchmark: filling the scope is untimed and the reset is timed. That
// reset also empties the scope for the next pass.
void BM_ResetFormulaRows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const QStringList texts = ChainFormulaTexts(count);
    ResetBenchManager bench;
    for (auto _ : state) {
        state.PauseTiming();
        if (!bench.StoreAll(texts) || bench.RowCount() != count) {
            state.SkipWithError("a row was not stored");
            return;
        }
        state.ResumeTiming();
        bench.manager->Reset();
    }
    // Checked once after the loop, so it inspects what the last reset left behind.
    if (bench.RowCount() != 0)
        state.SkipWithError("the reset kept rows");
    state.SetComplexityN(count);
}

}  // namespace

// All three use the same sizes so their times can be compared size by size. Complexity() fits a
// growth curve to them; linear cost would make 16000 rows take about eight times as long as 2000.
BENCHMARK(BM_ParseFormulaRows)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_StoreFormulaRows)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ResetFormulaRows)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
