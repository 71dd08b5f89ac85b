#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "platform/bluetooth/classic/ClassicRadio.h"

namespace Platform {

// A classic radio for tests: devices the test places in range, pairing that
// succeeds with the device's own PIN, and links that are socket pairs whose
// far end the test takes. Installs itself for its lifetime.
class SimulatedClassicRadio final : public ClassicRadio {
public:
    struct Device {
        QString name;
        quint64 address = 0;
        bool paired = false;
        // Known to the system without an inquiry.
        bool remembered = false;
        QString pin;
        bool acceptsLinks = true;
    };
    // The error code of a refused pairing.
    static constexpr int PairingRefused = 1244;

    SimulatedClassicRadio();
    ~SimulatedClassicRadio() override;
    SimulatedClassicRadio(const SimulatedClassicRadio&) = delete;
    SimulatedClassicRadio& operator=(const SimulatedClassicRadio&) = delete;

    void SetRadioPresent(bool present);
    void AddDevice(const Device& device);

    bool HasRadio() const override;
    std::vector<ClassicDevice> Discover(int inquiryMs) override;
    int Pair(quint64 address, const QString& pin) override;
    std::unique_ptr<ClassicLink> ConnectSerial(quint64 address, int& error) override;

    // The inquiry time of every pass so far, in order.
    std::vector<int> Passes() const;
    // The PINs tried per device.
    std::vector<QString> PairingAttempts(quint64 address) const;
    // The device's end of its latest link (the caller closes it); -1 if none.
    int TakeFarEnd(quint64 address);

private:
    Device* Find(quint64 address);

    mutable std::mutex m_mutex;
    bool m_present = true;
    std::vector<Device> m_devices;
    std::vector<int> m_passes;
    std::map<quint64, std::vector<QString>> m_pairingAttempts;
    std::map<quint64, int> m_farEnds;
};

}  // namespace Platform
