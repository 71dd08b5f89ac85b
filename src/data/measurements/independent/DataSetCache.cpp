/*
 * Buffers single insertions, appends and replacements for a data set in a movable window of
 * parallel independent and dependent values, and writes them back as a block. Edits change the
 * window in memory and lower m_firstUnwritten; Flush then shifts the stored values behind a grown
 * window and writes from that index on. Loading another window flushes first, so even a read
 * through GetDataAtIndex can write to the data set. The search at the end builds on these methods
 * to turn a value into an index.
 */
#include "data/measurements/independent/DataSetCache.h"

#include "data/datasets/ZDataSet.h"

#include <QtCore/QDebug>
#include <QtCore/QString>

#include <algorithm>

DataSetCache::DataSetCache(ZDataSet* dataSet)
    : m_dataSet(dataSet)
{
    ResetToDataSet();
}

DataSetCache::~DataSetCache()
{
    if (m_unwritten)
        Flush();
}

ZDataResultCode DataSetCache::ResetToDataSet()
{
    // ForgetWindow below would drop the unwritten values, so the reset stops here as long as they
    // cannot be written.
    if (m_unwritten) {
        const ZDataResultCode result = Flush();
        if (result != ZDataResultCode::NoError)
            return result;
    }
    ForgetWindow();
    m_count = m_dataSet != nullptr ? m_dataSet->GetSampleCount() : 0;
    m_lastValue.Clear();
    if (m_count > 0)
        m_dataSet->GetLastDependentValue(m_lastValue);
    return ZDataResultCode::NoError;
}

// Success leaves the window empty, so the next access has to load one again. Failure leaves
// m_unwritten set and the state as far as it got, from which the next call goes on.
ZDataResultCode DataSetCache::Flush()
{
    if (!m_unwritten) {
        ForgetWindow();
        return ZDataResultCode::NoError;
    }
    // Values before the first change are already stored. A window from 70,000 with its first
    // change at 95,000 drops 25,000 values and then starts at 95,000; its end stays put, so the
    // shift computed from m_loadedEnd is unaffected.
    if (m_firstUnwritten != NoIndex && m_firstUnwritten > m_windowStart) {
        const int unchanged = static_cast<int>(m_firstUnwritten - m_windowStart);
        m_independent.remove(0, unchanged);
        m_dependent.remove(0, unchanged);
        m_windowStart = m_firstUnwritten;
    }
    // This has to come before the window is written, since a grown window would overwrite the
    // first values that follow it.
    ZDataResultCode result = MoveFollowingValuesUp();
    if (result == ZDataResultCode::NoError)
        result = m_dataSet->WriteValues(m_windowStart, m_independent, m_dependent, false, true);
    if (result != ZDataResultCode::NoError) {
        qWarning().noquote() << QStringLiteral("DataSetCache::Flush: %1 values from index %2 not written, result %3")
                                    .arg(m_dependent.size())
                                    .arg(m_windowStart)
                                    .arg(static_cast<quint32>(result));
        return result;
    }
    m_unwritten = false;
    ForgetWindow();
    m_count = m_dataSet->GetSampleCount();
    m_lastValue.Clear();
    if (m_count > 0)
        m_dataSet->GetLastDependentValue(m_lastValue);
    return ZDataResultCode::NoError;
}

// Opens a gap as wide as the window's growth. With 250,000 values stored, a window loaded from 0
// to 99,999 and 3 insertions, the shift is 3: the block from 150,000 goes to 150,003, then the one
// from 100,000 to 100,003.
ZDataResultCode DataSetCache::MoveFollowingValuesUp()
{
    const unsigned windowEnd = m_windowStart + GetWindowLength();
    // NoIndex means that no move is under way. An interrupted move skips this part, because the
    // data set may already have grown and its count would no longer mark the end of the unmoved
    // values.
    if (m_unmovedEnd == NoIndex) {
        const unsigned stored = m_dataSet->GetSampleCount();
        if (m_loadedEnd == NoIndex || m_loadedEnd >= stored || windowEnd <= m_loadedEnd)
            return ZDataResultCode::NoError;
        m_unmovedEnd = stored;
    }
    // From the end down, each block read whole before it is written: its
    // target overlaps only itself and blocks already moved.
    const unsigned shift = windowEnd - m_loadedEnd;
    QVector<ZDataValue> independent;
    QVector<ZDataValue> dependent;
    while (m_unmovedEnd > m_loadedEnd) {
        const unsigned first = m_unmovedEnd - std::min(MoveBlockSize, m_unmovedEnd - m_loadedEnd);
        unsigned dependentCount = m_unmovedEnd - first;
        unsigned independentCount = dependentCount;
        independent.clear();
        dependent.clear();
        ZDataResultCode result = m_dataSet->GetDependentValues(first, dependentCount, dependent);
        if (result == ZDataResultCode::NoError)
            result = m_dataSet->GetIndependentValues(first, independentCount, independent);
        if (result == ZDataResultCode::NoError && dependentCount != m_unmovedEnd - first)
            result = ZDataResultCode::InvalidIndex;
        independent.resize(dependent.size());
        NoteHeld(static_cast<unsigned>(dependent.size()));
        if (result == ZDataResultCode::NoError)
            result = m_dataSet->WriteValues(first + shift, independent, dependent, false, true);
        if (result != ZDataResultCode::NoError)
            return result;
        // Lowered only after the block is written, so a retry starts with the block that failed
        // and not with those already moved.
        m_unmovedEnd = first;
    }
    m_unmovedEnd = NoIndex;
    // The following values now begin at the window's end. If writing the window fails after this,
    // the next flush sees no growth and does not shift them twice.
    m_loadedEnd = windowEnd;
    return ZDataResultCode::NoError;
}

void DataSetCache::NoteHeld(unsigned extra)
{
    m_peakHeld = std::max(m_peakHeld, GetWindowLength() + extra);
}

// With 250,000 values, index 120,000 loads from 70,000, index 240,000 from 150,000 and index
// 30,000 from 0. An index past the end is no error here, so callers check afterwards whether the
// window covers it.
ZDataResultCode DataSetCache::LoadWindow(unsigned index)
{
    if (m_unwritten) {
        const ZDataResultCode result = Flush();
        if (result != ZDataResultCode::NoError)
            return result;
    }
    unsigned start = 0;
    if (m_count >= WindowSize && index >= HalfWindow)
        start = std::min(index - HalfWindow, m_count - WindowSize);
    const unsigned stored = m_dataSet->GetSampleCount();
    m_independent.clear();
    m_dependent.clear();
    if (start < stored) {
        unsigned dependentCount = std::min(WindowSize, stored - start);
        unsigned independentCount = dependentCount;
        ZDataResultCode result = m_dataSet->GetDependentValues(start, dependentCount, m_dependent);
        if (result == ZDataResultCode::NoError)
            result = m_dataSet->GetIndependentValues(start, independentCount, m_independent);
        if (result != ZDataResultCode::NoError) {
            qWarning().noquote() << QStringLiteral("DataSetCache::LoadWindow: values from index %1 not read, result %2")
                                        .arg(start)
                                        .arg(static_cast<quint32>(result));
            // The flush at the top has already written the changes, so none are lost here. With
            // the count at 0, searches answer -1 until it is taken from the data set again.
            ForgetDataSet();
            return result;
        }
        m_independent.resize(m_dependent.size());
    } else {
        // Nothing stored from there on: an empty window at the data set's end.
        start = stored;
    }
    m_windowStart = start;
    m_loadedEnd = start + GetWindowLength();
    NoteHeld(0);
    return ZDataResultCode::NoError;
}

// Steps from window to window towards the value. A step reloads around the current window's edge,
// so neighbouring windows overlap and no value falls between them: with 250,000 values, the step
// down from 150,000 loads from 100,000.
void DataSetCache::LocateWindow(const ZDataValue& value, unsigned& first, unsigned& last)
{
    first = NoIndex;
    last = NoIndex;
    if (!value.IsPresent() || m_count == 0)
        return;
    for (;;) {
        if (m_dependent.isEmpty()) {
            if (LoadWindow(0) != ZDataResultCode::NoError || m_dependent.isEmpty())
                return;
            continue;
        }
        if (m_dependent.front() <= value && value <= m_dependent.back())
            break;
        if (value < m_dependent.front()) {
            if (m_windowStart == 0)
                break;
            if (LoadWindow(m_windowStart) != ZDataResultCode::NoError)
                return;
            continue;
        }
        if (value > m_dependent.back() && m_windowStart + GetWindowLength() < m_count) {
            if (LoadWindow(m_windowStart + GetWindowLength()) != ZDataResultCode::NoError)
                return;
            m_count = m_dataSet->GetSampleCount();
            continue;
        }
        // Beyond the data set's end, or a bound the comparisons cannot order
        // (an empty value): this window is the answer.
        break;
    }
    first = m_windowStart;
    last = m_windowStart + GetWindowLength() - 1;
}

// Answers from memory or moves the window first. out is cleared when that load fails, but keeps
// its old content when the index is invalid.
ZDataResultCode DataSetCache::GetDataAtIndex(unsigned index, ZDataValue& out)
{
    if (index == NoIndex)
        return ZDataResultCode::InvalidIndex;
    if (!InWindow(index)) {
        const ZDataResultCode result = LoadWindow(index);
        if (result != ZDataResultCode::NoError) {
            out.Clear();
            return result;
        }
    }
    if (InWindow(index)) {
        out = m_dependent[static_cast<int>(index - m_windowStart)];
        return ZDataResultCode::NoError;
    }
    qDebug().noquote() << QStringLiteral(
                              "DataSetCache::GetDataAtIndex: Index is not in cache, index = %1, base index = %2, end "
                              "index = %3, cache size = %4")
                              .arg(index)
                              .arg(static_cast<int>(m_windowStart))
                              .arg(static_cast<int>(m_windowStart + GetWindowLength() - 1))
                              .arg(GetWindowLength());
    return ZDataResultCode::InvalidIndex;
}

// Both vectors get their value at the same offset and so stay parallel. Until the flush, m_count
// runs ahead of the data set's own count, and index counts the values still waiting in the window.
ZDataResultCode DataSetCache::InsertAt(unsigned index, const ZDataValue& independent, const ZDataValue& dependent)
{
    if (index == NoIndex)
        return ZDataResultCode::InvalidIndex;
    // The window may not grow while the values after it are half moved.
    if (m_unmovedEnd != NoIndex) {
        const ZDataResultCode result = Flush();
        if (result != ZDataResultCode::NoError)
            return result;
    }
    if (m_windowStart == NoIndex || index < m_windowStart || index > m_windowStart + GetWindowLength()) {
        const ZDataResultCode result = LoadWindow(index);
        if (result != ZDataResultCode::NoError)
            return result;
    }
    const unsigned offset = index - m_windowStart;
    if (offset > GetWindowLength()) {
        const unsigned padding = offset - GetWindowLength();
        m_independent.resize(static_cast<int>(offset));
        m_dependent.resize(static_cast<int>(offset));
        m_count += padding;
    }
    m_independent.insert(static_cast<int>(offset), independent);
    m_dependent.insert(static_cast<int>(offset), dependent);
    NoteHeld(0);
    // The lowest changed index is enough: an insertion shifts everything after it in the window,
    // and all of that must be rewritten.
    MarkUnwritten(index);
    ++m_count;
    return FlushIfLong();
}

ZDataResultCode DataSetCache::Append(const ZDataValue& independent, const ZDataValue& dependent)
{
    // Only a window that reaches the end can take an append. Any other is flushed, which empties
    // it, and a new one starts at m_count without reading from the data set.
    if (m_windowStart != NoIndex && m_windowStart + GetWindowLength() != m_count) {
        const ZDataResultCode result = Flush();
        if (result != ZDataResultCode::NoError)
            return result;
    }
    if (m_windowStart == NoIndex) {
        m_windowStart = m_count;
        m_loadedEnd = m_count;
    }
    // Computed before the append, while the window's end is still the index of the new value.
    MarkUnwritten(m_windowStart + GetWindowLength());
    m_independent.append(independent);
    m_dependent.append(dependent);
    NoteHeld(0);
    ++m_count;
    return FlushIfLong();
}

ZDataResultCode DataSetCache::ReplaceAt(unsigned index, const ZDataValue& value)
{
    if (!InWindow(index)) {
        const ZDataResultCode result = LoadWindow(index);
        if (result != ZDataResultCode::NoError)
            return result;
        if (!InWindow(index))
            return ZDataResultCode::InvalidIndex;
    }
    const int offset = static_cast<int>(index - m_windowStart);
    m_independent[offset] = value;
    m_dependent[offset] = value;
    MarkUnwritten(index);
    return ZDataResultCode::NoError;
}

bool DataSetCache::InWindow(unsigned index) const
{
    return m_windowStart != NoIndex && index >= m_windowStart && index - m_windowStart < GetWindowLength();
}

void DataSetCache::MarkUnwritten(unsigned index)
{
    if (m_firstUnwritten == NoIndex || m_firstUnwritten > index)
        m_firstUnwritten = index;
    m_unwritten = true;
}

// Does not look at m_unwritten, so it may be called only once nothing is left to write; otherwise
// the changes would be gone.
void DataSetCache::ForgetWindow()
{
    m_independent.clear();
    m_dependent.clear();
    m_windowStart = NoIndex;
    m_firstUnwritten = NoIndex;
    m_loadedEnd = NoIndex;
    m_unmovedEnd = NoIndex;
}

void DataSetCache::ForgetDataSet()
{
    ForgetWindow();
    m_count = 0;
    m_lastValue.Clear();
}

// A window loaded with 100,000 values takes 10,000 insertions; the next one makes it 110,001 and
// triggers the write, whose result the insertion then returns.
ZDataResultCode DataSetCache::FlushIfLong()
{
    return m_dependent.size() > FlushThreshold ? Flush() : ZDataResultCode::NoError;
}

namespace {

// The insertion point of a value smaller than the cache's last value, or -1
// after a failed read.
int SearchBelowLast(DataSetCache& cache, const ZDataValue& value, unsigned hint, bool& found)
{
    ZDataValue stored;
    // The initial distance of -1 goes straight to the halving search. The linear scan reads at
    // most 100 values and falls through when it meets neither an equal nor a greater one.
    const int distance = cache.GetSearchDistance();
    if (distance != -1 && distance < DataSetCache::LinearSearchReach) {
        for (unsigned index = hint; index < cache.GetCount() && index - hint < unsigned(DataSetCache::LinearSearchReach);
             ++index) {
            if (cache.GetDataAtIndex(index, stored) != ZDataResultCode::NoError)
                return -1;
            if (value == stored) {
                found = true;
                return static_cast<int>(index);
            }
            if (stored > value)
                return static_cast<int>(index);
        }
    }
    unsigned first = DataSetCache::NoIndex;
    unsigned last = DataSetCache::NoIndex;
    cache.LocateWindow(value, first, last);
    if (first == DataSetCache::NoIndex)
        return -1;
    // The range lies in the window just located, so these reads stay in memory. For 10, 20, 30, 40
    // and the value 25, middle 1 gives first = 2, middle 2 gives last = 2, and the answer is 2.
    while (first < last) {
        const unsigned middle = first + (last - first) / 2;
        if (cache.GetDataAtIndex(middle, stored) != ZDataResultCode::NoError)
            return -1;
        if (value == stored) {
            found = true;
            return static_cast<int>(middle);
        }
        if (value > stored)
            first = middle + 1;
        else
            last = middle;
    }
    return static_cast<int>(first);
}

}  // namespace

int FindIndexInCache(DataSetCache& cache, const ZDataValue& value, unsigned hint, bool& found, bool& pastEnd)
{
    found = false;
    pastEnd = false;
    if (cache.GetCount() == 0)
        return -1;
    int result = -1;
    if (value > cache.GetLastValue()) {
        pastEnd = true;
        result = static_cast<int>(cache.GetCount());
    } else if (value == cache.GetLastValue()) {
        found = true;
        result = static_cast<int>(cache.GetCount() - 1);
    } else {
        result = SearchBelowLast(cache, value, hint, found);
        if (result < 0)
            return -1;
    }
    if (found && (value.GetFlags() & ZDataValue::Pending) != 0) {
        ZDataValue stored;
        if (cache.GetDataAtIndex(static_cast<unsigned>(result), stored) == ZDataResultCode::NoError &&
            (stored.GetFlags() & ZDataValue::Pending) == 0)
            cache.ReplaceAt(static_cast<unsigned>(result), value);
    }
    // Hint 500 and result 520 give 20, so the next search starts linearly; result 5,000 gives
    // 4,500 and the next search halves. The failed returns above leave the old distance in place.
    cache.SetSearchDistance(result - static_cast<int>(hint));
    return result;
}
