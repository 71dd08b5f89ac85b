#pragma once

#include <QtCore/QString>

#include "data/storage/IDataStorage.h"
#include "data/storage/MappedFile.h"

// Common base of the stored kinds of storage. The values live in a temporary
// file mapped into memory, so a long recording does not live on the heap; the
// file has a name relative to the experiment staging folder that the storage's
// XML keeps, so the file travels with the workbook.
//
// The file holds the elements back to back from its first byte, no header;
// its size is the mapped size, normally larger than the stored data. Growth
// doubles the space. Every size and offset is 64-bit; a storage never holds
// more than MaxElementCount elements.
//
// Growth never puts stored values at risk: the file's blocks are reserved
// before the mapping is resized (it may move, so the storage takes its start
// again), a refused resize leaves the old mapping as it was, and when the file
// cannot grow the storage keeps its file, mapping and values and refuses
// further growth (appends answer FileSystemError) until Clear or CloseFile.
//
// A storage whose final size is known (a run with an end limit) is laid out
// ahead: its file and mapping take the whole size at once, but disk blocks
// are reserved a step at a time as the values come (a step, or a quarter of
// what is reserved when that is more), and only the reserved part counts as
// room. So a long run holds on disk about what it recorded, never moves its
// mapping, and a full disk is still an error code.
class ZStorageCacheBase : public IDataStorage {
public:
    // Bounds of Reserve, in elements.
    static constexpr unsigned MinReserveCount = 1000;
    static constexpr unsigned MaxReserveCount = 50000000;
    // Bytes of a numeric element: one raw ZDataValue record.
    static constexpr unsigned ValueElementSize = 12;

    // Element size 12, epsilon DBL_EPSILON, owns its file, no file yet.
    explicit ZStorageCacheBase(int keepTrailingEmpty);
    // The same with element size 0 (loading sets 12) and the keep flag clear.
    ZStorageCacheBase();
    // Closes the file; removes it when the storage owns it and storage files
    // are removed on close, or when it is marked to be deleted on close.
    ~ZStorageCacheBase() override;
    ZStorageCacheBase(const ZStorageCacheBase&) = delete;
    ZStorageCacheBase& operator=(const ZStorageCacheBase&) = delete;

    // "FileName" (relative to the staging folder), "DataCacheDataSize" and
    // "CacheEpsilon". The data stays in the file; a workbook save being
    // collected (ZSavedStorageFiles) learns the file and its stored bytes.
    void SaveToXml(QDomElement& element) const override;
    // Reads them back and maps the named file. A name that is not a plain
    // file name inside the staging "data" folder is refused: the storage then
    // comes up empty under a fresh name and answers false. A file that cannot
    // be opened or mapped is left on disk untouched and the storage is empty
    // under a fresh name (false). A file shorter than the count cuts the count.
    bool LoadFromXml(const QDomElement& element) override;

    double GetEpsilon() const override;
    void SetEpsilon(double epsilon) override;
    // Removes all values; the file and its size stay. Lifts a growth failure.
    void Clear() override;

    // Makes room for count elements, clamped to MinReserveCount..MaxReserveCount.
    virtual bool Reserve(unsigned count);
    // Lays out room for count elements (clamped as Reserve), reserving disk
    // for step elements (at least MinReserveCount, and what is reserved
    // already) and then for a step more (or a quarter of what is reserved)
    // whenever the reserved room is full.
    // A mapping that covers count elements is left as it is (true). False
    // when the file cannot be laid out; the storage then grows as it fills.
    bool ReserveAhead(unsigned count, unsigned step);
    // Readies the room of the elements up to count that are not written yet,
    // within what is reserved, for a writer about to fill them all: zeroed
    // through the file and faulted in (see MappedFile::Prefault).
    void PrefaultUpTo(unsigned count);
    virtual void SetOwnsFile(bool ownsFile);
    virtual void SetDeleteFileOnClose(bool deleteFileOnClose);
    virtual bool GetDeleteFileOnClose() const;
    // The flag given to the constructor; when set, trailing empty values stay.
    int GetKeepTrailingEmptyFlag() const;
    // True; the text storage, whose records vary in length, answers false.
    virtual bool HasFixedElementSize() const;
    // index × element size; 0 without fixed element size.
    virtual quint64 ElementToByteOffset(unsigned index) const;
    // bytes ÷ element size; -1 without fixed element size.
    virtual qint64 ByteOffsetToElementCount(quint64 bytes) const;
    // Mapping start plus the bytes of the stored elements.
    virtual uchar* GetWritePointer() const;
    // Elements between the mapping start and the write position.
    virtual unsigned GetStoredElementCount() const;
    // Elements that fit, less one, up to MaxElementCount; -1 without fixed
    // element size.
    virtual int BytesToCapacity(quint64 bytes) const;
    // Asks for twice the bytes of count elements and insists on count.
    virtual bool GrowFor(unsigned count);
    // Reserves disk for count elements, and at least one more step, inside a
    // mapping laid out ahead; false when that mapping cannot hold them or
    // the disk is full (then growth is refused as after a failed growth).
    bool ReserveAheadFor(unsigned count);
    // Grows the file and its mapping to requestedBytes; when the system
    // refuses, retries with sizes halfway back towards the current size, down
    // to mustHaveBytes. Creates the file on first use.
    virtual bool IncreaseStorageBytes(quint64 requestedBytes, quint64 mustHaveBytes);
    // Unmaps and closes the file, removes it when asked (the answer is then
    // whether it is gone), and resets the count and the growth failure. The
    // name stays: the next growth opens the same file again.
    virtual bool CloseFile(bool remove);
    // Room for count + 1 elements, so that one append asks with the count
    // before it.
    virtual bool EnsureCapacity(unsigned count);
    // A new empty storage of the same class with the same keep flag.
    virtual std::unique_ptr<ZStorageCacheBase> CreateEmpty() const = 0;
    virtual void TrimTrailingEmptyValues() = 0;

    // The bytes from the file's start that hold the stored elements; the
    // file beyond them is room laid out ahead.
    virtual quint64 StoredFileBytes() const;

    // The absolute path of the storage's file. Generates a fresh name
    // ("Z_<address>_<counter>.tmp" in the staging "data" folder) unless the
    // storage already has one.
    QString GenerateFilePath();

    // Substitutes the operating-system steps of growing the file; tests use
    // it to make growth fail.
    void SetFileMappingCalls(const IFileMappingCalls& calls);

protected:
    // EnsureCapacity as a result code: StorageBufferOverflow when count + 1
    // elements pass MaxElementCount, FileSystemError when the file cannot grow.
    ZDataResultCode EnsureRoom(quint64 count);

    // The numeric clone: a storage of the same class with the same stored
    // bytes and count; null when it cannot be made large enough.
    std::unique_ptr<ZStorageCacheBase> CloneStoredElements() const;

    uchar* MappingStart() const { return m_mappingStart; }
    uchar* MappingEnd() const { return m_mappingEnd; }

    uchar* m_writePosition = nullptr;
    unsigned m_count = 0;
    unsigned m_elementSize = ValueElementSize;
    double m_epsilon;

    // Bytes of the mapping; 0 while nothing is mapped.
    quint64 MappedBytes() const;

    // How many doubles lie at first, first + stride, ... below last; false
    // for a stride below 1 over a non-empty range.
    static bool CountStrided(const double* first, const double* last, int stride, quint64& n);

private:
    quint64 UsedBytes() const;
    // Takes the mapping of the file after it was (re)mapped.
    void AdoptMapping(quint64 usedBytes);
    void ForgetMapping();
    // Opens the file under GenerateFilePath once the name resolves inside the
    // staging "data" folder; refused (logged) otherwise.
    bool OpenFile();
    // Forgets the file's name so that the next growth makes a fresh one.
    void StartOverUnderFreshName();
    // Takes a "FileName" from a workbook; false (and logged) when refused.
    bool AcceptFileName(const QString& fileName);
    bool MapLoadedFile();
    void LogGrowthFailure(const QString& message, quint64 requested, quint64 finalRetry,
                          quint64 mustHave) const;

    uchar* m_mappingStart = nullptr;
    uchar* m_mappingEnd = nullptr;
    int m_capacity = -1;
    // Bytes reserved at a time in a mapping laid out ahead.
    quint64 m_reserveStepBytes = 0;
    bool m_ownsFile = true;
    bool m_deleteFileOnClose = false;
    bool m_growthFailed = false;
    quint8 m_keepTrailingEmpty = 0;
    QString m_fileName;
    QString m_fullPath;
    QString m_relativeName;
    MappedFile m_file;
};
