#pragma once

#include "data/adapters/ZPreviewAdapter.h"

#include <algorithm>
#include <type_traits>

// The preview of a row about to be entered: the first head values of the
// upstream column followed by tail-size copies of one fixed value (a number
// or a text, by Value), which carries the pending mark. Without a present
// fixed value the column ends after the head. The two kinds differ only in
// which reads present the fixed value.
template <class Value>
class ZPreviewFixedAdapter : public ZPreviewAdapter {
public:
    unsigned GetSampleCount() const override { return m_end; }
    unsigned GetTailSize() const { return m_tailSize; }
    // The rows passed through from upstream before the fixed tail.
    unsigned GetHead() const { return m_head; }
    const Value& GetFixedValue() const { return m_fixedValue; }

    // A new fixed value raises a change over the rows it shows.
    void SetFixedValue(const Value& value);
    // Unless quiet, a new head raises a change from the old head on.
    void SetHead(unsigned head, bool quiet);

    // The head, the tail size, the fixed value; no notice for the first two.
    void SetSettingValue1(QVariant value) override;
    void SetSettingValue2(QVariant value) override;
    qint32 GetSettingCount() const override { return 3; }

    void SetUpstream(ZDataAdapter* upstream) override;
    // Changes under the preview tail are not passed on.
    void RaiseDataChanged(ZData::ZDataChangedEventArgs& args) override;

protected:
    ZPreviewFixedAdapter(qint32 rank, unsigned head, unsigned tailSize, const Value& value);

    // The value at index: upstream below the head, the fixed value in the
    // tail, InvalidIndex past the end.
    template <class Out>
    ZDataResultCode ReadPoint(unsigned index, Out& out) const;
    // The block read of the column, pending head values emptied.
    ZDataResultCode ReadBlock(unsigned first, unsigned& count, QVector<Value>& out) const;

private:
    // The upstream block read of the value type.
    static constexpr auto HeadRead()
    {
        if constexpr (std::is_same_v<Value, ZDataValue>)
            return &ZData::IDataRead::GetDependentValues;
        else
            return &ZData::IDataRead::GetDependentValueTexts;
    }
    static bool Differs(const ZDataValue& a, const ZDataValue& b) { return a != b; }
    static bool Differs(const ZStringDataValue& a, const ZStringDataValue& b)
    {
        return a.IsPresent() != b.IsPresent() || a.GetText() != b.GetText();
    }
    void MarkPending();
    // The end for the current fields; answers the old end.
    unsigned Recount();
    void RaiseModified(qint32 first, qint32 last);

    unsigned m_tailSize;
    Value m_fixedValue;
    unsigned m_end = 0;
};

template <class Value>
ZPreviewFixedAdapter<Value>::ZPreviewFixedAdapter(qint32 rank, unsigned head, unsigned tailSize, const Value& value)
    : ZPreviewAdapter(rank, head), m_tailSize(tailSize), m_fixedValue(value)
{
    MarkPending();
    Recount();
}

template <class Value>
void ZPreviewFixedAdapter<Value>::MarkPending()
{
    if (m_fixedValue.IsPresent())
        m_fixedValue.SetAttributes(m_fixedValue.GetAttributes() | ZDataValue::Pending);
}

template <class Value>
unsigned ZPreviewFixedAdapter<Value>::Recount()
{
    const unsigned old = m_end;
    m_end = m_fixedValue.IsPresent() ? m_head + m_tailSize : m_head;
    return old;
}

template <class Value>
void ZPreviewFixedAdapter<Value>::RaiseModified(qint32 first, qint32 last)
{
    if (DataChanged.HandlerCount() == 0)
        return;
    ZData::ZDataChangedEventArgs args(first, last, 3, false, false, false, false);
    ZDataAdapter::RaiseDataChanged(args);
}

template <class Value>
void ZPreviewFixedAdapter<Value>::SetFixedValue(const Value& value)
{
    if (!Differs(value, m_fixedValue))
        return;
    m_fixedValue = value;
    MarkPending();
    const unsigned oldEnd = Recount();
    unsigned last = std::max(oldEnd, m_end) - 1;
    const unsigned upstreamCount = ZDataAdapter::GetSampleCount();
    if (upstreamCount != 0)
        last = std::min(upstreamCount - 1, last);
    RaiseModified(static_cast<qint32>(m_head), static_cast<qint32>(last));
}

template <class Value>
void ZPreviewFixedAdapter<Value>::SetHead(unsigned head, bool quiet)
{
    if (head == m_head)
        return;
    const unsigned oldHead = m_head;
    m_head = head;
    Recount();
    if (!quiet)
        RaiseModified(static_cast<qint32>(oldHead), static_cast<qint32>(m_end - 1));
}

template <class Value>
void ZPreviewFixedAdapter<Value>::SetSettingValue1(QVariant value)
{
    m_head = value.toUInt();
    Recount();
}

template <class Value>
void ZPreviewFixedAdapter<Value>::SetSettingValue2(QVariant value)
{
    m_tailSize = value.toUInt();
    Recount();
}

template <class Value>
void ZPreviewFixedAdapter<Value>::SetUpstream(ZDataAdapter* upstream)
{
    ZDataAdapter::SetUpstream(upstream);
    Recount();
}

template <class Value>
void ZPreviewFixedAdapter<Value>::RaiseDataChanged(ZData::ZDataChangedEventArgs& args)
{
    const unsigned oldEnd = Recount();
    if (args.firstIndex >= static_cast<qint64>(m_head) && !args.rebuild)
        return;
    const bool keepLast = oldEnd == m_end && !args.rebuild;
    ZData::ZDataChangedEventArgs passed(args.firstIndex, keepLast ? args.lastIndex : static_cast<qint32>(m_end - 1),
                                        args.changeKind, args.fromCollection, args.rebuild, args.dependentOnly,
                                        args.visibilityOnly);
    ZDataAdapter::RaiseDataChanged(passed);
}

template <class Value>
template <class Out>
ZDataResultCode ZPreviewFixedAdapter<Value>::ReadPoint(unsigned index, Out& out) const
{
    out.Clear();
    if (index < m_head)
        return ReadUpstream(index, out);
    if (index >= m_end)
        return ZDataResultCode::InvalidIndex;
    out = m_fixedValue;
    return ZDataResultCode::NoError;
}

template <class Value>
ZDataResultCode ZPreviewFixedAdapter<Value>::ReadBlock(unsigned first, unsigned& count, QVector<Value>& out) const
{
    out.clear();
    if (first == ZData::IDataRead::NoIndex || first >= m_end) {
        count = 0;
        return ZDataResultCode::InvalidIndex;
    }
    count = std::min(count, m_end - first);
    if (count == 0)
        return ZDataResultCode::NoError;
    if (first < m_head) {
        const ZDataResultCode code = ReadHead(HeadRead(), first, std::min(count, m_head - first), out);
        if (code != ZDataResultCode::NoError) {
            count = 0;
            return code;
        }
    }
    while (static_cast<unsigned>(out.size()) < count)
        out.append(m_fixedValue);
    count = static_cast<unsigned>(out.size());
    return ZDataResultCode::NoError;
}
