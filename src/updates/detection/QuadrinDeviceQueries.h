#pragma once

#include "updates/detection/IWiredDeviceQueries.h"

class QuadrinDriver;

// The answers of a connected wired device, asked over its link's driver.
class QuadrinDeviceQueries final : public IWiredDeviceQueries {
public:
    // The link must outlive the queries.
    explicit QuadrinDeviceQueries(QuadrinDriver& link) : m_link(link) {}

    bool GetDeviceInfo(int value, DeviceInfo& info) override;
    int GetHardwareGeneration() override;
    // 0 when the device does not answer.
    int GetCpldVersion(int value) override;
    bool GetQvxVersions(std::array<quint32, 3>& words) override;
    bool OpenFile(const QString& path) override;

private:
    QuadrinDriver& m_link;
};
