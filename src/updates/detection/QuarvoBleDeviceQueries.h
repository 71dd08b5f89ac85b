#pragma once

#include "updates/detection/IBleDeviceQueries.h"

class QuarvoBLEDriver;

// The answers of a connected wireless device, asked over its BLE driver.
class QuarvoBleDeviceQueries final : public IBleDeviceQueries {
public:
    // The driver must outlive the queries.
    explicit QuarvoBleDeviceQueries(QuarvoBLEDriver& driver) : m_driver(driver) {}

    bool GetFirmwareVersion(int& major, int& minor, QString& text) override;
    int GetChipGeneration() override;
    int GetDeviceTypeId() override;

private:
    QuarvoBLEDriver& m_driver;
};
