#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

class ZAtomicFileWriter;

// The text of an export on its way into the file: UTF-8, gathered into blocks
// so the file sees few large writes. With the byte-order mark switched on,
// the mark goes before the first text, so an export that writes nothing
// leaves an empty file.
class ZExportTextOutput {
public:
    ZExportTextOutput(ZAtomicFileWriter& file, bool byteOrderMark);
    ZExportTextOutput(const ZExportTextOutput&) = delete;
    ZExportTextOutput& operator=(const ZExportTextOutput&) = delete;

    // Texts are never split across blocks. Once a write has failed, texts
    // are dropped.
    void Write(QStringView text);

    // The gathered text, for a line appended to it in place: a table row
    // then costs no text of its own and no copy. The line is begun here (the
    // byte-order mark goes first if it is due) and must not stay empty; it
    // is ended by EndLine.
    QString& BeginLine();
    // Sends a full block to the file; once a write has failed, the line is
    // dropped.
    void EndLine();

    // Writes what is gathered; false when this or any earlier write failed.
    // The destructor does not flush: the caller decides what is committed.
    bool Flush();

    bool HasFailed() const;

private:
    ZAtomicFileWriter& m_file;
    QString m_pending;
    bool m_byteOrderMarkDue;
    bool m_failed = false;
};
