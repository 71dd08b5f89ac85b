#pragma once

#include <mutex>

// A value that one thread writes while others read it, without the data
// set's lock: a sample-delivering or replay thread sets it, readers on other
// threads take copies. For values too wide for a lock-free atomic.
template <class T>
class ZDataSetSharedValue {
public:
    ZDataSetSharedValue() = default;
    ZDataSetSharedValue(const ZDataSetSharedValue&) = delete;
    ZDataSetSharedValue& operator=(const ZDataSetSharedValue&) = delete;

    T Load() const
    {
        std::scoped_lock lock(m_mutex);
        return m_value;
    }

    void Store(const T& value)
    {
        std::scoped_lock lock(m_mutex);
        m_value = value;
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};
