#include "platform/onboard/OnBoardSampleClock.h"

namespace Platform {

bool OnBoardSampleClock::IsPaused() const
{
    QMutexLocker lock(&m_mutex);
    return m_paused;
}

void OnBoardSampleClock::Pause()
{
    QMutexLocker lock(&m_mutex);
    m_paused = true;
}

void OnBoardSampleClock::Restart()
{
    QMutexLocker lock(&m_mutex);
    m_paused = false;
}

}  // namespace Platform
