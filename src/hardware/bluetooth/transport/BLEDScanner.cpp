#include "hardware/bluetooth/transport/BLEDScanner.h"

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
