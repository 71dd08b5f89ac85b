/*
 * Presents one parameter value as a column by forwarding reads to a bound access object. The value
 * reads funnel through GetDependentValueText and GetDependentValue, which check the access pointer
 * and then pass it by reference to the ReadText and ReadValue hooks; GetDataInfo does the same
 * with ReadInfo. The run and trial classes differ in which family of access calls their hooks use.
 * Shared state is the access pointer and the row number, set together by the constructor or Bind,
 * and nothing read is kept.
 */
#include "data/parameters/ZDataParameterBaseAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/parameters/IDataParameterReferenceMeasurementAccess.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

ZDataParameterBaseAdapter::ZDataParameterBaseAdapter(ZData::IDataParameterReferenceMeasurementAccess* access,
                                                     int rowNumber)
    : ZDataAdapter(0), m_access(access), m_rowNumber(rowNumber)
{
}

// Both members change together because a row number has meaning only for the access it was given
// with. The access must stay alive while bound; binding null puts the adapter back in its
// unconnected state.
void ZDataParameterBaseAdapter::Bind(ZData::IDataParameterReferenceMeasurementAccess* access, int rowNumber)
{
    m_access = access;
    m_rowNumber = rowNumber;
}

ZData::IDataInfo* ZDataParameterBaseAdapter::GetDataInfo()
{
    return m_access != nullptr ? ReadInfo(*m_access) : nullptr;
}

unsigned ZDataParameterBaseAdapter::GetSampleCount() const
{
    return 1;
}

unsigned ZDataParameterBaseAdapter::GetCommittedSampleCount() const
{
    return 1;
}

void ZDataParameterBaseAdapter::GetSampleCounts(unsigned& visible, unsigned& committed) const
{
    visible = 1;
    committed = 1;
}

// The index is ignored, so an index past the single row gives the same text.
ZDataResultCode ZDataParameterBaseAdapter::GetDependentValueText(unsigned, ZStringDataValue& text) const
{
    // This return leaves the caller's text untouched.
    if (m_access == nullptr)
        return ZDataResultCode::NoDataConnection;
    QString read;
    const ZDataResultCode result = ReadText(*m_access, read);
    // Assigned before the result is looked at: when the access fails, the caller's old text is
    // still replaced by whatever the access left in the local string, which is empty if it wrote
    // nothing.
    text = read;
    return result;
}

ZDataResultCode ZDataParameterBaseAdapter::GetDependentValue(unsigned, ZDataValue& value) const
{
    return m_access != nullptr ? ReadValue(*m_access, value) : ZDataResultCode::NoDataConnection;
}

// Reads through GetDependentValue once, so the copies are equal even if the parameter changes
// meanwhile. With a count of 0 the read still takes place and its result is returned.
ZDataResultCode ZDataParameterBaseAdapter::GetDependentValues(unsigned, unsigned& count,
                                                              QVector<ZDataValue>& values) const
{
    ZDataValue value;
    const ZDataResultCode result = GetDependentValue(0, value);
    // On failure neither the vector nor the count has been changed.
    if (result != ZDataResultCode::NoError)
        return result;
    // Room is counted from the present length because the values are appended: a vector of 2 with
    // a count of 3 reserves 5.
    values.reserve(values.size() + static_cast<int>(count));
    for (unsigned i = 0; i < count; ++i)
        values.append(value);
    return result;
}

ZDataResultCode ZDataParameterBaseAdapter::FindIndexForValue(const ZDataValue&, unsigned& index,
                                                             ZDataValue& dependent) const
{
    // Set before the read, so the index is 0 even when the read fails. The value searched for
    // plays no part.
    index = 0;
    return GetDependentValue(0, dependent);
}

ZDataResultCode ZDataParameterBaseAdapter::GetLastDependentValueText(ZStringDataValue& text) const
{
    return GetDependentValueText(0, text);
}

ZDataResultCode ZDataParameterBaseAdapter::GetLastDependentValue(ZDataValue& value) const
{
    return GetDependentValue(0, value);
}

// There is no separate stored copy, so this gives the same answer as GetLastDependentValue.
ZDataResultCode ZDataParameterBaseAdapter::GetLastStoredValue(ZDataValue& value) const
{
    return GetDependentValue(0, value);
}

qint32 ZDataParameterBaseAdapter::GetAdapterType() const
{
    return ZDataAdapterType::DataSet;
}

ZDataAdapter* ZDataParameterBaseAdapter::Clone() const
{
    return nullptr;
}

// Row 0 is a placeholder here: with a null access the base answers before a hook could use the
// number.
ZDataParameterMeasurementRunAdapter::ZDataParameterMeasurementRunAdapter() : ZDataParameterBaseAdapter(nullptr, 0) {}

ZDataParameterMeasurementRunAdapter::ZDataParameterMeasurementRunAdapter(
    ZData::IDataParameterReferenceMeasurementAccess* access, int runNumber)
    : ZDataParameterBaseAdapter(access, runNumber)
{
}

ZData::IDataInfo* ZDataParameterMeasurementRunAdapter::ReadInfo(
    ZData::IDataParameterReferenceMeasurementAccess& access) const
{
    // The row number is held as int but passed on as uint, so it must not be negative: -1 would
    // arrive as 4294967295.
    return access.GetRunDataInfo(static_cast<uint>(GetRowNumber()));
}

ZDataResultCode ZDataParameterMeasurementRunAdapter::ReadText(ZData::IDataParameterReferenceMeasurementAccess& access,
                                                              QString& text) const
{
    return access.GetRunValueText(static_cast<uint>(GetRowNumber()), text);
}

ZDataResultCode ZDataParameterMeasurementRunAdapter::ReadValue(
    ZData::IDataParameterReferenceMeasurementAccess& access, ZDataValue& value) const
{
    return access.GetRunValue(static_cast<uint>(GetRowNumber()), value);
}

ZDataParameterMeasurementTrialAdapter::ZDataParameterMeasurementTrialAdapter()
    : ZDataParameterBaseAdapter(nullptr, 0)
{
}

ZDataParameterMeasurementTrialAdapter::ZDataParameterMeasurementTrialAdapter(
    ZData::IDataParameterReferenceMeasurementAccess* access, int trialNumber)
    : ZDataParameterBaseAdapter(access, trialNumber)
{
}

ZData::IDataInfo* ZDataParameterMeasurementTrialAdapter::ReadInfo(
    ZData::IDataParameterReferenceMeasurementAccess& access) const
{
    // The same number means a trial here, not a run, so the trial form of the access call is
    // essential: run 3 and trial 3 are different rows.
    return access.GetTrialDataInfo(static_cast<uint>(GetRowNumber()));
}

ZDataResultCode ZDataParameterMeasurementTrialAdapter::ReadText(
    ZData::IDataParameterReferenceMeasurementAccess& access, QString& text) const
{
    return access.GetTrialValueText(static_cast<uint>(GetRowNumber()), text);
}

ZDataResultCode ZDataParameterMeasurementTrialAdapter::ReadValue(
    ZData::IDataParameterReferenceMeasurementAccess& access, ZDataValue& value) const
{
    return access.GetTrialValue(static_cast<uint>(GetRowNumber()), value);
}
