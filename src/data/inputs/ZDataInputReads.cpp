/*
 * Answers an input's reads from one of two places: the output in m_frontCache when there is one,
 * else the adapter chain behind ZDataAdapter. AskOutput tests and asks the output under the read
 * lock, and its empty optional sends the caller on to the chain. Text reads take strings directly
 * for text columns and format numbers for the others. Where m_orderedAxis is set, row, boundary
 * and search reads of the chain pass through m_readCaches, which the change and fill events have
 * to bring up to date before the owner hears of them.
 */
#include "data/inputs/ZDataInput.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/bundles/base/IInputOwner.h"
#include "data/calculated/ICommonCalculationSource.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/single/ISingleValueDataSource.h"
#include "data/sources/IDataSource.h"
#include "data/storage/ZReferenceCache.h"
#include "data/values/DataCodeNames.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataSymbol.h"
#include "experiment/IFrameRange.h"

#include <optional>

namespace {

using Code = ZDataResultCode;
using ZData::IDataRead;

// A number read for a text: formatted when it was read, empty when it is.
Code FormatRead(Code code, const ZDataValue& value, const ZNumberFormatter& formatter, ZStringDataValue& text)
{
    // A failed read leaves the text as it was; a successful read of a missing value empties it, so
    // old text can't pass for the new value.
    if (code != Code::NoError)
        return code;
    if (value.IsPresent())
        text.AssignFormatted(value, formatter);
    else
        text = ZStringDataValue();
    return code;
}

// What the output answers under the read lock; nothing without an output.
template <class Call>
auto AskOutput(ZDataSetLock& lock, const std::unique_ptr<ZReferenceCache>& output, Call call)
    -> std::optional<decltype(call(*output))>
{
    // The lock spans both the null test and the call, so a writer holding it can't replace the
    // output between the two. Results must not point into the output, since the lock is gone when
    // they reach the caller.
    ZDataSetReadLocker locker(lock);
    if (output == nullptr)
        return std::nullopt;
    return call(*output);
}

}  // namespace

// ---- Output or chain ----

ZData::IDataInfo* ZDataInput::GetDataInfo()
{
    return m_dataSet;
}

unsigned ZDataInput::GetSampleCount() const
{
    // The test is on the optional, not the number: an output with 0 samples answers 0 here, and
    // the chain's count is used only when there is no output at all.
    if (auto count = AskOutput(m_lock, m_frontCache, [](const ZReferenceCache& output) { return output.GetCount(); }))
        return *count;
    return ZDataAdapter::GetSampleCount();
}

unsigned ZDataInput::GetCommittedSampleCount() const
{
    if (auto count = AskOutput(m_lock, m_frontCache,
                               [](const ZReferenceCache& output) { return output.GetCommittedCount(); }))
        return *count;
    return ZDataAdapter::GetCommittedSampleCount();
}

ZDataResultCode ZDataInput::GetDependentValue(unsigned index, ZDataValue& value) const
{
    // An error code from the output is a full answer too: it is returned as it is, and the chain
    // is not tried after it.
    if (auto code = AskOutput(m_lock, m_frontCache,
                              [&](const ZReferenceCache& output) { return output.GetValue(index, value); }))
        return *code;
    return ZDataAdapter::GetDependentValue(index, value);
}

ZDataResultCode ZDataInput::GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const
{
    if (auto code = AskOutput(m_lock, m_frontCache,
                              [&](const ZReferenceCache& output) { return output.GetValues(first, count, values); }))
        return *code;
    return ZDataAdapter::GetDependentValues(first, count, values);
}

unsigned ZDataInput::GetDependentValueRun(unsigned first, unsigned count, ZDataValue* values)
{
    // Both loops below stop at the first failure and drop its code: with first 10 and count 5, a
    // failure at index 13 returns 3. The array needs room for count values.
    unsigned read = 0;
    // The atomic flag spares readers the lock while there is no output. The pointer still has to
    // be tested under the lock, which then covers the whole run, so its values all come from the
    // same output.
    if (m_hasFrontCache.load(std::memory_order_acquire)) {
        ZDataSetReadLocker locker(m_lock);
        if (m_frontCache != nullptr) {
            while (read < count && m_frontCache->GetValue(first + read, values[read]) == Code::NoError)
                ++read;
            return read;
        }
    }
    if (m_orderedAxis)
        return m_readCaches.Current().ReadRun(GetUpstream(), first, count, values);
    // The qualified call goes straight to the base class; the plain name would reach the version
    // above and take the lock for every value.
    while (read < count && ZDataAdapter::GetDependentValue(first + read, values[read]) == Code::NoError)
        ++read;
    return read;
}

ZDataResultCode ZDataInput::ReadRowValue(unsigned row, ZDataValue& value)
{
    return m_hasFrontCache.load(std::memory_order_acquire) ? OutputRowValue(row, value) : ChainRowValue(row, value);
}

ZDataResultCode ZDataInput::OutputRowValue(unsigned row, ZDataValue& value)
{
    if (auto code = AskOutput(m_lock, m_frontCache,
                              [&](const ZReferenceCache& output) { return output.GetValue(row, value); }))
        return *code;
    return ChainRowValue(row, value);
}

ZDataResultCode ZDataInput::ChainRowValue(unsigned row, ZDataValue& value)
{
    if (!m_orderedAxis)
        return ZDataAdapter::GetDependentValue(row, value);
    const Code code = m_readCaches.Current().Read(GetUpstream(), row, true, value);
    // A read of the chain leaves no value where it fails.
    if (code != Code::NoError)
        value.Clear();
    return code;
}

ZDataResultCode ZDataInput::GetLastDependentValue(ZDataValue& value) const
{
    if (auto code = AskOutput(m_lock, m_frontCache, [&](const ZReferenceCache& output) {
            return output.GetValue(output.GetCount() - 1, value);
        }))
        return *code;
    return ZDataAdapter::GetLastDependentValue(value);
}

ZDataResultCode ZDataInput::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                              ZDataValue& dependent) const
{
    // A search by independent value works on the chain only, so it is refused while an output
    // exists. The overload with the int index makes no such test and searches the chain
    // regardless.
    if (HasOutput())
        return Code::InvalidOperation;
    return ZDataAdapter::FindIndexForValue(independent, index, dependent);
}

ZDataResultCode ZDataInput::LookUpValue(const ZDataValue& key, ZDataValue& value) const
{
    if (HasOutput())
        return Code::InvalidOperation;
    return ZDataAdapter::LookUpValue(key, value);
}

bool ZDataInput::HasOutput() const
{
    ZDataSetReadLocker locker(m_lock);
    return m_frontCache != nullptr;
}

// ---- Texts ----

bool ZDataInput::IsTextColumn() const
{
    const int valueType = m_source->GetValueType();
    return valueType == 2 || valueType == 3;
}

bool ZDataInput::HasTextSource() const
{
    // The null test has to come first, because IsTextColumn dereferences m_source unchecked. Its
    // other callers run CheckTextRead before it for the same reason.
    return m_source != nullptr && IsTextColumn();
}

// Decides whether the chain can serve a text read. A missing chain is reported before a missing
// source, and only value types 1 to 3 pass: 2 and 3 are read as text, 1 is formatted from its
// number, while 0 or 4 gives InvalidIndex.
ZDataResultCode ZDataInput::CheckTextRead() const
{
    if (GetUpstream() == nullptr)
        return Code::NoDataConnection;
    if (m_source == nullptr)
        return Code::InvalidIndex;
    const int valueType = m_source->GetValueType();
    return valueType >= 1 && valueType <= 3 ? Code::NoError : Code::InvalidIndex;
}

ZDataResultCode ZDataInput::GetDependentValueText(unsigned index, ZStringDataValue& text) const
{
    // A text column's output refers to its rows: the text is read through
    // the reference, whatever the alignment.
    if (HasTextSource()) {
        if (auto code = AskOutput(m_lock, m_frontCache,
                                  [&](const ZReferenceCache& output) { return output.GetStringValue(index, text); }))
            return *code;
    }
    ZDataValue value;
    if (auto code = AskOutput(m_lock, m_frontCache,
                              [&](const ZReferenceCache& output) { return output.GetValue(index, value); }))
        return FormatRead(*code, value, m_numberFormatter, text);
    if (const Code check = CheckTextRead(); check != Code::NoError)
        return check;
    if (IsTextColumn())
        return ZDataAdapter::GetDependentValueText(index, text);
    // The value is bound by reference, so FormatRead sees what the read stored, whatever order the
    // arguments are evaluated in.
    return FormatRead(ZDataAdapter::GetDependentValue(index, value), value, m_numberFormatter, text);
}

ZDataResultCode ZDataInput::GetDependentValueTexts(unsigned first, unsigned& count,
                                                   QVector<ZStringDataValue>& texts) const
{
    if (HasTextSource()) {
        if (auto code = AskOutput(m_lock, m_frontCache, [&](const ZReferenceCache& output) {
                return output.GetStringValues(first, count, texts);
            }))
            return *code;
    }
    QVector<ZDataValue> values;
    std::optional<Code> code = AskOutput(
        m_lock, m_frontCache, [&](const ZReferenceCache& output) { return output.GetValues(first, count, values); });
    // Still empty means no output answered, so the chain is checked and read; an error code from
    // the output skips this block and is returned below.
    if (!code) {
        if (const Code check = CheckTextRead(); check != Code::NoError)
            return check;
        if (IsTextColumn())
            return ZDataAdapter::GetDependentValueTexts(first, count, texts);
        code = ZDataAdapter::GetDependentValues(first, count, values);
    }
    if (*code != Code::NoError)
        return *code;
    // Sized by the values received, with missing ones turned into empty texts, so positions keep
    // matching: three values with the second missing give three texts with the second empty.
    texts.resize(values.size());
    for (int i = 0; i < values.size(); ++i)
        FormatRead(Code::NoError, values[i], m_numberFormatter, texts[i]);
    return Code::NoError;
}

ZDataResultCode ZDataInput::FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                                  ZStringDataValue& dependent) const
{
    if (HasOutput())
        return Code::InvalidOperation;
    if (const Code check = CheckTextRead(); check != Code::NoError)
        return check;
    if (IsTextColumn())
        return ZDataAdapter::FindIndexForValueText(independent, index, dependent);
    ZDataValue value;
    return FormatRead(ZDataAdapter::FindIndexForValue(independent, index, value), value, m_numberFormatter,
                      dependent);
}

ZDataResultCode ZDataInput::GetLastDependentValueText(ZStringDataValue& text) const
{
    if (HasTextSource()) {
        if (auto code = AskOutput(m_lock, m_frontCache, [&](const ZReferenceCache& output) {
                return output.GetStringValue(output.GetCount() - 1, text);
            }))
            return *code;
    }
    ZDataValue value;
    if (auto code = AskOutput(m_lock, m_frontCache, [&](const ZReferenceCache& output) {
            return output.GetValue(output.GetCount() - 1, value);
        }))
        return FormatRead(*code, value, m_numberFormatter, text);
    if (const Code check = CheckTextRead(); check != Code::NoError)
        return check;
    if (IsTextColumn())
        return ZDataAdapter::GetLastDependentValueText(text);
    return FormatRead(ZDataAdapter::GetLastDependentValue(value), value, m_numberFormatter, text);
}

ZDataResultCode ZDataInput::GetLastStoredValueText(ZStringDataValue& text) const
{
    ZDataValue value;
    // Goes to the base class even while an output exists, and without CheckTextRead.
    return FormatRead(ZDataAdapter::GetLastStoredValue(value), value, m_numberFormatter, text);
}

// ---- Blocks ----

ZDataResultCode ZDataInput::IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const
{
    if (auto code = AskOutput(m_lock, m_frontCache, [&](const ZReferenceCache& output) {
            return output.IsBlockEmpty(first, count, allEmpty);
        }))
        return *code;
    // For the columns picked out here, a row without a value still counts as filled, so a block
    // that starts inside the samples is reported as not empty. Only its first index is checked,
    // and count stays as the caller passed it.
    if (!CountsEveryIndexAsValue())
        return ZDataAdapter::IsBlockEmpty(first, count, allEmpty);
    if (GetUpstream() == nullptr || first >= GetUpstream()->GetSampleCount())
        return Code::InvalidIndex;
    allEmpty = false;
    return Code::NoError;
}

// True for user-entered columns and for calculations whose expression refers to user-entered data.
// A calculation that fails the cast or has no expression gives false, which leaves IsBlockEmpty to
// the chain.
bool ZDataInput::CountsEveryIndexAsValue() const
{
    if (m_source == nullptr)
        return false;
    const int type = m_source->GetDataSourceType();
    if (type == ZDataSourceType::UserEnteredData)
        return true;
    if (type != ZDataSourceType::Calculation)
        return false;
    const auto* calculation = dynamic_cast<const ZData::ICommonCalculationSource*>(m_source);
    const ZCalculationSupport::ICalculationExpression* expression =
        calculation != nullptr ? calculation->GetExpression() : nullptr;
    return expression != nullptr &&
           expression->HasReferenceFlags(ZCalculationSupport::ICalculationExpression::UserEnteredReference);
}

// ---- The read cache ----

ZDataResultCode ZDataInput::ReadDependentValueAtIndex(int index, ZDataValue& value)
{
    return ReadAtIndex(index, value, true);
}

ZDataResultCode ZDataInput::ReadIndependentValueAtIndex(int index, ZDataValue& value)
{
    return ReadAtIndex(index, value, false);
}

ZDataResultCode ZDataInput::ReadAtIndex(int index, ZDataValue& value, bool dependent)
{
    // Has to precede the cast, which would turn -1 into the largest unsigned value.
    if (index < 0)
        return Code::InvalidIndex;
    const auto row = static_cast<unsigned>(index);
    // m_frontCache is not consulted on either path, so these reads go to the chain even while an
    // output exists, unlike ReadRowValue.
    if (m_orderedAxis)
        return m_readCaches.Current().Read(GetUpstream(), row, dependent, value);
    return dependent ? Forward(&IDataRead::GetDependentValue, row, value)
                     : Forward(&IDataRead::GetIndependentValue, row, value);
}

ZDataResultCode ZDataInput::GetFirstIndependentValue(ZDataValue& value)
{
    return BoundaryIndependentValue(false, value);
}

ZDataResultCode ZDataInput::GetLastIndependentValue(ZDataValue& value)
{
    return BoundaryIndependentValue(true, value);
}

ZDataResultCode ZDataInput::BoundaryIndependentValue(bool last, ZDataValue& value)
{
    if (m_orderedAxis)
        return m_readCaches.Current().GetBoundaryIndependent(GetUpstream(), last, value);
    // The base class's count is the chain's, while the plain GetSampleCount could give the
    // output's. With 12 samples the last index is 11.
    const unsigned index = last ? ZDataAdapter::GetSampleCount() - 1 : 0;
    return Forward(&IDataRead::GetIndependentValue, index, value);
}

ZDataResultCode ZDataInput::FindIndexForValue(const ZDataValue& value, int& index, ZDataValue& dependent)
{
    // A separate variable keeps the caller's index unchanged on failure; dependent has no such
    // protection.
    unsigned found = 0;
    const Code code = m_orderedAxis ? m_readCaches.Current().Find(GetUpstream(), value, found, dependent)
                                    : Forward(&IDataRead::FindIndexForValue, value, found, dependent);
    if (code == Code::NoError)
        index = static_cast<int>(found);
    return code;
}

// ---- The bound column ----

bool ZDataInput::IsLiveCapable() const
{
    if (m_unlinked || m_dataSet == nullptr || !m_dataSet->HasUniformDependentInterval())
        return false;
    // One adapter that doesn't pass live data rules out the whole chain; without upstream adapters
    // the loop finds no objection and the result is true.
    for (const ZDataAdapter* adapter = GetUpstream(); adapter != nullptr; adapter = adapter->GetUpstream())
        if (!adapter->PassesLiveData())
            return false;
    return true;
}

bool ZDataInput::IsTimeIndependent() const
{
    if (m_measurement == nullptr)
        return false;
    const qint32 type =
        m_dataSet != nullptr ? m_dataSet->GetIndependentVariableType() : m_measurement->GetIndependentVariableType();
    return type == 1;
}

// The order of the cases matters: a single-value source answers 2 even if a measurement is bound,
// and 0 means there is no measurement. In both cases sourceId is left untouched.
int ZDataInput::GetIndependentVariable(QUuid& sourceId) const
{
    if (GetSingleValueSource() != nullptr)
        return 2;
    if (m_measurement == nullptr)
        return 0;
    return m_dataSet != nullptr ? m_measurement->GetDataSetIndependentVariable(m_dataSet->GetDataSetID(), sourceId)
                                : m_measurement->GetIndependentVariable(sourceId);
}

bool ZDataInput::HasTimeIndependentVariable() const
{
    QUuid sourceId;
    return m_measurement != nullptr && GetIndependentVariable(sourceId) == 1;
}

bool ZDataInput::GetDataSymbol(ZDataSymbol& symbol) const
{
    if (m_dataSet == nullptr) {
        // A constant has no data set: it carries its symbol itself.
        auto* single = dynamic_cast<ZData::ISingleValueDataSource*>(GetSingleValueSource());
        if (single == nullptr)
            return false;
        symbol = single->GetDataSymbol();
        return true;
    }
    const ZDataSymbol* dataSetSymbol = m_dataSet->GetSymbol();
    if (dataSetSymbol == nullptr)
        return false;
    symbol = *dataSetSymbol;
    return true;
}

ZData::IDataSource* ZDataInput::GetSingleValueSource() const
{
    return m_source != nullptr && IsSingleValueSourceType(m_source->GetDataSourceType()) ? m_source : nullptr;
}

ZDataResultCode ZDataInput::GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const
{
    if (m_measurement != nullptr) {
        if (const Code code = m_measurement->GetTypicalRange(minimum, maximum); code != Code::NoError)
            return code;
        // The measurement reports in its base unit, so both ends are converted in place when the
        // chain has a unit converter. A failed request has already returned with no conversion.
        if (const ZUnitConverterAdapter* converter = FindUnitConverter()) {
            converter->GetConverter().ConvertFromBaseUnit(minimum);
            converter->GetConverter().ConvertFromBaseUnit(maximum);
        }
        return Code::NoError;
    }
    if (GetSingleValueSource() == nullptr)
        return Code::NoDataConnection;
    // A single value is its own range: a constant of 5 gives 5 to 5. The read goes through this
    // class's own method, so an output answers first if there is one.
    const Code code = GetLastDependentValue(minimum);
    maximum = minimum;
    return code;
}

ZDataResultCode ZDataInput::GetDefaultDisplayRange(ZDataValue& minimum, ZDataValue& maximum) const
{
    if (m_source == nullptr)
        return Code::NoDataConnection;
    minimum = ZDataValue(m_source->GetDefaultMinimumDisplayValue());
    maximum = ZDataValue(m_source->GetDefaultMaximumDisplayValue());
    TransformValue(minimum);
    TransformValue(maximum);
    return Code::NoError;
}

// A result of 0.0 stands for no fixed period: the input is unlinked, has no data set, or its
// independent values are not uniformly spaced.
double ZDataInput::GetSamplePeriod() const
{
    if (m_unlinked || m_dataSet == nullptr || !m_dataSet->HasUniformIndependentInterval())
        return 0.0;
    return m_dataSet->GetIndependentInterval();
}

double ZDataInput::GetRegularValueInterval() const
{
    if (!IsLiveCapable())
        return 0.0;
    const double spacing = m_dataSet->GetDependentInterval();
    const ZUnitConverterAdapter* converter = FindUnitConverter();
    // A spacing is a difference, so it can't be converted like a value: a step of 10 °C is a step
    // of 18 °F, whereas the temperature 10 °C is 50 °F.
    return converter != nullptr ? ConvertSpan(converter->GetConverter(), spacing) : spacing;
}

void ZDataInput::GetFrameRange(int& first, int& count, double& frameStart) const
{
    // Set first, so that each early return below reports no frame: first -1, count 0, start 0.0.
    first = -1;
    count = 0;
    frameStart = 0.0;
    const auto* frame = dynamic_cast<const IFrameRange*>(
        const_cast<ZDataInput*>(this)->FindAdapterOfType(ZDataAdapterType::Frame, true));
    if (frame == nullptr)
        return;
    int frameFirst = -1;
    int frameLast = -1;
    frame->GetFrameRange(frameFirst, frameLast);
    if (frameFirst == -1 || frameLast == -1)
        return;
    first = frameFirst;
    // Both bounds are inclusive: rows 10 to 19 give a count of 10.
    count = frameLast - frameFirst + 1;
    frameStart = frame->GetFrameStartValue();
}

bool ZDataInput::HasFrameAdapter() const
{
    return const_cast<ZDataInput*>(this)->FindAdapterOfType(ZDataAdapterType::Frame, true) != nullptr;
}

// ---- Chain events ----

void ZDataInput::RaiseDataChanged(ZData::ZDataChangedEventArgs& args)
{
    // Appended rows leave the cached ones valid and move only the last independent value; another
    // change can alter rows already cached, so the caches are reset. This must happen before the
    // owner is told, or a read from its handler could get old values.
    if (m_orderedAxis) {
        if (args.changeKind == ZDataChangeKind::Appended)
            m_readCaches.ForgetLastIndependent();
        else
            ResetCaches();
    }
    if (m_owner != nullptr)
        m_owner->OnInputDataChanged(*this, args);
    ZDataAdapter::RaiseDataChanged(args);
}

void ZDataInput::RaiseFillStarted()
{
    // The flag and the cached bounds are updated before the owner and then the base class are
    // told, so a handler that reads back sees the fill as running. RaiseFillCompleted keeps the
    // same order.
    m_fillComplete = false;
    ForgetFrame();
    if (m_owner != nullptr)
        m_owner->OnInputLiveStarted(*this);
    ZDataAdapter::RaiseFillStarted();
}

void ZDataInput::RaiseFillCompleted()
{
    m_fillComplete = true;
    ForgetFrame();
    if (m_owner != nullptr)
        m_owner->OnInputLiveStopped(*this);
    ZDataAdapter::RaiseFillCompleted();
}

void ZDataInput::ForgetFrame()
{
    // Without an ordered axis, BoundaryIndependentValue bypasses the caches, so there are no
    // bounds to drop.
    if (m_orderedAxis)
        ForgetIndependentBounds();
}

void ZDataInput::SetOutputReferenceSource(ZData::IDataRead* source)
{
    // Either cache may be missing, but those that exist get the same source, so their references
    // resolve against the same rows.
    if (m_frontCache != nullptr)
        m_frontCache->SetReferenceSource(source);
    if (m_separateBackCache != nullptr)
        m_separateBackCache->SetReferenceSource(source);
}
