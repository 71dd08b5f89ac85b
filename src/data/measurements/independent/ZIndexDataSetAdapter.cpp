/*
 * Forwards reads to the row object of an index column and keeps no values itself. Reads that
 * return a result code go through Ask, which checks the column pointer first; the counts, the info
 * pointer and the index search make the same check themselves because they return other types. The
 * constructor subscribes to the column's deletion event, and its handler clears the pointer on
 * which all these checks rest.
 */
#include "data/measurements/independent/ZIndexDataSetAdapter.h"

#include "core/events/ZDelegate.h"
#include "data/measurements/independent/ZIndexMeasurement.h"
#include "data/sources/ZDataSourceEventArgs.h"

namespace {
using ColumnDeletedDelegate = ZTwoArgDelegate<ZIndexDataSetAdapter, ZIndexDataSetAdapter, ZData::IDataSource&,
                                              ZData::ZDataSourceDeletedEventArgs&>;
}  // namespace

ZIndexDataSetAdapter::ZIndexDataSetAdapter(ZIndexMeasurement* column) : ZDataSetAdapter(nullptr), m_column(column)
{
    // A null column is accepted and leaves the adapter permanently without data. Otherwise the
    // column raises this event from its destructor, while its rows still exist.
    if (m_column != nullptr)
        m_column->DataSourceDeleted.AddHandler(ColumnDeletedDelegate(this, &ZIndexDataSetAdapter::OnColumnDeleted));
}

void ZIndexDataSetAdapter::OnColumnDeleted(ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs&)
{
    m_column = nullptr;
}

template <class Call>
ZDataResultCode ZIndexDataSetAdapter::Ask(Call call) const
{
    // The callable runs before Ask returns, which is why the callers' lambdas can capture their
    // arguments by reference.
    return m_column != nullptr ? call(m_column->Rows()) : ZDataResultCode::NoDataConnection;
}

ZData::IDataInfo* ZIndexDataSetAdapter::GetDataInfo()
{
    // Points into the column, so the result must not be kept beyond the column's life.
    return m_column != nullptr ? &m_column->Rows() : nullptr;
}

unsigned ZIndexDataSetAdapter::GetSampleCount() const
{
    return m_column != nullptr ? m_column->GetRowCount() : 0;
}

unsigned ZIndexDataSetAdapter::GetCommittedSampleCount() const
{
    // Built from the sources' committed counts, so it can differ from GetSampleCount while samples
    // are still uncommitted.
    return m_column != nullptr ? m_column->GetSettledRowCount() : 0;
}

ZDataResultCode ZIndexDataSetAdapter::GetDependentValueText(unsigned index, ZStringDataValue& text) const
{
    return Ask([&](const ZIndexRows& rows) { return rows.GetDependentValueText(index, text); });
}

ZDataResultCode ZIndexDataSetAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    return Ask([&](const ZIndexRows& rows) { return rows.GetDependentValue(index, value); });
}

ZDataResultCode ZIndexDataSetAdapter::GetDependentValues(unsigned first, unsigned& count,
                                                         QVector<ZDataValue>& values) const
{
    return Ask([&](const ZIndexRows& rows) { return rows.GetDependentValues(first, count, values); });
}

ZDataResultCode ZIndexDataSetAdapter::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                        ZDataValue& dependent) const
{
    return Ask([&](const ZIndexRows& rows) { return rows.FindIndexForValue(independent, index, dependent); });
}

ZDataResultCode ZIndexDataSetAdapter::GetLastDependentValueText(ZStringDataValue& text) const
{
    return Ask([&](const ZIndexRows& rows) { return rows.GetLastDependentValueText(text); });
}

ZDataResultCode ZIndexDataSetAdapter::GetLastDependentValue(ZDataValue& value) const
{
    return Ask([&](const ZIndexRows& rows) { return rows.GetLastDependentValue(value); });
}

ZDataResultCode ZIndexDataSetAdapter::GetDataExtent(ZDataValue& value) const
{
    return Ask([&](const ZIndexRows& rows) { return rows.GetDataExtent(value); });
}

ZDataResultCode ZIndexDataSetAdapter::LookUpValue(const ZDataValue& key, ZDataValue& value) const
{
    return Ask([&](const ZIndexRows& rows) { return rows.LookUpValue(key, value); });
}

unsigned ZIndexDataSetAdapter::FindNearestIndex(const ZDataValue& value, bool valueIsIndex, bool mustBeInside) const
{
    // Has no result code to return, so a missing column is reported through the index itself.
    return m_column != nullptr ? m_column->Rows().FindNearestIndex(value, valueIsIndex, mustBeInside) : NoIndex;
}
