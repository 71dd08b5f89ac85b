/*
 * Keeps a column of texts in memory, together with two things derived from it: the numbers the
 * texts read as, and the records in the mapped file. Appends, inserts and overwrites, single or in
 * blocks, come down to InsertTexts, SetString or OverwriteTexts, which make file space before they
 * touch a value. Edits, removals and exclusion marks then pass through Changed, which trims if
 * asked, takes the count, parses and writes from the first changed index, in that order. Reads are
 * answered from memory, and the file is read back in LoadFromXml alone. Searches by number find
 * nothing in this storage.
 */
#include "data/storage/ZStringCache.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

#include <algorithm>

#include "data/storage/StorageRanges.h"
#include "data/values/ZDataValue.h"

namespace {

// Bytes of a record with empty text; also what Reserve counts per value.
constexpr unsigned kEmptyRecordSize = ZStringDataValue::RawHeaderSize;

bool IsPresentText(const ZStringDataValue& value)
{
    return value.IsPresent();
}

// Every text the number parser reads.
bool SameNumberTexts(const NumberTextSymbols& a, const NumberTextSymbols& b)
{
    // A text left out of this comparison could change while NumbersAreCurrent still answers true,
    // and reads would go on returning numbers parsed the old way. A symbol added to the parser
    // belongs here too.
    return a.decimalSeparator == b.decimalSeparator && a.plusText == b.plusText && a.minusText == b.minusText &&
           a.exponentMark == b.exponentMark && a.timesMark == b.timesMark && a.starTimesMark == b.starTimesMark &&
           a.caret == b.caret && a.exponentTemplate == b.exponentTemplate &&
           a.starExponentTemplate == b.starExponentTemplate && a.timesExponentTemplate == b.timesExponentTemplate &&
           a.infinityText == b.infinityText && a.minusInfinityText == b.minusInfinityText &&
           a.notANumberText == b.notANumberText && a.superscriptMinus == b.superscriptMinus &&
           a.superscriptPlus == b.superscriptPlus;
}

}  // namespace

ZStringCache::ZStringCache(int keepTrailingEmpty) : ZStorageCacheBase(keepTrailingEmpty)
{
    // A lower bound, since a text with characters needs more than its header. Space for the actual
    // lengths is made later by MakeRoomFor or WriteFrom.
    m_elementSize = kEmptyRecordSize;
}

ZStringCache::ZStringCache()
{
    m_elementSize = kEmptyRecordSize;
}

bool ZStringCache::LoadFromXml(const QDomElement& element)
{
    m_values.clear();
    m_fileBytes = 0;
    // The base has to load first: the loop below takes its limit from m_count and its bytes from
    // the mapping.
    const bool loaded = ZStorageCacheBase::LoadFromXml(element);
    const char* position = reinterpret_cast<const char*>(MappingStart());
    const char* end = reinterpret_cast<const char*>(MappingEnd());
    while (static_cast<unsigned>(m_values.size()) < m_count) {
        const qint64 available = end - position;
        // The header must lie inside the mapping before its byte count is read. That count sits at
        // offset 4, behind the attribute word. For "abc" it is 6, so the record takes 8 + 6 = 14
        // bytes and the next one starts 14 bytes further on.
        if (available < ZStringDataValue::RawHeaderSize)
            break;
        const qint32 byteCount = qFromLittleEndian<qint32>(position + 4);
        if (byteCount < 0 || byteCount % 2 != 0 || byteCount > available - ZStringDataValue::RawHeaderSize)
            break;
        ZStringDataValue value;
        position += value.FromRaw(position, available);
        m_values.append(value);
    }
    if (static_cast<unsigned>(m_values.size()) < m_count) {
        qDebug().noquote() << QStringLiteral("ZStringCache::LoadFromXml: text record %1 of %2 is damaged; "
                                             "the storage keeps the %1 before it")
                                  .arg(m_values.size())
                                  .arg(m_count);
        // GetCount answers from m_count while reads are bounded by m_values.size(), so the two
        // have to agree after a cut.
        m_count = static_cast<unsigned>(m_values.size());
    }
    // The end of the last accepted record. The next append writes from here, over whatever follows
    // in the file.
    m_fileBytes = static_cast<quint64>(position - reinterpret_cast<const char*>(MappingStart()));
    m_fileValueCount = m_count;
    // The file already holds these records, so the numbers are parsed without going through
    // Changed and its write.
    ParseFrom(0);
    // The base's result stands even when the count was cut.
    return loaded;
}

int ZStringCache::GetStorageType() const
{
    return StringCacheType;
}

bool ZStringCache::IsImplicit() const
{
    return false;
}

bool ZStringCache::IsTextStorage() const
{
    return true;
}

bool ZStringCache::HasFixedInterval() const
{
    return false;
}

double ZStringCache::GetInterval() const
{
    return 0.0;
}

bool ZStringCache::IsAscending() const
{
    return false;
}

void ZStringCache::CommitPending(unsigned&, unsigned&) {}

void ZStringCache::RemovePending(unsigned&, unsigned&) {}

// The clone gets a file of its own, filled by SyncToFile from the copied values. Its
// m_fileValueCount and m_fileBytes start at 0, so that write begins at byte 0. The numbers are
// copied with the symbols they were parsed with, which lets the clone tell for itself whether they
// are still current.
std::unique_ptr<IDataStorage> ZStringCache::Clone() const
{
    auto clone = std::make_unique<ZStringCache>(GetKeepTrailingEmptyFlag());
    // A tenth more than the count, rounded to the nearest: 10 values reserve 10 * 1.1 + 0.5 =
    // 11.5, cut to 11. This counts bare headers, so SyncToFile may still have to grow the file for
    // the characters.
    clone->Reserve(static_cast<unsigned>(m_count * 1.1 + 0.5));
    if (!m_values.isEmpty()) {
        clone->m_values = m_values;
        clone->m_numbers = m_numbers;
        clone->m_parsedWith = m_parsedWith;
        if (!clone->SyncToFile())
            return nullptr;
    }
    clone->m_count = m_count;
    return clone;
}

void ZStringCache::Clear()
{
    ZStorageCacheBase::Clear();
    m_values.clear();
    m_numbers.clear();
    // InsertTexts and StoredFileBytes start from this sum; left as it was, it would go on counting
    // the records of the emptied values.
    m_fileBytes = 0;
    m_fileValueCount = 0;
}

// Does nothing, because the count follows the values: Changed and TrimTrailingEmptyValues take it
// from m_values.
void ZStringCache::SetCount(unsigned) {}

unsigned ZStringCache::GetCount() const
{
    return m_count;
}

unsigned ZStringCache::GetCommittedCount() const
{
    return m_count;
}

ZDataResultCode ZStringCache::GetStringValue(unsigned index, ZStringDataValue& out) const
{
    // Cleared before the index check, so an index outside leaves out cleared, whereas GetValue
    // leaves it untouched.
    out.Clear();
    if (index >= static_cast<unsigned>(m_values.size()))
        return ZDataResultCode::InvalidIndex;
    out = m_values[static_cast<int>(index)];
    return ZDataResultCode::NoError;
}

ZDataResultCode ZStringCache::GetValue(unsigned index, ZDataValue& out) const
{
    if (index >= static_cast<unsigned>(m_values.size()))
        return ZDataResultCode::InvalidIndex;
    const int at = static_cast<int>(index);
    // A const read cannot refresh m_numbers, so with outdated symbols it parses this one text on
    // each call until a change runs ParseFrom.
    out = NumbersAreCurrent() ? m_numbers[at] : ZDataValue(m_values[at]);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZStringCache::GetStringValues(unsigned first, unsigned& count, QVector<ZStringDataValue>& out) const
{
    return StorageRanges::ReadBlock(first, count, static_cast<unsigned>(m_values.size()), out,
                                    [this](unsigned index) { return m_values[static_cast<int>(index)]; });
}

ZDataResultCode ZStringCache::GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const
{
    // Checked once for the whole block, not once per value as in GetValue.
    if (NumbersAreCurrent())
        return StorageRanges::ReadBlock(first, count, static_cast<unsigned>(m_numbers.size()), out,
                                        [this](unsigned index) { return m_numbers[static_cast<int>(index)]; });
    return StorageRanges::ReadBlock(first, count, static_cast<unsigned>(m_values.size()), out,
                                    [this](unsigned index) { return ZDataValue(m_values[static_cast<int>(index)]); });
}

// A linear scan from index 0, so the cost grows with the column and duplicates give the lowest
// index. NoIndex means that no text matched.
unsigned ZStringCache::FindString(const ZStringDataValue& value) const
{
    for (int index = 0; index < m_values.size(); ++index) {
        if (m_values[index].GetText() == value.GetText())
            return static_cast<unsigned>(index);
    }
    return NoIndex;
}

unsigned ZStringCache::FindValue(const ZDataValue&) const
{
    return NoIndex;
}

unsigned ZStringCache::FindStringUnbounded(const ZStringDataValue& value) const
{
    return FindString(value);
}

unsigned ZStringCache::FindValueUnbounded(const ZDataValue&) const
{
    return NoIndex;
}

unsigned ZStringCache::FindNearestIndex(const ZDataValue&, bool, bool) const
{
    return NoIndex;
}

unsigned ZStringCache::BinarySearch(const ZDataValue&, bool& found) const
{
    found = false;
    return NoIndex;
}

ZDataResultCode ZStringCache::AppendString(const ZStringDataValue& value)
{
    return InsertTexts(static_cast<unsigned>(m_values.size()), &value, 1);
}

ZDataResultCode ZStringCache::AppendValue(const ZDataValue& value)
{
    return AppendString(ZStringDataValue(value));
}

ZDataResultCode ZStringCache::AppendStrings(const QVector<ZStringDataValue>& values)
{
    return InsertTexts(static_cast<unsigned>(m_values.size()), values.constData(), values.size());
}

ZDataResultCode ZStringCache::AppendValues(const QVector<ZDataValue>& values)
{
    return AppendStrings(AsTexts(values));
}

ZDataResultCode ZStringCache::AppendDoubles(const double* first, const double* last, unsigned, int stride,
                                            unsigned attributes)
{
    // The number of values comes from the pointers and the stride; the count parameter is not
    // read. Seven doubles with stride 3 give n = 3, the elements 0, 3 and 6.
    quint64 n = 0;
    if (!CountStrided(first, last, stride, n))
        return ZDataResultCode::InvalidOperation;
    // Tested before any text is built, so a block that is too large costs no memory. The sum is
    // 64-bit and does not wrap at the unsigned limit.
    if (m_count + n > MaxElementCount)
        return ZDataResultCode::StorageBufferOverflow;
    QVector<ZStringDataValue> texts;
    texts.reserve(static_cast<int>(n));
    for (quint64 k = 0; k < n; ++k) {
        ZStringDataValue text{ZDataValue(first[k * static_cast<quint64>(stride)])};
        text.SetAttributes(text.GetAttributes() | attributes);
        texts.append(text);
    }
    return AppendStrings(texts);
}

ZDataResultCode ZStringCache::InsertString(unsigned index, const ZStringDataValue& value)
{
    return InsertTexts(index, &value, 1);
}

ZDataResultCode ZStringCache::InsertValue(unsigned index, const ZDataValue& value)
{
    return InsertString(index, ZStringDataValue(value));
}

ZDataResultCode ZStringCache::InsertStrings(unsigned index, const QVector<ZStringDataValue>& values)
{
    return InsertTexts(index, values.constData(), values.size());
}

ZDataResultCode ZStringCache::InsertValues(unsigned index, const QVector<ZDataValue>& values)
{
    return InsertStrings(index, AsTexts(values));
}

ZDataResultCode ZStringCache::ExtendToValue(const ZDataValue&, bool)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZStringCache::SetString(unsigned index, const ZStringDataValue& value)
{
    if (index >= static_cast<unsigned>(m_values.size()))
        return ZDataResultCode::InvalidIndex;
    const ZStringDataValue& before = m_values[static_cast<int>(index)];
    // The old record leaves the total and the new one joins it: replacing 3 characters by 5 adds 4
    // bytes. Room is made before the assignment, so a refusal leaves the old text in place.
    const ZDataResultCode result = MakeRoomFor(m_fileBytes - RecordBytes(before) + RecordBytes(value));
    if (result != ZDataResultCode::NoError)
        return result;
    // Has to be worked out before the assignment, because before refers to the slot that is about
    // to be overwritten. Putting an empty value over an empty one does not trim.
    const bool emptied = IsPresentText(before) && !IsPresentText(value);
    m_values[static_cast<int>(index)] = value;
    Changed(emptied, index);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZStringCache::SetValue(unsigned index, const ZDataValue& value)
{
    return SetString(index, ZStringDataValue(value));
}

ZDataResultCode ZStringCache::SetStrings(unsigned index, const QVector<ZStringDataValue>& values)
{
    return OverwriteTexts(index, values.constData(), values.size());
}

ZDataResultCode ZStringCache::SetValues(unsigned index, const QVector<ZDataValue>& values)
{
    return SetStrings(index, AsTexts(values));
}

void ZStringCache::SetDataOffset(double) {}

bool ZStringCache::SupportsDataOffset() const
{
    return false;
}

double ZStringCache::GetDataOffset() const
{
    return 0.0;
}

ZDataResultCode ZStringCache::RemoveValue(unsigned index)
{
    if (index < static_cast<unsigned>(m_values.size()))
        m_values.removeAt(static_cast<int>(index));
    // The values behind index have moved down by one, so numbers and records are redone from
    // there. An index past the end is clamped in ParseFrom and WriteFrom.
    Changed(true, index);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZStringCache::RemoveRange(unsigned first, unsigned last)
{
    const unsigned size = static_cast<unsigned>(m_values.size());
    // With no values, first >= size holds for any first, so size - 1 below cannot wrap.
    if (last < first || first >= size)
        return ZDataResultCode::InvalidIndex;
    // last is inclusive and may reach past the end: with 5 values, the range 3 to 9 becomes 3 to
    // 4. The + 1 turns it into the exclusive end that erase takes.
    last = std::min(last, size - 1);
    m_values.erase(m_values.begin() + first, m_values.begin() + last + 1);
    Changed(true, first);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZStringCache::Reserved()
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZStringCache::ExcludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes)
{
    return Exclusion(first, count, true, changes);
}

ZDataResultCode ZStringCache::IncludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes)
{
    // Unlike ExcludeRange, a first index at or past the count is answered with InvalidIndex.
    if (first >= m_count)
        return ZDataResultCode::InvalidIndex;
    return Exclusion(first, count, false, changes);
}

bool ZStringCache::HasExcludedValues() const
{
    // The empty test comes first because size - 1 would wrap to the largest unsigned value.
    return !m_values.isEmpty() && HasExcludedInRange(0, static_cast<unsigned>(m_values.size()) - 1);
}

bool ZStringCache::HasExcludedInRange(unsigned first, unsigned last) const
{
    return StorageRanges::AnyInRange(first, last, static_cast<unsigned>(m_values.size()), true,
                                        [this](unsigned index) { return m_values[static_cast<int>(index)].GetAttributes(); });
}

bool ZStringCache::HasIncludedInRange(unsigned first, unsigned last) const
{
    return StorageRanges::AnyInRange(first, last, static_cast<unsigned>(m_values.size()), false,
                                        [this](unsigned index) { return m_values[static_cast<int>(index)].GetAttributes(); });
}

quint64 ZStringCache::StoredFileBytes() const
{
    return m_fileBytes;
}

bool ZStringCache::HasFixedElementSize() const
{
    return false;
}

std::unique_ptr<ZStorageCacheBase> ZStringCache::CreateEmpty() const
{
    return std::make_unique<ZStringCache>(GetKeepTrailingEmptyFlag());
}

// Removes empty values from the end only; those in between stay, since they hold the indexes of
// the values behind them. "a", "", "b", "", "" becomes "a", "", "b". A nonzero keep flag turns
// trimming off. The file is not touched here: Changed writes afterwards.
void ZStringCache::TrimTrailingEmptyValues()
{
    if (GetKeepTrailingEmptyFlag() != 0 || m_trimming)
        return;
    m_trimming = true;
    while (!m_values.isEmpty() && !IsPresentText(m_values.last()))
        m_values.removeLast();
    m_count = static_cast<unsigned>(m_values.size());
    m_numbers.resize(m_values.size());
    m_trimming = false;
}

bool ZStringCache::SyncToFile()
{
    return WriteFrom(0);
}

bool ZStringCache::WriteFrom(unsigned first)
{
    const unsigned size = static_cast<unsigned>(m_values.size());
    // Starts no later than the first record the file lacks, so a write after a failed one also
    // covers what that one left out. After a trim, first can lie past the end and is brought back
    // to size.
    first = std::min({first, m_fileValueCount, size});
    // The file's records end where the last write ended: an append needs no
    // walk over the values before it.
    const quint64 offset = first == m_fileValueCount ? m_fileBytes : BytesOf(0, first);
    const quint64 total = offset + BytesOf(first, size);
    // Removals can leave old bytes behind total. They do no harm to loading, which stops at the
    // saved count.
    if (total > MappedBytes() && !IncreaseStorageBytes(total, total)) {
        // The records before first still match the values.
        m_fileValueCount = first;
        m_fileBytes = offset;
        return false;
    }
    char* position = reinterpret_cast<char*>(MappingStart()) + offset;
    for (unsigned index = first; index < size; ++index)
        position += m_values[static_cast<int>(index)].ToRaw(position);
    m_writePosition = reinterpret_cast<uchar*>(position);
    m_fileBytes = total;
    m_fileValueCount = size;
    return true;
}

quint64 ZStringCache::BytesOf(unsigned first, unsigned end) const
{
    quint64 bytes = 0;
    for (unsigned index = first; index < end; ++index)
        bytes += RecordBytes(m_values[static_cast<int>(index)]);
    return bytes;
}

ZDataResultCode ZStringCache::MakeRoomFor(quint64 totalBytes)
{
    if (totalBytes <= MappedBytes())
        return ZDataResultCode::NoError;
    // Twice what is needed, so a growing column does not remap on every change.
    return IncreaseStorageBytes(2 * totalBytes, totalBytes) ? ZDataResultCode::NoError
                                                            : ZDataResultCode::FileSystemError;
}

// Works out and checks everything before the first value moves. With 2 values, index 4 and n = 1,
// the padding is 2, the total grows by two empty records and the new one, and the column ends with
// 5 values.
ZDataResultCode ZStringCache::InsertTexts(unsigned index, const ZStringDataValue* values, qint64 n)
{
    if (n == 0)
        return ZDataResultCode::NoError;
    const quint64 size = static_cast<quint64>(m_values.size());
    const quint64 padding = index > size ? index - size : 0;
    if (size + padding + static_cast<quint64>(n) > MaxElementCount)
        return ZDataResultCode::StorageBufferOverflow;
    quint64 total = m_fileBytes + padding * kEmptyRecordSize;
    for (qint64 k = 0; k < n; ++k)
        total += RecordBytes(values[k]);
    const ZDataResultCode result = MakeRoomFor(total);
    if (result != ZDataResultCode::NoError)
        return result;
    PadTo(index);
    for (qint64 k = 0; k < n; ++k)
        m_values.insert(static_cast<int>(index + k), values[k]);
    // Starts at the old end when padding was added, so that the padding is parsed and written as
    // well.
    Changed(false, static_cast<unsigned>(std::min<quint64>(index, size)));
    return ZDataResultCode::NoError;
}

ZDataResultCode ZStringCache::OverwriteTexts(unsigned index, const ZStringDataValue* values, qint64 n)
{
    if (n == 0) {
        // An empty block still trims trailing empty values, whereas InsertTexts returns without
        // any change.
        Changed(true, static_cast<unsigned>(m_values.size()));
        return ZDataResultCode::NoError;
    }
    const quint64 size = static_cast<quint64>(m_values.size());
    const quint64 end = static_cast<quint64>(index) + static_cast<quint64>(n);
    if (end > MaxElementCount)
        return ZDataResultCode::StorageBufferOverflow;
    // Only the difference counts: padding and new records are added, and records about to be
    // replaced are taken off. With 3 values, index 2 and n = 3, one record is replaced and two are
    // appended.
    quint64 total = m_fileBytes + (index > size ? index - size : 0) * kEmptyRecordSize;
    for (qint64 k = 0; k < n; ++k) {
        const quint64 at = index + static_cast<quint64>(k);
        total += RecordBytes(values[k]);
        if (at < size)
            total -= RecordBytes(m_values[static_cast<int>(at)]);
    }
    const ZDataResultCode result = MakeRoomFor(total);
    if (result != ZDataResultCode::NoError)
        return result;
    PadTo(index);
    for (qint64 k = 0; k < n; ++k) {
        const int at = static_cast<int>(index + k);
        // After PadTo the list reaches at least index, so an append always lands exactly at
        // position at.
        if (at < m_values.size())
            m_values[at] = values[k];
        else
            m_values.append(values[k]);
    }
    Changed(true, static_cast<unsigned>(std::min<quint64>(index, size)));
    return ZDataResultCode::NoError;
}

ZDataResultCode ZStringCache::Exclusion(unsigned first, unsigned count, bool exclude,
                                        QVector<ZExclusionRecord>& changes)
{
    const unsigned size = static_cast<unsigned>(m_values.size());
    if (first < size && count > 0) {
        // The sum is 64-bit, so a huge count cannot wrap around. With 10 values, first 8 and count
        // 5, last is min(12, 9) = 9.
        const unsigned last = static_cast<unsigned>(std::min<quint64>(static_cast<quint64>(first) + count - 1, size - 1));
        StorageRanges::Mark(
            first, last, exclude, changes,
            [this](unsigned index) { return m_values[static_cast<int>(index)].GetAttributes(); },
            [this](unsigned index, quint32 attributes) { m_values[static_cast<int>(index)].SetAttributes(attributes); });
    }
    // The attribute word is part of each record, so new marks have to reach the file. Record
    // lengths stay the same and no room is needed.
    Changed(false, first);
    return ZDataResultCode::NoError;
}

void ZStringCache::PadTo(unsigned index)
{
    while (static_cast<unsigned>(m_values.size()) < index)
        m_values.append(ZStringDataValue());
}

void ZStringCache::Changed(bool trim, unsigned firstChanged)
{
    // Trimming comes first, so that the count, the numbers and the file all see the final size.
    if (trim)
        TrimTrailingEmptyValues();
    m_count = static_cast<unsigned>(m_values.size());
    ParseFrom(firstChanged);
    // The result is not used: callers that can lengthen the records have made room beforehand, and
    // the others keep or reduce the total.
    WriteFrom(firstChanged);
}

void ZStringCache::ParseFrom(unsigned first)
{
    const NumberTextSymbols& current = NumberTextSymbols::Shared();
    // With changed symbols the numbers before first are outdated too, so the whole column is
    // parsed again. Otherwise they are kept, which is right only if the texts before first are
    // unchanged.
    if (!SameNumberTexts(m_parsedWith, current)) {
        m_parsedWith = current;
        first = 0;
    }
    const int size = m_values.size();
    m_numbers.resize(size);
    for (int index = static_cast<int>(std::min<unsigned>(first, static_cast<unsigned>(size))); index < size; ++index)
        m_numbers[index] = ZDataValue(m_values[index]);
}

bool ZStringCache::NumbersAreCurrent() const
{
    return m_numbers.size() == m_values.size() && SameNumberTexts(m_parsedWith, NumberTextSymbols::Shared());
}

QVector<ZStringDataValue> ZStringCache::AsTexts(const QVector<ZDataValue>& values)
{
    QVector<ZStringDataValue> texts;
    texts.reserve(values.size());
    for (const ZDataValue& value : values)
        texts.append(ZStringDataValue(value));
    return texts;
}

quint64 ZStringCache::RecordBytes(const ZStringDataValue& value)
{
    // Has to equal the bytes ToRaw writes for the value, because WriteFrom finds its start offset
    // by adding up these sizes.
    return static_cast<quint64>(value.GetRawSize());
}
