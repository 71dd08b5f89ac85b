#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <mutex>

#include "platform/bluetooth/SimulatedBleRadio.h"

namespace SimDevices {

// A laboratory balance on a simulated BLE radio: one service with one
// characteristic that takes its commands (each ended by CR LF) and notifies
// its lines. "P" is answered at once with the display line. Registers
// itself while it lives.
class BleBalance final : public Platform::SimulatedBlePeripheral {
public:
    BleBalance(Platform::SimulatedBleRadio& radio, std::uint64_t address);
    ~BleBalance() override;
    BleBalance(const BleBalance&) = delete;
    BleBalance& operator=(const BleBalance&) = delete;

    // The balance's service and characteristic, whose ids are 0x70C399CD
    // and 0x6EC399CD.
    static Platform::BleUuid ServiceUuid();
    static Platform::BleUuid LineUuid();

    bool Advertise(const QString& localName, int rssi);
    // The line sent in answer to "P", terminator included ("  12.50 g\r\n").
    void SetDisplay(const QByteArray& line);
    // A balance that stops answering.
    void SetSilent(bool silent);
    // The commands received, without their terminators.
    QStringList Commands() const;

    std::uint64_t Address() const override { return m_address; }
    std::vector<Service> Services() const override;
    void OnWrite(const Platform::BleUuid& characteristic, const std::vector<std::uint8_t>& bytes) override;

private:
    Platform::SimulatedBleRadio& m_radio;
    const std::uint64_t m_address;
    mutable std::mutex m_mutex;
    QByteArray m_display = "  0.00 g\r\n";
    QByteArray m_pending;
    QStringList m_commands;
    bool m_silent = false;
};

}  // namespace SimDevices
