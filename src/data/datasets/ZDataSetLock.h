#pragma once

#include <QtCore/QReadWriteLock>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

// The recursive read-write lock of one data set. Readers on worker threads
// share it; appends and edits hold it alone. A thread that holds it for
// writing may take it again for reading or writing; a thread that holds it
// for reading must not ask for it for writing.
//
// The Qt lock works inside the Qt library, where ThreadSanitizer cannot see
// it, so sanitized builds tell the sanitizer about each hand-over.
class ZDataSetLock {
public:
    ZDataSetLock() : m_lock(QReadWriteLock::Recursive) {}
    ZDataSetLock(const ZDataSetLock&) = delete;
    ZDataSetLock& operator=(const ZDataSetLock&) = delete;

    void LockForRead()
    {
        m_lock.lockForRead();
        Acquired();
    }

    void LockForWrite()
    {
        m_lock.lockForWrite();
        Acquired();
    }

    void Unlock()
    {
        Releasing();
        m_lock.unlock();
    }

private:
    void Acquired()
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(&m_lock);
#endif
    }

    void Releasing()
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(&m_lock);
#endif
    }

    QReadWriteLock m_lock;
};

// Holds a data set's lock, taken with Take, until it is destroyed or
// released early with Unlock, so that a notice can follow once the lock is
// free.
template <void (ZDataSetLock::*Take)()>
class ZDataSetLocker {
public:
    explicit ZDataSetLocker(ZDataSetLock& lock) : m_lock(&lock) { (lock.*Take)(); }
    ~ZDataSetLocker() { Unlock(); }
    ZDataSetLocker(const ZDataSetLocker&) = delete;
    ZDataSetLocker& operator=(const ZDataSetLocker&) = delete;

    void Unlock()
    {
        if (m_lock != nullptr) {
            m_lock->Unlock();
            m_lock = nullptr;
        }
    }

private:
    ZDataSetLock* m_lock;
};

using ZDataSetReadLocker = ZDataSetLocker<&ZDataSetLock::LockForRead>;
using ZDataSetWriteLocker = ZDataSetLocker<&ZDataSetLock::LockForWrite>;
