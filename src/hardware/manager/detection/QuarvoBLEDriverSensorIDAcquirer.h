#pragma once

#include <array>

#include "hardware/bluetooth/QuarvoBLEDriver.h"

// The sensor ids of a wireless device's channels, as they are read.
class ISensorChannelIDAcquirer {
public:
    virtual ~ISensorChannelIDAcquirer() = default;
    // The id of the last expected channel arrived.
    virtual bool IsComplete() const = 0;
    virtual int GetCount() const = 0;
    // -1 outside 0 .. count - 1.
    virtual int GetSensorId(int index) const = 0;
};

// Listens to a driver while a wireless device is identified over USB, and
// stops listening when it goes.
class QuarvoBLEDriverSensorIDAcquirer final : public IQuarvoBLEDriverEvents, public ISensorChannelIDAcquirer {
public:
    static constexpr int MaxValues = 4;

    QuarvoBLEDriverSensorIDAcquirer(QuarvoBLEDriver& driver, int count, int lastIndex)
        : m_driver(driver), m_count(count < MaxValues ? count : MaxValues), m_lastIndex(lastIndex)
    {
        m_driver.SetEventHandler(this);
    }
    ~QuarvoBLEDriverSensorIDAcquirer() override { m_driver.SetEventHandler(nullptr); }
    QuarvoBLEDriverSensorIDAcquirer(const QuarvoBLEDriverSensorIDAcquirer&) = delete;
    QuarvoBLEDriverSensorIDAcquirer& operator=(const QuarvoBLEDriverSensorIDAcquirer&) = delete;

    // A value the device will not send.
    void Preset(int index, int sensorId)
    {
        if (index >= 0 && index < m_count)
            m_values[std::size_t(index)] = sensorId;
    }

    void OnSensorID(int index, int sensorId) override
    {
        if (index < 0 || index >= m_count)
            return;
        m_values[std::size_t(index)] = sensorId;
        m_done = index == m_lastIndex;
    }

    bool IsComplete() const override { return m_done; }
    int GetCount() const override { return m_count; }
    int GetSensorId(int index) const override
    {
        return index >= 0 && index < m_count ? m_values[std::size_t(index)] : -1;
    }

private:
    QuarvoBLEDriver& m_driver;
    int m_count;
    int m_lastIndex;
    bool m_done = false;
    std::array<int, MaxValues> m_values{};
};
