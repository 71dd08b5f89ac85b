/*
 * Replaces raw upstream values by Savitzky-Golay smoothed ones, computed on demand. Single reads
 * keep their neighbouring rows in m_window from one call to the next, while block reads gather
 * theirs in m_span. Both check the upstream read first and keep the raw value where no full window
 * can be had; columns shorter than MinimumCount pass through raw. The const reads change the
 * filter, the window and the scratch vectors, so m_lock covers them, and a change notice empties
 * the window.
 */
#include "data/adapters/ZSmoothAdapter.h"

#include "core/support/XmlAttributes.h"
#include "data/adapters/ZDataAdapterTypes.h"

#include <QtCore/QDebug>

#include <algorithm>

namespace {

const QString CountAttribute = QStringLiteral("Count");

}  // namespace

ZSmoothAdapter::ZSmoothAdapter(qint32 rank) : ZDataAdapter(rank)
{
    m_window.Reset(static_cast<int>(m_points));
}

ZSmoothAdapter::~ZSmoothAdapter()
{
    // Filter and window go with this adapter: no read may still be using them.
    std::lock_guard<std::mutex> wait(m_lock);
}

// Counts of 0 and 1 are ignored. Others are made odd so that the window has a middle row: 4 and 5
// both give 5 points and a half width of 2. If the filter refuses the count, the former points,
// half width and window stay in force together.
void ZSmoothAdapter::SetSmoothPoints(unsigned n)
{
    if (n <= 1)
        return;
    std::lock_guard<std::mutex> locked(m_lock);
    const unsigned points = n | 1;
    if (!m_filter.Configure(points, SmoothingFilter::SavitzkyGolay)) {
        qWarning().noquote() << QStringLiteral("ZSmoothAdapter::SetSmoothPoints: %1 points refused").arg(n);
        return;
    }
    m_points = points;
    m_halfWidth = n / 2;
    m_window.Reset(static_cast<int>(points));
}

unsigned ZSmoothAdapter::GetSmoothPoints() const
{
    std::lock_guard<std::mutex> locked(m_lock);
    return m_points;
}

unsigned ZSmoothAdapter::GetHalfWidth() const
{
    std::lock_guard<std::mutex> locked(m_lock);
    return m_halfWidth;
}

ZDataResultCode ZSmoothAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    const unsigned count = GetSampleCount();
    if (count < MinimumCount)
        return ZDataAdapter::GetDependentValue(index, value);
    std::lock_guard<std::mutex> locked(m_lock);
    // This read puts the raw value in place, which SmoothAt leaves there whenever it cannot
    // smooth.
    const ZDataResultCode code = ZDataAdapter::GetDependentValue(index, value);
    if (code != ZDataResultCode::NoError)
        return code;
    m_filter.FitToCount(count);
    return SmoothAt(index, count, value);
}

ZDataResultCode ZSmoothAdapter::GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const
{
    const unsigned total = GetSampleCount();
    if (total < MinimumCount)
        return ZDataAdapter::GetDependentValues(first, count, values);
    std::lock_guard<std::mutex> locked(m_lock);
    const ZDataResultCode code = ZDataAdapter::GetDependentValues(first, count, values);
    if (code != ZDataResultCode::NoError)
        return code;
    m_filter.FitToCount(total);
    return SmoothBlock(first, total, values);
}

// Smooths values in place, with count being the size of the whole column. For rows 10 to 14 and
// two neighbours on each side, m_span holds rows 8 to 16. Row 10 then starts at place 0 and row 14
// at place 4, each using 5 places.
ZDataResultCode ZSmoothAdapter::SmoothBlock(unsigned first, unsigned count, QVector<ZDataValue>& values) const
{
    if (values.isEmpty())
        return ZDataResultCode::NoError;
    const unsigned last = first + static_cast<unsigned>(values.size()) - 1;
    int before = 0;
    int after = 0;
    int unused = 0;
    // Window starts and ends only grow with the row.
    if (!m_filter.GetWindowAt(first, count, before, unused) || !m_filter.GetWindowAt(last, count, unused, after))
        return ZDataResultCode::NoError;
    const unsigned spanFirst = first - static_cast<unsigned>(before);
    m_span.clear();
    ZDataResultCode code = AppendRows(spanFirst, static_cast<unsigned>(before));
    if (code != ZDataResultCode::NoError)
        return code;
    // The raw values are copied before the loop overwrites them; otherwise row 11 would be
    // smoothed from the already smoothed row 10.
    m_span.append(values);
    code = AppendRows(last + 1, static_cast<unsigned>(after));
    if (code != ZDataResultCode::NoError)
        return code;

    for (unsigned row = first; row <= last; ++row) {
        int left = 0;
        int right = 0;
        m_filter.GetWindowAt(row, count, left, right);
        const int start = static_cast<int>(row - spanFirst) - left;
        const int places = left + right + 1;
        // Rows the upstream did not deliver keep their raw values.
        if (start + places <= m_span.size())
            values[static_cast<int>(row - first)] = m_filter.SmoothAt(row, left, right, m_span.constData() + start, places);
    }
    return ZDataResultCode::NoError;
}

ZDataResultCode ZSmoothAdapter::AppendRows(unsigned first, unsigned count) const
{
    // At the column's end there are no rows after the block, and the start index lies past the
    // last row. An upstream may answer that with InvalidIndex even for a count of 0, which would
    // fail the whole block.
    if (count == 0)
        return ZDataResultCode::NoError;
    const ZDataResultCode code = ZDataAdapter::GetDependentValues(first, count, m_read);
    if (code == ZDataResultCode::NoError)
        m_span.append(m_read);
    return code;
}

ZDataResultCode ZSmoothAdapter::SmoothAt(unsigned row, unsigned count, ZDataValue& value) const
{
    int left = 0;
    int right = 0;
    if (!m_filter.GetWindowAt(row, count, left, right))
        return ZDataResultCode::NoError;
    const int first = static_cast<int>(row) - left;
    const int last = static_cast<int>(row) + right;
    const ZDataResultCode code = FillWindow(first, last);
    if (code != ZDataResultCode::NoError)
        return code;
    // The upstream may have delivered fewer rows than asked: the raw value
    // stays rather than one smoothed over a short window.
    if (m_window.GetFirstRow() != first || m_window.GetSize() != last - first + 1) {
        m_window.Clear();
        return ZDataResultCode::NoError;
    }
    value = m_filter.SmoothAt(row, left, right, m_window);
    return ZDataResultCode::NoError;
}

// Brings m_window to the rows first to last, reading only the range that PlanRange leaves in
// missingFirst and missingLast. NoError does not promise a full window: PlanRange may refuse or
// upstream may deliver less, so SmoothAt checks the window before using it.
ZDataResultCode ZSmoothAdapter::FillWindow(int first, int last) const
{
    int missingFirst = first;
    int missingLast = last;
    bool needed = false;
    if (!m_window.PlanRange(missingFirst, missingLast, needed) || !needed)
        return ZDataResultCode::NoError;
    unsigned missing = static_cast<unsigned>(missingLast - missingFirst + 1);
    const ZDataResultCode code =
        ZDataAdapter::GetDependentValues(static_cast<unsigned>(missingFirst), missing, m_read);
    if (code != ZDataResultCode::NoError)
        return code;
    // Rows that cannot be joined to the window empty it, so the next read starts afresh.
    if (!m_window.AppendValues(missingFirst, m_read))
        m_window.Clear();
    return ZDataResultCode::NoError;
}

ZDataResultCode ZSmoothAdapter::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                  ZDataValue& dependent) const
{
    const ZDataResultCode code = ZDataAdapter::FindIndexForValue(independent, index, dependent);
    if (code != ZDataResultCode::NoError)
        return code;
    // Replaces the raw value found by the smoothed one. GetDependentValue takes m_lock itself, and
    // a std::mutex cannot be taken twice by one thread, so the lock must not be held here.
    return GetDependentValue(index, dependent);
}

ZDataResultCode ZSmoothAdapter::GetLastDependentValue(ZDataValue& value) const
{
    const unsigned count = GetSampleCount();
    // Without this check, count - 1 would wrap for an empty column.
    if (count == 0)
        return ZDataResultCode::UndefinedResult;
    return GetDependentValue(count - 1, value);
}

// The window is emptied before the handler check, since later reads need fresh values even when
// nobody listens. The lock is released before the notice goes out, because a handler may read from
// this adapter on the same thread and would otherwise block.
void ZSmoothAdapter::RaiseDataChanged(ZData::ZDataChangedEventArgs& args)
{
    qint64 halfWidth = 0;
    {
        std::lock_guard<std::mutex> locked(m_lock);
        // The window may hold values from before the change.
        m_window.Clear();
        halfWidth = m_halfWidth;
    }
    if (DataChanged.HandlerCount() == 0)
        return;
    const qint64 count = GetSampleCount();
    if (count == 0)
        return;
    // A notice without a range has nothing to widen.
    if (args.firstIndex >= 0) {
        // A changed row alters the smoothed values of its neighbours too. With half width 2, a
        // change at row 20 becomes 18 to 22, or 18 to 21 if the column has 22 rows.
        args.firstIndex = static_cast<qint32>(std::max<qint64>(0, args.firstIndex - halfWidth));
        args.lastIndex = static_cast<qint32>(std::min<qint64>(count - 1, qint64(args.lastIndex) + halfWidth));
    }
    ZDataAdapter::RaiseDataChanged(args);
}

qint32 ZSmoothAdapter::GetAdapterType() const
{
    return ZDataAdapterType::Smooth;
}

ZAdapterSettings ZSmoothAdapter::GetAdapterSettings() const
{
    // Gives the odd count in use, so 4 points set are reported as 5; setting 5 again changes
    // nothing.
    return MakeSettings(QVariant(GetSmoothPoints()));
}

qint32 ZSmoothAdapter::GetSettingCount() const
{
    return 1;
}

void ZSmoothAdapter::SetSettingValue1(QVariant value)
{
    bool isNumber = false;
    const unsigned points = value.toUInt(&isNumber);
    if (isNumber)
        SetSmoothPoints(points);
}

bool ZSmoothAdapter::PassesLiveData() const
{
    return false;
}

void ZSmoothAdapter::SaveToXml(QDomElement& element) const
{
    ZDataAdapter::SaveToXml(element);
    element.setAttribute(CountAttribute, GetSmoothPoints());
}

bool ZSmoothAdapter::LoadFromXml(const QDomElement& element)
{
    const bool loaded = ZDataAdapter::LoadFromXml(element);
    int count = 0;
    // Testing for a positive count before the cast keeps a negative one from becoming a huge
    // unsigned. A missing or unusable count leaves the present points and does not affect the
    // result returned.
    if (ReadIntAttribute(element, CountAttribute, count) && count > 0)
        SetSmoothPoints(static_cast<unsigned>(count));
    return loaded;
}
