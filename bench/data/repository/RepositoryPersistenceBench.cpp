// The repository's save and load of a workbook of 500 small columns, weighed
// against writing and parsing the same DOM text with QDomDocument alone; and
// the standard data summary over 500 sources.
#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtXml/QDomDocument>

#include "data/analysis/ZDataSummary.h"
#include "data/analysis/ZDataSummaryDefinition.h"
#include "data/repository/ZDataRepository.h"
#include "support/BenchWorld.h"

namespace {

// Save, load, the DOM baseline and the summary all use this one count, so their times can be set
// side by side. BM_StandardSummaryOver500Sources carries the number in its name and must be
// renamed if it changes.
constexpr int ColumnCount = 500;

// Callers must take the returned pointer afresh, since one got from an earlier call belongs to the
// repository destroyed here.
ZDataRepository* FreshRepository()
{
    ZDataRepository::Destroy();
    BenchData::LetTheWorldGo();
    ZDataRepository::Create();
    return ZDataRepository::Instance();
}

ZDataRepository* RepositoryWithColumns()
{
    ZDataRepository* repository = FreshRepository();
    for (int i = 0; i < ColumnCount; ++i)
        repository->CreateUserEnteredMeasurementWithNewId(QStringLiteral("Column %1").arg(i), 1, false);
    return repository;
}

// Starts from a new document on every call, because a document can hold only one root element and
// a second save into the old one would have nowhere to go. The returned element is a handle into
// document, which the callers keep for as long as they read it.
QDomElement SaveInto(ZDataRepository* repository, QDomDocument& document)
{
    document = QDomDocument();
    QDomElement element = document.createElement(QStringLiteral("DataRepository"));
    document.appendChild(element);
    repository->SaveToXml(element);
    return element;
}

void BM_RepositorySave(benchmark::State& state)
{
    ZDataRepository* repository = RepositoryWithColumns();
    QDomDocument document;
    for (auto _ : state) {
        // Replacing the previous document drops its tree, so from the second iteration on the time
        // includes freeing the last save's nodes.
        SaveInto(repository, document);
        benchmark::DoNotOptimize(document.documentElement().childNodes().count());
    }
    ZDataRepository::Destroy();
}
BENCHMARK(BM_RepositorySave)->Unit(benchmark::kMillisecond);

void BM_RepositoryLoad(benchmark::State& state)
{
    QDomDocument document;
    // The tree holds its own copies of the texts, so it stays usable after FreshRepository
    // destroys the repository it was saved from.
    const QDomElement saved = SaveInto(RepositoryWithColumns(), document);
    for (auto _ : state) {
        state.PauseTiming();
        // Tearing down the columns loaded by the previous iteration happens here, in the pause;
        // the timed load then meets an empty repository.
        ZDataRepository* repository = FreshRepository();
        state.ResumeTiming();
        repository->LoadFromXml(saved);
        benchmark::DoNotOptimize(repository->GetDataSources().size());
    }
    ZDataRepository::Destroy();
}
BENCHMARK(BM_RepositoryLoad)->Unit(benchmark::kMillisecond);

// The baseline of both: the same element written to text and parsed back.
void BM_DomWriteAndParseAlone(benchmark::State& state)
{
    QDomDocument document;
    SaveInto(RepositoryWithColumns(), document);
    ZDataRepository::Destroy();
    // An indent of -1 adds no whitespace at all, so neither the writing nor the parsing is charged
    // for layout.
    const QString text = document.toString(-1);
    for (auto _ : state) {
        QDomDocument parsed;
        parsed.setContent(text);
        benchmark::DoNotOptimize(parsed.toString(-1).size());
    }
}
BENCHMARK(BM_DomWriteAndParseAlone)->Unit(benchmark::kMillisecond);

void BM_StandardSummaryOver500Sources(benchmark::State& state)
{
    ZDataRepository* repository = RepositoryWithColumns();
    ZDataSummaryDefinition definition;
    // The definition is filled once, outside the loop, so only the construction is timed. One
    // summary object serves all iterations, and those after the first are handed one that has been
    // through a construction already.
    repository->FillStandardSummaryDefinition(&definition);
    ZDataSummary summary;
    for (auto _ : state) {
        repository->ConstructDataSummary(&summary, &definition, 0, 1, -1, -1, {});
        benchmark::DoNotOptimize(summary.GetChildCount());
    }
    ZDataRepository::Destroy();
}
BENCHMARK(BM_StandardSummaryOver500Sources)->Unit(benchmark::kMicrosecond);

}  // namespace
