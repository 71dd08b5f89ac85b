// The data-engine handler's method look-up: its FNV-1a table against a
// standard-library hash map of the same names, over the 59 names of the
// table and over as many names it does not hold (a letter's case changed,
// one character more).
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "app/engine/handler/DataEngineHandler.h"

namespace {

std::vector<std::string> KnownNames()
{
    std::vector<std::string> names;
    for (const DataEngineHandler::MethodEntry& entry : DataEngineHandler::MethodEntries())
        names.emplace_back(entry.name);
    return names;
}

std::vector<std::string> UnknownNames()
{
    std::vector<std::string> names;
    for (std::string name : KnownNames()) {
        name[0] = static_cast<char>(name[0] ^ 0x20);
        names.push_back(name + "s");
    }
    return names;
}

// The handler's table is looked up by the text as it is, the standard one
// by its key type.
DataEngineHandler::MethodTable::const_iterator Find(const DataEngineHandler::MethodTable& table,
                                                    const std::string& name)
{
    return table.find(std::string_view(name));
}

template <class Table>
typename Table::const_iterator Find(const Table& table, const std::string& name)
{
    return table.find(name);
}

template <class Table>
void LookUpAll(benchmark::State& state, const Table& table, const std::vector<std::string>& names)
{
    for (auto _ : state) {
        for (const std::string& name : names)
            benchmark::DoNotOptimize(Find(table, name));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}

std::unordered_map<std::string, DataEngineHandler::Method> StandardTable()
{
    std::unordered_map<std::string, DataEngineHandler::Method> table;
    for (const DataEngineHandler::MethodEntry& entry : DataEngineHandler::MethodEntries())
        table.emplace(std::string(entry.name), entry.method);
    return table;
}

void BM_MethodLookupFnvKnown(benchmark::State& state)
{
    const DataEngineHandler handler;
    LookUpAll(state, handler.Methods(), KnownNames());
}
BENCHMARK(BM_MethodLookupFnvKnown);

void BM_MethodLookupStdHashKnown(benchmark::State& state)
{
    LookUpAll(state, StandardTable(), KnownNames());
}
BENCHMARK(BM_MethodLookupStdHashKnown);

void BM_MethodLookupFnvUnknown(benchmark::State& state)
{
    const DataEngineHandler handler;
    LookUpAll(state, handler.Methods(), UnknownNames());
}
BENCHMARK(BM_MethodLookupFnvUnknown);

void BM_MethodLookupStdHashUnknown(benchmark::State& state)
{
    LookUpAll(state, StandardTable(), UnknownNames());
}
BENCHMARK(BM_MethodLookupStdHashUnknown);

}  // namespace
