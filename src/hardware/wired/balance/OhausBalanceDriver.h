#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "hardware/wired/ISerialPort.h"
#include "hardware/wired/balance/BalanceLineAssembler.h"
#include "hardware/wired/serial/JoinableThread.h"

// What a balance driver tells its interface: the link failed or went. Called
// on the link's thread; the interface only notes it.
class IBalanceDriverEvents {
public:
    virtual void OnBalanceLinkLost() = 0;

protected:
    ~IBalanceDriverEvents() = default;
};

// Speaks to one laboratory balance over a serial port and takes a reading
// once per sampling period on a thread of its own. The balance type comes
// from the port's hardware id:
//   1 Ohaus, FTDI 6001: 2400 7N2, commands end in CR
//   2 Ohaus, FTDI 6015: 9600 8N1, commands end in CR LF
//   3 Adam, CH340:      4800 8N1, sends readings unasked, nothing is sent
// Commands go out at least 200 ms apart and a reply is waited for 2000 ms.
// Readings that time out or do not parse give no sample.
class OhausBalanceDriver final : public JoinableThread, public ISerialPortEvents {
public:
    static constexpr int CommandSpacingMs = 200;
    static constexpr int ReplyTimeoutMs = 2000;
    // The shortest period the driver samples at.
    static constexpr int ShortestPeriodSeconds = 1;

    explicit OhausBalanceDriver(IBalanceDriverEvents* sink = nullptr);
    // Stops the thread and the port's receive thread and closes the port.
    ~OhausBalanceDriver() override;

    // 0 for a hardware id that is no balance cable's.
    static int BalanceTypeFromHardwareId(const QString& hardwareId);

    void SetEventSink(IBalanceDriverEvents* sink) { m_sink = sink; }
    // The port to use (owned by the balance manager).
    void SetSerialPort(ISerialPort* port);
    ISerialPort* GetSerialPort() const { return m_port; }
    int GetBalanceType() const { return m_balanceType; }

    // Opens and sets the port for its balance type and starts the threads.
    // A balance over Bluetooth LE is not reached yet: without a port the
    // result is false.
    bool Connect(const QString& name);
    // Stops both threads and closes the port; true.
    bool Disconnect();
    // Connect succeeded and no Disconnect came since.
    bool IsConnected() const { return m_connected; }
    // "ADAM Balance" or "Ohaus Balance" over a port, else the device name.
    QString GetName() const;

    // The first reading at once, then one per period (at least 1 s).
    bool StartSampling(int periodSeconds);
    bool StopSampling();
    bool IsSampling() const { return m_sampling; }
    // Moves the readings (grams) taken since the last call into readings.
    void TakeSamples(QVector<double>& readings);
    // One reading now: the latest line of an Adam balance, the answer to
    // "P" of the others; nothing when none came or it did not parse.
    std::optional<double> GetReading();
    // Sends command with its terminator; with reply set, waits for the next
    // line (lower-cased) into it. False when nothing went out or no line came.
    bool SendCommand(const QString& command, QString* reply);

    // Platform-clock milliseconds of the last bytes received; 0 for never.
    std::int64_t GetLastReceiveMs() const { return m_lastReceiveMs; }

    // ISerialPortEvents, on the port's receive thread.
    void OnDataReceived(const char* data, int length) override;
    void OnError(int code) override;

protected:
    void RunThread() override;

private:
    void StopThreads();
    void OnLine(const QString& line);
    // Waits until the next reading is due; false when stopped.
    bool WaitForNextReading();
    bool WaitForCommandSlot();

    std::atomic<IBalanceDriverEvents*> m_sink;
    ISerialPort* m_port = nullptr;
    QString m_name;
    int m_balanceType = 1;
    BalanceLineAssembler m_assembler;
    std::atomic<std::int64_t> m_lastReceiveMs{0};

    // Pacing of the driver thread.
    std::mutex m_sampleMutex;
    std::condition_variable m_sampleWake;
    std::atomic<bool> m_sampling{false};
    bool m_wakeRequested = false;
    int m_samplePeriodSeconds = 0;
    std::int64_t m_nextDeadlineMs = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};

    std::mutex m_readingsMutex;
    QVector<double> m_readings;

    // One command at a time, 200 ms apart.
    std::mutex m_commandMutex;
    std::int64_t m_lastCommandMs = INT64_MIN / 2;

    // Where the next line goes while a command waits for its reply.
    std::mutex m_replyMutex;
    std::condition_variable m_replyArrived;
    QString* m_replySlot = nullptr;
    bool m_replyFilled = false;
    QString m_lastAdamLine;
};
