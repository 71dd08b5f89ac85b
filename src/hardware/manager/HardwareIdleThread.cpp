/*
 * Lends the thread to the manager's idle loop and ends when that returns.
 */
#include "hardware/manager/HardwareIdleThread.h"

#include "hardware/manager/QuarvoHardware.h"

void HardwareIdleThread::run()
{
    m_hardware.RunIdleLoop(*this);
}
