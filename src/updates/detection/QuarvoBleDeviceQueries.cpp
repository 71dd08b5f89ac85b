#include "updates/detection/QuarvoBleDeviceQueries.h"

#include "hardware/bluetooth/QuarvoBLEDriver.h"

bool QuarvoBleDeviceQueries::GetFirmwareVersion(int& major, int& minor, QString& text)
{
    return m_driver.GetFirmwareVersion(major, minor, &text);
}

int QuarvoBleDeviceQueries::GetChipGeneration()
{
    return m_driver.GetFirmwareGeneration();
}

int QuarvoBleDeviceQueries::GetDeviceTypeId()
{
    return m_driver.GetDeviceTypeId();
}
