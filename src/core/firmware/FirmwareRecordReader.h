#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

// The text records of one firmware file, read line by line into an image
// over a window of device addresses. A line's first character picks its
// format (a colon HEX, "S" an S-record); a .cyacd file holds only rows.
// Reading stops at the first bad line (error 2) or at trailing blank lines.
class FirmwareRecordReader {
public:
    FirmwareRecordReader(QByteArray& image, quint32 windowBase, quint32 windowSize, bool cyacd);

    // Reads the lines of [text, end); false at the first bad one.
    bool Read(const char* text, const char* end);

    // The highest image offset written, or -1 when the file ended at blank
    // lines and the image keeps its length.
    qint64 EndMark() const { return m_endedAtBlank ? -1 : m_endMark; }
    quint32 StartAddress() const { return m_startAddress; }
    quint32 ExtendedAddress() const { return m_extendedAddress; }

private:
    bool ReadHexRecord(const char* line, int length);
    bool ReadSRecord(const char* line, int length);
    bool ReadCyacdRow(const char* line, int length);
    // Decodes the record bytes after the line's first `skip` characters and
    // checks that the sum of every byte, checksum included, is `expectedSum`.
    bool DecodeChecked(const char* line, int length, int skip, int byteCount, quint8 expectedSum);
    // Copies n decoded bytes to device address `address` when they lie wholly
    // inside the window; drops them otherwise.
    void Store(qint64 address, const quint8* data, int n);
    bool Refuse(const char* line, int length, const char* why);

    QByteArray& m_image;
    const qint64 m_windowBase;
    const qint64 m_windowSize;
    const bool m_cyacd;
    qint64 m_endMark = 0;
    bool m_endedAtBlank = false;
    quint32 m_startAddress = 0;
    quint32 m_extendedAddress = 0;
    int m_lineNumber = 0;
    // Count, address, 288 row bytes and checksum of the longest record.
    quint8 m_record[300];
};
