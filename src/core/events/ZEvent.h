#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventBase.h"

// An event raised with the given arguments. Handlers run synchronously on the
// raising thread, in subscription order; an exception thrown by a handler
// reaches the raiser and the later handlers are not called.
template <class... Arguments>
class ZArgEventBase : public ZEventBase {
public:
    void AddHandler(const ZArgDelegateBase<Arguments...>& delegate) { AddDelegate(delegate); }
    void RemoveHandler(const ZArgDelegateBase<Arguments...>& delegate) { RemoveDelegate(delegate); }

    void Raise(ZEventParameter<Arguments>... arguments)
    {
        // Only delegates of this argument list are ever added.
        RaiseEach([&](const ZDelegateBase& delegate) {
            static_cast<const ZArgDelegateBase<Arguments...>&>(delegate).Invoke(arguments...);
        });
    }
};

template <class Argument>
using ZOneArgEventBase = ZArgEventBase<Argument>;

// By convention raised with the sender and an event-argument record, both by
// reference.
template <class First, class Second>
using ZTwoArgEventBase = ZArgEventBase<First, Second>;

// Marks "no second argument" in ZEvent.
struct ZNullTypelist {};

// The event type publishers embed by value: ZEvent<A, ZNullTypelist> is
// raised with one argument, ZEvent<A, B> with two.
template <class First, class Second>
class ZEvent : public ZTwoArgEventBase<First, Second> {};

template <class Argument>
class ZEvent<Argument, ZNullTypelist> : public ZOneArgEventBase<Argument> {};
