#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <memory>
#include <vector>

namespace Platform {

// A classic Bluetooth device the radio knows or found.
struct ClassicDevice {
    QString name;
    quint64 address = 0;
    bool paired = false;
    bool connected = false;
};

// An open serial-port-profile (RFCOMM) link. Read and Write may run on two
// threads at once; Close ends a Read blocked on another thread.
class ClassicLink {
public:
    virtual ~ClassicLink() = default;
    // Up to length bytes; time-out 0 takes only what waits, t > 0 waits up
    // to t ms for the first bytes. False when the link failed or the peer
    // closed it.
    virtual bool Read(char* buffer, unsigned length, unsigned& count, int timeoutMs) = 0;
    // True only when every byte went out.
    virtual bool Write(const char* buffer, unsigned length) = 0;
    virtual void Close() = 0;
    // errno of the last failure.
    virtual int LastError() const = 0;
};

// The computer's classic Bluetooth radio: Qt Bluetooth over BlueZ, or a
// simulated radio in tests.
class ClassicRadio {
public:
    virtual ~ClassicRadio() = default;
    virtual bool HasRadio() const = 0;
    // The devices the system knows; with inquiryMs > 0 it first searches
    // for that long (and blocks the caller meanwhile).
    virtual std::vector<ClassicDevice> Discover(int inquiryMs) = 0;
    // Pairs with the PIN; 0 on success, else the failure's code.
    virtual int Pair(quint64 address, const QString& pin) = 0;
    // The device's serial port service; null with error set on failure.
    virtual std::unique_ptr<ClassicLink> ConnectSerial(quint64 address, int& error) = 0;
};

// The radio the process uses: the machine's unless a test installed
// another.
ClassicRadio& CurrentClassicRadio();
// Installs a radio (null restores the machine's). It must outlive its
// installation.
void InstallClassicRadio(ClassicRadio* radio);

// A PIN as log lines show it: one '*' per character.
QString MaskedPin(const QString& pin);

}  // namespace Platform
