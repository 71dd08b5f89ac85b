/*
 * Lists and opens USB devices through one libusb context and moves data over handles that own
 * their claimed interface. A key from ListDevices is looked up again in a fresh device list by
 * Open, which returns null if the device has gone. Control transfers block inside libusb, while
 * Bulk submits an asynchronous transfer and handles events until its callback sets a flag. Each
 * handle records its running bulk transfers under a mutex, so that Cancel, called from another
 * thread, can find them by endpoint.
 */
#include "platform/usb/LibUsbBus.h"

#include <QtCore/QDebug>

#include <libusb.h>

#include <map>
#include <mutex>
#include <string>

namespace Platform {

namespace {

constexpr int kControlTimeoutMs = 5000;
// Vendor requests to the device: 0xC0 in, 0x40 out.
constexpr std::uint8_t kVendorIn = 0xC0;
constexpr std::uint8_t kVendorOut = 0x40;
constexpr int kStringDescriptorCapacity = 128;

// Bus number above, address in the low eight bits: bus 3, address 7 gives 0x307. ListDevices and
// Open must build the key alike, or no listed device could be opened.
std::uint64_t LibUsbDeviceKey(libusb_device* device)
{
    return (std::uint64_t(libusb_get_bus_number(device)) << 8) | libusb_get_device_address(device);
}

// The descriptor in its wire layout, rebuilt from libusb's host-order copy.
std::array<std::uint8_t, 18> LibUsbWireDescriptor(const libusb_device_descriptor& d)
{
    auto low = [](unsigned v) { return std::uint8_t(v & 0xFF); };
    auto high = [](unsigned v) { return std::uint8_t(v >> 8); };
    // USB sends 16-bit fields low byte first, so a vendor id of 0x0403 becomes the bytes 03, 04.
    return {d.bLength,          d.bDescriptorType,    low(d.bcdUSB),    high(d.bcdUSB),
            d.bDeviceClass,     d.bDeviceSubClass,    d.bDeviceProtocol, d.bMaxPacketSize0,
            low(d.idVendor),    high(d.idVendor),     low(d.idProduct), high(d.idProduct),
            low(d.bcdDevice),   high(d.bcdDevice),    d.iManufacturer,  d.iProduct,
            d.iSerialNumber,    d.bNumConfigurations};
}

class LibUsbHandle final : public UsbDeviceHandle {
public:
    LibUsbHandle(libusb_context* context, libusb_device_handle* handle) : m_context(context), m_handle(handle) {}
    // Gives back interface 0, claimed in LibUsbBus::Open, while the handle is still open. No call
    // may still be running on the handle, since a waiting Bulk uses both m_handle and m_mutex.
    ~LibUsbHandle() override
    {
        libusb_release_interface(m_handle, 0);
        libusb_close(m_handle);
    }

    bool ControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                   int length, int& actual) override
    {
        const int moved = libusb_control_transfer(m_handle, kVendorIn, request, value, index, buffer,
                                                  std::uint16_t(length), kControlTimeoutMs);
        // A negative result is a libusb error code, reported as 0 bytes and false. An answer
        // shorter than length is still a success, so callers must look at actual.
        actual = moved < 0 ? 0 : moved;
        return moved >= 0;
    }
    bool ControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                    int length) override
    {
        // libusb takes a mutable buffer for both directions but does not
        // write an OUT transfer's data.
        const int moved = libusb_control_transfer(m_handle, kVendorOut, request, value, index,
                                                  const_cast<std::uint8_t*>(data), std::uint16_t(length),
                                                  kControlTimeoutMs);
        // Unlike ControlIn, a short transfer fails here; an error code is negative and so never
        // equals a valid length.
        return moved == length;
    }
    bool Bulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual) override
    {
        actual = 0;
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (!transfer)
            return false;
        int completed = 0;
        // Timeout locks m_mutex itself, so it has to be called before the lock below is taken: the
        // mutex is not recursive. The address of completed goes along as user_data for OnDone, so
        // this frame must not be left before the callback has run.
        libusb_fill_bulk_transfer(transfer, m_handle, endpoint, buffer, length, &LibUsbHandle::OnDone, &completed,
                                  unsigned(Timeout(endpoint)));
        {
            // Submitting and recording happen under one lock, so Cancel cannot run between them
            // and miss a transfer that is already under way.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (libusb_submit_transfer(transfer) != 0) {
                libusb_free_transfer(transfer);
                return false;
            }
            m_pending.emplace(endpoint, transfer);
        }
        // Any thread handling events on this context may run our callback. Passing the flag lets
        // libusb return once it is set, rather than wait for an event that another thread has
        // already dealt with.
        while (!completed)
            libusb_handle_events_completed(m_context, &completed);
        {
            // The entry must go before the transfer is freed, or Cancel could reach a freed
            // pointer. The search compares pointers because several transfers may be pending on
            // one endpoint.
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
                if (it->second == transfer) {
                    m_pending.erase(it);
                    break;
                }
            }
        }
        const bool succeeded = transfer->status == LIBUSB_TRANSFER_COMPLETED;
        // Set on failure too: a read that timed out or was cancelled after 100 of 512 bytes
        // returns false with actual 100.
        actual = transfer->actual_length;
        libusb_free_transfer(transfer);
        return succeeded;
    }
    void SetTimeout(std::uint8_t endpoint, int milliseconds) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Bulk reads this when it starts, so a transfer already running keeps its old limit. To
        // libusb 0 means no limit, which is also what an endpoint never set here gets.
        m_timeouts[endpoint] = milliseconds < 0 ? 0 : milliseconds;
    }
    bool ClearHalt(std::uint8_t endpoint) override { return libusb_clear_halt(m_handle, endpoint) == 0; }
    // Only asks for the cancellation: each Bulk concerned wakes when libusb reports its transfer
    // finished, then removes and frees it itself. With nothing pending this still returns true.
    bool Cancel(std::uint8_t endpoint) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto [first, last] = m_pending.equal_range(endpoint);
        for (auto it = first; it != last; ++it)
            libusb_cancel_transfer(it->second);
        return true;
    }
    std::string ReadProductString() override
    {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(libusb_get_device(m_handle), &descriptor) != 0 || descriptor.iProduct == 0)
            return {};
        // A string descriptor holds at most 126 characters.
        unsigned char text[kStringDescriptorCapacity];
        const int length = libusb_get_string_descriptor_ascii(m_handle, descriptor.iProduct, text, sizeof text);
        if (length < 0) {
            qWarning().noquote() << QStringLiteral("LibUsbHandle::ReadProductString: %1")
                                        .arg(QString::fromUtf8(libusb_error_name(length)));
            return {};
        }
        return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
    }

private:
    static void LIBUSB_CALL OnDone(libusb_transfer* transfer) { *static_cast<int*>(transfer->user_data) = 1; }
    int Timeout(std::uint8_t endpoint)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_timeouts.find(endpoint);
        return it == m_timeouts.end() ? 0 : it->second;
    }

    libusb_context* m_context;
    libusb_device_handle* m_handle;
    std::mutex m_mutex;
    std::map<std::uint8_t, int> m_timeouts;
    std::multimap<std::uint8_t, libusb_transfer*> m_pending;
};

}  // namespace

LibUsbBus::LibUsbBus()
{
    if (const int error = libusb_init(&m_context); error != 0) {
        qWarning().noquote() << QStringLiteral("LibUsbBus::LibUsbBus: libusb could not start (%1)")
                                    .arg(QString::fromUtf8(libusb_error_name(error)));
        // A null context is the mark of a failed start; ListDevices, Open and the destructor test
        // it before they call libusb.
        m_context = nullptr;
    }
}

// Handles keep the raw context pointer, so they must be destroyed before the bus.
LibUsbBus::~LibUsbBus()
{
    if (m_context)
        libusb_exit(m_context);
}

std::vector<UsbDeviceListing> LibUsbBus::ListDevices()
{
    std::vector<UsbDeviceListing> listings;
    libusb_device** devices = nullptr;
    if (!m_context || libusb_get_device_list(m_context, &devices) < 0)
        return listings;
    for (libusb_device** device = devices; *device; ++device) {
        libusb_device_descriptor descriptor{};
        // One unreadable device is left out without spoiling the rest of the list.
        if (libusb_get_device_descriptor(*device, &descriptor) != 0)
            continue;
        // The speed constants rise with speed, so SuperSpeed devices count as high speed too,
        // while an unknown speed does not.
        listings.push_back({LibUsbDeviceKey(*device), libusb_get_device_speed(*device) >= LIBUSB_SPEED_HIGH,
                            LibUsbWireDescriptor(descriptor)});
    }
    libusb_free_device_list(devices, 1);
    return listings;
}

std::unique_ptr<UsbDeviceHandle> LibUsbBus::Open(std::uint64_t key)
{
    libusb_device** devices = nullptr;
    if (!m_context || libusb_get_device_list(m_context, &devices) < 0)
        return nullptr;
    libusb_device_handle* handle = nullptr;
    for (libusb_device** device = devices; *device; ++device) {
        if (LibUsbDeviceKey(*device) == key) {
            if (libusb_open(*device, &handle) != 0)
                handle = nullptr;
            break;
        }
    }
    // Drops the list's reference to each device; an opened handle holds its own, so its device
    // stays valid.
    libusb_free_device_list(devices, 1);
    if (!handle)
        return nullptr;
    // Bulk pipes need the interface claimed, away from any kernel driver.
    libusb_set_auto_detach_kernel_driver(handle, 1);
    // From here on the LibUsbHandle destructor releases and closes; on this failure path no such
    // object exists yet, so the raw handle is closed by hand.
    if (libusb_claim_interface(handle, 0) != 0) {
        libusb_close(handle);
        return nullptr;
    }
    return std::make_unique<LibUsbHandle>(m_context, handle);
}

}  // namespace Platform
