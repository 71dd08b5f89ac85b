#pragma once

#include "data/inputs/ZDataInputReadCache.h"

#include <array>
#include <atomic>
#include <cstddef>

// The read caches of a bundle input, one per read access mode of its data
// set (live, completed frame, full replay): the modes read different rows of
// one data set, and the bundle switches its inputs to the alignment's mode
// and back at every alignment step, so each mode keeps what it read for the
// next time it is back instead of reloading it. Whatever changes what a mode
// would read (an edit, a cut, a new frame, a rebinding) empties them all.
//
// The mode is switched on the owner's thread; readers on worker threads see
// the cache of the mode before or after the switch.
class ZDataInputModeReadCaches {
public:
    // The cache that serves reads in the current mode.
    ZDataInputReadCache& Current() { return m_caches[m_current.load(std::memory_order_acquire)]; }
    // Serves reads from the cache of the mode from now on. A kind without an
    // access (any other than 0, 1 or 2) shares one cache, which holds
    // nothing since every read without an access fails.
    void SelectMode(int kind)
    {
        const bool known = kind >= 0 && static_cast<std::size_t>(kind) < ModeCount;
        m_current.store(known ? static_cast<std::size_t>(kind) : ModeCount, std::memory_order_release);
    }
    // Empties every mode's cache.
    void Clear()
    {
        for (ZDataInputReadCache& cache : m_caches)
            cache.Clear();
    }
    // After an append: only the last independent value of each mode may have
    // changed.
    void ForgetLastIndependent()
    {
        for (ZDataInputReadCache& cache : m_caches)
            cache.ForgetLastIndependent();
    }

private:
    static constexpr std::size_t ModeCount = 3;

    std::array<ZDataInputReadCache, ModeCount + 1> m_caches;
    std::atomic<std::size_t> m_current{0};
};
