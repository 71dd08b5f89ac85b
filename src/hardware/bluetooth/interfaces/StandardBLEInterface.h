#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/events/ZEvent.h"
#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/bluetooth/interfaces/BleIfaceSampleThread.h"
#include "hardware/sensors/QuarvoInterface.h"

namespace Drosk {
class InterfaceEventArgs;
}  // namespace Drosk

// The interface of a device that speaks the standard Bluetooth Heart Rate
// profile rather than the system's sensor protocol (heart-rate belts,
// interface type 24). It keeps the latest heart rate the belt notifies and,
// while sampling, queues it once per sample period on a thread of its own;
// the data poll hands the queued readings, as 2-byte samples, to the sensor
// its datasheet places on channel 0.
//
// Threads: the transport's (OnDataReceived, OnDisconnected), the sampling
// thread, the manager's idle thread (polls, single reads) and whoever
// starts and stops sampling. What they share is atomic or locked.
class StandardBLEInterface final : public QuarvoInterface, public IBLEDeviceEvents {
public:
    static constexpr int InterfaceType = 24;
    // How long a connection may take.
    static constexpr int ConnectTimeoutMs = 5000;
    // Milliseconds between reconnection attempts while an address is set.
    static constexpr quint32 RetryIntervalMs = 2000;

    explicit StandardBLEInterface(int type = InterfaceType, InterfaceEnvironment environment = {});
    ~StandardBLEInterface() override;

    // ---- Connection ----
    // Takes the device of that name from the system scanner, else the
    // dongle's, connects it and listens to its heart rate. An empty name
    // disconnects the device and ends the automatic reconnection. False
    // when the device is not found or does not connect.
    bool ConnectToHardware(const QString& address) override;
    // A device exists and reports itself connected.
    bool IsConnected() const override;
    // Reconnects a lost link every RetryIntervalMs, builds the channels'
    // sensors once, and raises the connection events the transport's
    // thread left pending.
    void PollForConnections() override;
    // The device's name, by which the scanners know it; empty without one.
    QString GetDeviceAddress() const override;

    // ---- Answers of a belt ----
    // 0; a belt reports no battery.
    int GetBatteryLevel(bool& charging, bool& full) override;
    // Asks each channel's sensor whether it may be removed until one
    // refuses, and answers true whatever they say: the interface is in use
    // for its whole life.
    bool IsInUse() const override;
    // Logs itself and keeps everything: the device stays with its scanner.
    void ResetInterface() override;

    // ---- Sampling ----
    // Delivers the error report a lost link left pending, or else every
    // queued reading but the newest.
    void PollForData() override;
    // False without device or channel-0 sensor. A sensor that does not
    // share the sample clock gets period 0: the thread then queues nothing.
    bool PrepareSampling() override;
    bool StartSampling(quint32 startCode) override;
    // Stops the sampling thread and waits for it; answers false.
    bool StopSampling() override;
    // The latest heart rate as one single sample of the measurement's
    // sensor, and the measurement's resulting pair; a zero pair without
    // device or for a sensor elsewhere.
    MacroSamplePair ReadSingleValue(QuarvoMeasurement* measurement) override;
    // Periods of whole microseconds, never below 1 s, for a sensor on this
    // interface; 0 for any other.
    double LimitSampleRate(const Drosk::ISensor* sensor, double period, bool burst) override;

    // Readings queued for the data poll.
    int QueuedReadingCount() const;

    // ---- IBLEDeviceEvents (the transport's thread) ----
    void OnDataReceived(quint32 characteristicId, const quint8* bytes, int length) override;
    void OnDisconnected(int code) override;

private:
    friend class BleIfaceSampleThread;

    // The sampling thread's loop.
    void RunSampler();
    // Tells the sampling thread to end and waits for it, however long its
    // last step takes (it never waits but on the wake-up it is sent).
    void StopSamplerThread();
    QuarvoSensor* ChannelZeroSensor() const;
    bool IsOnThisInterface(const Drosk::ISensor* sensor) const;
    void RetryConnection();
    void BuildSensorsOnce();
    // Raises the interface event, then the event of each channel's sensor.
    void RaiseConnectionEvents(ZEvent<Drosk::IDrosk&, Drosk::InterfaceEventArgs&> Drosk::IDrosk::*interfaceEvent,
                               ZEvent<Drosk::IDrosk&, Drosk::SensorEventArgs&> Drosk::IDrosk::*sensorEvent);
    // Gives the scanners back a device this interface no longer uses.
    static void HandBackDevice(IBLEDevice* device);

    QString m_address;
    std::atomic<IBLEDevice*> m_device{nullptr};
    std::atomic<IBLEDevice*> m_releasedDevice{nullptr};
    QVector<double> m_queue;
    // A standard mutex, so that ThreadSanitizer sees what it orders.
    mutable std::mutex m_queueMutex;
    // Consumed by the first connection poll.
    QVector<int> m_sensorIds;
    std::atomic<bool> m_sampling{false};
    std::atomic<bool> m_inUse{true};
    quint32 m_nextRetryTick = 0;
    std::atomic<bool> m_connectedPending{false};
    std::atomic<bool> m_disconnectedPending{false};
    std::atomic<bool> m_errorPending{false};
    bool m_autoReconnect = false;
    BleIfaceSampleThread m_sampler{*this};
    // Set under m_samplerMutex, so a wake-up cannot be missed.
    std::atomic<bool> m_stop{false};
    // Stopwatch milliseconds of the next sample; the sampling thread's own
    // once it runs.
    double m_nextSampleTime = 0.0;
    std::mutex m_samplerMutex;
    std::condition_variable m_samplerWake;
    std::atomic<int> m_periodMs{0};
    std::atomic<double> m_latestReading{0.0};
};
