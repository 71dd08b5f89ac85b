#include "data/adapters/ZPreviewDataSlidingWindowAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"

#include <algorithm>

using ZData::IDataRead;

ZPreviewDataSlidingWindowAdapter::ZPreviewDataSlidingWindowAdapter(unsigned head, unsigned windowSize)
    : ZPreviewAdapter(ZDataAdapterRank::PreviewSlidingWindow, head), m_windowSize(windowSize)
{
    Recount();
}

void ZPreviewDataSlidingWindowAdapter::Recount()
{
    unsigned count = 0;
    unsigned committed = 0;
    ZDataAdapter::GetSampleCounts(count, committed);
    m_end = committed + m_windowSize;
    m_skip = count > m_end ? count - m_end : 0;
    m_committed = committed;
}

unsigned ZPreviewDataSlidingWindowAdapter::GetSampleCount() const
{
    if (GetUpstream() == nullptr)
        return 0;
    unsigned count = 0;
    unsigned committed = 0;
    ZDataAdapter::GetSampleCounts(count, committed);
    return std::min(m_head + (count - committed), m_end);
}

template <class Out, class Read>
ZDataResultCode ZPreviewDataSlidingWindowAdapter::ReadPoint(unsigned index, Out& out, Read read) const
{
    out.Clear();
    if (index >= m_head)
        return read(index + m_skip);
    const ZDataResultCode code = read(index);
    if (out.IsPresent() && IsPending(out.GetAttributes()))
        out.Clear();
    return code;
}

ZDataResultCode ZPreviewDataSlidingWindowAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    return ReadPoint(index, value, [&](unsigned at) { return ZDataAdapter::GetDependentValue(at, value); });
}

ZDataResultCode ZPreviewDataSlidingWindowAdapter::GetDependentValueText(unsigned index, ZStringDataValue& text) const
{
    return ReadPoint(index, text, [&](unsigned at) { return ZDataAdapter::GetDependentValueText(at, text); });
}

ZDataResultCode ZPreviewDataSlidingWindowAdapter::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    return ReadPoint(index, value, [&](unsigned at) { return ZDataAdapter::GetIndependentValue(at, value); });
}

ZDataResultCode ZPreviewDataSlidingWindowAdapter::ReadBlock(
    ZDataResultCode (IDataRead::*read)(unsigned, unsigned&, QVector<ZDataValue>&) const, unsigned first,
    unsigned& count, QVector<ZDataValue>& out, bool fromCommitted) const
{
    count = std::min(count, m_end - first);
    if (count == 0)
        return ZDataResultCode::NoError;
    if (first < m_head) {
        const ZDataResultCode code = ReadHead(read, first, std::min(count, m_head - first), out);
        if (code != ZDataResultCode::NoError) {
            count = 0;
            return code;
        }
    }
    const unsigned due = count - static_cast<unsigned>(out.size());
    if (due > 0) {
        const unsigned next = first + static_cast<unsigned>(out.size());
        const unsigned from = (fromCommitted ? std::max(next, m_committed) : next) + m_skip;
        QVector<ZDataValue> tail;
        unsigned delivered = due;
        if (Forward(read, from, delivered, tail) == ZDataResultCode::NoError)
            out.append(tail);
    }
    count = static_cast<unsigned>(out.size());
    return ZDataResultCode::NoError;
}

ZDataResultCode ZPreviewDataSlidingWindowAdapter::GetDependentValues(unsigned first, unsigned& count,
                                                                     QVector<ZDataValue>& values) const
{
    values.clear();
    if (first == IDataRead::NoIndex || first >= m_end) {
        count = 0;
        return ZDataResultCode::InvalidIndex;
    }
    return ReadBlock(&IDataRead::GetDependentValues, first, count, values, true);
}

ZDataResultCode ZPreviewDataSlidingWindowAdapter::GetIndependentValues(unsigned first, unsigned& count,
                                                                       QVector<ZDataValue>& values) const
{
    values.clear();
    if (first >= m_end) {
        count = 0;
        return ZDataResultCode::NoError;
    }
    return ReadBlock(&IDataRead::GetIndependentValues, first, count, values, false);
}

template <class Out, class Find>
ZDataResultCode ZPreviewDataSlidingWindowAdapter::FindInWindow(unsigned& index, Out& dependent, Find find) const
{
    const ZDataResultCode code = find();
    if (code != ZDataResultCode::NoError)
        return code;
    if (index < m_skip) {
        dependent.Clear();
        index = IDataRead::NoIndex;
        return ZDataResultCode::ValueNotFound;
    }
    index -= m_skip;
    return code;
}

ZDataResultCode ZPreviewDataSlidingWindowAdapter::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                                    ZDataValue& dependent) const
{
    return FindInWindow(index, dependent,
                        [&] { return ZDataAdapter::FindIndexForValue(independent, index, dependent); });
}

ZDataResultCode ZPreviewDataSlidingWindowAdapter::FindIndexForValueText(const ZDataValue& independent,
                                                                        unsigned& index,
                                                                        ZStringDataValue& dependent) const
{
    return FindInWindow(index, dependent,
                        [&] { return ZDataAdapter::FindIndexForValueText(independent, index, dependent); });
}

void ZPreviewDataSlidingWindowAdapter::SetSettingValue1(QVariant value)
{
    const unsigned head = value.toUInt();
    if (head == m_head)
        return;
    m_head = head;
    Recount();
}

void ZPreviewDataSlidingWindowAdapter::SetSettingValue2(QVariant value)
{
    m_windowSize = value.toUInt();
    Recount();
}

void ZPreviewDataSlidingWindowAdapter::SetUpstream(ZDataAdapter* upstream)
{
    ZDataAdapter::SetUpstream(upstream);
    // The window follows the counts of the column it is now linked to.
    Recount();
}

void ZPreviewDataSlidingWindowAdapter::RaiseDataChanged(ZData::ZDataChangedEventArgs& args)
{
    Recount();
    ZData::ZDataChangedEventArgs passed = args;
    if (!args.rebuild) {
        const qint64 first = args.firstIndex;
        const qint64 last = args.lastIndex;
        passed.changeKind = 3;
        passed.firstIndex = static_cast<qint32>(std::min<qint64>(first, m_head));
        passed.lastIndex = last < m_head ? args.lastIndex
                                         : static_cast<qint32>(std::min<qint64>(last - m_skip, qint64(m_end) - 1));
    }
    ZDataAdapter::RaiseDataChanged(passed);
}

ZDataAdapter* ZPreviewDataSlidingWindowAdapter::Clone() const
{
    auto* clone = new ZPreviewDataSlidingWindowAdapter(m_head, m_windowSize);
    clone->m_committed = m_committed;
    clone->m_end = m_end;
    clone->m_skip = m_skip;
    return clone;
}

qint32 ZPreviewDataSlidingWindowAdapter::GetAdapterType() const
{
    return ZDataAdapterType::PreviewSlidingWindow;
}

ZAdapterSettings ZPreviewDataSlidingWindowAdapter::GetAdapterSettings() const
{
    return MakeSettings(QVariant(m_head), QVariant(m_windowSize));
}

QString ZPreviewDataSlidingWindowAdapter::GetDebugText() const
{
    return QStringLiteral("PreviewSlidingWindow\nOffset=%1,size=%2").arg(m_skip).arg(m_end);
}
