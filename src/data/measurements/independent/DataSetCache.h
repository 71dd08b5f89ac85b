#pragma once

#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

#include <limits>

class ZDataSet;

// The window through which an independent measurement adds values to one of
// its own data sets one at a time: about 100,000 consecutive values held in
// memory, found and inserted at absolute indices, and written back to the
// data set in one block. Many single insertions thus cost one block write per
// window (or per 110,000 values).
//
// An insertion moves every following value up by one, also those beyond the
// window's end: before the window is written back those are moved up in the
// data set, in blocks of at most 100,000 values from the end down, so the
// cache holds about two windows whatever the data set's length. A move that
// stops on a failed write is finished by the next flush before the window
// changes again.
//
// A failed write keeps the unwritten values in the window, so that nothing
// recorded is lost and a later flush can try again.
class DataSetCache {
public:
    static constexpr unsigned NoIndex = std::numeric_limits<unsigned>::max();
    static constexpr unsigned WindowSize = 100000;
    static constexpr unsigned HalfWindow = 50000;
    // A dependent window longer than this is written at once.
    static constexpr int FlushThreshold = 110000;
    // How far FindIndexInCache reads linearly from its hint.
    static constexpr int LinearSearchReach = 100;
    // Values of the data set moved at a time behind an insertion.
    static constexpr unsigned MoveBlockSize = 100000;

    // Not owned; the data set outlives the cache.
    explicit DataSetCache(ZDataSet* dataSet);
    // Writes what is unwritten.
    ~DataSetCache();
    DataSetCache(const DataSetCache&) = delete;
    DataSetCache& operator=(const DataSetCache&) = delete;

    // Flushes, then empties the windows and takes the count and last value
    // from the data set. When the flush fails the cache keeps its window and
    // answers the data set's result.
    ZDataResultCode ResetToDataSet();
    ZDataResultCode Flush();
    // Flushes, then loads up to 100,000 values around the index: from 0, or
    // from min(index - 50,000, count - 100,000) when both allow.
    ZDataResultCode LoadWindow(unsigned index);
    // The first and last index of the loaded window that brackets the value,
    // moving the window by half its size as needed; both NoIndex when none.
    void LocateWindow(const ZDataValue& value, unsigned& first, unsigned& last);
    // The dependent value at the index; InvalidIndex for NoIndex or an index
    // the data set does not hold.
    ZDataResultCode GetDataAtIndex(unsigned index, ZDataValue& out);
    // One more value at the index; index = count appends, beyond it the gap
    // is padded with empty values.
    ZDataResultCode InsertAt(unsigned index, const ZDataValue& independent, const ZDataValue& dependent);
    // A value after the data set's last one.
    ZDataResultCode Append(const ZDataValue& independent, const ZDataValue& dependent);
    // Replaces the value at an index in both windows (loading the window
    // around it when needed) and marks it unwritten.
    ZDataResultCode ReplaceAt(unsigned index, const ZDataValue& value);

    unsigned GetCount() const { return m_count; }
    const ZDataValue& GetLastValue() const { return m_lastValue; }
    bool HasUnwrittenValues() const { return m_unwritten; }
    unsigned GetWindowStart() const { return m_windowStart; }
    unsigned GetWindowLength() const { return static_cast<unsigned>(m_dependent.size()); }
    unsigned GetFirstUnwrittenIndex() const { return m_firstUnwritten; }
    int GetSearchDistance() const { return m_searchDistance; }
    void SetSearchDistance(int distance) { m_searchDistance = distance; }
    ZDataSet* GetDataSet() const { return m_dataSet; }
    // The most values held at once in one of the two vectors of the window
    // or of a move block, since construction.
    unsigned GetPeakHeldValues() const { return m_peakHeld; }

private:
    bool InWindow(unsigned index) const;
    void MarkUnwritten(unsigned index);
    void ForgetWindow();
    // After a failed read: nothing is known of the data set any more.
    void ForgetDataSet();
    // Moves the data set's values from the end of the loaded part on up by
    // the values the window gained, so that writing the window back keeps
    // them; block by block from the data set's end down.
    ZDataResultCode MoveFollowingValuesUp();
    void NoteHeld(unsigned extra);
    ZDataResultCode FlushIfLong();

    bool m_unwritten = false;
    QVector<ZDataValue> m_independent;
    QVector<ZDataValue> m_dependent;
    unsigned m_windowStart = NoIndex;
    unsigned m_firstUnwritten = NoIndex;
    ZDataSet* m_dataSet = nullptr;
    unsigned m_count = 0;
    ZDataValue m_lastValue;
    int m_searchDistance = -1;
    // The data-set index just past the values the window was loaded with;
    // values from here on in the data set follow the window.
    unsigned m_loadedEnd = NoIndex;
    // While a move is under way: the end of the values not yet moved.
    unsigned m_unmovedEnd = NoIndex;
    unsigned m_peakHeld = 0;
};

// The index of the value in the cache's data set, or the insertion point
// before the first greater value; -1 for an empty cache or a failed read.
// found: the value is there (a pending value then replaces a committed
// stored one, never the other way); pastEnd: it follows the last value. Searches linearly from the
// hint while the previous search landed near it, else halves the window that
// brackets the value.
int FindIndexInCache(DataSetCache& cache, const ZDataValue& value, unsigned hint, bool& found, bool& pastEnd);
