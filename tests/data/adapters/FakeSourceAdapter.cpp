/*
 * Serves reads from a vector, where the row number doubles as the independent value, and logs
 * edits instead of applying them. Single, text and last-value reads funnel into GetDependentValue,
 * so a failure code set there reaches them all; block reads check it themselves. Searches store
 * the value they were asked for, which lets tests see what the adapters below did to it. The
 * blocking variant overrides that one central read to hold a thread inside it.
 */
#include "data/adapters/FakeSourceAdapter.h"

#include <cmath>

namespace AdapterTests {

using Code = ZDataResultCode;

// The ZDataValue constructor takes the flags first, the reverse of this helper's order.
ZDataValue Number(double value, quint32 flags)
{
    return ZDataValue(flags, value);
}

FakeSourceAdapter::FakeSourceAdapter(const QVector<double>& values) : ZDataAdapter(ZDataAdapterRank::Source)
{
    for (double value : values)
        dependent.append(Number(value));
}

unsigned FakeSourceAdapter::GetSampleCount() const
{
    return static_cast<unsigned>(dependent.size());
}

// Capped by the visible count: with three values, committed 2 gives 2, while 10 or the default of
// all bits set gives 3.
unsigned FakeSourceAdapter::GetCommittedSampleCount() const
{
    return std::min(committed, GetSampleCount());
}

void FakeSourceAdapter::GetSampleCounts(unsigned& visible, unsigned& committedCount) const
{
    visible = GetSampleCount();
    committedCount = GetCommittedSampleCount();
}

// The forced failure wins over the index check, and on either failure value keeps what the caller
// had in it; the offset tests rely on that.
ZDataResultCode FakeSourceAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    if (failWith != Code::NoError)
        return failWith;
    if (index >= GetSampleCount())
        return Code::InvalidIndex;
    value = dependent[static_cast<int>(index)];
    return Code::NoError;
}

// On entry count is the number wanted, on return the number delivered. With three values, first 1
// and count 5 it becomes min(5, 2) = 2.
ZDataResultCode FakeSourceAdapter::GetDependentValues(unsigned first, unsigned& count,
                                                      QVector<ZDataValue>& values) const
{
    // Logged before count is capped and before any failure, so tests see what was asked, not what
    // was delivered.
    blockReads.append({first, count});
    values.clear();
    if (failWith != Code::NoError) {
        count = 0;
        return failWith;
    }
    // Must come before the subtraction below, which is unsigned and would wrap to a huge number
    // for a first row past the end.
    if (first >= GetSampleCount()) {
        count = 0;
        return Code::InvalidIndex;
    }
    count = std::min(count, GetSampleCount() - first);
    values.append(dependent.mid(static_cast<int>(first), static_cast<int>(count)));
    return Code::NoError;
}

ZDataResultCode FakeSourceAdapter::GetDependentValueText(unsigned index, ZStringDataValue& text) const
{
    ZDataValue value;
    const Code code = GetDependentValue(index, value);
    if (code == Code::NoError)
        text = value;
    return code;
}

// After a failed read values is empty, so texts comes back empty too. The read goes through
// GetDependentValues and is therefore logged in blockReads.
ZDataResultCode FakeSourceAdapter::GetDependentValueTexts(unsigned first, unsigned& count,
                                                          QVector<ZStringDataValue>& texts) const
{
    QVector<ZDataValue> values;
    const Code code = GetDependentValues(first, count, values);
    texts.clear();
    for (const ZDataValue& value : values)
        texts.append(ZStringDataValue(value));
    return code;
}

ZDataResultCode FakeSourceAdapter::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                     ZDataValue& value) const
{
    lastSearched = independent;
    const double row = independent.ToDouble();
    if (!independent.IsValid() || row < 0 || row >= GetSampleCount() || row != std::floor(row)) {
        index = NoIndex;
        return Code::ValueNotFound;
    }
    index = static_cast<unsigned>(row);
    return GetDependentValue(index, value);
}

ZDataResultCode FakeSourceAdapter::GetLastDependentValue(ZDataValue& value) const
{
    // Without this check the count minus one would wrap around for an empty source.
    if (dependent.isEmpty())
        return Code::InvalidIndex;
    return GetDependentValue(GetSampleCount() - 1, value);
}

ZDataResultCode FakeSourceAdapter::GetLastStoredValue(ZDataValue& value) const
{
    return GetLastDependentValue(value);
}

ZDataResultCode FakeSourceAdapter::LookUpValue(const ZDataValue& key, ZDataValue& value) const
{
    unsigned index = 0;
    return FindIndexForValue(key, index, value);
}

// Ignores failWith, as does the block version below, so a test can make dependent reads fail while
// independent values stay readable.
ZDataResultCode FakeSourceAdapter::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    if (index >= GetSampleCount())
        return Code::InvalidIndex;
    value = Number(index);
    return Code::NoError;
}

ZDataResultCode FakeSourceAdapter::GetIndependentValues(unsigned first, unsigned& count,
                                                        QVector<ZDataValue>& values) const
{
    values.clear();
    if (first >= GetSampleCount()) {
        count = 0;
        return Code::InvalidIndex;
    }
    count = std::min(count, GetSampleCount() - first);
    for (unsigned i = 0; i < count; ++i)
        values.append(Number(first + i));
    return Code::NoError;
}

// Rounds to the nearest whole number, halves away from zero, and does not limit the result to
// existing rows: 5.0 gives 5 even with three values. Both flags are ignored.
unsigned FakeSourceAdapter::FindNearestIndex(const ZDataValue& value, bool, bool) const
{
    lastSearched = value;
    return value.IsValid() ? static_cast<unsigned>(std::lround(value.ToDouble())) : NoIndex;
}

unsigned FakeSourceAdapter::FindValue(const ZDataValue& value) const
{
    return FindNearestIndex(value, false, true);
}

void FakeSourceAdapter::TransformValue(ZDataValue& value) const
{
    value += transformAddend;
}

// The edit is logged even when a failure code is returned, and the dependent values are not
// changed, so a later read still gives the old ones.
ZDataResultCode FakeSourceAdapter::Receive(const QString& operation, unsigned index,
                                           const QVector<ZDataValue>& independent,
                                           const QVector<ZDataValue>& values, const ZStringDataValue& text)
{
    edits.append({operation, index, independent, values, text});
    return failWith;
}

ZDataResultCode FakeSourceAdapter::WriteStringPoint(unsigned index, const ZDataValue& independent,
                                                    const ZStringDataValue& text)
{
    // Text edits leave the list of dependent values empty and carry the text in its own field;
    // number edits do the reverse.
    return Receive(QStringLiteral("WriteStringPoint"), index, {independent}, {}, text);
}

ZDataResultCode FakeSourceAdapter::WritePoint(unsigned index, const ZDataValue& independent,
                                              const ZDataValue& value)
{
    return Receive(QStringLiteral("WritePoint"), index, {independent}, {value});
}

ZDataResultCode FakeSourceAdapter::AppendStringPoint(const ZDataValue& independent, const ZStringDataValue& text)
{
    // Appends have no position, so the logged index is just 0.
    return Receive(QStringLiteral("AppendStringPoint"), 0, {independent}, {}, text);
}

ZDataResultCode FakeSourceAdapter::AppendPoint(const ZDataValue& independent, const ZDataValue& value)
{
    return Receive(QStringLiteral("AppendPoint"), 0, {independent}, {value});
}

ZDataResultCode FakeSourceAdapter::AppendPoints(const QVector<ZDataValue>& independent,
                                                const QVector<ZDataValue>& values)
{
    return Receive(QStringLiteral("AppendPoints"), 0, independent, values);
}

ZDataResultCode FakeSourceAdapter::InsertStringPoint(unsigned index, const ZDataValue& independent,
                                                     const ZStringDataValue& text)
{
    return Receive(QStringLiteral("InsertStringPoint"), index, {independent}, {}, text);
}

ZDataResultCode FakeSourceAdapter::InsertPoint(unsigned index, const ZDataValue& independent,
                                               const ZDataValue& value)
{
    return Receive(QStringLiteral("InsertPoint"), index, {independent}, {value});
}

ZDataResultCode FakeSourceAdapter::InsertPoints(unsigned index, const QVector<ZDataValue>& independent,
                                                const QVector<ZDataValue>& values)
{
    return Receive(QStringLiteral("InsertPoints"), index, independent, values);
}

ZDataResultCode FakeSourceAdapter::SetStringPoint(unsigned index, const ZDataValue& independent,
                                                  const ZStringDataValue& text)
{
    return Receive(QStringLiteral("SetStringPoint"), index, {independent}, {}, text);
}

ZDataResultCode FakeSourceAdapter::SetPoint(unsigned index, const ZDataValue& independent, const ZDataValue& value)
{
    return Receive(QStringLiteral("SetPoint"), index, {independent}, {value});
}

ZDataResultCode FakeSourceAdapter::SetPoints(unsigned start, const QVector<ZDataValue>& independent,
                                             const QVector<ZDataValue>& values)
{
    return Receive(QStringLiteral("SetPoints"), start, independent, values);
}

ZDataResultCode FakeSourceAdapter::SetDependentValues(unsigned start, const QVector<ZDataValue>& values)
{
    // The independent list stays empty because this edit names rows by their start index only.
    return Receive(QStringLiteral("SetDependentValues"), start, {}, values);
}

// The call is virtual, so text, last-value and index searches that end in a single-value read stop
// here as well. Block reads do not.
ZDataResultCode BlockingSourceAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    if (blocking) {
        // Signalled before waiting, so a test that acquires entered knows the read is inside.
        // Clearing blocking does not free a read already waiting; only release does.
        entered.release();
        release.acquire();
    }
    return FakeSourceAdapter::GetDependentValue(index, value);
}

// Only the rebuild flag can be chosen; the other booleans of the notice are sent as false.
void FakeSourceAdapter::RaiseChange(qint32 first, qint32 last, qint32 kind, bool rebuild)
{
    ZData::ZDataChangedEventArgs args(first, last, kind, false, rebuild, false, false);
    RaiseDataChanged(args);
}

}  // namespace AdapterTests
