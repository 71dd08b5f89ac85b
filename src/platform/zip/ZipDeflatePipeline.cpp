/*
 * Compresses a list of files in parallel while one consumer takes the results in file order. The
 * constructor cuts the files into a single list of chunks and starts the workers. They claim
 * chunks through m_nextToStart, and TakeChunk hands them out through m_nextToTake. The distance
 * between the two counters is the memory bound. One mutex guards the counters, the done flags and
 * the CRCs, and one condition variable wakes both sides.
 */
#include "platform/zip/ZipDeflatePipeline.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace Platform {

namespace {

// The farthest back a deflate match can reach, and so all the earlier data a chunk can make use
// of.
constexpr qint64 kDictionaryBytes = 32 * 1024;
// Raw deflate: the archive carries no zlib header or trailer.
constexpr int kRawDeflateWindowBits = -15;
constexpr int kMemoryLevel = 8;

// Reads exactly size bytes at offset; false on an error or an early end.
bool ReadAt(int descriptor, char* into, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t read = ::pread(descriptor, into, static_cast<size_t>(size), static_cast<off_t>(offset));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return false;
        into += read;
        size -= read;
        offset += read;
    }
    return true;
}

// Each Deflate call opens its own descriptor, so workers on the same file share no state.
class ChunkFile {
public:
    explicit ChunkFile(const QString& path)
        : descriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW))
    {
    }
    ~ChunkFile()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    ChunkFile(const ChunkFile&) = delete;
    ChunkFile& operator=(const ChunkFile&) = delete;

    const int descriptor;
};

}  // namespace

ZipDeflatePipeline::ZipDeflatePipeline(const QVector<File>& files, int level, int threads)
    : m_files(files), m_level(level), m_window(static_cast<std::size_t>(std::max(1, threads)) * 2)
{
    for (int index = 0; index < m_files.size(); ++index) {
        // Holds where each file begins in m_chunks, with the total added after the loop as an end
        // mark. Files of 3 and 1 chunks give 0, 3, 4, so file + 1 is a valid index for the last
        // file too.
        m_firstChunk.push_back(m_chunks.size());
        m_crc.push_back(static_cast<quint32>(::crc32(0L, Z_NULL, 0)));
        const qint64 length = m_files[index].length;
        qint64 offset = 0;
        // Runs at least once, so an empty file gets one chunk of length 0 marked last, which
        // yields a valid empty stream. A file of 2.5 MiB gives chunks of 1, 1 and 0.5 MiB, the
        // third marked last.
        do {
            Chunk chunk;
            chunk.file = index;
            chunk.offset = offset;
            chunk.length = std::min(ChunkBytes, length - offset);
            offset += chunk.length;
            chunk.last = offset >= length;
            m_chunks.push_back(std::move(chunk));
        } while (offset < length);
    }
    m_firstChunk.push_back(m_chunks.size());
    // The threads start last: they hold references into m_chunks, which must not grow any more.
    // There are never more workers than chunks.
    const std::size_t workers = std::min(static_cast<std::size_t>(std::max(1, threads)), m_chunks.size());
    for (std::size_t index = 0; index < workers; ++index)
        m_workers.emplace_back([this] { Work(); });
}

ZipDeflatePipeline::~ZipDeflatePipeline()
{
    {
        // Set under the lock so that a thread between its test and its wait cannot miss the
        // wake-up. A worker in the middle of a chunk finishes it before the join returns.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

int ZipDeflatePipeline::DefaultThreads()
{
    // hardware_concurrency may answer 0 when the count is unknown; that becomes 1.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

bool ZipDeflatePipeline::TakeChunk(int file, QByteArray& bytes, QString& error)
{
    bytes.clear();
    error.clear();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (file < 0 || file >= m_files.size()) {
        error = QStringLiteral("no file %1 is deflated here").arg(file);
        return false;
    }
    const std::size_t end = m_firstChunk[static_cast<std::size_t>(file) + 1];
    // m_nextToTake counts across all files. With starts 0, 3, 4, file 0 ends once it reaches 3,
    // which is also where file 1 begins.
    if (m_nextToTake >= end)
        return false;
    if (m_nextToTake < m_firstChunk[static_cast<std::size_t>(file)]) {
        error = QStringLiteral("the files are taken out of their order");
        return false;
    }
    Chunk& chunk = m_chunks[m_nextToTake];
    m_changed.wait(lock, [&] { return chunk.done || m_stopping; });
    if (!chunk.done) {
        error = QStringLiteral("the deflating was stopped");
        return false;
    }
    // m_nextToTake stays put, so asking again gives the same error.
    if (!chunk.error.isEmpty()) {
        error = chunk.error;
        return false;
    }
    bytes = std::move(chunk.bytes);
    chunk.bytes = QByteArray();
    quint32& crc = m_crc[static_cast<std::size_t>(file)];
    // Joins the CRCs of two neighbouring pieces without their bytes. The length must be that of
    // the uncompressed chunk, and the order that of the file, which taking in sequence guarantees.
    crc = static_cast<quint32>(::crc32_combine(crc, chunk.crc, static_cast<z_off_t>(chunk.length)));
    ++m_nextToTake;
    lock.unlock();
    // Taking a chunk moves the window on, so a worker waiting for room can start another.
    m_changed.notify_all();
    return true;
}

quint32 ZipDeflatePipeline::Crc(int file) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return file >= 0 && file < m_files.size() ? m_crc[static_cast<std::size_t>(file)] : 0;
}

void ZipDeflatePipeline::Work()
{
    for (;;) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // With 4 threads the window is 8: chunks 0 to 7 may start at once, and chunk 8 waits until
        // chunk 0 is taken.
        m_changed.wait(lock, [this] {
            return m_stopping || m_nextToStart >= m_chunks.size() || m_nextToStart < m_nextToTake + m_window;
        });
        if (m_stopping || m_nextToStart >= m_chunks.size())
            return;
        Chunk& chunk = m_chunks[m_nextToStart++];
        lock.unlock();
        // The chunk is this worker's alone until it is marked done.
        Deflate(chunk);
        // Setting done under the lock also makes the chunk's bytes, CRC and error visible to the
        // thread in TakeChunk.
        lock.lock();
        chunk.done = true;
        lock.unlock();
        m_changed.notify_all();
    }
}

void ZipDeflatePipeline::Deflate(Chunk& chunk) const
{
    const QString& path = m_files[chunk.file].path;
    const ChunkFile file(path);
    // The first chunk has nothing before it and primes with 0 bytes. The second, at 1 MiB, reads
    // from 32 KiB earlier and so gets dictionary and data in one buffer.
    const qint64 primed = std::min(kDictionaryBytes, chunk.offset);
    QByteArray input(static_cast<int>(primed + chunk.length), Qt::Uninitialized);
    // A file that has become shorter than its stated length fails here, as ReadAt accepts no early
    // end.
    if (file.descriptor < 0 || !ReadAt(file.descriptor, input.data(), input.size(), chunk.offset - primed)) {
        chunk.error = QStringLiteral("%1 cannot be read to its %2 bytes").arg(path).arg(m_files[chunk.file].length);
        return;
    }
    auto* bytes = reinterpret_cast<Bytef*>(input.data());
    // The CRC skips the priming bytes, which the previous chunk has already counted.
    chunk.crc = static_cast<quint32>(::crc32(::crc32(0L, Z_NULL, 0), bytes + primed, static_cast<uInt>(chunk.length)));

    z_stream stream{};
    if (::deflateInit2(&stream, m_level, Z_DEFLATED, kRawDeflateWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
        chunk.error = QStringLiteral("zlib cannot start deflating");
        return;
    }
    bool deflated = primed == 0 || ::deflateSetDictionary(&stream, bytes, static_cast<uInt>(primed)) == Z_OK;
    // Room for the whole chunk at once; the sync flush adds a few bytes.
    QByteArray output(static_cast<int>(::deflateBound(&stream, static_cast<uLong>(chunk.length)) + 64),
                      Qt::Uninitialized);
    stream.next_in = bytes + primed;
    stream.avail_in = static_cast<uInt>(chunk.length);
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    // A sync flush ends on a byte boundary without closing the stream, so the next chunk can be
    // appended directly. Z_FINISH writes the final block.
    const int flush = chunk.last ? Z_FINISH : Z_SYNC_FLUSH;
    if (deflated) {
        const int result = ::deflate(&stream, flush);
        // Output space left over shows that a sync flush was completed; with none left, part of it
        // could still be pending inside zlib.
        deflated = chunk.last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
    }
    ::deflateEnd(&stream);
    if (!deflated) {
        chunk.error = QStringLiteral("zlib could not deflate %1").arg(path);
        return;
    }
    output.truncate(static_cast<int>(stream.total_out));
    chunk.bytes = std::move(output);
}

}  // namespace Platform
