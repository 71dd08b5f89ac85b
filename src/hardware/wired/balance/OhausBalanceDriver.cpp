#include "hardware/wired/balance/OhausBalanceDriver.h"

#include <QtCore/QDebug>

#include "hardware/wired/balance/BalanceReading.h"
#include "hardware/wired/serial/ClockWait.h"

namespace {

struct BalanceLineSettings {
    int baud;
    int parity;
    int dataBits;
    int stopBits;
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

}  // namespace

OhausBalanceDriver::OhausBalanceDriver(IBalanceDriverEvents* sink) : m_sink(sink) {}

OhausBalanceDriver::~OhausBalanceDriver()
{
    StopThreads();
}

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

void OhausBalanceDriver::SetSerialPort(ISerialPort* port)
{
    m_port = port;
    m_name = port != nullptr ? port->GetPortName() : QString();
}

bool OhausBalanceDriver::Connect(const QString& name)
{
    if (m_port == nullptr) {
        m_name = name;
        // The BLE device face has no notifications yet to carry the lines.
        qDebug().noquote() << QStringLiteral("OhausBalanceDriver failed to find BLE device for ") + name;
        return false;
    }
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
    m_stop = false;
    m_port->StartReceiveThread(this);
    start(QThread::InheritPriority);
    m_connected = true;
    return true;
}

bool OhausBalanceDriver::Disconnect()
{
    StopThreads();
    return true;
}

void OhausBalanceDriver::StopThreads()
{
    m_stop = true;
    m_connected = false;
    {
        std::lock_guard<std::mutex> lock(m_sampleMutex);
        m_wakeRequested = true;
    }
    m_sampleWake.notify_all();
    {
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
}

QString OhausBalanceDriver::GetName() const
{
    if (m_port == nullptr)
        return m_name;
    return m_balanceType == kAdamType ? QStringLiteral("ADAM Balance") : QStringLiteral("Ohaus Balance");
}

bool OhausBalanceDriver::StartSampling(int periodSeconds)
{
    {
        std::lock_guard<std::mutex> lock(m_sampleMutex);
        m_sampling = true;
        m_samplePeriodSeconds = std::max(periodSeconds, ShortestPeriodSeconds);
        m_nextDeadlineMs = ClockWait::NowMs() + std::int64_t(m_samplePeriodSeconds) * 1000;
        m_wakeRequested = true;
    }
    m_sampleWake.notify_all();
    m_lastReceiveMs = ClockWait::NowMs();
    return true;
}

bool OhausBalanceDriver::StopSampling()
{
    m_sampling = false;
    return true;
}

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

bool OhausBalanceDriver::WaitForCommandSlot()
{
    std::unique_lock<std::mutex> lock(m_replyMutex);
    ClockWait::WaitUntil(m_replyArrived, lock, m_lastCommandMs + CommandSpacingMs, [this] { return m_stop.load(); });
    return !m_stop;
}

bool OhausBalanceDriver::SendCommand(const QString& command, QString* reply)
{
    std::lock_guard<std::mutex> commandLock(m_commandMutex);
    if (!WaitForCommandSlot() || m_port == nullptr || m_balanceType == kAdamType)
        return false;
    const QByteArray bytes = (command + QLatin1String(kBalanceLineSettings[m_balanceType].terminator)).toUtf8();
    {
        // Registered before the command goes out, so a quick reply is kept.
        std::lock_guard<std::mutex> lock(m_replyMutex);
        m_replySlot = reply;
        m_replyFilled = false;
    }
    const bool sent = m_port->WriteData(bytes.constData(), static_cast<unsigned>(bytes.size()));
    m_lastCommandMs = ClockWait::NowMs();
    std::unique_lock<std::mutex> lock(m_replyMutex);
    bool answered = true;
    if (sent && reply != nullptr) {
        answered = ClockWait::WaitUntil(m_replyArrived, lock, m_lastCommandMs + ReplyTimeoutMs,
                                        [this] { return m_replyFilled || m_stop.load(); }) &&
                   m_replyFilled;
        if (!answered && !m_stop)
            qDebug().noquote() << QStringLiteral("Timed out waiting for Ohaus response");
    }
    m_replySlot = nullptr;
    return sent && answered;
}

void OhausBalanceDriver::OnDataReceived(const char* data, int length)
{
    m_assembler.Feed(data, length, [this](const QString& line) { OnLine(line); });
    m_lastReceiveMs = ClockWait::NowMs();
}

void OhausBalanceDriver::OnLine(const QString& line)
{
    {
        std::lock_guard<std::mutex> lock(m_replyMutex);
        if (m_balanceType == kAdamType)
            m_lastAdamLine = line;
        if (m_replySlot == nullptr || m_replyFilled)
            return;
        *m_replySlot = line.toLower();
        m_replyFilled = true;
    }
    m_replyArrived.notify_all();
}

void OhausBalanceDriver::OnError(int /*code*/)
{
    if (IBalanceDriverEvents* sink = m_sink)
        sink->OnBalanceLinkLost();
}

bool OhausBalanceDriver::WaitForNextReading()
{
    std::unique_lock<std::mutex> lock(m_sampleMutex);
    const auto woken = [this] { return m_wakeRequested || m_stop.load(); };
    const auto pacing = [this] { return m_sampling && m_samplePeriodSeconds > 0; };
    if (pacing())
        ClockWait::WaitUntil(m_sampleWake, lock, m_nextDeadlineMs, woken);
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
    if (m_balanceType == 1)
        SendCommand(QStringLiteral("0A"), nullptr);
    else if (m_balanceType == 2)
        SendCommand(QStringLiteral("0P"), nullptr);
    while (!m_stop) {
        if (!WaitForNextReading())
            continue;
        if (const std::optional<double> grams = GetReading()) {
            std::lock_guard<std::mutex> lock(m_readingsMutex);
            m_readings.append(*grams);
        }
    }
}
