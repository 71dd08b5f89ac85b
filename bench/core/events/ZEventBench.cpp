/*
 * Times ZEvent::Raise with four handlers, one per counter, that each add the argument's value to
 * their own sum. One sum is read after the loop, which keeps the handlers' work observable.
 */
#include <benchmark/benchmark.h>

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "core/events/ZEventHandlerHost.h"

namespace {

struct BenchSender {};

struct BenchEventArgs : ZEventArgs {
    int value = 0;
};

class Counter : public ZEventHandlerHost {
public:
    void OnRaised(BenchSender&, BenchEventArgs& args) { m_sum += args.value; }
    long long Sum() const { return m_sum; }

private:
    long long m_sum = 0;
};

// The sample path raises a two-argument event with a few subscribers per batch.
void RaiseTwoArgEventWithFourSubscribers(benchmark::State& state)
{
    ZEvent<BenchSender&, BenchEventArgs&> event;
    Counter counters[4];
    for (Counter& counter : counters)
        event.AddHandler(
            ZTwoArgDelegate<Counter, Counter, BenchSender&, BenchEventArgs&>(&counter, &Counter::OnRaised));

    BenchSender sender;
    BenchEventArgs args;
    args.value = 1;
    for (auto _ : state) {
        event.Raise(sender, args);
        // Treats memory as read and changed here, so the additions of one raise cannot be merged
        // with those of the next.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(counters[3].Sum());
}
BENCHMARK(RaiseTwoArgEventWithFourSubscribers);

}  // namespace
