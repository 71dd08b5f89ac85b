#include "core/events/ZEventBase.h"

#include <algorithm>

#include "core/events/ZEventHandlerHost.h"

ZEventBase::~ZEventBase()
{
    // Waits for a raise on another thread. A raise left on this thread is one
    // whose handler destroys the publisher: its scopes learn of it and no
    // longer touch the event, so their lock levels are released here.
    m_lock.lock();
    RemoveAllHandlers();
    if (m_destroyedFlag != nullptr)
        *m_destroyedFlag = true;
    for (int held = m_raiseDepth + 1; held > 0; --held)
        m_lock.unlock();
}

void ZEventBase::AddDelegate(const ZDelegateBase& delegate)
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    const bool present = std::any_of(m_delegates.cbegin(), m_delegates.cend(), [&](const auto& held) {
        return held != nullptr && held->IsSameSubscription(delegate);
    });
    if (present)
        return;
    if (delegate.Host() != nullptr)
        delegate.Host()->RegisterEvent(this);
    m_delegates.push_back(delegate.Clone());
    ++m_handlerCount;
}

void ZEventBase::RemoveDelegate(const ZDelegateBase& delegate)
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto it = std::find_if(m_delegates.cbegin(), m_delegates.cend(), [&](const auto& held) {
        return held != nullptr && held->IsSameSubscription(delegate);
    });
    if (it == m_delegates.cend())
        return;
    if (delegate.Host() != nullptr)
        delegate.Host()->UnregisterEvent(this);
    DropDelegateAt(static_cast<std::size_t>(it - m_delegates.cbegin()));
    DropEmptySlots();
}

void ZEventBase::RemoveAllHandlers()
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (std::size_t i = 0; i < m_delegates.size(); ++i) {
        if (m_delegates[i] == nullptr)
            continue;
        if (ZEventHandlerHost* host = m_delegates[i]->Host())
            host->UnregisterEvent(this);
        DropDelegateAt(i);
    }
    DropEmptySlots();
}

void ZEventBase::RemoveHostHandlers(const ZEventHandlerHost* host)
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (std::size_t i = 0; i < m_delegates.size(); ++i) {
        if (m_delegates[i] != nullptr && m_delegates[i]->Host() == host)
            DropDelegateAt(i);
    }
    DropEmptySlots();
}

void ZEventBase::DropDelegateAt(std::size_t index)
{
    m_delegates[index].reset();
    --m_handlerCount;
    m_hasEmptySlots = true;
}

void ZEventBase::DropEmptySlots()
{
    // A raise under way walks the list by position, so it must keep its shape
    // until the outermost raise ends.
    if (m_raiseDepth > 0 || !m_hasEmptySlots)
        return;
    std::erase(m_delegates, nullptr);
    m_hasEmptySlots = false;
}

ZEventBase::RaiseScope::RaiseScope(ZEventBase& event) : m_event(event)
{
    m_event.m_lock.lock();
    m_outerEventDestroyed = m_event.m_destroyedFlag;
    ++m_event.m_raiseDepth;
    m_event.m_destroyedFlag = &m_eventDestroyed;
}

ZEventBase::RaiseScope::~RaiseScope()
{
    if (m_eventDestroyed) {
        if (m_outerEventDestroyed != nullptr)
            *m_outerEventDestroyed = true;
        return;
    }
    m_event.m_destroyedFlag = m_outerEventDestroyed;
    --m_event.m_raiseDepth;
    m_event.DropEmptySlots();
    m_event.m_lock.unlock();
}
