#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

// One connection to a USB device, whatever carries it (a cable, a wireless
// link, a tunnel). Protocol drivers talk to their devices only through this
// face, so each works over every family. The base is the null driver: every
// transfer fails and every query answers its empty value, so a user may hold
// it while no device is attached. Drivers belong to their manager; a
// protocol driver never deletes the one it was given.
class UsbDriver {
public:
    virtual ~UsbDriver() = default;

    virtual int GetVendorId() const { return 0; }
    virtual int GetProductId() const { return 0; }
    virtual bool IsHighSpeed() const { return false; }
    // The text by which the device is found again ("USB:" and a hexadecimal
    // identity on a direct cable).
    virtual QString GetDeviceName() const { return {}; }
    // The product string the device reports; empty where the family cannot
    // read it or the device names none.
    virtual QString GetProductString() const { return {}; }
    // 0 none, 1 a USB cable, 2 a wireless link.
    virtual int GetConnectionType() const { return 0; }
    // The bus's frame counter (one count a millisecond); -1 for a driver
    // that cannot read it.
    virtual int GetCurrentFrameNumber() const { return -1; }

    // A vendor control transfer on endpoint 0, device to host. `actual`
    // (may be null) receives the bytes moved when it succeeds.
    virtual bool VendorRequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer,
                                 int length, int* actual);
    // The same host to device; `data` may be null when `length` is 0.
    virtual bool VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void* data,
                                  int length);
    // One bulk transfer on the endpoint with that address (0x80 set for IN).
    virtual bool ReadPipe(std::uint8_t endpoint, void* buffer, int length, int* actual);
    virtual bool WritePipe(std::uint8_t endpoint, const void* data, int length, int* actual);
    virtual bool ResetPipe(std::uint8_t endpoint);
    // Ends the endpoint's pending transfers (a reader blocked in ReadPipe
    // returns).
    virtual bool AbortPipe(std::uint8_t endpoint);
    virtual bool SetPipeTimeout(std::uint8_t endpoint, int milliseconds);
    // A driver on which a second thread may block in transfers while others
    // keep using this one; owned by this driver. The driver itself unless
    // the family needs a second handle.
    virtual UsbDriver* GetSecondaryDriver() { return this; }

    // The device's own product id (vendor request 0xED, two bytes
    // little-endian), or -1.
    int QueryProductId();
    // Loads the link controller's program into the sensor-bus adapter
    // through its built-in loader; true when every part went over. The
    // image is the device maker's and is given unchanged.
    bool DownloadLinkFirmware(const QByteArray& image);

    // The process-wide null driver; never deleted.
    static UsbDriver& Null();
};

