#include "data/bundles/search/ZInterpolationWorker.h"

#include "data/bundles/search/ZInterpolationSearch.h"
#include "data/inputs/ZDataInput.h"

std::uint64_t ZInterpolationWorker::NextRequest()
{
    std::scoped_lock lock(m_mutex);
    return ++m_current;
}

void ZInterpolationWorker::WaitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_scanning; });
}

bool ZInterpolationWorker::IsScanning() const
{
    std::scoped_lock lock(m_mutex);
    return m_scanning;
}

bool ZInterpolationWorker::IsCurrent(std::uint64_t number) const
{
    std::scoped_lock lock(m_mutex);
    return number == m_current;
}

ZInterpolationWorker::~ZInterpolationWorker()
{
    WaitUntilIdle();
}

void ZInterpolationWorker::EndScan()
{
    // Notified under the lock: a waiter that wakes and frees the worker can
    // take the lock only once this thread no longer touches the condition.
    std::scoped_lock lock(m_mutex);
    m_scanning = false;
    m_idle.notify_all();
}

void ZInterpolationWorker::Interpolate(const InterpolationParameters& request, std::uint64_t number)
{
    {
        // Checked and marked under one hold, so a waiter never misses a
        // scan that is about to read the inputs.
        std::scoped_lock lock(m_mutex);
        if (number != m_current)
            return;
        m_scanning = true;
    }
    InterpolationThreadCompletionArgs result;
    result.value = request.value;
    result.method = request.method;
    if (request.method == 0 || !ZInterpolation::IsUsable(request.value)) {
        result.resultCode = ZInterpolation::InvalidRequest;
    } else if (request.dependentInput == nullptr || !request.dependentInput->HasDataSetSource() ||
               request.independentInput == nullptr || !request.independentInput->HasDataSetSource()) {
        result.resultCode = ZInterpolation::NoInput;
    } else {
        ZInterpolation::Outcome outcome;
        const bool complete =
            ZInterpolation::ScanCrossings(request.method, *request.independentInput, *request.dependentInput,
                                          request.value, [this, number] { return IsCurrent(number); }, outcome);
        if (!complete) {
            EndScan();
            return;
        }
        result.resultCode = outcome.resultCode;
        result.values = std::move(outcome.values);
        result.hasSmallerIndependentValue = outcome.hasSmallerIndependentValue;
        result.hasLargerIndependentValue = outcome.hasLargerIndependentValue;
    }
    // A request made stale meanwhile has a newer answer coming.
    if (IsCurrent(number))
        m_completion.Invoke(result);
    EndScan();
}
