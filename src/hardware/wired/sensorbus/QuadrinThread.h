#pragma once

#include "core/threads/ZJoinableThread.h"

class QuadrinDriver;

// The sensor-bus driver's stream reader: runs the driver's reader loop at
// high priority until the driver sets quit.
class QuadrinThread final : public ZJoinableThread {
public:
    explicit QuadrinThread(QuadrinDriver& driver) : m_driver(driver) {}

private:
    void Work() override;

    QuadrinDriver& m_driver;
};
