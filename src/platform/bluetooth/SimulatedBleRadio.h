#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/bluetooth/BleRadio.h"

namespace Platform {

// The peer side of a simulated BLE device: its GATT table and what it does
// with the writes it receives. Called on the writer's thread; it may answer
// through SimulatedBleRadio::Notify at once or later from a thread of its own.
class SimulatedBlePeripheral {
public:
    struct Service {
        BleUuid uuid{};
        std::vector<BleUuid> characteristics;
    };

    virtual ~SimulatedBlePeripheral() = default;
    virtual std::uint64_t Address() const = 0;
    // The name the stack reports for the device object.
    virtual QString StackName() const { return {}; }
    virtual std::vector<Service> Services() const = 0;
    virtual void OnWrite(const BleUuid& characteristic, const std::vector<std::uint8_t>& bytes) = 0;
};

// A radio that simulated peripherals register with. Tests make them
// advertise, answer, fail and drop their links; every callback runs on the
// thread that caused it, which plays the radio's thread.
class SimulatedBleRadio final : public BleRadio {
public:
    SimulatedBleRadio();
    ~SimulatedBleRadio() override;
    SimulatedBleRadio(const SimulatedBleRadio&) = delete;
    SimulatedBleRadio& operator=(const SimulatedBleRadio&) = delete;

    // The peripheral stays the caller's and must outlive its registration.
    void Register(SimulatedBlePeripheral& peripheral);
    void Unregister(std::uint64_t address);

    // Delivers an advertisement to the scan; false when nobody scans.
    bool Advertise(const BleAdvertisement& advertisement);
    // Sends a notification over every connected link to the peer that
    // enabled it; false when none did.
    bool Notify(std::uint64_t address, const BleUuid& characteristic, const std::vector<std::uint8_t>& bytes);
    // The peer went away: its links drop and report it.
    void DropLinks(std::uint64_t address);

    // Failures to script, per peer.
    // The stack makes no device object for the address.
    void SetOpenable(std::uint64_t address, bool openable);
    // The GATT connection and discovery fail.
    void SetConnectable(std::uint64_t address, bool connectable);
    // Listing the characteristics of the peer's services fails.
    void SetCharacteristicsDiscoverable(std::uint64_t address, bool discoverable);
    // The stack reports the peer connected before anyone connects to it.
    void SetConnectedElsewhere(std::uint64_t address, bool connected);
    // The answer every later write to the peer gets (Written delivers it).
    void SetWriteResult(std::uint64_t address, BleWriteResult result);

    bool IsScanning() const;
    int OpenLinkCount() const;
    // Characteristics of the peer whose notifications a link enabled.
    std::set<BleUuid> NotifyingCharacteristics(std::uint64_t address) const;

    bool StartScan(AdvertisementHandler handler) override;
    void StopScan() override;
    std::unique_ptr<BleLink> OpenLink(std::uint64_t address, BleLinkHandlers handlers) override;

private:
    class Link;
    struct LinkState;
    struct Peer {
        SimulatedBlePeripheral* peripheral = nullptr;
        bool openable = true;
        bool connectable = true;
        bool characteristicsDiscoverable = true;
        bool connectedElsewhere = false;
        BleWriteResult writeResult = BleWriteResult::Written;
    };

    void Script(std::uint64_t address, const std::function<void(Peer&)>& change);
    // The peer's script and peripheral; false when it is not registered.
    bool FindPeer(std::uint64_t address, Peer& peer) const;
    std::vector<std::shared_ptr<LinkState>> LinksTo(std::uint64_t address) const;
    void Forget(const std::shared_ptr<LinkState>& link);

    mutable std::mutex m_mutex;
    std::map<std::uint64_t, Peer> m_peers;
    std::vector<std::shared_ptr<LinkState>> m_links;
    // Held while an advertisement is delivered, so StopScan returns only
    // when the handler has finished.
    mutable std::mutex m_scanMutex;
    AdvertisementHandler m_scan;
};

}  // namespace Platform
