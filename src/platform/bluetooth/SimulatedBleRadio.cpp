/*
 * Simulates a BLE radio in memory: registered peripherals stand for the peers, and per-peer
 * switches decide which steps succeed. A link looks its peer up again for most operations, so a
 * change of script affects links already open. Writes go straight to the peripheral, whose answers
 * come back through Notify to the links that are connected and enabled the characteristic. One
 * mutex guards peers, links and enabled notifications, another the scan handler, and each link has
 * its own for callbacks. Link handlers and peripherals are called without the first one held, so
 * they may call back into the radio.
 */
#include "platform/bluetooth/SimulatedBleRadio.h"

#include <algorithm>
#include <atomic>

namespace Platform {

// What a link and the radio share. Callbacks run under callbackMutex, which
// the link's end takes too, so none runs into a closed link's owner.
struct SimulatedBleRadio::LinkState {
    // Held by shared pointer from the link, the radio and any delivery in progress, so the
    // handlers outlive a link that is destroyed during a callback.
    LinkState(std::uint64_t address, BleLinkHandlers handlers) : address(address), handlers(std::move(handlers)) {}

    const std::uint64_t address;
    const BleLinkHandlers handlers;
    // Recursive because a handler may write to the peer, whose OnWrite may call Notify on the same
    // thread and reach this link again, or may destroy the link itself.
    std::recursive_mutex callbackMutex;
    bool closed = false;
    // Atomic because links read and set it without holding a mutex.
    std::atomic<bool> connected{false};
    // Guarded by the radio's mutex.
    std::set<BleUuid> notifying;
};

class SimulatedBleRadio::Link final : public BleLink {
public:
    Link(SimulatedBleRadio& radio, std::shared_ptr<LinkState> state) : m_radio(radio), m_state(std::move(state)) {}
    ~Link() override
    {
        {
            // Waits for a callback running on another thread; once closed is set no further one
            // starts. The lock is released before Forget takes the radio's mutex.
            std::lock_guard<std::recursive_mutex> lock(m_state->callbackMutex);
            m_state->closed = true;
        }
        m_radio.Forget(m_state);
    }

    QString Name() const override
    {
        Peer peer;
        return m_radio.FindPeer(m_state->address, peer) ? peer.peripheral->StackName() : QString();
    }

    // True for a peer scripted as connected elsewhere even if this link never connected, while
    // notifications and writes go by the link's own flag.
    bool IsConnected() const override
    {
        Peer peer;
        return m_state->connected || (m_radio.FindPeer(m_state->address, peer) && peer.connectedElsewhere);
    }

    // This is the step that connects, as OpenLink leaves the link unconnected. The timeout is
    // ignored because the answer is immediate.
    std::optional<std::vector<BleUuid>> DiscoverServices(int) override
    {
        Peer peer;
        if (!m_radio.FindPeer(m_state->address, peer) || !peer.connectable)
            return std::nullopt;
        m_state->connected = true;
        std::vector<BleUuid> services;
        for (const SimulatedBlePeripheral::Service& service : peer.peripheral->Services())
            services.push_back(service.uuid);
        return services;
    }

    std::optional<std::vector<BleUuid>> DiscoverCharacteristics(const BleUuid& serviceUuid, int) override
    {
        Peer peer;
        if (!m_state->connected || !m_radio.FindPeer(m_state->address, peer) || !peer.characteristicsDiscoverable)
            return std::nullopt;
        // A known service without characteristics gives an empty list; an unknown one gives
        // nullopt.
        for (const SimulatedBlePeripheral::Service& service : peer.peripheral->Services())
            if (service.uuid == serviceUuid)
                return service.characteristics;
        return std::nullopt;
    }

    // Needs a connected link but does not check that the peer has the characteristic. Enabling
    // twice or disabling one that was not enabled changes nothing and still returns true.
    bool SetNotifications(const BleUuid& characteristic, bool enable, int) override
    {
        if (!m_state->connected)
            return false;
        std::lock_guard<std::mutex> lock(m_radio.m_mutex);
        if (enable)
            m_state->notifying.insert(characteristic);
        else
            m_state->notifying.erase(characteristic);
        return true;
    }

    BleWriteResult WriteWithoutResponse(const BleUuid& characteristic, const std::uint8_t* bytes, int length,
                                        int) override
    {
        Peer peer;
        if (!m_state->connected || !m_radio.FindPeer(m_state->address, peer))
            return BleWriteResult::Unreachable;
        // A scripted result other than Written is returned before the peripheral sees the bytes.
        if (peer.writeResult != BleWriteResult::Written)
            return peer.writeResult;
        // Runs on the caller's thread with no radio lock held, so OnWrite may call Notify
        // directly. A negative length delivers an empty vector.
        peer.peripheral->OnWrite(characteristic, std::vector<std::uint8_t>(bytes, bytes + std::max(length, 0)));
        return BleWriteResult::Written;
    }

    // Forgets the enabled notifications and does not call linkLost. The link still counts as open
    // and can connect again through DiscoverServices.
    void Disconnect() override
    {
        m_state->connected = false;
        std::lock_guard<std::mutex> lock(m_radio.m_mutex);
        m_state->notifying.clear();
    }

private:
    SimulatedBleRadio& m_radio;
    const std::shared_ptr<LinkState> m_state;
};

SimulatedBleRadio::SimulatedBleRadio() = default;
SimulatedBleRadio::~SimulatedBleRadio() = default;

void SimulatedBleRadio::Register(SimulatedBlePeripheral& peripheral)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Sets just the pointer, so failures scripted before registration stay in force; a second
    // peripheral with the same address replaces the first.
    m_peers[peripheral.Address()].peripheral = &peripheral;
}

// Removes the peer's script along with it, so registering again starts from the defaults. Open
// links remain, but their lookups of the peer fail.
void SimulatedBleRadio::Unregister(std::uint64_t address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_peers.erase(address);
}

bool SimulatedBleRadio::Advertise(const BleAdvertisement& advertisement)
{
    // Held while the handler runs and not recursive, so the handler must not call StartScan,
    // StopScan, IsScanning or Advertise on this radio.
    std::lock_guard<std::mutex> lock(m_scanMutex);
    if (!m_scan)
        return false;
    m_scan(advertisement);
    return true;
}

bool SimulatedBleRadio::Notify(std::uint64_t address, const BleUuid& characteristic,
                               const std::vector<std::uint8_t>& bytes)
{
    // Listeners are collected under the radio's mutex but called after its release, because a
    // handler may call methods that take it.
    std::vector<std::shared_ptr<LinkState>> listening;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::shared_ptr<LinkState>& link : m_links)
            if (link->address == address && link->connected && link->notifying.count(characteristic) != 0)
                listening.push_back(link);
    }
    bool delivered = false;
    for (const std::shared_ptr<LinkState>& link : listening) {
        std::lock_guard<std::recursive_mutex> lock(link->callbackMutex);
        // Checked again, as the link may have closed or disconnected since it was collected. With
        // two listeners and one closed meanwhile, the other still makes the result true.
        if (link->closed || !link->connected || !link->handlers.notification)
            continue;
        link->handlers.notification(characteristic, bytes.data(), static_cast<int>(bytes.size()));
        delivered = true;
    }
    return delivered;
}

void SimulatedBleRadio::DropLinks(std::uint64_t address)
{
    for (const std::shared_ptr<LinkState>& link : LinksTo(address)) {
        std::lock_guard<std::recursive_mutex> lock(link->callbackMutex);
        // The exchange lets one caller see the change from connected, so a drop is reported once,
        // and a link that was not connected reports nothing.
        if (link->closed || !link->connected.exchange(false))
            continue;
        if (link->handlers.linkLost)
            link->handlers.linkLost();
    }
}

void SimulatedBleRadio::SetOpenable(std::uint64_t address, bool openable)
{
    Script(address, [openable](Peer& peer) { peer.openable = openable; });
}

void SimulatedBleRadio::SetConnectable(std::uint64_t address, bool connectable)
{
    Script(address, [connectable](Peer& peer) { peer.connectable = connectable; });
}

void SimulatedBleRadio::SetCharacteristicsDiscoverable(std::uint64_t address, bool discoverable)
{
    Script(address, [discoverable](Peer& peer) { peer.characteristicsDiscoverable = discoverable; });
}

void SimulatedBleRadio::SetConnectedElsewhere(std::uint64_t address, bool connected)
{
    Script(address, [connected](Peer& peer) { peer.connectedElsewhere = connected; });
}

void SimulatedBleRadio::SetWriteResult(std::uint64_t address, BleWriteResult result)
{
    Script(address, [result](Peer& peer) { peer.writeResult = result; });
}

// Creates the entry if the address is unknown. Without a peripheral it still counts as
// unregistered for FindPeer and OpenLink. The change runs under the mutex, so it must not call
// back into the radio.
void SimulatedBleRadio::Script(std::uint64_t address, const std::function<void(Peer&)>& change)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    change(m_peers[address]);
}

bool SimulatedBleRadio::IsScanning() const
{
    std::lock_guard<std::mutex> lock(m_scanMutex);
    return static_cast<bool>(m_scan);
}

// Counts links until they are destroyed, including those that are disconnected or dropped.
int SimulatedBleRadio::OpenLinkCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_links.size());
}

// The union over all links to the address, so a characteristic enabled on two links appears once.
std::set<BleUuid> SimulatedBleRadio::NotifyingCharacteristics(std::uint64_t address) const
{
    std::set<BleUuid> notifying;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::shared_ptr<LinkState>& link : m_links)
        if (link->address == address)
            notifying.insert(link->notifying.begin(), link->notifying.end());
    return notifying;
}

// Replaces the handler of a scan already running, and waits for a delivery in progress before
// doing so.
bool SimulatedBleRadio::StartScan(AdvertisementHandler handler)
{
    std::lock_guard<std::mutex> lock(m_scanMutex);
    m_scan = std::move(handler);
    return true;
}

void SimulatedBleRadio::StopScan()
{
    std::lock_guard<std::mutex> lock(m_scanMutex);
    m_scan = nullptr;
}

// Several links to one address may be open together, each with its own state. The link keeps a
// reference to this radio and must end before it.
std::unique_ptr<BleLink> SimulatedBleRadio::OpenLink(std::uint64_t address, BleLinkHandlers handlers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto peer = m_peers.find(address);
    if (peer == m_peers.end() || peer->second.peripheral == nullptr || !peer->second.openable)
        return nullptr;
    auto state = std::make_shared<LinkState>(address, std::move(handlers));
    m_links.push_back(state);
    return std::make_unique<Link>(*this, std::move(state));
}

// Copies the entry so that callers can use the peripheral without holding the mutex, which its
// callbacks may need. When it returns false, the output is left untouched.
bool SimulatedBleRadio::FindPeer(std::uint64_t address, Peer& peer) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_peers.find(address);
    if (found == m_peers.end() || found->second.peripheral == nullptr)
        return false;
    peer = found->second;
    return true;
}

// Returns shared copies so that DropLinks can call handlers without the mutex, even if a handler
// ends its link.
std::vector<std::shared_ptr<SimulatedBleRadio::LinkState>> SimulatedBleRadio::LinksTo(std::uint64_t address) const
{
    std::vector<std::shared_ptr<LinkState>> links;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::shared_ptr<LinkState>& link : m_links)
        if (link->address == address)
            links.push_back(link);
    return links;
}

// Matches by pointer, so other links to the same address stay.
void SimulatedBleRadio::Forget(const std::shared_ptr<LinkState>& link)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

}  // namespace Platform
