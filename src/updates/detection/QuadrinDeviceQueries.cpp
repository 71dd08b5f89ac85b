#include "updates/detection/QuadrinDeviceQueries.h"

#include <cstring>

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "updates/programmer/QuadrinProgrammer.h"

namespace {

// The text room detection asks for; the device sends at most 61 bytes.
constexpr int kDeviceInfoTextBytes = 64;

}  // namespace

bool QuadrinDeviceQueries::GetDeviceInfo(int value, DeviceInfo& info)
{
    char text[kDeviceInfoTextBytes + 1] = {};
    if (!m_link.GetDeviceInfo(info.major, info.minor, text, kDeviceInfoTextBytes, value))
        return false;
    // Only as far as it arrived: the buffer starts zeroed and keeps its end.
    info.text = QString::fromLatin1(text, int(strnlen(text, kDeviceInfoTextBytes)));
    return true;
}

int QuadrinDeviceQueries::GetHardwareGeneration()
{
    return m_link.GetHardwareGeneration();
}

int QuadrinDeviceQueries::GetCpldVersion(int value)
{
    int version = 0;
    return m_link.ReadVersionWord(value, version) ? version : 0;
}

bool QuadrinDeviceQueries::GetQvxVersions(std::array<quint32, 3>& words)
{
    int main = 0;
    int logic = 0;
    int power = 0;
    const bool answered = m_link.ReadComponentVersions(main, logic, power);
    words = {quint32(main), quint32(logic), quint32(power)};
    return answered;
}

bool QuadrinDeviceQueries::OpenFile(const QString& path)
{
    const int handle = m_link.OpenFile(path, 0, 0, 0);
    if (handle == 0)
        return false;
    m_link.CloseFile(handle);
    return true;
}

quint32 QuadrinDeviceQueries::GetBleChipId()
{
    QuadrinProgrammer programmer(m_pause);
    programmer.SetLink(&m_link);
    return programmer.GetCC26xxChipId();
}
