#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtCore/QtGlobal>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

// Deflates the files of an archive on worker threads ahead of the archive
// library, which takes them in order. Each file is cut into chunks of
// ChunkBytes; a chunk is deflated on its own, primed with the 32 KiB before
// it and ended with a sync flush (the last with the stream's end), so the
// chunks of a file joined in order are one raw deflate stream of the whole
// file. At most a window of chunks is held at once (in work, or done and not
// yet taken), so memory stays bounded whatever the files' sizes.
class ZipDeflatePipeline {
public:
    static constexpr qint64 ChunkBytes = qint64(1) << 20;

    struct File {
        QString path;
        // The leading bytes taken.
        qint64 length = 0;
    };

    // Starts the workers; level is zlib's (1-9).
    ZipDeflatePipeline(const QVector<File>& files, int level, int threads);
    // Stops the workers, also mid-file.
    ~ZipDeflatePipeline();
    ZipDeflatePipeline(const ZipDeflatePipeline&) = delete;
    ZipDeflatePipeline& operator=(const ZipDeflatePipeline&) = delete;

    // A worker per core, at most four: the machine stays usable while a
    // workbook is saved.
    static int DefaultThreads();

    // The next deflated chunk of the file, waiting for it. Files are taken
    // one after the other in their order, each from its first chunk to its
    // last. False at the file's end (bytes empty, error empty) or when the
    // chunk could not be made (error says why).
    bool TakeChunk(int file, QByteArray& bytes, QString& error);
    // The CRC-32 of the file's bytes; whole once its last chunk is taken.
    quint32 Crc(int file) const;

private:
    struct Chunk {
        int file = 0;
        qint64 offset = 0;
        qint64 length = 0;
        bool last = false;
        bool done = false;
        QByteArray bytes;
        quint32 crc = 0;
        QString error;
    };

    void Work();
    void Deflate(Chunk& chunk) const;

    const QVector<File> m_files;
    const int m_level;
    const std::size_t m_window;
    std::vector<Chunk> m_chunks;
    // Per file: its first chunk, and the CRC so far.
    std::vector<std::size_t> m_firstChunk;
    std::vector<quint32> m_crc;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_nextToStart = 0;
    std::size_t m_nextToTake = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

}  // namespace Platform
