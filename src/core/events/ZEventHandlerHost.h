#pragma once

#include <QtCore/QMap>

class ZEventBase;

// Base of every subscriber. It records the events holding its delegates, with
// how many each holds, so that its destruction unhooks it from all of them and
// no event ever calls a destroyed subscriber.
class ZEventHandlerHost {
public:
    ZEventHandlerHost() = default;
    virtual ~ZEventHandlerHost();

    // Subscriptions belong to the object that made them: a copy starts with
    // none, and assignment keeps the target's own.
    ZEventHandlerHost(const ZEventHandlerHost&) {}
    ZEventHandlerHost& operator=(const ZEventHandlerHost&) { return *this; }

    // How many of this host's delegates the event holds (0 when none).
    int RegistrationCount(const ZEventBase* event) const
    {
        return m_registrations.value(const_cast<ZEventBase*>(event), 0);
    }

private:
    friend class ZEventBase;

    void RegisterEvent(ZEventBase* event);
    void UnregisterEvent(ZEventBase* event);

    QMap<ZEventBase*, int> m_registrations;
};
