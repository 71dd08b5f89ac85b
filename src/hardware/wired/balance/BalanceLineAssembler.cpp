/*
 * Gathers bytes in a fixed buffer until a terminator; m_fill carries an unfinished line over to
 * the next Feed.
 */
#include "hardware/wired/balance/BalanceLineAssembler.h"

void BalanceLineAssembler::Feed(const char* data, int length, const LineHandler& onLine)
{
    for (int i = 0; i < length; ++i) {
        const char byte = data[i];
        if (byte == '\r' || byte == '\n') {
            // The LF of a CR LF pair finds m_fill at 0 and reports no second line.
            if (m_fill > 0)
                onLine(QString::fromLatin1(m_line, m_fill));
            m_fill = 0;
        } else if (m_fill < MaxLineLength) {
            m_line[m_fill++] = byte;
        }
    }
}
