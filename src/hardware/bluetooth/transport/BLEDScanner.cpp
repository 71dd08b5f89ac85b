#include "hardware/bluetooth/transport/BLEDScanner.h"

#include <memory>
#include <mutex>

namespace {

std::mutex g_dongleScannerMutex;
std::unique_ptr<BLEDScanner> g_dongleScanner;

}  // namespace

BLEDScanner& BLEDScanner::Instance()
{
    std::lock_guard<std::mutex> lock(g_dongleScannerMutex);
    if (g_dongleScanner == nullptr)
        g_dongleScanner = std::make_unique<BLEDScanner>();
    return *g_dongleScanner;
}

void BLEDScanner::DestroyInstance()
{
    std::unique_ptr<BLEDScanner> scanner;
    {
        std::lock_guard<std::mutex> lock(g_dongleScannerMutex);
        scanner = std::move(g_dongleScanner);
    }
}

bool BLEDScanner::StartScan()
{
    return false;
}

bool BLEDScanner::Advertise(const QString&)
{
    return false;
}

void BLEDScanner::GetDeviceList(QVector<BLEDeviceSummary>& list)
{
    // No dongle, so no device of its own: the entries already there stay
    // sorted as the caller's other scanner left them.
    SortByName(list);
}
