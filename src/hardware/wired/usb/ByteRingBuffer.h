#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

// A byte FIFO of fixed capacity into which a reader thread puts received
// stream data. It has no lock: every user guards it with a mutex of its own.
class ByteRingBuffer {
public:
    // Allocates the storage, empty; false for a capacity below 1.
    bool Init(int capacity);
    void Free();

    // False when the buffer is full.
    bool PutByte(std::uint8_t byte);
    // Appends as many of the n bytes as fit, counting them in `put` (may be
    // null); false when not all fitted, the ones put staying in. Inline: the
    // stream reader puts every frame of the stream.
    bool Put(const std::uint8_t* data, int n, int* put = nullptr)
    {
        const int fitting = std::clamp(n, 0, m_capacity - m_count);
        // At most two runs: up to the end of the storage, then from its start.
        const int firstRun = std::min(fitting, m_capacity - m_writePosition);
        if (fitting > 0) {
            std::memcpy(m_storage.get() + m_writePosition, data, std::size_t(firstRun));
            if (fitting > firstRun)
                std::memcpy(m_storage.get(), data + firstRun, std::size_t(fitting - firstRun));
            m_writePosition = WrappedPosition(m_writePosition + fitting);
            m_count += fitting;
        }
        if (put)
            *put = fitting;
        return fitting == n;
    }
    // Takes out the most bytes held up to n, in whole granules, counting
    // them in `got` (may be null).
    bool Get(std::uint8_t* destination, int n, int* got = nullptr, int granule = 1);
    void Clear();
    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }

private:
    // A run never passes the end more than once; cheaper than a division.
    int WrappedPosition(int position) const { return position >= m_capacity ? position - m_capacity : position; }

    std::unique_ptr<std::uint8_t[]> m_storage;
    int m_writePosition = 0;
    int m_readPosition = 0;
    int m_capacity = 0;
    int m_count = 0;
};
