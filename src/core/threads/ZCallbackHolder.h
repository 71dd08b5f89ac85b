#pragma once

#include <memory>
#include <mutex>
#include <utility>

// Move-only owner of one callback, guarded by its own mutex: moving, invoking,
// replacing and deleting all take it, so a callback is never deleted while it
// runs. I is the callback interface (ICallback, ICallbackWithOutput<T>, ...).
// A callback being replaced or deleted is taken out under the lock and
// destroyed after it is let go: its destructor may delete other holders or
// post work, whose locks would otherwise be taken inside this one while
// another thread takes them the other way round.
// A standard mutex rather than QMutex: Qt 5 locks a QMutex inside the Qt
// library, where ThreadSanitizer cannot see it.
template <typename I>
class ZCallbackHolder {
public:
    ZCallbackHolder() = default;
    explicit ZCallbackHolder(std::unique_ptr<I> callback) : m_callback(std::move(callback)) {}

    ZCallbackHolder(ZCallbackHolder&& other)
    {
        std::scoped_lock lock(other.m_mutex);
        m_callback = std::move(other.m_callback);
    }

    // The callback held before is deleted; moving onto itself does nothing.
    ZCallbackHolder& operator=(ZCallbackHolder&& other)
    {
        std::unique_ptr<I> replaced;
        if (&other != this) {
            std::scoped_lock lock(m_mutex, other.m_mutex);
            replaced = std::exchange(m_callback, std::move(other.m_callback));
        }
        return *this;
    }

    ZCallbackHolder(const ZCallbackHolder&) = delete;
    ZCallbackHolder& operator=(const ZCallbackHolder&) = delete;

    ~ZCallbackHolder() { Reset(); }

    bool IsEmpty() const
    {
        std::scoped_lock lock(m_mutex);
        return !m_callback;
    }

    // Runs the callback under the lock; does nothing when the holder is empty.
    template <typename... Args>
    void Invoke(Args&&... args)
    {
        std::scoped_lock lock(m_mutex);
        if (m_callback)
            m_callback->Invoke(std::forward<Args>(args)...);
    }

    // Installs another callback (or none); the old one is deleted once the
    // lock is let go.
    void Reset(std::unique_ptr<I> callback = nullptr)
    {
        std::unique_ptr<I> replaced;
        std::scoped_lock lock(m_mutex);
        replaced = std::exchange(m_callback, std::move(callback));
    }

    // Takes the callback out, leaving the holder empty.
    std::unique_ptr<I> Release()
    {
        std::scoped_lock lock(m_mutex);
        return std::move(m_callback);
    }

protected:
    // Runs action with the held callback (null when empty) under the lock.
    template <typename Action>
    auto WithCallback(Action&& action) const
    {
        std::scoped_lock lock(m_mutex);
        return action(static_cast<const I*>(m_callback.get()));
    }

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<I> m_callback;
};
