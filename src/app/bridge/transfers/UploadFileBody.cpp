#include "app/bridge/transfers/UploadFileBody.h"

#include <algorithm>

UploadFileBody::UploadFileBody(const QString& path) : m_file(path) {}

bool UploadFileBody::OpenFile()
{
    // Unbuffered, so that every read of the body is one read of the file.
    return m_file.open(QIODevice::ReadOnly) && open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 UploadFileBody::size() const
{
    return m_file.size();
}

bool UploadFileBody::seek(qint64 position)
{
    return QIODevice::seek(position) && m_file.seek(position);
}

qint64 UploadFileBody::readData(char* data, qint64 maxSize)
{
    return m_file.read(data, std::min(maxSize, ChunkBytes));
}

qint64 UploadFileBody::writeData(const char*, qint64)
{
    return -1;
}
