#include "data/datasets/ZDataSetNotifier.h"

#include "core/threads/WinThreadWithMessageQueue.h"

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
    return QThread::currentThread() == m_thread && m_state->inFlight.load() == 0;
}

void ZDataSetNotifier::Post(ZCallback&& callback)
{
    m_queue->PostWork(std::move(callback));
}
