#pragma once

#include "data/adapters/ZDataAdapter.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QUuid>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Marks every value it passes on as selected or not (ZDataValue::Selected),
// after the selections the user drew: those of the input's own selection set
// or, in any-set mode, those of every set of the scope for the input's data
// token. The marked reads are serialised under a lock; a read that cannot
// have it within 1000 ms answers UndefinedResult.
class ZSelectionAdapter : public ZDataAdapter {
public:
    ZSelectionAdapter(const QUuid& selectionSetKey, const ZDataToken& token, const QUuid& scope);
    // Waits for a read in progress.
    ~ZSelectionAdapter() override;

    // Set once by the bundle after construction; false at first.
    void SetAnySetMode(bool anySet) { m_anySetMode.store(anySet); }
    bool GetAnySetMode() const { return m_anySetMode.load(); }

    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    ZDataResultCode LookUpValue(const ZDataValue& key, ZDataValue& value) const override;

    qint32 GetAdapterType() const override;

private:
    static constexpr std::chrono::milliseconds LockWait{1000};

    // A lock whose wait can be bounded, made of a standard mutex and
    // condition so that ThreadSanitizer follows it.
    class ReadLock {
    public:
        // False when the lock was not free within the wait.
        bool TryLock(std::chrono::milliseconds wait);
        void Lock();
        void Unlock();

    private:
        std::mutex m_mutex;
        std::condition_variable m_released;
        bool m_held = false;
    };
    // Releases a lock taken when it goes.
    struct HeldLock {
        ReadLock& lock;
        ~HeldLock() { lock.Unlock(); }
    };

    // The upstream's answer from read, then, when it is NoError, the value
    // marked for the row that rowOf gives.
    template <class Read, class RowOf>
    ZDataResultCode MarkedRead(ZDataValue& value, Read read, RowOf rowOf) const;
    void MarkPoint(int row, ZDataValue& value) const;
    void MarkBlock(unsigned first, QVector<ZDataValue>& values) const;

    QUuid m_selectionSetKey;
    QUuid m_scope;
    ZDataToken m_token;
    // Set on the chain's thread, read by readers on any thread.
    std::atomic<bool> m_anySetMode{false};
    mutable ReadLock m_lock;
};
