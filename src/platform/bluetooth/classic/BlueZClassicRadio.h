#pragma once

#include "platform/bluetooth/classic/ClassicRadio.h"

namespace Platform {

// The machine's radio through Qt Bluetooth (BlueZ): discovery, pairing and
// the serial port profile's channel; the link itself is a plain RFCOMM
// socket, so it needs no event loop. Discovery and pairing run a local event
// loop and so must be called on a Qt thread.
//
// Pairing goes to BlueZ over the system bus with the program's own PIN
// agent (BlueZPairing), so a device that asks for a PIN gets it.
class BlueZClassicRadio final : public ClassicRadio {
public:
    bool HasRadio() const override;
    std::vector<ClassicDevice> Discover(int inquiryMs) override;
    int Pair(quint64 address, const QString& pin) override;
    std::unique_ptr<ClassicLink> ConnectSerial(quint64 address, int& error) override;
};

}  // namespace Platform
