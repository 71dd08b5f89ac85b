#include "core/threads/ZTimer.h"

#include <QtCore/QTimerEvent>

#include "core/threads/ZCallback0.h"

_TimerQT::_TimerQT(ZCallback&& callback, bool singleShot) : m_callback(std::move(callback))
{
    setSingleShot(singleShot);
}

void _TimerQT::timerEvent(QTimerEvent* event)
{
    m_firedTimerId = event->timerId();
    if (isSingleShot())
        stop();
    m_callback.Invoke();
}

ZTimer::ZTimer(bool singleShot)
    : m_timer(std::make_unique<_TimerQT>(ZCallback(std::make_unique<ZCallback0<ZTimer, ZTimer>>(this, &ZTimer::OnTimeout)),
                                         singleShot))
{
}

ZTimer::~ZTimer()
{
    m_timer->stop();
    if (m_destroyedDuringTimeout == nullptr)
        return;
    // The Qt timer is inside its own timer event and holds its action's lock:
    // it is deleted once that event has returned. Stopped, it never calls the
    // action bound to this destroyed object.
    *m_destroyedDuringTimeout = true;
    m_timer.release()->deleteLater();
}

void ZTimer::Start()
{
    m_timer->start();
}

void ZTimer::Stop()
{
    if (m_timer->timerId() >= 0)
        m_timer->stop();
}

void ZTimer::OnTimeout()
{
    bool destroyed = false;
    m_destroyedDuringTimeout = &destroyed;
    ZTimerElapsedEventArgs args(m_timer->FiredTimerId());
    Elapsed.Raise(*this, args);
    if (!destroyed)
        m_destroyedDuringTimeout = nullptr;
}
