// The repository's registry is a list with indexes by EUID and by name; this
// weighs its look-ups by EUID, token matching of independent columns (which
// looks both columns up), the name test and the look-up by name against a
// QHash over the same EUIDs and names, for 100 and 1,000 columns.
#include <benchmark/benchmark.h>

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include "support/BenchMeasurementColumn.h"
#include "support/BenchWorld.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/DataSourceTypes.h"

namespace RepositoryLookupBenchmarks {

namespace {

// A time column: the token match of two of them compares their kinds, so it
// looks up both.
class BenchColumn final : public BenchData::BenchMeasurementColumn, public ZData::IIndependentMeasurement {
public:
    BenchColumn() : BenchMeasurementColumn(ZDataSourceType::Time) {}

    int GetNaturalIndependentVariableType(int) const override { return 1; }
    int GetIndependentVariableType() const override { return 1; }
    int GetIndependentKind() const override { return TimeKind; }
    void AddAssociation(const ZDataToken&) override {}
    void RemoveAssociation(const ZDataToken&) override {}
    void UpdateAssociationDataSet(const ZDataToken&, const QUuid&) override {}
};

// A repository holding count columns, with their tokens and names in
// registry order, and the same columns in hashes.
class Registry {
public:
    explicit Registry(int count)
    {
        BenchData::LetTheWorldGo();
        ZDataRepository::Create();
        repository = ZDataRepository::Instance();
        for (int i = 0; i < count; ++i) {
            auto* column = new BenchColumn();
            column->SetLongName(QStringLiteral("Column %1").arg(i));
            repository->AddDataSource(column);
            tokens.append(column->GetDataToken());
            names.append(column->GetLongName());
            byEuid.insert(column->GetEUID(), column);
            byName.insert(column->GetLongName(), column);
        }
    }
    ~Registry() { ZDataRepository::Destroy(); }

    ZDataRepository* repository = nullptr;
    QVector<ZDataToken> tokens;
    QVector<QString> names;
    QHash<QUuid, ZData::IDataSource*> byEuid;
    QHash<QString, ZData::IDataSource*> byName;
};

// Each iteration asks for every column once, in a stride that visits the
// list out of order, so the scans average half the list.
int Next(int i, int count)
{
    return (i + 7919) % count;
}

void GetDataSource(benchmark::State& state)
{
    Registry registry(static_cast<int>(state.range(0)));
    const int count = registry.tokens.size();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.repository->GetDataSource(registry.tokens[i].GetEUID()));
        i = Next(i, count);
    }
}

void HashedGetDataSource(benchmark::State& state)
{
    Registry registry(static_cast<int>(state.range(0)));
    const int count = registry.tokens.size();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.byEuid.value(registry.tokens[i].GetEUID()));
        i = Next(i, count);
    }
}

void TokensMatchSameSourceAndDataSet(benchmark::State& state)
{
    Registry registry(static_cast<int>(state.range(0)));
    const int count = registry.tokens.size();
    const int flags = ZData::IRepository::MatchSameSource | ZData::IRepository::MatchSameDataSet;
    int i = 0;
    for (auto _ : state) {
        const int j = Next(i, count);
        benchmark::DoNotOptimize(registry.repository->TokensMatch(registry.tokens[i], registry.tokens[j], flags));
        i = j;
    }
}

void HashedKindMatch(benchmark::State& state)
{
    Registry registry(static_cast<int>(state.range(0)));
    const int count = registry.tokens.size();
    int i = 0;
    for (auto _ : state) {
        const int j = Next(i, count);
        const auto* a = dynamic_cast<const ZData::IIndependentMeasurement*>(registry.byEuid.value(registry.tokens[i].GetEUID()));
        const auto* b = dynamic_cast<const ZData::IIndependentMeasurement*>(registry.byEuid.value(registry.tokens[j].GetEUID()));
        benchmark::DoNotOptimize(a && b && a->GetIndependentKind() == b->GetIndependentKind() &&
                                 registry.tokens[i].GetDataSetID() == registry.tokens[j].GetDataSetID());
        i = j;
    }
}

void IsNameInUse(benchmark::State& state)
{
    Registry registry(static_cast<int>(state.range(0)));
    const int count = registry.names.size();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.repository->IsNameInUse(registry.names[i], 2));
        i = Next(i, count);
    }
}

void FindDataSourceByName(benchmark::State& state)
{
    Registry registry(static_cast<int>(state.range(0)));
    const int count = registry.names.size();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.repository->FindDataSourceByName(registry.names[i], 2));
        i = Next(i, count);
    }
}

void HashedFindByName(benchmark::State& state)
{
    Registry registry(static_cast<int>(state.range(0)));
    const int count = registry.names.size();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.byName.value(registry.names[i]));
        i = Next(i, count);
    }
}

void HashedIsNameInUse(benchmark::State& state)
{
    Registry registry(static_cast<int>(state.range(0)));
    const int count = registry.names.size();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.byName.contains(registry.names[i]));
        i = Next(i, count);
    }
}

// Emptying the registry: the index drops each column's keys as it goes, so
// twice the columns cost about twice the time.
void ResetRegistry(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BenchData::LetTheWorldGo();
    ZDataRepository::Create();
    ZDataRepository* repository = ZDataRepository::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < count; ++i) {
            auto* column = new BenchColumn();
            column->SetLongName(QStringLiteral("Column %1").arg(i));
            repository->AddDataSource(column);
        }
        benchmark::DoNotOptimize(repository->IsNameInUse(QStringLiteral("Column 0"), 2));
        state.ResumeTiming();
        repository->Reset();
    }
    ZDataRepository::Destroy();
    state.SetComplexityN(count);
}

}  // namespace

BENCHMARK(ResetRegistry)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(GetDataSource)->Arg(100)->Arg(1000);
BENCHMARK(HashedGetDataSource)->Arg(100)->Arg(1000);
BENCHMARK(TokensMatchSameSourceAndDataSet)->Arg(100)->Arg(1000);
BENCHMARK(HashedKindMatch)->Arg(100)->Arg(1000);
BENCHMARK(IsNameInUse)->Arg(100)->Arg(1000);
BENCHMARK(HashedIsNameInUse)->Arg(100)->Arg(1000);
BENCHMARK(FindDataSourceByName)->Arg(100)->Arg(1000);
BENCHMARK(HashedFindByName)->Arg(100)->Arg(1000);

}  // namespace RepositoryLookupBenchmarks
