#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QVector>

#include <atomic>
#include <memory>
#include <vector>

#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/wired/balance/OhausBalanceDriver.h"

// One laboratory balance as an interface: type 18 (Ohaus) or 29 (Adam),
// one channel with the balance sensor (3002 or 3004), read by its driver
// once per sampling period. Counts as connected only while its driver is.
// An Adam balance silent for more than 3 s, or a lost cable, raises a
// hardware error (code 2) and empties the interface at the next poll.
class OhausInterface final : public QuarvoInterface, public IBalanceDriverEvents {
public:
    static constexpr int OhausType = 18;
    static constexpr int AdamType = 29;
    static constexpr int SilenceLimitMs = 3000;

    OhausInterface(int type, InterfaceEnvironment environment = {});
    ~OhausInterface() override;

    // The balance sensor's datasheet id for the type.
    int BalanceSensorId() const;

    // Empty name: drops the driver and the sensor and tells the manager the
    // interface went (it stays, in use). Any other name is a balance over
    // Bluetooth LE that a scanner found; false when it does not connect.
    bool ConnectToHardware(const QString& deviceName) override;
    // Null drops the driver. A port that fails to open or set is reported,
    // and the interface then does not count as connected.
    bool AttachSerialPort(ISerialPort* port) override;
    ISerialPort* GetSerialPort() const override;
    bool IsConnected() const override;
    bool IsWirelessConnection() const override;
    bool IsInUse() const override { return true; }
    QString GetDeviceAddress() const override;
    // The single choice: the balance sensor.
    bool GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const override;

    void PollForConnections() override;
    void PollForData() override;
    bool PrepareSampling() override;
    bool StartSampling(quint32 startCode) override;
    bool StopSampling() override;
    MacroSamplePair ReadSingleValue(QuarvoMeasurement* measurement) override;
    // Whole seconds (the requested period plus 1 ms, truncated), at least
    // the driver's shortest.
    double LimitSampleRate(const Drosk::ISensor* sensor, double period, bool burst) override;

    // IBalanceDriverEvents, on the driver's or the port's thread.
    void OnBalanceLinkLost() override { m_lost = true; }

private:
    QuarvoSensor* BalanceSensor() const;
    void DropDriver();
    void CheckConnectionLoss();
    void RaiseSensorConnected(QuarvoSensor* sensor);
    // The readings as the sensor's raw records, one double each.
    void Deliver(QuarvoSensor& sensor, const QVector<double>& grams);

    std::unique_ptr<OhausBalanceDriver> m_driver;
    bool m_announce = false;
    std::atomic<bool> m_lost{false};
    QVector<double> m_readings;
    std::vector<quint8> m_records;
};
