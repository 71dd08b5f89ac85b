/*
 * Answers reads from the single value of a column instead of from an upstream adapter, and sends
 * edits of that value back to the column. Reads of the value go through ReadSourceValue and edits
 * through StoreValue, so the check for a deleted column sits in those two places. The column's
 * events drive the rest: a value change is passed on as a data change, and a deletion clears
 * m_source.
 */
#include "data/adapters/ZConstantDataAdapter.h"

#include "core/events/ZDelegate.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/measurements/single/ISingleValueDataSource.h"
#include "data/values/DataCodeNames.h"

namespace {

using Code = ZDataResultCode;
using ZData::IDataSource;
using ZData::ISingleValueDataSource;
using ZData::ZDataSourceDeletedEventArgs;
using ZData::ZSingleValueChangedEventArgs;

using SourceDeletedDelegate =
    ZTwoArgDelegate<ZConstantDataAdapter, ZConstantDataAdapter, IDataSource&, ZDataSourceDeletedEventArgs&>;
using ValueChangedDelegate = ZTwoArgDelegate<ZConstantDataAdapter, ZConstantDataAdapter, ISingleValueDataSource&,
                                             ZSingleValueChangedEventArgs&>;

// The independent value of the one point.
const ZDataValue kIndependent(0.0);

}  // namespace

// A null source is accepted: nothing is subscribed, and reads of the value answer
// NoDataConnection. With rank 0 the adapter stays at the upstream end, because AddUpstreamAdapter
// refuses a rank that is not lower and ranks are compared unsigned.
ZConstantDataAdapter::ZConstantDataAdapter(ISingleValueDataSource* source)
    : ZDataAdapter(ZDataAdapterRank::Source), m_source(source)
{
    if (source != nullptr)
        Subscribe(*source);
}

// ---- Reads ----

ZData::IDataInfo* ZConstantDataAdapter::GetDataInfo()
{
    // Null even while the column is connected, so callers that ask a chain for its data set must
    // check the answer, as ZAdapterOffset::GetDebugText does.
    return nullptr;
}

unsigned ZConstantDataAdapter::GetSampleCount() const
{
    // Stays 1 after the column is gone; a loop over the samples then still runs once and learns of
    // the loss from the code of its read.
    return 1;
}

ZDataResultCode ZConstantDataAdapter::GetDependentValueText(unsigned index, ZStringDataValue& text) const
{
    if (index != 0)
        return Code::InvalidIndex;
    return GetLastDependentValueText(text);
}

ZDataResultCode ZConstantDataAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    if (index != 0)
        return Code::InvalidIndex;
    return ReadSourceValue(value);
}

ZDataResultCode ZConstantDataAdapter::GetDependentValues(unsigned first, unsigned& count,
                                                         QVector<ZDataValue>& values) const
{
    if (first != 0)
        return Code::InvalidIndex;
    // Read into a local first, so a failed read leaves the caller's count and values untouched.
    ZDataValue value;
    const Code read = ReadSourceValue(value);
    if (read != Code::NoError)
        return read;
    // A caller asking for 50 values gets count 1 and a vector of one element, so it must go by the
    // returned count.
    count = 1;
    values.resize(1);
    values[0] = value;
    return Code::NoError;
}

ZDataResultCode ZConstantDataAdapter::FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                                            ZStringDataValue& dependent) const
{
    ZDataValue value;
    const Code found = FindIndexForValue(independent, index, value);
    // The text is assigned on success only; after a failure it keeps what the caller had in it.
    if (found == Code::NoError)
        dependent = value;
    return found;
}

ZDataResultCode ZConstantDataAdapter::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                        ZDataValue& dependent) const
{
    if (!(independent == kIndependent))
        return Code::InvalidIndex;
    const Code read = ReadSourceValue(dependent);
    // The index is written only when the value could be read, so a caller must test the code
    // before using it.
    if (read == Code::NoError)
        index = 0;
    return read;
}

ZDataResultCode ZConstantDataAdapter::GetLastDependentValueText(ZStringDataValue& text) const
{
    ZDataValue value;
    const Code read = ReadSourceValue(value);
    if (read == Code::NoError)
        text = value;
    return read;
}

ZDataResultCode ZConstantDataAdapter::GetLastDependentValue(ZDataValue& value) const
{
    return ReadSourceValue(value);
}

// Needs no column, unlike the dependent value, and therefore has no NoDataConnection case.
ZDataResultCode ZConstantDataAdapter::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    if (index != 0)
        return Code::InvalidIndex;
    value = kIndependent;
    return Code::NoError;
}

ZDataResultCode ZConstantDataAdapter::GetIndependentValues(unsigned first, unsigned& count,
                                                           QVector<ZDataValue>& values) const
{
    if (first != 0)
        return Code::InvalidIndex;
    count = 1;
    values.resize(1);
    values[0] = kIndependent;
    return Code::NoError;
}

ZDataResultCode ZConstantDataAdapter::LookUpValue(const ZDataValue&, ZDataValue&) const
{
    return Code::InvalidOperation;
}

unsigned ZConstantDataAdapter::FindNearestIndex(const ZDataValue&, bool, bool) const
{
    // Answered without comparing anything, so even the value the column holds is not found this
    // way.
    return NoIndex;
}

unsigned ZConstantDataAdapter::FindValue(const ZDataValue&) const
{
    return NoIndex;
}

// ---- Edits ----

ZDataResultCode ZConstantDataAdapter::SetPoint(unsigned index, const ZDataValue&, const ZDataValue& dependent)
{
    // The independent value passed in is dropped: the point stays at 0 whatever the caller sends.
    return StoreValue(index, dependent);
}

ZDataResultCode ZConstantDataAdapter::SetStringPoint(unsigned index, const ZDataValue&, const ZStringDataValue& text)
{
    // The conversion itself reports nothing here; a text that gives no valid value is turned away
    // by the IsValid check in StoreValue.
    return StoreValue(index, ZDataValue(text));
}

ZDataResultCode ZConstantDataAdapter::WritePoint(unsigned index, const ZDataValue&, const ZDataValue& dependent)
{
    return StoreValue(index, dependent);
}

ZDataResultCode ZConstantDataAdapter::WriteStringPoint(unsigned index, const ZDataValue&,
                                                       const ZStringDataValue& text)
{
    return StoreValue(index, ZDataValue(text));
}

ZDataResultCode ZConstantDataAdapter::AppendStringPoint(const ZDataValue&, const ZStringDataValue&)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZConstantDataAdapter::AppendPoint(const ZDataValue&, const ZDataValue&)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZConstantDataAdapter::InsertStringPoint(unsigned, const ZDataValue&, const ZStringDataValue&)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZConstantDataAdapter::InsertPoint(unsigned, const ZDataValue&, const ZDataValue&)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZConstantDataAdapter::ClearPoint(unsigned)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZConstantDataAdapter::RemovePoint(unsigned)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZConstantDataAdapter::ExcludeRange(QUuid&, unsigned, unsigned)
{
    // The transaction id is left as the caller passed it, so it must not be used for UndoExclusion
    // after this answer.
    return Code::InvalidOperation;
}

ZDataResultCode ZConstantDataAdapter::IncludeRange(QUuid&, unsigned, unsigned)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZConstantDataAdapter::UndoExclusion(const QUuid&)
{
    return Code::InvalidOperation;
}

qint32 ZConstantDataAdapter::GetAdapterType() const
{
    return ZDataAdapterType::Constant;
}

// ---- The column ----

ZDataResultCode ZConstantDataAdapter::ReadSourceValue(ZDataValue& value) const
{
    return m_source != nullptr ? m_source->GetValue(value) : Code::NoDataConnection;
}

// The order of the checks decides which code a caller sees when several apply: index 3 on a
// deleted column answers DataIsReadOnly, and an invalid value on a column that is not editable
// answers InvalidIndex. No notice is raised here; listeners hear of the edit when the column
// raises ZSingleValueChanged.
ZDataResultCode ZConstantDataAdapter::StoreValue(unsigned index, const ZDataValue& value)
{
    if (index != 0)
        return Code::DataIsReadOnly;
    if (m_source == nullptr)
        return Code::NoDataConnection;
    if (!m_source->IsUserEditable())
        return Code::InvalidIndex;
    // The column ignores such a value and answers NoError: say that it was
    // not stored.
    if (!value.IsValid())
        return Code::InvalidValue;
    return m_source->SetValue(value);
}

void ZConstantDataAdapter::OnSourceDeleted(IDataSource&, ZDataSourceDeletedEventArgs&)
{
    // A repeated deletion notice finds null and does nothing.
    if (m_source == nullptr)
        return;
    // Must come before the pointer is cleared, since the handlers are removed from the column
    // itself. No data change is raised, so downstream adapters notice the loss at their next read.
    Unsubscribe(*m_source);
    m_source = nullptr;
}

void ZConstantDataAdapter::OnSingleValueChanged(ISingleValueDataSource&, ZSingleValueChangedEventArgs&)
{
    // The notice does not carry the new value; listeners read it back through the adapter. The
    // arguments live on the stack, so a handler must not keep a reference to them.
    ZData::ZDataChangedEventArgs args(0, 0, ZDataChangeKind::Modified, false, false, false, false);
    RaiseDataChanged(args);
}

void ZConstantDataAdapter::Subscribe(ISingleValueDataSource& face)
{
    face.DataSourceDeleted.AddHandler(SourceDeletedDelegate(this, &ZConstantDataAdapter::OnSourceDeleted));
    face.ZSingleValueChanged.AddHandler(ValueChangedDelegate(this, &ZConstantDataAdapter::OnSingleValueChanged));
}

// Has to mirror Subscribe: each delegate is built anew from the same object and method, and that
// pair is what identifies the handler to remove.
void ZConstantDataAdapter::Unsubscribe(ISingleValueDataSource& face)
{
    face.DataSourceDeleted.RemoveHandler(SourceDeletedDelegate(this, &ZConstantDataAdapter::OnSourceDeleted));
    face.ZSingleValueChanged.RemoveHandler(ValueChangedDelegate(this, &ZConstantDataAdapter::OnSingleValueChanged));
}
