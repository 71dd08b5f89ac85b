#include "hardware/wired/usb/UsbDriver.h"

#include <QtCore/QDebug>

#include <algorithm>

namespace {

constexpr std::uint8_t kProductIdRequest = 0xED;
// The adapter's loader (the EZ-USB convention): request 0xA0 writes its data
// at the address given as the value; the CPU control register holds the
// controller in reset while its program is written.
constexpr std::uint8_t kLoaderWriteRequest = 0xA0;
constexpr std::uint16_t kLoaderCpuControlAddress = 0x7F92;
constexpr int kLoaderChunkBytes = 1000;

}  // namespace

bool UsbDriver::VendorRequestIn(std::uint8_t, std::uint16_t, std::uint16_t, void*, int, int*)
{
    return false;
}

bool UsbDriver::VendorRequestOut(std::uint8_t, std::uint16_t, std::uint16_t, const void*, int)
{
    return false;
}

bool UsbDriver::ReadPipe(std::uint8_t, void*, int, int*)
{
    return false;
}

bool UsbDriver::WritePipe(std::uint8_t, const void*, int, int*)
{
    return false;
}

bool UsbDriver::ResetPipe(std::uint8_t)
{
    return false;
}

bool UsbDriver::AbortPipe(std::uint8_t)
{
    return false;
}

bool UsbDriver::SetPipeTimeout(std::uint8_t, int)
{
    return false;
}

int UsbDriver::QueryProductId()
{
    std::uint8_t answer[4] = {};
    int actual = 0;
    if (!VendorRequestIn(kProductIdRequest, 0, 0, answer, 2, &actual) || actual != 2)
        return -1;
    return answer[0] | (answer[1] << 8);
}

bool UsbDriver::DownloadLinkFirmware(const QByteArray& image)
{
    // An image reaching the CPU control register would overwrite it while
    // loading; an empty one would start nothing.
    if (image.isEmpty() || image.size() > kLoaderCpuControlAddress) {
        qWarning().noquote() << QStringLiteral("UsbDriver::DownloadLinkFirmware: refused an image of %1 bytes")
                                    .arg(image.size());
        return false;
    }
    const std::uint8_t holdInReset = 0x01;
    if (!VendorRequestOut(kLoaderWriteRequest, kLoaderCpuControlAddress, 0, &holdInReset, 1))
        return false;
    for (int offset = 0; offset < image.size(); offset += kLoaderChunkBytes) {
        const int length = std::min(kLoaderChunkBytes, int(image.size()) - offset);
        if (!VendorRequestOut(kLoaderWriteRequest, std::uint16_t(offset), 0, image.constData() + offset, length))
            return false;
    }
    // The controller leaves the bus as it starts its program, so this
    // request's answer says nothing.
    const std::uint8_t release = 0x00;
    VendorRequestOut(kLoaderWriteRequest, kLoaderCpuControlAddress, 0, &release, 1);
    return true;
}

UsbDriver& UsbDriver::Null()
{
    static UsbDriver nullDriver;
    return nullDriver;
}
