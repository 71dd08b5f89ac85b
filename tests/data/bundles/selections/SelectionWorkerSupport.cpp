/*
 * Passes results from a worker's thread to a waiting test through state under one mutex, and
 * supplies a column that reads as empty.
 */
#include "data/bundles/selections/SelectionWorkerSupport.h"

namespace SelectionTests {

void ResultCollector::Invoke(Args& args)
{
    std::scoped_lock lock(m_shared->mutex);
    m_shared->results.push_back(args);
    m_shared->arrived.notify_all();
}

std::unique_ptr<ZSelectionThread::Completion> ResultCollector::Clone() const
{
    // The clone shares the state, so results given to it show in the original; the private
    // constructor rules out make_unique.
    return std::unique_ptr<ZSelectionThread::Completion>(new ResultCollector(m_shared));
}

bool ResultCollector::WaitFor(std::size_t count) const
{
    std::unique_lock lock(m_shared->mutex);
    // The predicate also covers results that came before the wait.
    return m_shared->arrived.wait_for(lock, std::chrono::seconds(5),
                                      [&] { return m_shared->results.size() >= count; });
}

std::vector<ResultCollector::Args> ResultCollector::Results() const
{
    std::scoped_lock lock(m_shared->mutex);
    return m_shared->results;
}

ZDataResultCode EmptyReadingSource::GetDependentValues(unsigned, unsigned& count, QVector<ZDataValue>& values) const
{
    ++reads;
    count = 0;
    values.clear();
    return ZDataResultCode::NoError;
}

}  // namespace SelectionTests
