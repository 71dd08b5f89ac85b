#include "hardware/wired/universal/Nx630Thread.h"

#include "hardware/wired/universal/Nx630Driver.h"

#include <QtCore/QDebug>
#include <chrono>
#include <mutex>

#include <vector>

void Nx630Thread::Work()
{
    std::vector<std::uint8_t> transfer(Nx630Driver::TransferSize);
    Nx630Driver& driver = m_driver;
    while (!driver.m_quit.load()) {
        {
            std::unique_lock<std::mutex> lock(driver.m_wakeMutex);
            if (!driver.m_quit.load())
                driver.m_wake.wait_for(lock, std::chrono::milliseconds(driver.m_streaming.load()
                                                                             ? driver.m_pollInterval.load()
                                                                             : 5000));
        }
        if (driver.m_quit.load())
            break;
        if (!driver.m_streaming.load())
            continue;
        int got = 0;
        const bool read = driver.ReadStreamOnce(transfer.data(), got);
        if (driver.m_stopPending.load() && got == 0)
            driver.ConfirmStop();
        if (!read) {
            qWarning("Sample thread bulk read error\n");
            driver.m_streaming.store(false);
            driver.m_readError.store(true);
            continue;
        }
        if (got > 0 && !driver.m_overflow.load())
            driver.StoreStreamBytes(transfer.data(), got);
    }
}
