#pragma once

// Adds or removes one handler, so that a single list of (event, handler)
// pairs serves both subscribing and unsubscribing and the two cannot drift
// apart. Removing a handler that was never added is harmless.
template <class Event, class Delegate>
void SetSubscribed(Event& event, const Delegate& delegate, bool subscribe)
{
    if (subscribe)
        event.AddHandler(delegate);
    else
        event.RemoveHandler(delegate);
}
