#pragma once

#include <QtCore/QThread>

class StandardBLEInterface;

// The thread that turns a standard-profile interface's latest reading into
// one queued reading per sample period; its loop is the interface's.
class BleIfaceSampleThread final : public QThread {
public:
    explicit BleIfaceSampleThread(StandardBLEInterface& owner) : m_owner(owner) {}

protected:
    void run() override;

private:
    StandardBLEInterface& m_owner;
};
