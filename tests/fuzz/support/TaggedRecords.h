#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace FuzzSupport {

// A fuzz input cut into records [tag][length][bytes]; the last record's
// bytes stop at the input's end.
class TaggedRecords {
public:
    struct Record {
        std::uint8_t tag = 0;
        std::vector<std::uint8_t> bytes;
    };

    TaggedRecords(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Done() const { return m_offset + 2 > m_size; }
    // False when the input is used up.
    bool Next(Record& record)
    {
        if (Done())
            return false;
        record.tag = m_data[m_offset];
        const std::size_t length = std::min<std::size_t>(m_data[m_offset + 1], m_size - m_offset - 2);
        record.bytes.assign(m_data + m_offset + 2, m_data + m_offset + 2 + length);
        m_offset += 2 + length;
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

}  // namespace FuzzSupport
