/*
 * Reads a header and then its payload in separate steps, keeping the pending header between calls.
 */
#include "hardware/wired/universal/Nx630BlockReader.h"

Nx630BlockReader::Nx630BlockReader() : m_payload(new std::uint8_t[MaxPayload]) {}

Nx630BlockReader::Step Nx630BlockReader::Next(Nx630ByteSource& source)
{
    // Zero can mean "no header pending" because an accepted header has the non-zero marker in its
    // lowest byte.
    if (m_header == 0) {
        if (source.BytesWaiting() <= 3)
            return Step::NeedMore;
        std::uint8_t bytes[4] = {};
        source.Take(bytes, 4);
        m_lastHeader = Word(bytes);
        if (bytes[0] != Marker)
            return Step::InvalidHeader;
        m_header = m_lastHeader;
        return Step::Header;
    }
    // The longest length, 65535, pads to 65536, exactly the buffer's size.
    const int padded = PaddedLength(int(m_header >> 16));
    if (source.BytesWaiting() < padded)
        return Step::NeedMore;
    source.Take(m_payload.get(), padded);
    m_lastHeader = m_header;
    m_header = 0;
    return Step::Block;
}
