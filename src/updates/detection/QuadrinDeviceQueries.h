#pragma once

#include "updates/detection/IWiredDeviceQueries.h"

class FirmwarePause;
class QuadrinDriver;

// The answers of a connected wired device, asked over its link's driver.
class QuadrinDeviceQueries final : public IWiredDeviceQueries {
public:
    // The link and the pause (where the BLE chip's boot loader is waited
    // for) must outlive the queries.
    QuadrinDeviceQueries(QuadrinDriver& link, FirmwarePause& pause) : m_link(link), m_pause(pause) {}

    bool GetDeviceInfo(int value, DeviceInfo& info) override;
    int GetHardwareGeneration() override;
    // 0 when the device does not answer.
    int GetCpldVersion(int value) override;
    bool GetQvxVersions(std::array<quint32, 3>& words) override;
    bool OpenFile(const QString& path) override;
    quint32 GetBleChipId() override;

private:
    QuadrinDriver& m_link;
    FirmwarePause& m_pause;
};
