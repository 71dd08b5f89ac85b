#include "core/threads/WinThreadWithMessageQueue.h"

#include <QtCore/QThread>

#include <utility>

WinThreadWithMessageQueue::WinThreadWithMessageQueue() : m_queue(std::make_unique<_ThreadWithMessageQueueQT>())
{
}

WinThreadWithMessageQueue::~WinThreadWithMessageQueue() = default;

bool WinThreadWithMessageQueue::PostWork(ZCallback&& callback)
{
    return m_queue->PostWork(std::move(callback));
}

void WinThreadWithMessageQueue::PostQuit(ZCallback&& callback)
{
    m_queue->PostQuit(std::move(callback));
}

_ThreadWithMessageQueueQT* WinThreadWithMessageQueue::GetQueue() const
{
    return m_queue.get();
}

_ThreadWithMessageQueueQT* WinThreadWithMessageQueue::CurrentThreadQueue()
{
    return _ThreadWithMessageQueueQT::FindForThread(QThread::currentThread());
}
