#include "core/events/ZEventHandlerHost.h"

#include "core/events/ZEventBase.h"

ZEventHandlerHost::~ZEventHandlerHost()
{
    // The events only drop their delegates here and leave the map alone, so it
    // can be walked directly. Each waits for a raise in flight on another
    // thread, so none calls into this host once it is gone.
    for (auto it = m_registrations.cbegin(); it != m_registrations.cend(); ++it)
        it.key()->RemoveHostHandlers(this);
}

void ZEventHandlerHost::RegisterEvent(ZEventBase* event)
{
    ++m_registrations[event];
}

void ZEventHandlerHost::UnregisterEvent(ZEventBase* event)
{
    const auto it = m_registrations.find(event);
    if (it == m_registrations.end())
        return;
    if (--it.value() == 0)
        m_registrations.erase(it);
}
