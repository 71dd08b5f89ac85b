/*
 * Bounds each indexed read by m_length before going upstream, then adds m_offset to the dependent
 * values that come back. Independent values pass through the same bound unshifted. The last-value
 * and stored-value reads all end in GetDependentValue, so bound and offset are applied in one
 * place. Change notices are cut to the same length, so listeners hear of no row that the reads
 * refuse.
 */
#include "data/adapters/ZPreviewFixedLengthAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"

#include <algorithm>

using ZData::IDataRead;

ZPreviewFixedLengthAdapter::ZPreviewFixedLengthAdapter(unsigned length, double offset)
    : ZDataAdapter(ZDataAdapterRank::PreviewFixedLength), m_length(length), m_offset(offset)
{
}

unsigned ZPreviewFixedLengthAdapter::GetSampleCount() const
{
    return std::min(ZDataAdapter::GetSampleCount(), m_length);
}

ZDataResultCode ZPreviewFixedLengthAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    if (index >= m_length)
        return ZDataResultCode::InvalidIndex;
    const ZDataResultCode code = ZDataAdapter::GetDependentValue(index, value);
    if (code == ZDataResultCode::NoError)
        value += m_offset;
    return code;
}

// Converts the shifted number instead of asking upstream for its text, which would show the value
// without the offset. On a failed read the caller's text stays as it was.
ZDataResultCode ZPreviewFixedLengthAdapter::GetDependentValueText(unsigned index, ZStringDataValue& text) const
{
    ZDataValue value;
    const ZDataResultCode code = GetDependentValue(index, value);
    if (code == ZDataResultCode::NoError)
        text = value;
    return code;
}

ZDataResultCode ZPreviewFixedLengthAdapter::ReadBlock(
    ZDataResultCode (IDataRead::*read)(unsigned, unsigned&, QVector<ZDataValue>&) const, unsigned first,
    unsigned& count, QVector<ZDataValue>& values, bool shift) const
{
    if (first >= m_length) {
        values.clear();
        count = 0;
        return ZDataResultCode::InvalidIndex;
    }
    // The check above keeps this subtraction from wrapping. With length 10, first 8 and count 5,
    // the count becomes 2, for rows 8 and 9.
    count = std::min(count, m_length - first);
    const ZDataResultCode code = Forward(read, first, count, values);
    if (code == ZDataResultCode::NoError && shift) {
        for (ZDataValue& value : values)
            value += m_offset;
    }
    return code;
}

ZDataResultCode ZPreviewFixedLengthAdapter::GetDependentValues(unsigned first, unsigned& count,
                                                               QVector<ZDataValue>& values) const
{
    return ReadBlock(&IDataRead::GetDependentValues, first, count, values, true);
}

ZDataResultCode ZPreviewFixedLengthAdapter::GetIndependentValues(unsigned first, unsigned& count,
                                                                 QVector<ZDataValue>& values) const
{
    return ReadBlock(&IDataRead::GetIndependentValues, first, count, values, false);
}

ZDataResultCode ZPreviewFixedLengthAdapter::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    if (index >= m_length)
        return ZDataResultCode::InvalidIndex;
    return ZDataAdapter::GetIndependentValue(index, value);
}

ZDataResultCode ZPreviewFixedLengthAdapter::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                              ZDataValue& dependent) const
{
    const ZDataResultCode code = ZDataAdapter::FindIndexForValue(independent, index, dependent);
    if (code != ZDataResultCode::NoError)
        return code;
    // The search runs over the whole upstream column, so it can find a row past the cut. The
    // dependent value is then emptied, but index keeps the row found.
    if (index >= m_length) {
        dependent.Clear();
        return ZDataResultCode::InvalidIndex;
    }
    dependent += m_offset;
    return code;
}

ZDataResultCode ZPreviewFixedLengthAdapter::GetLastDependentValue(ZDataValue& value) const
{
    const unsigned count = ZDataAdapter::GetSampleCount();
    if (count == 0)
        return ZDataResultCode::NoError;
    // With 100 upstream values and length 30 this reads index 29. With length 0 the subtraction
    // wraps to the largest unsigned, which GetDependentValue answers with InvalidIndex.
    return GetDependentValue(std::min(count, m_length) - 1, value);
}

ZDataResultCode ZPreviewFixedLengthAdapter::GetLastDependentValueText(ZStringDataValue& text) const
{
    // GetLastDependentValue answers NoError for an empty column too, so without this check the
    // caller's text would be overwritten from an unset value.
    if (ZDataAdapter::GetSampleCount() == 0)
        return ZDataResultCode::NoError;
    ZDataValue value;
    const ZDataResultCode code = GetLastDependentValue(value);
    if (code == ZDataResultCode::NoError)
        text = value;
    return code;
}

ZDataResultCode ZPreviewFixedLengthAdapter::GetLastStoredValue(ZDataValue& value) const
{
    return GetLastDependentValue(value);
}

ZDataResultCode ZPreviewFixedLengthAdapter::GetLastStoredValueText(ZStringDataValue& text) const
{
    return GetLastDependentValueText(text);
}

void ZPreviewFixedLengthAdapter::SetSettingValue1(QVariant value)
{
    // A value that does not convert gives 0, which leaves the column empty. No change notice is
    // raised here.
    m_length = value.toUInt();
}

void ZPreviewFixedLengthAdapter::SetSettingValue2(QVariant value)
{
    m_offset = value.toDouble();
}

void ZPreviewFixedLengthAdapter::RaiseDataChanged(ZData::ZDataChangedEventArgs& args)
{
    if (args.firstIndex >= static_cast<qint64>(m_length))
        return;
    ZData::ZDataChangedEventArgs passed = args;
    // Works on a copy, so the sender's args keep their range. With length 100, a change of rows 90
    // to 150 goes on as 90 to 99, while one starting at 100 has already been dropped. The 64-bit
    // arithmetic makes length 0 give -1 instead of wrapping.
    passed.lastIndex = static_cast<qint32>(std::min<qint64>(args.lastIndex, qint64(m_length) - 1));
    ZDataAdapter::RaiseDataChanged(passed);
}

ZDataAdapter* ZPreviewFixedLengthAdapter::Clone() const
{
    // Carries over the two settings only; the copy has no upstream until one is set.
    return new ZPreviewFixedLengthAdapter(m_length, m_offset);
}

qint32 ZPreviewFixedLengthAdapter::GetAdapterType() const
{
    return ZDataAdapterType::PreviewFixedLength;
}

ZAdapterSettings ZPreviewFixedLengthAdapter::GetAdapterSettings() const
{
    return MakeSettings(QVariant(m_length), QVariant(m_offset));
}

QString ZPreviewFixedLengthAdapter::GetDebugText() const
{
    return QStringLiteral("PreviewFixedLength\nOffset=%1,size=%2").arg(m_offset, 0, 'g').arg(m_length);
}
