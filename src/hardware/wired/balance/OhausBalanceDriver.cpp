/*
 * Drives a balance over a serial port or, when no port is set, over Bluetooth LE, and collects its
 * readings in grams. Connect settles the link and the balance type, then starts a thread that
 * waits for each sampling deadline, takes a reading and stores it until TakeSamples fetches it.
 * Received bytes are cut into lines, which answer the command in flight or, for type 3, replace
 * the last line kept. Command, reply, sampling and reading state each have a mutex, and
 * StopThreads wakes and joins the thread before it closes the port or releases the device.
 */
#include "hardware/wired/balance/OhausBalanceDriver.h"

#include <QtCore/QDebug>

#include "hardware/bluetooth/IBLEScanner.h"
#include "hardware/wired/balance/BalanceReading.h"
#include "platform/clock/ClockWaits.h"

namespace {

struct BalanceLineSettings {
    int baud;
    int parity;
    int dataBits;
    int stopBits;
    // Appended to a command sent over the serial port; empty for type 3, to which SendCommand
    // sends nothing.
    const char* terminator;
};

// Indexed by balance type; type 0 is refused before.
constexpr BalanceLineSettings kBalanceLineSettings[] = {
    {0, 0, 0, 0, ""},
    {2400, 0, 7, 2, "\r"},
    {9600, 0, 8, 1, "\r\n"},
    {4800, 0, 8, 1, ""},
};

constexpr int kAdamType = 3;
// Every balance over Bluetooth LE speaks as an Ohaus balance on a 6015 cable.
constexpr int kBleBalanceType = 2;
const char* const kBleCommandTerminator = "\r\n";

// The system's scanner first, then the dongle's; the device comes claimed.
IBLEDevice* FindBalanceBleDevice(const QString& name)
{
    IBLEDevice* device = nullptr;
    if (IBLEScanner* windows = BLEScanners::Windows())
        device = windows->FindDevice(name);
    if (device == nullptr)
        if (IBLEScanner* dongle = BLEScanners::Dongle())
            device = dongle->FindDevice(name);
    return device;
}

}  // namespace

OhausBalanceDriver::OhausBalanceDriver(IBalanceDriverEvents* sink) : m_sink(sink) {}

OhausBalanceDriver::~OhausBalanceDriver()
{
    StopThreads(false);
}

// The result is also the index into kBalanceLineSettings, so a new type needs a row there. An
// identifier that matches none gives 0, which Connect refuses.
int OhausBalanceDriver::BalanceTypeFromHardwareId(const QString& hardwareId)
{
    if (hardwareId.contains(QLatin1String("FTDIBUS\\COMPORT&VID_0403&PID_6001")))
        return 1;
    if (hardwareId.contains(QLatin1String("FTDIBUS\\COMPORT&VID_0403&PID_6015")))
        return 2;
    if (hardwareId.contains(QLatin1String("VID_1A86&PID_7523")))
        return kAdamType;
    return 0;
}

// The port is not owned: StopThreads, and so the destructor, still closes it, so it must live
// until then. Null makes Connect take the Bluetooth LE path.
void OhausBalanceDriver::SetSerialPort(ISerialPort* port)
{
    m_port = port;
    m_name = port != nullptr ? port->GetPortName() : QString();
}

bool OhausBalanceDriver::Connect(const QString& name)
{
    if (m_port == nullptr)
        return ConnectBleDevice(name);
    // A port that is already open is used as it is. Each failure from here on goes through
    // Disconnect, which closes the port again.
    if (!m_port->IsOpen() && !m_port->Open()) {
        qDebug().noquote() << QStringLiteral("Ohaus balance failed to open COM port");
        Disconnect();
        return false;
    }
    m_balanceType = BalanceTypeFromHardwareId(m_port->GetHardwareId());
    if (m_balanceType == 0) {
        qDebug().noquote() << QStringLiteral("Unknown balance type");
        Disconnect();
        return false;
    }
    const BalanceLineSettings& line = kBalanceLineSettings[m_balanceType];
    if (!m_port->Configure(line.baud, line.parity, line.dataBits, line.stopBits)) {
        qDebug().noquote() << (m_balanceType == kAdamType ? QStringLiteral("Adam balance failed to set port params")
                                                          : QStringLiteral("Ohaus balance failed to set port params"));
        Disconnect();
        return false;
    }
    // Started only once the type is known, because OnLine uses the type to decide what to do with
    // a line.
    m_port->StartReceiveThread(this);
    StartThread();
    return true;
}

bool OhausBalanceDriver::ConnectBleDevice(const QString& name)
{
    m_name = name;
    IBLEDevice* device = FindBalanceBleDevice(name);
    if (device == nullptr) {
        qDebug().noquote() << QStringLiteral("OhausBalanceDriver failed to find BLE device for ") + name;
        return false;
    }
    // The device came claimed, so the failure path has to clear the claim as well as the driver.
    if (!device->Connect(BleConnectTimeoutMs)) {
        device->SetDriver(nullptr);
        device->claimed = false;
        qDebug().noquote() << QStringLiteral("OhausBalanceDriver failed to connect to ") + name;
        return false;
    }
    m_balanceType = kBleBalanceType;
    // Stored before the driver is set, so that a disconnection reported right away finds a device
    // to release.
    m_device = device;
    device->SetDriver(this);
    device->EnableNotifications(BleBalanceCharacteristicId, true);
    device->claimed = false;
    m_lastReceiveMs = Platform::NowMilliseconds();
    StartThread();
    return true;
}

void OhausBalanceDriver::StartThread()
{
    // Cleared before the start: a flag left set by an earlier stop would end RunThread's loop at
    // once.
    m_stop = false;
    start(QThread::InheritPriority);
    m_connected = true;
}

bool OhausBalanceDriver::Disconnect()
{
    StopThreads(true);
    return true;
}

void OhausBalanceDriver::ReleaseBleDevice(bool closeLink)
{
    // Whoever takes the device lets it go: the stop or its disconnection.
    IBLEDevice* device = m_device.exchange(nullptr);
    if (device == nullptr)
        return;
    // Let go of first, so a requested disconnection is not reported back as
    // a lost link.
    device->SetDriver(nullptr);
    if (closeLink)
        device->Disconnect();
}

void OhausBalanceDriver::StopThreads(bool closeLink)
{
    m_stop = true;
    m_connected = false;
    {
        // Set under the mutex, so the thread cannot test the flag, miss the notification and then
        // fall asleep.
        std::lock_guard<std::mutex> lock(m_sampleMutex);
        m_wakeRequested = true;
    }
    m_sampleWake.notify_all();
    {
        // The empty locked block is needed: m_stop is set without this mutex, and taking it makes
        // sure that a waiter which saw the old value is already asleep when the notification
        // comes.
        std::lock_guard<std::mutex> lock(m_replyMutex);
    }
    m_replyArrived.notify_all();
    // Every wait of the thread ends on the stop, so it is joined for as long
    // as it takes, and before the port closes under a command it sends.
    Join();
    if (m_port != nullptr) {
        m_port->WaitReceiveThread();
        m_port->ClosePort();
    }
    ReleaseBleDevice(closeLink);
}

QString OhausBalanceDriver::GetName() const
{
    if (m_port == nullptr)
        return m_name;
    return m_balanceType == kAdamType ? QStringLiteral("ADAM Balance") : QStringLiteral("Ohaus Balance");
}

// The wake request makes the thread take one reading at once, and the deadline sets the next. With
// an effective period of 5 s started at 10000 ms, readings fall due at once, at 15000 and at
// 20000.
bool OhausBalanceDriver::StartSampling(int periodSeconds)
{
    {
        std::lock_guard<std::mutex> lock(m_sampleMutex);
        m_sampling = true;
        m_samplePeriodSeconds = std::max(periodSeconds, ShortestPeriodSeconds);
        m_nextDeadlineMs = Platform::NowMilliseconds() + std::int64_t(m_samplePeriodSeconds) * 1000;
        m_wakeRequested = true;
    }
    m_sampleWake.notify_all();
    m_lastReceiveMs = Platform::NowMilliseconds();
    return true;
}

bool OhausBalanceDriver::StopSampling()
{
    // The thread is not woken: when its pending wait ends it finds sampling off, takes no reading
    // and then sleeps without a deadline.
    m_sampling = false;
    return true;
}

// Appends to what the caller already holds and leaves the store empty, so a reading is handed out
// once.
void OhausBalanceDriver::TakeSamples(QVector<double>& readings)
{
    // Swapped out rather than shared: the copy-on-write count of a shared
    // vector would be touched by both threads.
    QVector<double> taken;
    {
        std::lock_guard<std::mutex> lock(m_readingsMutex);
        taken.swap(m_readings);
    }
    readings += taken;
}

std::optional<double> OhausBalanceDriver::GetReading()
{
    // Type 3 is not asked: its latest line is parsed, again if no newer one has come. Before the
    // first line the text is empty and gives no reading.
    if (m_balanceType == kAdamType) {
        QString line;
        {
            std::lock_guard<std::mutex> lock(m_replyMutex);
            line = m_lastAdamLine;
        }
        return ParseBalanceReading(line);
    }
    QString reply;
    if (!SendCommand(QStringLiteral("P"), &reply))
        return std::nullopt;
    return ParseBalanceReading(reply);
}

// Sleeps until CommandSpacingMs after the last command, or until a stop, in which case it returns
// false and nothing is sent.
bool OhausBalanceDriver::WaitForCommandSlot()
{
    std::unique_lock<std::mutex> lock(m_replyMutex);
    Platform::WaitUntilMilliseconds(m_replyArrived, lock, m_lastCommandMs + CommandSpacingMs, [this] { return m_stop.load(); });
    return !m_stop;
}

bool OhausBalanceDriver::SendCommand(const QString& command, QString* reply)
{
    // Held through write and reply, because there is one reply slot and a second command would
    // take it over. m_replyMutex is free during the write, so OnLine can deliver meanwhile.
    std::lock_guard<std::mutex> commandLock(m_commandMutex);
    if (!WaitForCommandSlot() || m_balanceType == kAdamType)
        return false;
    {
        // Registered before the command goes out, so a quick reply is kept.
        std::lock_guard<std::mutex> lock(m_replyMutex);
        m_replySlot = reply;
        m_replyFilled = false;
    }
    // Taken before the write: once the balance has the command, the time
    // that spaces the next one is already set.
    m_lastCommandMs = Platform::NowMilliseconds();
    const bool sent = WriteCommand(command);
    std::unique_lock<std::mutex> lock(m_replyMutex);
    bool answered = true;
    if (sent && reply != nullptr) {
        // A stop ends the wait too, so m_replyFilled is tested again to tell an answer from a
        // stop. Without a reply pointer the result is just whether the write succeeded.
        answered = Platform::WaitUntilMilliseconds(m_replyArrived, lock, m_lastCommandMs + ReplyTimeoutMs,
                                        [this] { return m_replyFilled || m_stop.load(); }) &&
                   m_replyFilled;
        if (!answered && !m_stop)
            qDebug().noquote() << QStringLiteral("Timed out waiting for Ohaus response");
    }
    // Cleared under the lock, since reply usually points to the caller's local: a late line must
    // not be written there after the return.
    m_replySlot = nullptr;
    return sent && answered;
}

bool OhausBalanceDriver::WriteCommand(const QString& command)
{
    if (IBLEDevice* device = m_device) {
        const QByteArray bytes = (command + QLatin1String(kBleCommandTerminator)).toUtf8();
        return device->SendData(BleBalanceCharacteristicId, reinterpret_cast<const quint8*>(bytes.constData()),
                                bytes.size());
    }
    // Reached with no port when the Bluetooth LE device has been released; the command then fails.
    if (m_port == nullptr)
        return false;
    // Command "P" goes out as "P\r" for type 1 and as "P\r\n" for type 2.
    const QByteArray bytes = (command + QLatin1String(kBalanceLineSettings[m_balanceType].terminator)).toUtf8();
    return m_port->WriteData(bytes.constData(), static_cast<unsigned>(bytes.size()));
}

void OhausBalanceDriver::FeedLineBytes(const char* data, int length)
{
    m_assembler.Feed(data, length, [this](const QString& line) { OnLine(line); });
    m_lastReceiveMs = Platform::NowMilliseconds();
}

void OhausBalanceDriver::OnDataReceived(const char* data, int length)
{
    FeedLineBytes(data, length);
}

void OhausBalanceDriver::OnDataReceived(quint32 /*characteristicId*/, const quint8* bytes, int length)
{
    FeedLineBytes(reinterpret_cast<const char*>(bytes), length);
}

void OhausBalanceDriver::OnLine(const QString& line)
{
    {
        std::lock_guard<std::mutex> lock(m_replyMutex);
        if (m_balanceType == kAdamType)
            m_lastAdamLine = line;
        // The first line after a command is its reply; a line that comes with no slot open, or
        // after the slot is filled, is dropped.
        if (m_replySlot == nullptr || m_replyFilled)
            return;
        *m_replySlot = line.toLower();
        m_replyFilled = true;
    }
    m_replyArrived.notify_all();
}

void OhausBalanceDriver::TellLinkLost()
{
    // Serial errors come in on the port's receive thread, which Disconnect waits for, so the sink
    // must not call Disconnect from within this call.
    if (IBalanceDriverEvents* sink = m_sink)
        sink->OnBalanceLinkLost();
}

void OhausBalanceDriver::OnError(int /*code*/)
{
    TellLinkLost();
}

void OhausBalanceDriver::OnLinkError(int /*code*/)
{
    TellLinkLost();
}

void OhausBalanceDriver::OnError(quint32 /*characteristicId*/, int /*code*/)
{
    TellLinkLost();
}

void OhausBalanceDriver::OnDisconnected(int /*code*/)
{
    // The link is already down, so the device is only let go, not told to disconnect.
    ReleaseBleDevice(false);
    TellLinkLost();
}

// Returns true when a reading is due. The next deadline is counted from the last one, not from
// now, so the time a reading takes does not add up as drift.
bool OhausBalanceDriver::WaitForNextReading()
{
    std::unique_lock<std::mutex> lock(m_sampleMutex);
    const auto woken = [this] { return m_wakeRequested || m_stop.load(); };
    const auto pacing = [this] { return m_sampling && m_samplePeriodSeconds > 0; };
    if (pacing())
        Platform::WaitUntilMilliseconds(m_sampleWake, lock, m_nextDeadlineMs, woken);
    else
        m_sampleWake.wait(lock, woken);
    if (m_wakeRequested)
        // StartSampling set the next deadline itself: this reading is the
        // one taken at once.
        m_wakeRequested = false;
    else
        m_nextDeadlineMs += std::int64_t(m_samplePeriodSeconds) * 1000;
    return !m_stop && pacing();
}

void OhausBalanceDriver::RunThread()
{
    // Types 1 and 2 get one command before the first reading, without waiting for an answer; type
    // 3 gets none.
    if (m_balanceType == 1)
        SendCommand(QStringLiteral("0A"), nullptr);
    else if (m_balanceType == 2)
        SendCommand(QStringLiteral("0P"), nullptr);
    while (!m_stop) {
        if (!WaitForNextReading())
            continue;
        // A time-out or a line that does not parse stores nothing, so the store can hold fewer
        // readings than periods passed.
        if (const std::optional<double> grams = GetReading()) {
            std::lock_guard<std::mutex> lock(m_readingsMutex);
            m_readings.append(*grams);
        }
    }
}
