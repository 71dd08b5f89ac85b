/*
 * Chooses between raising a notice at once and posting it, and widens a waiting change in place.
 * For a change, the header's template asks RaisesHere first, then JoinOpenChange, and only then
 * sets the open change and posts. The mutex in the shared state lets one thread widen the waiting
 * change while another takes it.
 */
#include "data/datasets/ZDataSetNotifier.h"

#include "core/threads/WinThreadWithMessageQueue.h"
#include "data/values/DataCodeNames.h"

#include <QtCore/QThread>

ZDataSetNotifier::ZDataSetNotifier()
    : m_thread(QThread::currentThread()),
      m_queue(WinThreadWithMessageQueue::CurrentThreadQueue()),
      m_state(std::make_shared<State>())
{
}

ZDataSetNotifier::~ZDataSetNotifier()
{
    m_state->alive = false;
}

bool ZDataSetNotifier::RaisesHere() const
{
    if (m_queue == nullptr)
        return true;
    // The owning thread also waits its turn while posted notices are in flight; raised at once,
    // its notice would overtake them.
    return QThread::currentThread() == m_thread && m_state->inFlight.load() == 0;
}

namespace {
// Appends made by collection, right after the open change, with its flags:
// together they are one contiguous append.
bool Extends(const ZData::ZDataChangedEventArgs& open, const ZData::ZDataChangedEventArgs& next)
{
    // A range of 10 to 19 is extended by 20 to 24, but not by 21 to 24, nor by 20 to 24 with other
    // flags.
    return open.changeKind == ZDataChangeKind::Appended && next.changeKind == ZDataChangeKind::Appended &&
           open.fromCollection && next.fromCollection && open.lastIndex >= 0 &&
           next.firstIndex == open.lastIndex + 1 && next.lastIndex >= next.firstIndex &&
           open.rebuild == next.rebuild && open.dependentOnly == next.dependentOnly &&
           open.visibilityOnly == next.visibilityOnly && open.pendingValues == next.pendingValues;
}
}  // namespace

bool ZDataSetNotifier::JoinOpenChange(const ZData::ZDataChangedEventArgs& change)
{
    std::scoped_lock lock(m_state->mutex);
    if (m_state->open == nullptr || !Extends(m_state->open->change, change))
        return false;
    m_state->open->change.lastIndex = change.lastIndex;
    return true;
}

void ZDataSetNotifier::SetOpenChange(PendingChange* pending)
{
    std::scoped_lock lock(m_state->mutex);
    m_state->open = pending;
}

void ZDataSetNotifier::Post(ZCallback&& callback)
{
    m_queue->PostWork(std::move(callback));
}
