#include "hardware/wired/sensorbus/QuadrinThread.h"

#include "hardware/wired/sensorbus/QuadrinDriver.h"

void QuadrinThread::Work()
{
    m_driver.RunReaderLoop();
}
