// Loading a workbook's "RunParameters" element whose display order lists
// many parameters: the time per entry should not grow with their number.
#include <benchmark/benchmark.h>

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtXml/QDomDocument>

#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/ZDataRepository.h"
#include "support/BenchData.h"
#include "support/BenchWorld.h"
#include "support/BenchQuick.h"

namespace {

const QUuid kUserParameter{"{a1000000-0000-0000-0000-000000000001}"};

// The store of one user parameter, as the repository writes it, with
// entries more display-order entries, each of its own id.
QDomDocument StoreWithOrderEntries(ZDataParameterManager& manager, int entries)
{
    manager.Reset();
    manager.AddRunParameter(kUserParameter, QStringLiteral("Mass"), 0x001);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("RunParameters"));
    document.appendChild(root);
    manager.SaveToXml(root);
    QDomElement list = root.firstChildElement(QStringLiteral("DataParameterList"));
    for (int i = 0; i < entries; ++i) {
        QDomElement entry = document.createElement(QStringLiteral("DataParameterID"));
        entry.setAttribute(QStringLiteral("ID"), QUuid::createUuid().toString());
        list.appendChild(entry);
    }
    return document;
}

void BM_ParameterStoreLoadDisplayOrder(benchmark::State& state)
{
    BenchData::Staging();
    BenchData::LetTheWorldGo();
    ZDataRepository::Create();
    ZDataParameterManager* manager = ZDataParameterManager::Current();
    const int entries = static_cast<int>(state.range(0));
    const QDomDocument document = StoreWithOrderEntries(*manager, entries);
    for (auto _ : state) {
        state.PauseTiming();
        manager->Reset();
        state.ResumeTiming();
        manager->LoadFromXml(document.documentElement());
    }
    QList<QUuid> order;
    manager->GetDataParameterIDs(4095, order);
    if (!order.contains(kUserParameter))
        state.SkipWithError("the user parameter was lost");
    // Items are entries: the report's time per item is the time per entry.
    state.SetItemsProcessed(state.iterations() * entries);
    ZDataRepository::Destroy();
}
BENCHMARK(BM_ParameterStoreLoadDisplayOrder)->Arg(BenchData::Sized(10'000))->Arg(BenchData::Sized(1'000'000))->Unit(benchmark::kMillisecond);

}  // namespace
