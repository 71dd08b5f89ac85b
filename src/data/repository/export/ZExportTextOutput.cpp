/*
 * Gathers text in m_pending and passes it on as UTF-8 blocks. Write uses the same BeginLine and
 * EndLine pair as callers that append in place. The first failure is kept, and nothing is sent to
 * the file after it.
 */
#include "data/repository/export/ZExportTextOutput.h"

#include <QtCore/QByteArray>

#include "core/files/ZAtomicFileWriter.h"

namespace {

// Characters gathered before a block goes to the file.
constexpr qsizetype kBlockCharacters = 32 * 1024;

}  // namespace

ZExportTextOutput::ZExportTextOutput(ZAtomicFileWriter& file, bool byteOrderMark)
    : m_file(file), m_byteOrderMarkDue(byteOrderMark)
{
    // The spare room takes the end of the line that crosses the block limit.
    m_pending.reserve(kBlockCharacters + 1024);
}

void ZExportTextOutput::Write(QStringView text)
{
    // An empty text must not reach BeginLine, which would add a due byte-order mark.
    if (m_failed || text.isEmpty())
        return;
    BeginLine().append(text);
    EndLine();
}

QString& ZExportTextOutput::BeginLine()
{
    if (m_byteOrderMarkDue) {
        m_pending.append(QChar(0xFEFF));
        m_byteOrderMarkDue = false;
    }
    return m_pending;
}

void ZExportTextOutput::EndLine()
{
    if (m_failed)
        m_pending.truncate(0);
    else if (m_pending.size() >= kBlockCharacters)
        Flush();
}

bool ZExportTextOutput::Flush()
{
    if (!m_failed && !m_pending.isEmpty())
        m_failed = !m_file.Write(m_pending.toUtf8());
    // Emptied, not freed: the next block reuses the room.
    m_pending.truncate(0);
    return !m_failed;
}

bool ZExportTextOutput::HasFailed() const
{
    return m_failed;
}
