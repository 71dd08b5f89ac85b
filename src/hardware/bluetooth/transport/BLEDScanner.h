#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "hardware/bluetooth/transport/BgLibPacket.h"
#include "hardware/bluetooth/transport/ProcessWideScanner.h"
#include "hardware/bluetooth/transport/ZBLEScanner.h"
#include "hardware/wired/serial/JoinableThread.h"

class BLEDDevice;
class ISerialPort;

// The scanner over the USB BLE dongle, which speaks BGLib on a serial line.
// It owns the line and sends the dongle's commands, one at a time, for
// itself and its devices (BLEDDevice); a receive thread reads the packets,
// answers the waiting command and queues the events for an event thread,
// which hands them to the device they concern; a short active-scan phase
// asks advertisers for their complete names.
class BLEDScanner final : public ZBLEScanner, public ProcessWideScanner<BLEDScanner> {
public:
    // How the scanner finds and opens the dongle's line: by default the
    // computer's serial line of the dongle's USB id.
    struct DongleLine {
        std::function<QString()> findPortName;
        std::function<std::unique_ptr<ISerialPort>()> makePort;
    };
    static constexpr int CommandResponseWaitMs = 5000;
    static constexpr int ActiveScanSeconds = 5;

    BLEDScanner();
    explicit BLEDScanner(DongleLine line);
    ~BLEDScanner() override;
    BLEDScanner(const BLEDScanner&) = delete;
    BLEDScanner& operator=(const BLEDScanner&) = delete;

    // Opens the dongle's line (starting the threads) and scans passively;
    // false without a dongle.
    bool StartScan() override;
    // True.
    bool StopScan() override;
    bool Advertise(const QString& text) override;
    void GetDeviceList(QVector<BLEDeviceSummary>& list) override;
    bool HasOpenPort() const override { return m_portOpen; }
    // A connected device ends its link while still listed, so that the
    // dongle's disconnection event still finds it.
    void RemoveDevice(IBLEDevice* device) override;

    // ---- Commands ----
    // Writes the packet and waits up to CommandResponseWaitMs for the
    // dongle's response; nothing without an open line.
    void BgLibOutput(const quint8* header, int headerLength, const quint8* payload, int payloadLength);
    void SendCommand(quint8 classId, quint8 messageId, const QByteArray& payload);
    // Generic discovery, and the end of the running procedure.
    void Discover();
    void EndProcedure();

    BLEDDevice* FindDeviceByAddress(const BgLib::BdAddress& address);
    BLEDDevice* FindDeviceByConnection(int connection);

    // ---- What the receive thread read (public for the fuzz target) ----
    // One whole packet, header included.
    void HandlePacket(const quint8* bytes, int size);
    // Runs the handler of one event packet, as the event thread does.
    void DispatchEvent(const QByteArray& packet);

private:
    class DongleThread final : public JoinableThread {
    public:
        explicit DongleThread(std::function<void()> body) : m_body(std::move(body)) {}

    protected:
        void RunThread() override { m_body(); }

    private:
        std::function<void()> m_body;
    };

    void ReceivePackets();
    bool OpenLine();
    void OnLineFailed();
    void ProcessEvents();
    void RunActiveScan();
    void StopThreads();
    void EndCommandWait();
    void WakeEventThread();
    void SetScanParameters(bool active);
    bool WaitForOpenLine();

    void DispatchResponse(const BgLib::Header& header, BgLib::PayloadReader payload);
    void OnScanResponse(BgLib::PayloadReader payload);
    void OnDisconnected(int connection, quint16 reason);
    void NoteSpecialDevice();
    // With devicesMutex held.
    BLEDDevice* FindDeviceByAddressLocked(const BgLib::BdAddress& address) const;

    const DongleLine m_line;
    std::mutex m_outputMutex;
    std::unique_ptr<ISerialPort> m_port;
    std::atomic<bool> m_portOpen{false};
    QString m_portName;
    std::atomic<bool> m_stopThreads{false};
    std::atomic<bool> m_threadsRunning{false};

    std::mutex m_responseMutex;
    std::condition_variable m_responseArrived;
    bool m_awaitingResponse = false;

    std::mutex m_eventMutex;
    std::condition_variable m_eventQueued;
    std::deque<QByteArray> m_eventQueue;

    // Wakes the active-scan thread's one-second steps.
    std::mutex m_activeScanMutex;
    std::condition_variable m_activeScanWake;
    std::atomic<int> m_activeScanCountdown{0};
    std::atomic<bool> m_specialDeviceSeen{false};

    DongleThread m_receiveThread{[this] { ReceivePackets(); }};
    DongleThread m_eventThread{[this] { ProcessEvents(); }};
    DongleThread m_activeScanThread{[this] { RunActiveScan(); }};
};
