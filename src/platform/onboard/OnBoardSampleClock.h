#pragma once

#include <QtCore/QMutex>

namespace Platform {

// The pause state of the sound input's sample clock. The platform pauses it
// while the computer sleeps; the interface restarts it on resume and reads
// no sound while it is paused. Reached from the data-engine thread and the
// platform's notification, hence its own lock.
class OnBoardSampleClock {
public:
    bool IsPaused() const;
    void Pause();
    // Ends the pause.
    void Restart();

private:
    mutable QMutex m_mutex;
    bool m_paused = false;
};

}  // namespace Platform
