#pragma once

#include <QtCore/QFile>
#include <QtCore/QIODevice>

// The body of an upload, read from its file at most ChunkBytes at a time
// however much the reader asks for, so that each piece goes out on its own
// as the desktop's transfer sent it.
class UploadFileBody final : public QIODevice {
public:
    static constexpr qint64 ChunkBytes = 100;

    explicit UploadFileBody(const QString& path);

    // Opens the file for reading, and the body with it; false when the file
    // cannot be read.
    bool OpenFile();

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QFile m_file;
};
