/*
 * Keeps a sorted vector of index and attribute word pairs and edits it by bisection: LowerBound
 * turns an index into a position, and the setters and ExcludeRange go through ReplaceRange, which
 * resizes one slice and lets a callback fill it. m_pendingCount shadows the records, so a step
 * that adds, drops or changes pending records must adjust it or end in RecountPending. The
 * exclusion methods report what they changed through ExclusionRuns, which joins neighbouring
 * indices. CheckOrder asserts, in debug builds, the strict order that the bisection depends on.
 */
#include "data/storage/ZAttributeExceptionList.h"

#include <QtCore/QDebug>
#include <QtXml/QDomDocument>

#include <algorithm>

#include "data/values/ZDataValue.h"

namespace {

const QString kRecordTag = QStringLiteral("AttributeExceptionRecord");
const QString kIndexAttribute = QStringLiteral("AttributeExceptionIndex");
const QString kAttributesAttribute = QStringLiteral("AttributeExceptionAttributes");

bool IsPending(const AttributeExceptionRecord& record)
{
    return (record.attributes & ZDataValue::Pending) != 0;
}

// toUInt fails on the empty string of an absent attribute just as it does on malformed text, so
// the one flag covers both cases.
quint32 ReadUnsigned(const QDomElement& element, const QString& name)
{
    bool converted = false;
    const quint32 value = element.attribute(name).toUInt(&converted, 10);
    return converted ? value : 0;
}

bool IsExcluded(const AttributeExceptionRecord& record)
{
    return (record.attributes & ZDataValue::Excluded) != 0;
}

// Gathers indices, given in ascending order, into maximal runs of
// consecutive indices and appends one change record per run.
class ExclusionRuns {
public:
    ExclusionRuns(ZExclusionRecord::Action action, QVector<ZExclusionRecord>& changes)
        : m_action(action), m_changes(changes)
    {
    }
    // The last run has no successor to push it out, so the destructor appends it. Callers keep the
    // object in an inner scope so that the list of changes is complete before the rest of the
    // method runs.
    ~ExclusionRuns() { Close(); }
    ExclusionRuns(const ExclusionRuns&) = delete;
    ExclusionRuns& operator=(const ExclusionRuns&) = delete;

    // Calls must come in ascending order. Add(3, 3), Add(4, 6), Add(9, 9) appends {3, 6} when 9
    // arrives and {9, 9} on destruction.
    void Add(quint64 begin, quint64 end)
    {
        if (m_open && begin == m_end + 1) {
            m_end = end;
            return;
        }
        Close();
        m_open = true;
        m_begin = begin;
        m_end = end;
    }

private:
    // Does nothing while no run is open, so the first Add and an unused object append no record.
    void Close()
    {
        if (m_open)
            m_changes.append({m_action, static_cast<qint32>(m_begin), static_cast<qint32>(m_end)});
        m_open = false;
    }

    ZExclusionRecord::Action m_action;
    // Held by reference: the caller's vector must outlive this object, because the destructor
    // still appends to it.
    QVector<ZExclusionRecord>& m_changes;
    bool m_open = false;
    quint64 m_begin = 0;
    quint64 m_end = 0;
};

}  // namespace

void ZAttributeExceptionList::SaveToXml(QDomElement& element) const
{
    // A DOM node belongs to a document, so the children are created by the one that owns element.
    QDomDocument document = element.ownerDocument();
    for (const AttributeExceptionRecord& record : m_records) {
        QDomElement child = document.createElement(kRecordTag);
        child.setAttribute(kIndexAttribute, QString::number(record.index));
        child.setAttribute(kAttributesAttribute, QString::number(record.attributes));
        element.appendChild(child);
    }
}

bool ZAttributeExceptionList::LoadFromXml(const QDomElement& element)
{
    bool allRead = true;
    for (QDomElement child = element.firstChildElement(kRecordTag); !child.isNull();
         child = child.nextSiblingElement()) {
        const AttributeExceptionRecord record{ReadUnsigned(child, kIndexAttribute),
                                              ReadUnsigned(child, kAttributesAttribute)};
        if (record.index >= IndexCap) {
            qWarning().noquote() << QStringLiteral("ZAttributeExceptionList::LoadFromXml: refused the record with "
                                                   "index %1 and attributes %2: no storage holds that index")
                                        .arg(record.index)
                                        .arg(record.attributes);
            allRead = false;
            continue;
        }
        // Appended behind the records already held, so after the stable sort a record read here
        // also wins over a held one with the same index.
        m_records.append(record);
    }

    // Stable, so that among equal indices the record read last stays last and
    // survives the deduplication.
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const AttributeExceptionRecord& a, const AttributeExceptionRecord& b) {
                         return a.index < b.index;
                     });
    // Sorting puts equal indices side by side, so a comparison with the last kept record is
    // enough: index 7 with word 1, then index 7 with word 2, ends as one record with word 2.
    Records unique;
    unique.reserve(m_records.size());
    for (const AttributeExceptionRecord& record : m_records) {
        if (!unique.isEmpty() && unique.last().index == record.index)
            unique.last() = record;
        else
            unique.append(record);
    }
    m_records = unique;
    RecountPending();
    CheckOrder();
    return allRead;
}

void ZAttributeExceptionList::Clear()
{
    m_records.clear();
    m_pendingCount = 0;
}

qint32 ZAttributeExceptionList::GetFirstIndex() const
{
    return m_records.isEmpty() ? -1 : static_cast<qint32>(m_records.first().index);
}

qint32 ZAttributeExceptionList::GetLastIndex() const
{
    return m_records.isEmpty() ? -1 : static_cast<qint32>(m_records.last().index);
}

void ZAttributeExceptionList::MergeAttributesAtIndex(unsigned index, ZDataValue& value) const
{
    if (m_records.isEmpty() || index < m_records.first().index || index > m_records.last().index)
        return;
    const int at = LowerBound(index);
    // The kind bits are masked off because SetAttributesForRange stores its word unchanged, and
    // ORing them in would alter the value's kind.
    if (at < m_records.size() && m_records[at].index == index)
        value.SetAttributes(value.GetAttributes() | (m_records[at].attributes & ~ZDataValue::KindMask));
}

void ZAttributeExceptionList::MergeAttributesIntoValues(unsigned start, QVector<ZDataValue>& values) const
{
    if (m_records.isEmpty() || values.isEmpty())
        return;
    // Computed in 64 bits so that a start near the top of the unsigned range cannot wrap. With
    // start 10 and 5 values the end is 15, and a record at 12 goes to values[2].
    const quint64 end = quint64(start) + values.size();
    for (int at = LowerBound(start); at < m_records.size() && m_records[at].index < end; ++at) {
        // The order keeps every index found here at or after start; the check
        // keeps the write inside values even if it were broken.
        const quint64 offset = quint64(m_records[at].index) - start;
        if (m_records[at].index < start || offset >= quint64(values.size()))
            continue;
        ZDataValue& value = values[static_cast<int>(offset)];
        value.SetAttributes(value.GetAttributes() | (m_records[at].attributes & ~ZDataValue::KindMask));
    }
}

void ZAttributeExceptionList::SetAttributesAtIndex(unsigned index, const ZDataValue& value)
{
    const quint32 flags = value.GetFlags();
    // Without flags the count is 0: ReplaceRange then erases the record, if there is one, and does
    // not call the callback.
    ReplaceRange(index, index, flags != 0 ? 1 : 0,
                 [&](Records::iterator out) { *out = {index, flags}; });
}

void ZAttributeExceptionList::SetAttributesFromValues(unsigned start, const QVector<ZDataValue>& values)
{
    if (values.isEmpty())
        return;
    // Counted first, because ReplaceRange makes exactly this many slots and the callback must fill
    // them all, using the same test. Four values at start 20 with flags at positions 1 and 3 give
    // records 21 and 23 in place of whatever 20..23 held.
    const int flagged = static_cast<int>(
        std::count_if(values.cbegin(), values.cend(), [](const ZDataValue& v) { return v.GetFlags() != 0; }));
    const unsigned last = start + static_cast<unsigned>(values.size() - 1);
    ReplaceRange(start, last, flagged, [&](Records::iterator out) {
        for (int i = 0; i < values.size(); ++i) {
            if (values[i].GetFlags() != 0)
                *out++ = {start + static_cast<unsigned>(i), values[i].GetFlags()};
        }
    });
}

void ZAttributeExceptionList::SetAttributesForRange(unsigned first, unsigned last, quint32 word)
{
    if (last < first)
        return;
    const int count = word != 0 ? static_cast<int>(last - first + 1) : 0;
    ReplaceRange(first, last, count, [&](Records::iterator out) {
        // A 64-bit counter can step past a last equal to the largest unsigned value and end the
        // loop; a 32-bit one would wrap to 0.
        for (quint64 index = first; index <= last; ++index)
            *out++ = {static_cast<quint32>(index), word};
    });
}

void ZAttributeExceptionList::ShiftIndices(unsigned from, int delta)
{
    if (m_records.isEmpty() || delta == 0)
        return;
    if (delta > 0) {
        const quint64 up = quint64(delta);
        const int begin = LowerBound(from);
        // Records from end on would reach IndexCap: with delta 3, index IndexCap - 3 is dropped
        // and IndexCap - 4 becomes IndexCap - 1. Testing for a delta of IndexCap or more first
        // keeps the subtraction from wrapping, and the maximum with begin spares the records
        // before from.
        const int end = up >= IndexCap ? begin : std::max(begin, LowerBound(IndexCap - up));
        if (end < m_records.size()) {
            qWarning().noquote() << QStringLiteral("ZAttributeExceptionList::ShiftIndices: dropped %1 records that "
                                                   "would pass the last index")
                                        .arg(m_records.size() - end);
            m_records.erase(m_records.begin() + end, m_records.end());
        }
        for (int at = begin; at < m_records.size(); ++at)
            m_records[at].index += static_cast<quint32>(up);
    } else {
        // Widened before it is negated, since the lowest int has no positive counterpart of its
        // own type.
        const quint64 down = quint64(-qint64(delta));
        // From 10 with delta -3, the records at 7..9 go and 10 becomes 7. From 2 with delta -5,
        // those at 0..4 go and 5 becomes 0. Whatever remains behind the dropped part is at least
        // down, so the subtraction below cannot wrap.
        const int dropBegin = LowerBound(from > down ? from - down : 0);
        const int dropEnd = LowerBound(std::max<quint64>(from, down));
        m_records.erase(m_records.begin() + dropBegin, m_records.begin() + dropEnd);
        for (int at = dropBegin; at < m_records.size(); ++at)
            m_records[at].index -= static_cast<quint32>(down);
    }
    RecountPending();
    CheckOrder();
}

void ZAttributeExceptionList::RemoveRange(unsigned first, unsigned last)
{
    if (m_records.isEmpty() || last < first || m_records.last().index < first)
        return;
    const int begin = LowerBound(first);
    const int end = LowerBound(quint64(last) + 1);
    const quint32 removed = last - first + 1;
    // Moved before the erase, while end still names the first record behind the range. Removing
    // 5..8 subtracts 4, so 9 becomes 5.
    for (int at = end; at < m_records.size(); ++at)
        m_records[at].index -= removed;
    m_records.erase(m_records.begin() + begin, m_records.begin() + end);
    RecountPending();
    CheckOrder();
}

// The remaining records keep their order, and a record with word 0 is not pending, so
// m_pendingCount needs no change here.
void ZAttributeExceptionList::RemoveEmptyRecords()
{
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                   [](const AttributeExceptionRecord& r) { return r.attributes == 0; }),
                    m_records.end());
}

void ZAttributeExceptionList::TakePendingRange(unsigned& first, unsigned& last)
{
    first = NoIndex;
    last = NoIndex;
    // With pending records at 2 and 5, a plain one at 6 and a pending one at 9, this call answers
    // 2 and 5, and the next call answers 9 twice.
    auto record = std::find_if(m_records.begin(), m_records.end(), IsPending);
    if (record != m_records.end()) {
        first = record->index;
        for (; record != m_records.end() && IsPending(*record); ++record) {
            last = record->index;
            record->attributes &= ~ZDataValue::Pending;
        }
        RemoveEmptyRecords();
    }
    RecountPending();
}

void ZAttributeExceptionList::ExcludeRange(unsigned first, unsigned last, QVector<ZExclusionRecord>& changes)
{
    if (last < first || first == NoIndex || last == NoIndex)
        return;
    const int begin = LowerBound(first);
    // A copy, because ReplaceRange overwrites these slots while its callback still needs the old
    // words.
    const Records held = m_records.mid(begin, LowerBound(quint64(last) + 1) - begin);
    {
        ExclusionRuns runs(ZExclusionRecord::Excluded, changes);
        // next is the first index not yet looked at; a gap before a held record counts as not
        // excluded. For 3..8 with 5 excluded and 6 merely pending, the calls add 3..4, 6..6 and
        // 7..8, which join into the runs 3..4 and 6..8.
        quint64 next = first;
        for (const AttributeExceptionRecord& record : held) {
            if (record.index > next)
                runs.Add(next, record.index - 1);
            if (!IsExcluded(record))
                runs.Add(record.index, record.index);
            next = quint64(record.index) + 1;
        }
        if (next <= last)
            runs.Add(next, last);
    }
    // The range becomes dense, with one record for each index. The callback walks held in step
    // with the indices and ORs the old word in, so a pending bit survives the exclusion.
    ReplaceRange(first, last, static_cast<int>(last - first + 1), [&](Records::iterator out) {
        auto record = held.cbegin();
        for (quint64 index = first; index <= last; ++index) {
            quint32 word = ZDataValue::Excluded;
            if (record != held.cend() && record->index == index)
                word |= (record++)->attributes;
            *out++ = {static_cast<quint32>(index), word};
        }
    });
}

void ZAttributeExceptionList::IncludeRange(unsigned first, unsigned last, QVector<ZExclusionRecord>& changes)
{
    if (!Overlaps(first, last))
        return;
    {
        ExclusionRuns runs(ZExclusionRecord::Included, changes);
        for (int at = LowerBound(first); at < m_records.size() && m_records[at].index <= last; ++at) {
            if (IsExcluded(m_records[at])) {
                runs.Add(m_records[at].index, m_records[at].index);
                // The pending bit is left alone, so m_pendingCount stays right without a recount.
                m_records[at].attributes &= ~ZDataValue::Excluded;
            }
        }
    }
    RemoveEmptyRecords();
}

bool ZAttributeExceptionList::HasExcludedInRange(unsigned first, unsigned last) const
{
    if (!Overlaps(first, last))
        return false;
    for (int at = LowerBound(first); at < m_records.size() && m_records[at].index <= last; ++at) {
        if (IsExcluded(m_records[at]))
            return true;
    }
    return false;
}

bool ZAttributeExceptionList::HasIncludedInRange(unsigned first, unsigned last) const
{
    // There is no Overlaps test here: a range without records has no excluded index, so the answer
    // for it has to be true.
    if (last < first || last == NoIndex)
        return false;
    // Every index of the range must have an excluded record for the answer
    // to be false; the records are unique, so counting them is enough.
    quint64 excluded = 0;
    for (int at = LowerBound(first); at < m_records.size() && m_records[at].index <= last; ++at) {
        if (!IsExcluded(m_records[at]))
            return true;
        ++excluded;
    }
    // For 2..5 four excluded records are needed; three mean that one index has no record.
    return excluded < quint64(last) - first + 1;
}

// The key is 64 bits wide so that callers can pass last + 1 to find the end of an inclusive range,
// even for the largest unsigned value. Answers the record count when all records lie below it.
int ZAttributeExceptionList::LowerBound(quint64 index) const
{
    const auto at = std::lower_bound(m_records.cbegin(), m_records.cend(), index,
                                     [](const AttributeExceptionRecord& r, quint64 key) { return r.index < key; });
    return static_cast<int>(at - m_records.cbegin());
}

// Compares with the two outer records alone: records at 2 and 9 overlap 4..6 although none lies
// inside, so callers still have to bisect.
bool ZAttributeExceptionList::Overlaps(unsigned first, unsigned last) const
{
    return first <= last && last != NoIndex && !m_records.isEmpty() && m_records.first().index <= last &&
           first <= m_records.last().index;
}

// The callback must write exactly count records, since a skipped slot would keep an old or blank
// one. It finds old words partly overwritten or moved, so a caller that needs them copies them
// beforehand.
template <typename Fill>
void ZAttributeExceptionList::ReplaceRange(unsigned first, unsigned last, int count, Fill&& fill)
{
    const int begin = LowerBound(first);
    const int end = LowerBound(quint64(last) + 1);
    // The pending records of the old slice are taken off before it changes, and those of the new
    // slice are added after the fill.
    m_pendingCount -= static_cast<int>(std::count_if(m_records.cbegin() + begin, m_records.cbegin() + end, IsPending));
    const int held = end - begin;
    // With 2 records held and 5 wanted, three blanks go in at begin; with 5 held and 2 wanted, the
    // last three are erased.
    if (count > held)
        m_records.insert(begin, count - held, AttributeExceptionRecord{});
    else if (count < held)
        m_records.erase(m_records.begin() + begin + count, m_records.begin() + end);
    if (count > 0)
        fill(m_records.begin() + begin);
    m_pendingCount += static_cast<int>(
        std::count_if(m_records.cbegin() + begin, m_records.cbegin() + begin + count, IsPending));
    CheckOrder();
}

// Needed after edits that bypass the bookkeeping of ReplaceRange, such as a load, a shift or a
// removed range.
void ZAttributeExceptionList::RecountPending()
{
    m_pendingCount = static_cast<int>(std::count_if(m_records.cbegin(), m_records.cend(), IsPending));
}

// A neighbour out of order or equal would make the bisection miss records. The check reads the
// whole list, which is why it is compiled for debug builds alone.
void ZAttributeExceptionList::CheckOrder() const
{
#ifndef QT_NO_DEBUG
    for (int at = 0; at < m_records.size(); ++at) {
        Q_ASSERT(m_records[at].index < IndexCap);
        Q_ASSERT(at == 0 || m_records[at - 1].index < m_records[at].index);
    }
#endif
}
