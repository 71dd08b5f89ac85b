#pragma once

#include "hardware/wired/serial/JoinableThread.h"

class StandardBLEInterface;

// The thread that turns a standard-profile interface's latest reading into
// one queued reading per sample period; its loop is the interface's.
class BleIfaceSampleThread final : public JoinableThread {
public:
    explicit BleIfaceSampleThread(StandardBLEInterface& owner) : m_owner(owner) {}

protected:
    void RunThread() override;

private:
    StandardBLEInterface& m_owner;
};
