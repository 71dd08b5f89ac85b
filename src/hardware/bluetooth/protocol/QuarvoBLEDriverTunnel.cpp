#include "hardware/bluetooth/QuarvoBLEDriver.h"

// The tunnel writes its own packets; the whole request holds the command
// lock so no command exchange interleaves with it.

int QuarvoBLEDriver::UsbVendorRequestIn(quint8 request, quint16 value, quint16 index, quint8* buffer, int length,
                                        int* actual)
{
    std::lock_guard<std::mutex> locker(m_commandMutex);
    if (actual != nullptr)
        *actual = 0;
    if (m_device.load() == nullptr)
        return -1;
    return m_tunnel.RequestIn(request, value, index, buffer, length, actual);
}

int QuarvoBLEDriver::UsbVendorRequestOut(quint8 request, quint16 value, quint16 index, const quint8* data,
                                         int length)
{
    std::lock_guard<std::mutex> locker(m_commandMutex);
    if (m_device.load() == nullptr)
        return -1;
    return m_tunnel.RequestOut(request, value, index, data, length);
}
