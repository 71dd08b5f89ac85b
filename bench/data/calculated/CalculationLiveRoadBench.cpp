// The live road of a calculated column: input rows appended in bursts, each
// burst announced as a bundle change, evaluated by the column's worker with
// the calculator's evaluator and written back on the data-engine thread;
// against the same row evaluation alone. And how long a stop takes in the
// middle of a long order.

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QVector>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <algorithm>
#include <atomic>

#include "core/threads/WinThreadWithMessageQueue.h"
#include "core/threads/ZCallbackLambda.h"
#include "data/bundles/base/ZDataBundleFace.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculated/ZCalculationThread.h"
#include "data/calculator/evaluation/EvaluationProgram.h"
#include "data/calculator/evaluation/Evaluator.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/datasets/ZDataSet.h"
#include "data/repository/ZDataRepository.h"
#include "support/BenchData.h"
#include "support/BenchWorld.h"
#include "support/BenchMeasurementColumn.h"
#include "support/BenchApplication.h"

namespace CalculationLiveRoadBenchmarks {

namespace {

// Measures how fast a calculated column follows rows appended to its input, and how long its
// worker takes to stop in the middle of an order. Road builds the repository, the input column and
// the calculation on an Engine queue thread, posts the bursts there and polls the output's sample
// count until the rows have arrived. DoubleTemp supplies the formula to the worker, and the first
// benchmark then evaluates it directly for comparison. The data sets are made, appended to,
// counted and released on the engine thread, so an Engine has to outlive the Road that refers to
// it.
constexpr int kRows = 1000000;
// kRows is a multiple of this, so 2000 bursts add exactly kRows rows. Otherwise the last burst
// would run past kRows while the rates still divide by kRows.
constexpr int kBurst = 500;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Queue threads post Qt events; the benchmark main makes no application.
void EnsureApplication()
{
    BenchData::Application();
}

// A bundle kind whose inputs the benchmark adds, like the n-dimensional one.
class BenchBundle final : public ZDataBundleFace {
public:
    explicit BenchBundle(ZData::IDataBundleOwner* owner) : ZDataBundleFace(owner) {}
    int GetBundleKind() const override { return 2; }
    int GetBundleKind() override { return 2; }
    // The qualified call skips virtual dispatch and goes straight to the ZDataBundle
    // implementation.
    int AddInput(const ZDataToken& token) override { return ZDataBundle::AddInput(token); }
};

// y = 2*[Temp] evaluated by the calculator's evaluator under the formula's
// own lock; everything else answers as a formula without extras.
class DoubleTemp final : public ZCalculationSupport::ICalculationExpression {
public:
    DoubleTemp()
    {
        // The tree is put together by hand, so the reference gets here what a binding pass would
        // give it: a symbol, the status Bound and input index 0. The program is made last because
        // it is built from the finished tree.
        ASTNode* two = NewNode(Number);
        two->left.number = 2.0;
        ASTNode* temp = NewNode(Reference);
        m_symbol = NewSymbol("Temp");
        m_symbol->stype = MeasurementSymbol;
        temp->left.symbol = m_symbol;
        temp->status = Bound;
        temp->cache.inputIndex = 0;
        m_tree = NewNode(Multiply);
        m_tree->left.node = two;
        m_tree->right.node = temp;
        m_program = std::make_unique<EvaluationProgram>(m_tree);
    }
    ~DoubleTemp() override
    {
        // Members are destroyed after the destructor body, so without this reset the program would
        // outlive the tree it was built from. The symbol goes last because the reference node in
        // the tree points to it.
        m_program.reset();
        FreeTree(m_tree);
        FreeSymbol(m_symbol);
    }

    bool IsValid(bool) const override { return true; }
    bool IsPlainReference() const override { return false; }
    bool GetConstantValue(bool&, ZDataValue&) const override { return false; }
    bool GetRangeForm(bool& withoutStep, bool& unbounded) const override { return NoRange(withoutStep, unbounded); }
    bool GetReferencedRangeForm(bool& withoutStep, bool& unbounded) const override
    {
        return NoRange(withoutStep, unbounded);
    }
    bool HasDependencies() const override { return true; }
    bool IsCalculable() const override { return true; }
    bool GetSmoothingWidth(int&) const override { return false; }
    bool HasDataGroupReference() const override { return false; }
    bool AllReferencesSelectDataGroup() const override { return false; }
    bool ReferencesSensorData() const override { return true; }
    bool GetWindowExtent(bool&, int&, int&) const override { return false; }
    bool IsSingleValue() const override { return false; }
    bool GetAccumulationForm(bool& a, bool& b) const override { return NoRange(a, b); }
    bool GetRestartRow(const QUuid&, int, int&) override { return false; }
    bool UsesTM() const override { return false; }
    bool GetModelRange(bool&, double&, double&, double&, int&) const override { return false; }
    bool GetPrecisionFormatter(ZNumberFormatter&) const override { return false; }
    QUuid GetTargetEUID() const override { return {}; }
    int GetIndependentVariableType() const override { return 1; }
    bool HasReferenceFlags(int) const override { return false; }
    // Hands out a copy of the list that Road fills, so the caller may keep or change its own.
    void GetDependencies(CalcInputList& out) const override { out = inputs; }
    void CollectUsesOfTarget(QList<QUuid>&) override {}
    void AddIndependentDependency(int, const QUuid&, int) override {}
    void RemoveIndependentDependency(int, const QUuid&, int) override {}
    void ReplaceDependencyDataSet(int, const QUuid&, const QUuid&, const QUuid&) override {}
    void SetDependencyInputIndices(const CalcInputList&) override {}
    void SetLiveUpdate(const QUuid&, bool) override {}
    void ChangeReferenceUnit(int, const QUuid&, int, int, int) override {}
    bool Recheck() override { return false; }
    int EvaluateAt(ZDataValue, ZDataValue&) override { return 3; }
    int EvaluateWithParameters(ZDataValue, const QVector<double>&, ZDataValue&) override { return 3; }
    // Evaluates one row and puts the row number in results[0] and the formula's value in
    // results[1]. Row 500 of the bench data holds 20.5, so the results are 500 and 41. The
    // parameter vector and the atomic flag are ignored, so a row once begun is carried through to
    // its status.
    int EvaluateRow(const QUuid& dataSet, int row, ZData::IAlignedRowSource* bundle, const QVector<ZDataValue>*,
                    bool, ZDataValue results[2], const std::atomic<bool>*) override
    {
        std::scoped_lock lock(m_lock);
        const EvaluationResult result =
            m_evaluator.EvaluateProgramAtRow(*m_program, dataSet, row, -1, &m_positions, bundle, nullptr);
        results[0] = ZDataValue(static_cast<double>(row));
        results[1] = result.value;
        return result.status;
    }

    // Filled by Road once the input column has its EUID, and before the formula is passed to
    // SetExpression.
    CalcInputList inputs;

private:
    // Clears both answers before it reports false, so a caller that reads them anyway finds
    // defined values.
    static bool NoRange(bool& a, bool& b)
    {
        a = false;
        b = false;
        return false;
    }

    // Held for the whole of EvaluateRow, since the evaluator is one object shared by whichever
    // threads evaluate this formula.
    std::mutex m_lock;
    Evaluator m_evaluator;
    ASTNode* m_tree = nullptr;
    CalcSymbol* m_symbol = nullptr;
    std::unique_ptr<EvaluationProgram> m_program;
    // One entry, for the single reference in the tree, whose input index is 0.
    const QVector<int> m_positions{0};
};

// The data-engine thread of the road: a queue thread the benchmark posts to.
class Engine {
public:
    Engine() { m_queue.GetQueue()->Start(QThread::InheritPriority); }
    // Posts the quit from outside and waits for the thread to end, so that m_queue is not
    // destroyed under a running thread.
    ~Engine()
    {
        m_queue.PostQuit(Callback([] {}));
        m_queue.GetQueue()->GetThread()->wait();
    }

    // Returns without waiting. The work is moved into the callback, so whatever it captures by
    // reference must still exist when the queue gets to it.
    template <class F>
    void Post(F work)
    {
        m_queue.PostWork(Callback(std::move(work)));
    }

    // Blocks until the work has run on the queue thread, which is why capturing locals by
    // reference is allowed here. It must not be called from the queue thread itself: that thread
    // would wait for work that it alone can run.
    template <class F>
    void Run(F work)
    {
        std::promise<void> done;
        Post([&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    }

private:
    template <class F>
    static ZCallback Callback(F work)
    {
        return ZCallback(std::make_unique<ZCallbackLambda<F>>(std::move(work)));
    }

    WinThreadWithMessageQueue m_queue;
};

// A repository with a recorded input column, a calculated column over it
// with one wired output data set and its worker, all on the engine.
struct Road {
    explicit Road(Engine& engine) : engine(engine)
    {
        BenchData::LetTheWorldGo();
        // Run rather than Post, so the constructor returns with the whole road in place.
        engine.Run([this] {
            BenchData::Staging();
            ZDataRepository::Create();
            auto* column = new BenchData::BenchMeasurementColumn(1000);
            auto dataSet = BenchData::MakeRecordedDataSet({}, {});
            // The plain pointer is taken before release() gives the data set to the column;
            // PostBurst appends through it later.
            input = dataSet.get();
            const QUuid inputId = input->GetDataSetID();
            column->AddDataSet(dataSet.release());
            ZDataRepository::Instance()->AddDataSource(column);
            CalcInput reference;
            reference.sourceId = column->GetEUID();
            // Matches the input index in DoubleTemp's reference and the first input added to the
            // bundle below. The three have to agree.
            reference.inputIndex = 0;
            formula.inputs = {reference};
            calculation = std::make_unique<ZCalculationMeasurement>(QUuid::createUuid());
            // The calculation gets the address of a member of this Road. The destructor body
            // releases the calculation, so the formula is still there when it goes.
            calculation->SetExpression(&formula, true, false);
            calculation->CreateDataSet(output, QStringLiteral("Run 1"), 1, 1);
            auto bundle = std::make_unique<BenchBundle>(calculation.get());
            bundle->AddInput(ZDataToken(column->GetEUID(), inputId, 1000, -1));
            bundle->SetLiveData(true);
            // Bundle and worker are moved into the calculation; from here on they are reached
            // through it by the output's id.
            calculation->AttachDataSetCalculation(output, std::move(bundle),
                                                  std::make_unique<ZCalculationThread>(false, calculation.get()), 1,
                                                  0.0);
        });
    }
    // The calculation goes before the repository that holds its input column, and both go on the
    // thread that made them.
    ~Road()
    {
        engine.Run([this] {
            calculation.reset();
            ZDataRepository::Destroy();
        });
    }

    // Counts on the engine thread, where the rows are written, so the count is not read in the
    // middle of a write. Each call waits for its turn in the queue.
    unsigned Written()
    {
        unsigned count = 0;
        engine.Run([&] { count = calculation->GetDataSetByID(output)->GetSampleCount(); });
        return count;
    }

    // Appends a burst to the input and announces it, as the bundle does.
    void PostBurst(int from)
    {
        // Captures from by value because the call returns before the work runs. The Road itself
        // must stay alive until then, which the benchmarks ensure by waiting for Written() to
        // reach kRows.
        engine.Post([this, from] {
            QVector<ZDataValue> times(kBurst);
            QVector<ZDataValue> values(kBurst);
            for (int i = 0; i < kBurst; ++i) {
                times[i] = ZDataValue(0.01 * (from + i));
                values[i] = ZDataValue(20.0 + 0.001 * (from + i));
            }
            // The rows are appended before the change is queued, so the rows it names already
            // exist. The burst from 500 holds rows 500 to 999, times 5.00 to 9.99 and values 20.5
            // to 20.999, and its change carries 500, 999 and 999.
            input->AppendPoints(times, values, true);
            const ZData::ZBundleDataChangedEventArgs change(from, from + kBurst - 1, from + kBurst - 1, 1, 8, 0,
                                                            false);
            calculation->QueueBundleChange(output, true, change);
        });
    }

    Engine& engine;
    DoubleTemp formula;
    ZDataSet* input = nullptr;
    std::unique_ptr<ZCalculationMeasurement> calculation;
    QUuid output;
};

// Times the live road first and the bare evaluation second, over the same rows. The benchmark's
// own time also takes in building and releasing the road, so the counters are the figures to read.
void BM_CalculationLiveRoad(benchmark::State& state)
{
    EnsureApplication();
    Engine engine;
    double liveRate = 0.0;
    double evaluationRate = 0.0;
    for (auto _ : state) {
        Road road(engine);
        const Clock::time_point start = Clock::now();
        for (int from = 0; from < kRows; from += kBurst)
            road.PostBurst(from);
        // Polling adds at most a few milliseconds to the measured span, little against a million
        // rows.
        while (road.Written() < static_cast<unsigned>(kRows))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        liveRate = kRows / SecondsSince(start);

        // The bare evaluation runs on the benchmark's thread, through the column's own bundle,
        // once the output has reached kRows.
        ZData::IDataBundle* bundle = road.calculation->GetDataSetBundle(road.output);
        const QUuid id = road.output;
        ZDataValue results[2];
        double sink = 0.0;
        const Clock::time_point alone = Clock::now();
        for (int row = 0; row < kRows; ++row) {
            road.formula.EvaluateRow(id, row, bundle, nullptr, false, results, nullptr);
            // Summing the values, with DoNotOptimize below, keeps the compiler from dropping the
            // evaluation.
            sink += results[1].GetStoredValue();
        }
        evaluationRate = kRows / SecondsSince(alone);
        benchmark::DoNotOptimize(sink);
    }
    state.counters["live rows/s"] = liveRate;
    state.counters["evaluation rows/s"] = evaluationRate;
    // A ratio of 0.5 means that the live road handles half as many rows per second as evaluation
    // alone.
    state.counters["live/evaluation"] = liveRate / evaluationRate;
}
// One iteration suffices, as it already covers a million rows; the rates are overwritten by each
// iteration, not averaged.
BENCHMARK(BM_CalculationLiveRoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CalculationStopLatency(benchmark::State& state)
{
    EnsureApplication();
    Engine engine;
    // Built and filled once, outside the timed loop. The iterations recalculate rows that are
    // already there.
    Road road(engine);
    for (int from = 0; from < kRows; from += kBurst)
        road.PostBurst(from);
    while (road.Written() < static_cast<unsigned>(kRows))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    double latency = 0.0;
    for (auto _ : state) {
        engine.Run([&] {
            ZCalculationThread* thread = road.calculation->GetDataSetThread(road.output);
            thread->Start(&road.formula, road.calculation->GetDataSetBundle(road.output), {},
                          road.calculation->GetDataSetByID(road.output));
            // The order spans rows 0 to 499999. To be finished before the stop 20 ms later, the
            // worker would have to manage 25 million rows per second.
            thread->QueueOrder(3, 0, kRows / 2 - 1, true, false);
        });
        // Well inside the order.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        engine.Run([&] {
            // The clock starts inside the posted work, so time spent waiting in the engine's queue
            // is not counted as stop latency.
            const Clock::time_point asked = Clock::now();
            road.calculation->GetDataSetThread(road.output)->Stop();
            // Keeps the worst case over the iterations, since an average would hide a single slow
            // stop.
            latency = std::max(latency, SecondsSince(asked));
        });
    }
    state.counters["worst stop ms"] = latency * 1000.0;
}
// The reported time per iteration includes the 20 ms sleep; the stop itself is in the counter.
BENCHMARK(BM_CalculationStopLatency)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace CalculationLiveRoadBenchmarks
