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
