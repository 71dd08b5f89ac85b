/*
 * Computes the values of a row-number column from the row index alone. The row count is asked of
 * the owning column at each call; the single-value readers test their index against it, and the
 * block readers go through one shared clamp before they fill their output. Name, token and owner
 * also come from the column, while the run times come from the repository's parameter manager.
 * Questions that would need stored or independent values get a fixed refusal code.
 */
#include "data/measurements/independent/ZIndexRows.h"

#include "data/measurements/independent/ZIndexMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QDateTime>
#include <QtCore/QVariant>

#include <algorithm>
#include <cmath>

namespace {

// The data-collection modes in which the index counts as live: manual
// sampling and replay.
constexpr int kSamplingMode = 2;
constexpr int kReplayMode = 4;

}  // namespace

// Only the reference is kept and the column is not called: this object is a member of the column,
// which is still being built at this point.
ZIndexRows::ZIndexRows(ZIndexMeasurement& column) : m_column(column) {}

// ---- Description ----

QUuid ZIndexRows::GetDataSetID() const
{
    return IndexDataSetID;
}

QString ZIndexRows::GetName() const
{
    // The qualified call bypasses virtual dispatch, so the name stored in this column is returned
    // even where the column's own override would answer from the built-in index column.
    return m_column.ZDataSource::GetMeasurementName();
}

// Without a parameter manager, or when the parameter yields no value, the result is an invalid
// QDateTime. A value that does not convert to a date ends the same way.
QDateTime ZIndexRows::RunZeroTime(const QUuid& parameterId) const
{
    ZData::IDataParameterControl* manager = ZData::IRepository::GetDataParameterManager();
    if (manager == nullptr)
        return QDateTime();
    QVariant value;
    manager->GetRunParameterDisplayText(value, 0, parameterId);
    return value.isValid() ? value.toDateTime() : QDateTime();
}

QDateTime ZIndexRows::GetStartTime() const
{
    return RunZeroTime(StartTimeParameterID);
}

QDateTime ZIndexRows::GetStopTime() const
{
    return RunZeroTime(StopTimeParameterID);
}

ZData::IDataMeasurement* ZIndexRows::GetDataMeasurement()
{
    return &m_column;
}

ZDataToken ZIndexRows::GetDataToken() const
{
    return m_column.GetDataToken();
}

bool ZIndexRows::MatchesToken(const ZDataToken& token) const
{
    // Both ids are compared because IndexDataSetID is the same for every index column; the
    // data-set id alone would not tell two columns apart.
    return token.GetEUID() == m_column.GetEUID() && token.GetDataSetID() == IndexDataSetID;
}

bool ZIndexRows::IsLive() const
{
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    // Without a repository the mode falls back to 0, which is neither of the two live modes.
    const int mode = repository != nullptr ? repository->GetDataMode() : 0;
    return mode == kSamplingMode || mode == kReplayMode;
}

// ---- Reading ----

unsigned ZIndexRows::GetSampleCount() const
{
    return m_column.GetRowCount();
}

unsigned ZIndexRows::GetCommittedSampleCount() const
{
    return m_column.GetSettledRowCount();
}

void ZIndexRows::GetSampleCounts(unsigned& visible, unsigned& committed) const
{
    visible = committed = m_column.GetRowCount();
}

ZDataResultCode ZIndexRows::GetDependentValue(unsigned index, ZDataValue& value) const
{
    // Indexes start at 0 and values at 1: with 3 rows, index 2 gives 3.0 and index 3 is refused.
    // With no rows even index 0 is refused.
    if (index >= m_column.GetRowCount()) {
        value.Clear();
        return ZDataResultCode::InvalidIndex;
    }
    value = ZDataValue(static_cast<double>(index) + 1.0);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZIndexRows::GetDependentValueText(unsigned index, ZStringDataValue& text) const
{
    if (index >= m_column.GetRowCount()) {
        text.Clear();
        return ZDataResultCode::InvalidIndex;
    }
    text = m_rowTextFormatter.FormatToText(static_cast<double>(index) + 1.0);
    return ZDataResultCode::NoError;
}

// With 10 rows, first 8 and count 5, count becomes 2; first 10 is refused and count stays as it
// was. Testing first before the subtraction keeps the unsigned rows - first from wrapping.
ZDataResultCode ZIndexRows::ClampBlock(unsigned first, unsigned& count) const
{
    const unsigned rows = m_column.GetRowCount();
    if (first >= rows)
        return ZDataResultCode::InvalidIndex;
    count = std::min(count, rows - first);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZIndexRows::GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const
{
    const ZDataResultCode result = ClampBlock(first, count);
    // A refused block returns before the resize, so the caller's vector keeps its old contents,
    // unlike the single-value readers, which clear their output.
    if (result != ZDataResultCode::NoError)
        return result;
    values.resize(static_cast<int>(count));
    for (unsigned i = 0; i < count; ++i)
        values[static_cast<int>(i)] = ZDataValue(static_cast<double>(first + i) + 1.0);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZIndexRows::GetDependentValueTexts(unsigned first, unsigned& count,
                                                   QVector<ZStringDataValue>& texts) const
{
    const ZDataResultCode result = ClampBlock(first, count);
    if (result != ZDataResultCode::NoError)
        return result;
    texts.resize(static_cast<int>(count));
    for (unsigned i = 0; i < count; ++i)
        texts[static_cast<int>(i)] = ZNumberFormatter::FormatInteger(static_cast<int32_t>(first + i + 1), true, false);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZIndexRows::IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const
{
    const ZDataResultCode result = ClampBlock(first, count);
    // allEmpty is written only when the block starts inside the index, so the result code must be
    // checked before the flag is used.
    if (result == ZDataResultCode::NoError)
        allEmpty = false;
    return result;
}

ZDataResultCode ZIndexRows::GetLastDependentValue(ZDataValue& value) const
{
    // The last row's value equals the row count, since values start at 1. No rows gives 0 with
    // NoError, where GetDependentValue would refuse.
    value = ZDataValue(static_cast<double>(m_column.GetRowCount()));
    return ZDataResultCode::NoError;
}

ZDataResultCode ZIndexRows::GetLastDependentValueText(ZStringDataValue& text) const
{
    text = ZDataValue(static_cast<double>(m_column.GetRowCount()));
    return ZDataResultCode::NoError;
}

unsigned ZIndexRows::FindNearestIndex(const ZDataValue& value, bool valueIsIndex, bool mustBeInside) const
{
    // Truncation goes toward zero: 3.9 becomes 3, which is index 2 when read as a row number and
    // index 3 with valueIsIndex. An imaginary value counts as 0.
    const double number = value.IsImaginary() ? 0.0 : std::trunc(value.GetStoredValue());
    const long long row = static_cast<long long>(number) - (valueIsIndex ? 0 : 1);
    // The row is held as a signed 64-bit number so that row number 0 gives -1 and is caught here.
    if (mustBeInside && (row < 0 || row >= static_cast<long long>(m_column.GetRowCount())))
        return NoIndex;
    return static_cast<unsigned>(row);
}

// ---- What an index cannot answer ----

ZDataResultCode ZIndexRows::FindIndexForValueText(const ZDataValue&, unsigned&, ZStringDataValue&) const
{
    // As in the refusals that follow, the output arguments are left untouched, so a caller has to
    // go by the result code.
    return ZDataResultCode::UndefinedResult;
}

ZDataResultCode ZIndexRows::FindIndexForValue(const ZDataValue&, unsigned&, ZDataValue&) const
{
    return ZDataResultCode::UndefinedResult;
}

ZDataResultCode ZIndexRows::GetLastStoredValueText(ZStringDataValue&) const
{
    return ZDataResultCode::UndefinedResult;
}

ZDataResultCode ZIndexRows::GetLastStoredValue(ZDataValue&) const
{
    return ZDataResultCode::UndefinedResult;
}

ZDataResultCode ZIndexRows::GetDataExtent(ZDataValue&) const
{
    return ZDataResultCode::UndefinedResult;
}

ZDataResultCode ZIndexRows::LookUpValue(const ZDataValue&, ZDataValue&) const
{
    return ZDataResultCode::UndefinedResult;
}

ZDataResultCode ZIndexRows::GetIndependentValue(unsigned, ZDataValue&) const
{
    return ZDataResultCode::UndefinedResult;
}

ZDataResultCode ZIndexRows::GetIndependentValues(unsigned, unsigned&, QVector<ZDataValue>&) const
{
    return ZDataResultCode::UndefinedResult;
}

// Rows carry no collection time.
ZDataResultCode ZIndexRows::GetOffsetTimeValue(unsigned, ZDataValue&) const
{
    return ZDataResultCode::InvalidOperation;
}
