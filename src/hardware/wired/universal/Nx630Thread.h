#pragma once

#include "core/threads/ZJoinableThread.h"

class Nx630Driver;

// The reader of the universal interface's stream: while the driver streams
// it reads the bulk pipe (or, for a tunnelled device, request 0x08) every
// poll interval into the driver's ring buffer.
class Nx630Thread final : public ZJoinableThread {
public:
    explicit Nx630Thread(Nx630Driver& driver) : m_driver(driver) {}

protected:
    void Work() override;

private:
    Nx630Driver& m_driver;
};
