#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>

#include <cerrno>

#include "data/storage/MappedFile.h"

namespace TestSupport {

// The POSIX mapping calls, except that reserving or mapping more than a set
// number of bytes fails as a full disk would (the Map step covers fresh and
// resized mappings). Records every size asked for.
class FailingFileMappingCalls final : public IFileMappingCalls {
public:
    enum class Step { Allocate, Map };

    // Sizes above largest fail in the given step; -1 lets every size pass.
    void FailAbove(qint64 largest, Step step = Step::Allocate)
    {
        m_largest = largest;
        m_step = step;
    }

    int Allocate(int descriptor, qint64 from, qint64 to) const override
    {
        m_allocated.append(to);
        if (Fails(Step::Allocate, to))
            return ENOSPC;
        return PosixFileMappingCalls().Allocate(descriptor, from, to);
    }

    uchar* Map(int descriptor, qint64 size) const override
    {
        m_mapped.append(size);
        if (Fails(Step::Map, size)) {
            errno = ENOMEM;
            return nullptr;
        }
        return PosixFileMappingCalls().Map(descriptor, size);
    }

    uchar* Remap(uchar* start, qint64 oldSize, qint64 newSize) const override
    {
        m_mapped.append(newSize);
        m_remapped.append(newSize);
        if (Fails(Step::Map, newSize)) {
            errno = ENOMEM;
            return nullptr;
        }
        return PosixFileMappingCalls().Remap(start, oldSize, newSize);
    }

    void Unmap(uchar* start, qint64 size) const override
    {
        PosixFileMappingCalls().Unmap(start, size);
    }

    void Prefault(int descriptor, uchar* start, qint64 from, qint64 to) const override
    {
        m_prefaulted.append({start + from, to - from});
        PosixFileMappingCalls().Prefault(descriptor, start, from, to);
    }

    // The ranges passed to Prefault, as their start in the mapping and their
    // size, in call order.
    const QList<QPair<uchar*, qint64>>& PrefaultedRanges() const { return m_prefaulted; }

    // The ends passed to Allocate, the sizes passed to Map or Remap, and to
    // Remap alone, in call order.
    const QList<qint64>& AllocatedSizes() const { return m_allocated; }
    const QList<qint64>& MappedSizes() const { return m_mapped; }
    const QList<qint64>& RemappedSizes() const { return m_remapped; }

private:
    bool Fails(Step step, qint64 size) const { return m_step == step && m_largest >= 0 && size > m_largest; }

    qint64 m_largest = -1;
    Step m_step = Step::Allocate;
    mutable QList<qint64> m_allocated;
    mutable QList<qint64> m_mapped;
    mutable QList<qint64> m_remapped;
    mutable QList<QPair<uchar*, qint64>> m_prefaulted;
};

}  // namespace TestSupport
