#pragma once

#include <QtCore/QString>

#include <memory>
#include <mutex>

#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/wired/usb/UsbDriver.h"

// A device family normally driven over USB (a spectrometer, the smaller
// universal interface) reached over Bluetooth LE: its vendor requests are
// tunnelled by the sensor protocol, so the family's USB code runs
// unchanged. Bulk pipes do not exist on this link. A failed request is tried
// three times; after the third failure the radio device is disconnected, so
// that the next scan of its manager removes the driver. A device's non-zero
// status is final.
class BleUsbDriver : public UsbDriver, public IQuarvoBLEDriverEvents {
public:
    static constexpr int SpectrometerProductId = 32;
    static constexpr int UniversalInterfaceProductId = 14;

    BleUsbDriver();
    ~BleUsbDriver() override;
    BleUsbDriver(const BleUsbDriver&) = delete;
    BleUsbDriver& operator=(const BleUsbDriver&) = delete;

    // Connects the named radio device; the product comes from its name
    // ("Spectrometer" or "460 Interface", in any case). False, with no
    // protocol driver left, when it does not connect or names neither.
    bool Open(const QString& deviceName);
    // The radio device is there and connected.
    bool IsLinkConnected();
    // Makes the protocol driver its device's receiver again (a driver back
    // from its manager's stash).
    void Reclaim();

    int GetVendorId() const override;
    // -1 before a successful Open.
    int GetProductId() const override { return m_productId; }
    bool IsHighSpeed() const override { return false; }
    // The radio device's name used to open it; empty while closed.
    QString GetDeviceName() const override;
    int GetConnectionType() const override { return 2; }

    bool VendorRequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer, int length,
                         int* actual) override;
    bool VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void* data,
                          int length) override;

private:
    // Runs one tunnelled request up to three times; name is the operation
    // for the failure message.
    template <typename Request>
    bool Retried(const char* name, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                 Request&& send);

    int m_productId = -1;
    std::unique_ptr<QuarvoBLEDriver> m_protocol;
    std::mutex m_requestMutex;
};
