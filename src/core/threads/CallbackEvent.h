#pragma once

#include "core/threads/ZCallback.h"

#include <QtCore/QEvent>

#include <utility>

// A work item on its way to a queue thread. Deleting the event deletes the
// carried callback under its holder's lock, run or not.
class CallbackEvent : public QEvent {
public:
    static constexpr QEvent::Type Kind = static_cast<QEvent::Type>(1001);

    explicit CallbackEvent(ZCallback&& callback) : CallbackEvent(Kind, std::move(callback)) {}

    ZCallback& Callback() { return m_callback; }

protected:
    CallbackEvent(QEvent::Type type, ZCallback&& callback) : QEvent(type), m_callback(std::move(callback)) {}

private:
    ZCallback m_callback;
};

// The last work item of a queue thread: its event loop ends after it ran.
class QuitCallbackEvent : public CallbackEvent {
public:
    static constexpr QEvent::Type Kind = static_cast<QEvent::Type>(1002);

    explicit QuitCallbackEvent(ZCallback&& callback) : CallbackEvent(Kind, std::move(callback)) {}
};
