/*
 * Plays a USB bus whose devices are objects plugged in by the caller. Open gives a handle that
 * stores just the bus and a key, and its transfers look the device up anew, so they fail as soon
 * as the device is unplugged. One mutex guards the device table and the count of open handles, but
 * transfers run on the device outside it.
 */
#include "platform/usb/SimulatedUsbBus.h"

namespace Platform {

class SimulatedUsbBus::Handle final : public UsbDeviceHandle {
public:
    Handle(SimulatedUsbBus& bus, std::uint64_t key) : m_bus(bus), m_key(key) {}
    // Locks the bus, so the bus must outlive its handles. The count falls even if the device was
    // unplugged first.
    ~Handle() override
    {
        std::lock_guard<std::mutex> lock(m_bus.m_mutex);
        --m_bus.m_openHandles;
    }

    bool ControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                   int length, int& actual) override
    {
        actual = 0;
        SimulatedUsbDevice* device = m_bus.PluggedDevice(m_key);
        // A device that claims more bytes than were asked for fails the call: 65 for a length of
        // 64 gives false.
        return device && device->OnControlIn(request, value, index, buffer, length, actual) && actual <= length;
    }
    bool ControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                    int length) override
    {
        SimulatedUsbDevice* device = m_bus.PluggedDevice(m_key);
        return device && device->OnControlOut(request, value, index, data, length);
    }
    bool Bulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual) override
    {
        actual = 0;
        SimulatedUsbDevice* device = m_bus.PluggedDevice(m_key);
        return device && device->OnBulk(endpoint, buffer, length, actual) && actual <= length;
    }
    void SetTimeout(std::uint8_t, int) override {}
    bool ClearHalt(std::uint8_t) override { return m_bus.PluggedDevice(m_key) != nullptr; }
    bool Cancel(std::uint8_t) override { return m_bus.PluggedDevice(m_key) != nullptr; }
    std::string ReadProductString() override
    {
        SimulatedUsbDevice* device = m_bus.PluggedDevice(m_key);
        return device ? device->ProductString() : std::string();
    }

private:
    SimulatedUsbBus& m_bus;
    std::uint64_t m_key;
};

std::uint64_t SimulatedUsbBus::Plug(SimulatedUsbDevice& device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each plugging takes a new key, so a handle from before an unplug does not come back to life
    // when the same device is plugged in again.
    const std::uint64_t key = m_nextKey++;
    // The table keeps a bare pointer: the device stays the caller's and must live while it is
    // plugged in and until running calls on it end.
    m_devices[key] = Slot{&device, true};
    return key;
}

void SimulatedUsbBus::Unplug(std::uint64_t key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.erase(key);
}

// Affects later calls of Open only; open handles go on working and the device stays listed. An
// unknown key is ignored.
void SimulatedUsbBus::SetOpenable(std::uint64_t key, bool openable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_devices.find(key);
    if (it != m_devices.end())
        it->second.openable = openable;
}

int SimulatedUsbBus::OpenHandleCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openHandles;
}

std::vector<UsbDeviceListing> SimulatedUsbBus::ListDevices()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<UsbDeviceListing> listings;
    // The devices are asked while the mutex is held, so their IsHighSpeed and Descriptor must not
    // call back into the bus.
    for (const auto& [key, slot] : m_devices)
        listings.push_back({key, slot.device->IsHighSpeed(), slot.device->Descriptor()});
    return listings;
}

std::unique_ptr<UsbDeviceHandle> SimulatedUsbBus::Open(std::uint64_t key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_devices.find(key);
    if (it == m_devices.end() || !it->second.openable)
        return nullptr;
    // Matched by the decrement in the handle's destructor; a refused open has returned above and
    // is not counted.
    ++m_openHandles;
    return std::make_unique<Handle>(*this, key);
}

// The lock ends on return, so a transfer that blocks in the device does not hold up Unplug or
// other handles.
SimulatedUsbDevice* SimulatedUsbBus::PluggedDevice(std::uint64_t key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_devices.find(key);
    return it == m_devices.end() ? nullptr : it->second.device;
}

}  // namespace Platform
