/*
 * Runs one shared scanner whose thread refreshes the device list pass by pass while callers take
 * copies of it. m_mutex guards the list; m_sleepMutex and m_stopWake serve only the pause between
 * passes. While the thread is stopped, a query runs a quick pass on the caller's own thread.
 */
#include "hardware/wired/serial/ClassicBTScanner.h"

#include <algorithm>

#include "hardware/wired/serial/BTSocket.h"
#include "platform/clock/ClockWaits.h"

namespace {

ClassicBTScanner* g_classicScanner = nullptr;
std::mutex g_classicScannerMutex;

}  // namespace

ClassicBTScanner& ClassicBTScanner::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_classicScannerMutex);
    if (g_classicScanner == nullptr)
        g_classicScanner = new ClassicBTScanner;
    return *g_classicScanner;
}

void ClassicBTScanner::DestroyInstance()
{
    std::lock_guard<std::mutex> lock(g_classicScannerMutex);
    delete g_classicScanner;
    g_classicScanner = nullptr;
}

ClassicBTScanner::~ClassicBTScanner()
{
    StopThread();
}

void ClassicBTScanner::StopThread()
{
    Stop();
    Join();
}

bool ClassicBTScanner::Start()
{
    // QThread ignores start() on a running thread, so the old run is joined first. m_stop is
    // cleared only after that, or the old run could miss its stop.
    StopThread();
    m_stop = false;
    start(QThread::InheritPriority);
    return true;
}

void ClassicBTScanner::Stop()
{
    {
        // Set under the sleep mutex so that the notification cannot fall between RunThread's check
        // of m_stop and its wait.
        std::lock_guard<std::mutex> lock(m_sleepMutex);
        m_stop = true;
    }
    m_stopWake.notify_all();
}

bool ClassicBTScanner::IsListedName(const QString& name)
{
    if (name.contains(QLatin1String("ADAM ")))
        return true;
    if (name.size() < 10)
        return false;
    // "Unit-A1xyz5" passes: its last six are "A1xyz5", and the three characters in the middle are
    // not checked.
    const QString tail = name.right(6);
    return !tail[0].isDigit() && tail[1].isDigit() && tail[5].isDigit();
}

void ClassicBTScanner::ScanDevices(int multiplier) const
{
    Platform::ClassicRadio& radio = Platform::CurrentClassicRadio();
    if (!radio.HasRadio())
        return;
    const std::vector<Platform::ClassicDevice> found = radio.Discover(multiplier * InquiryUnitMs);
    // Taken only after discovery, so readers wait for the filtering and not for the inquiry.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.clear();
    for (const Platform::ClassicDevice& device : found)
        if (IsListedName(device.name))
            m_devices.push_back({device.name, device});
}

std::vector<BTDeviceRecord> ClassicBTScanner::GetDeviceRecords() const
{
    if (!isRunning())
        ScanDevices(0);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices;
}

void ClassicBTScanner::GetDevices(std::vector<ClassicBluetoothDevice>& devices) const
{
    // Appends without clearing the caller's vector; the sort below also covers entries that were
    // already there.
    for (const BTDeviceRecord& record : GetDeviceRecords())
        if (record.device.paired)
            devices.push_back({record.name, 0, true, record.device.connected});
    std::sort(devices.begin(), devices.end(), [](const ClassicBluetoothDevice& a, const ClassicBluetoothDevice& b) {
        if (a.authenticated != b.authenticated)
            return a.authenticated;
        return a.name < b.name;
    });
}

std::unique_ptr<ISerialPort> ClassicBTScanner::CreateSerialPort() const
{
    return std::make_unique<BTSocket>();
}

void ClassicBTScanner::RunThread()
{
    ScanDevices(0);
    while (!m_stop) {
        ScanDevices(InquiryMultiplier);
        std::unique_lock<std::mutex> lock(m_sleepMutex);
        Platform::WaitUntilMilliseconds(m_stopWake, lock, Platform::NowMilliseconds() + PassSpacingMs, [this] { return m_stop.load(); });
    }
}
