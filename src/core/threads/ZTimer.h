#pragma once

#include <memory>

#include <QtCore/QTimer>

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "core/threads/ZCallback.h"

class ZTimer;

struct ZTimerElapsedEventArgs : ZEventArgs {
    explicit ZTimerElapsedEventArgs(int id) : timerId(id) {}

    // The id of the Qt timer that fired.
    int timerId;
};

// The Qt timer under a ZTimer. Its timer event runs the timeout action in
// place of QTimer's timeout signal; a single-shot timer stops before it.
class _TimerQT : public QTimer {
public:
    _TimerQT(ZCallback&& callback, bool singleShot);

    // The id of the timer that fired last; a single-shot timer has already
    // stopped, and so lost its id, when its action runs.
    int FiredTimerId() const { return m_firedTimerId; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    ZCallback m_callback;
    int m_firedTimerId = -1;
};

// A timer whose expiry is raised as the Elapsed event on the thread that made
// it, from that thread's event loop; only threads running an event loop own
// timers, and the timer is used only there. Idle after construction.
class ZTimer {
public:
    explicit ZTimer(bool singleShot);
    // Stops the timer; nothing is raised afterwards, and the subscribers are
    // unhooked. An Elapsed handler may destroy its own timer.
    ~ZTimer();
    ZTimer(const ZTimer&) = delete;
    ZTimer& operator=(const ZTimer&) = delete;

    ZEvent<ZTimer&, ZTimerElapsedEventArgs&> Elapsed;

    // Owners set the interval here (QTimer::setInterval, in milliseconds; 0
    // fires whenever the event loop is idle) and may ask isActive().
    QTimer& QtTimer() const { return *m_timer; }

    // Starts with the interval last set; a running timer restarts.
    void Start();
    // Stops a running timer; does nothing otherwise.
    void Stop();

private:
    void OnTimeout();

    std::unique_ptr<_TimerQT> m_timer;
    // Set while Elapsed is raised: tells the raise that a handler destroyed
    // this timer.
    bool* m_destroyedDuringTimeout = nullptr;
};
