#include "core/threads/ZThreadMessenger.h"

#include "core/threads/ZCallback1VRef.h"
#include "core/threads/_ThreadWithMessageQueueQT.h"

#include <utility>

std::shared_ptr<ZThreadMessenger> ZThreadMessenger::Create(_ThreadWithMessageQueueQT* queue)
{
    return std::shared_ptr<ZThreadMessenger>(new ZThreadMessenger(queue));
}

ZThreadMessenger::ZThreadMessenger(_ThreadWithMessageQueueQT* queue) : m_queue(queue) {}

_ThreadWithMessageQueueQT* ZThreadMessenger::GetQueue() const
{
    return m_queue;
}

void ZThreadMessenger::Post(ZCallback&& callback)
{
    ZCallback work(std::move(callback));
    if (m_queue == nullptr)
        return;
    using Delivering = ZCallback1VRef<ZThreadMessenger, ZThreadMessenger, Delivery>;
    m_queue->PostWork(ZCallback(std::make_unique<Delivering>(this, &ZThreadMessenger::Deliver,
                                                             Delivery{shared_from_this(), std::move(work)})));
}

void ZThreadMessenger::Release()
{
    m_released = true;
}

void ZThreadMessenger::Deliver(Delivery& delivery)
{
    if (!m_released)
        delivery.callback.Invoke();
}
