#include "hardware/wired/usb/ByteRingBuffer.h"

#include <algorithm>
#include <cstring>

bool ByteRingBuffer::Init(int capacity)
{
    Free();
    if (capacity < 1)
        return false;
    m_storage = std::make_unique<std::uint8_t[]>(std::size_t(capacity));
    m_capacity = capacity;
    return true;
}

void ByteRingBuffer::Free()
{
    m_storage.reset();
    m_capacity = 0;
    Clear();
}

bool ByteRingBuffer::PutByte(std::uint8_t byte)
{
    return Put(&byte, 1);
}

bool ByteRingBuffer::PutWrappingOrShort(const std::uint8_t* data, int n, int* put)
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

bool ByteRingBuffer::Get(std::uint8_t* destination, int n, int* got, int granule)
{
    int taken = std::clamp(n, 0, m_count);
    if (granule > 1)
        taken -= taken % granule;
    const int firstRun = std::min(taken, m_capacity - m_readPosition);
    if (taken > 0) {
        std::memcpy(destination, m_storage.get() + m_readPosition, std::size_t(firstRun));
        if (taken > firstRun)
            std::memcpy(destination + firstRun, m_storage.get(), std::size_t(taken - firstRun));
        m_readPosition = WrappedPosition(m_readPosition + taken);
        m_count -= taken;
    }
    if (got)
        *got = taken;
    return true;
}

void ByteRingBuffer::Clear()
{
    m_writePosition = 0;
    m_readPosition = 0;
    m_count = 0;
}
