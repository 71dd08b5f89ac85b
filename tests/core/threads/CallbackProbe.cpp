/*
 * Builds callbacks that share one block of counters with their probe: construction and destruction
 * move the alive count, and Invoke() the run count.
 */
#include "core/threads/CallbackProbe.h"

namespace CoreTests {

class CallbackProbe::Callback : public ICallback {
public:
    Callback(std::shared_ptr<Counts> counts, std::function<void()> work)
        : m_counts(std::move(counts)), m_work(std::move(work))
    {
        ++m_counts->alive;
    }
    ~Callback() override { --m_counts->alive; }

    void Invoke() override
    {
        // Calling an empty std::function would throw, and Make() allows one.
        if (m_work)
            m_work();
        // Counted after the work, so work that throws is not counted as a run.
        ++m_counts->runs;
    }
    bool Matches(const void*, const ZCallbackMemberKey&) const override { return false; }
    bool IsSameAs(const ICallback& other) const override { return &other == this; }

private:
    // Shared ownership keeps the counters valid for a callback that outlives its probe.
    std::shared_ptr<Counts> m_counts;
    std::function<void()> m_work;
};

ZCallback CallbackProbe::Make(std::function<void()> work)
{
    return ZCallback(std::make_unique<Callback>(m_counts, std::move(work)));
}

}  // namespace CoreTests
