/*
 * Handles unit conversion, accuracy limits, error bars and statistics for an input. The current
 * accuracy type decides where an error bar comes from: types 0 to 2 use numbers, type 3 reads a
 * separate error input at the same index. Changes to these settings reach the owner through
 * NotifyErrorOptions. The statistics object is made on demand and needs its delegate and input set
 * before it is told to start. Its results then come back through RaiseDataStats, which completes
 * them and hands them to the owner, while GetStatistics lets a caller ask for them directly.
 */
#include "data/inputs/ZDataInput.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/analysis/IDataStats.h"
#include "data/bundles/base/IInputOwner.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInputEventArgs.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZUnitConverter.h"
#include "data/values/ZUnitsDatabase.h"

#include <cmath>
#include <limits>

namespace {

using Code = ZDataResultCode;

// Types 0 to 2 index m_minAccuracy and m_maxAccuracy, so this test must pass before either array
// is read. Type 3 has no stored number.
bool IsStoredType(int type)
{
    return type >= 0 && type <= 2;
}

// Entries 0 to 6 of the row-index column's statistics: minimum, maximum,
// mean, deviation, count and the two after it.
constexpr int RowIndexStatisticsCount = 7;

// NaN differs from everything, itself included, so setting NaN over NaN still raises a notice.
bool Differs(double a, double b)
{
    return a != b || std::isnan(a) || std::isnan(b);
}

}  // namespace

// ---- Units ----

double ZDataInput::ConvertSpan(const ZUnitConverter& converter, double span)
{
    // A half-width or spacing has no zero point: converting it as a value
    // would add the unit offset (0.5 degrees Celsius would become 32.9
    // degrees Fahrenheit).
    ZDataValue value(span);
    // Converting zero as well yields the bare offset, and subtracting it leaves the scale alone:
    // 0.5 degrees Celsius gives 32.9 - 32 = 0.9 degrees Fahrenheit.
    ZDataValue zero(0.0);
    converter.ConvertFromBaseUnit(value);
    converter.ConvertFromBaseUnit(zero);
    return value.ToDouble() - zero.ToDouble();
}

// Works in place; a chain without a unit converter leaves the value as it was.
void ZDataInput::ToInputUnits(ZDataValue& value) const
{
    if (const ZUnitConverterAdapter* converter = FindUnitConverter())
        converter->GetConverter().ConvertFromBaseUnit(value);
}

void ZDataInput::ToSourceUnits(ZDataValue& value) const
{
    if (const ZUnitConverterAdapter* converter = FindUnitConverter())
        converter->GetConverter().ConvertToBaseUnit(value);
}

void ZDataInput::SetErrorInputsUnit(int unit)
{
    for (ZDataInput* errorInput : {m_minErrorInput.get(), m_maxErrorInput.get()}) {
        // An error input in an unrelated unit keeps it, since its values could not be expressed in
        // the new one.
        if (errorInput == nullptr || !ZUnitsDatabase::AreUnitsConvertible(errorInput->GetUnitID(), unit))
            continue;
        ZUnitConverterAdapter* converter = errorInput->FindUnitConverter();
        if (converter != nullptr && converter->GetConverter().GetConverterUnit() != unit)
            converter->GetConverter().SetConverterUnit(unit);
    }
}

// ---- Accuracy ----

void ZDataInput::SetAccuracyType(int type)
{
    if (type == m_accuracyType)
        return;
    m_accuracyType = type;
    // Limit and value are passed as zeros because a change of type sets neither.
    NotifyErrorOptions(true, 0, 0.0);
}

double ZDataInput::GetAccuracyValue(int limit) const
{
    // With a source bound, type 0 means the source's own default accuracy, the same for both
    // limits and given in the source's default unit. The stored type 0 entries count only while no
    // source is bound.
    if (m_source != nullptr && m_accuracyType == 0) {
        ZUnitConverter converter;
        converter.SetBaseUnit(m_source->GetBaseUnit());
        converter.SetConverterUnit(m_source->GetDefaultUnit());
        return ConvertSpan(converter, m_source->GetDefaultAccuracy());
    }
    if (!IsStoredType(m_accuracyType))
        return 0.0;
    if (limit == UpperLimit)
        return m_maxAccuracy[m_accuracyType];
    if (limit == LowerLimit)
        return m_minAccuracy[m_accuracyType];
    return 0.0;
}

void ZDataInput::SetAccuracyLimit(int limit, double value)
{
    // Stays null for type 3 or an unknown limit. Nothing is stored then, and the value is compared
    // with 0.0 to decide on the notice.
    double* stored = nullptr;
    if (IsStoredType(m_accuracyType) && limit == UpperLimit)
        stored = &m_maxAccuracy[m_accuracyType];
    else if (IsStoredType(m_accuracyType) && limit == LowerLimit)
        stored = &m_minAccuracy[m_accuracyType];
    const bool changed = Differs(stored != nullptr ? *stored : 0.0, value);
    if (stored != nullptr)
        *stored = value;
    // Cleared even when the number is the same: an accuracy set here must no longer be overwritten
    // when the source's accuracy changes.
    m_usingGlobalDefaultAccuracy = false;
    if (changed)
        NotifyErrorOptions(true, limit, value);
}

// Gives the length of the bar on one side of a point, never negative. Type 3 takes it from the
// error input, type 1 is a percentage of the point's value, and the other types use the accuracy
// as it is.
double ZDataInput::GetErrorBarValue(int index, int limit) const
{
    if (m_accuracyType == 3) {
        const ZDataInput* errorInput = limit == UpperLimit   ? m_maxErrorInput.get()
                                       : limit == LowerLimit ? m_minErrorInput.get()
                                                             : nullptr;
        ZDataValue value;
        // A negative index has to be caught before the cast, which would turn -1 into a huge row
        // number. A missing error input or a failed read means no bar, while an imaginary value
        // gives NaN.
        if (errorInput == nullptr || index < 0 ||
            errorInput->GetDependentValue(static_cast<unsigned>(index), value) != Code::NoError)
            return 0.0;
        return value.IsImaginary() ? std::numeric_limits<double>::quiet_NaN() : std::abs(value.ToDouble());
    }
    double accuracy = limit == UpperLimit || limit == LowerLimit ? GetAccuracyValue(limit) : 0.0;
    if (m_accuracyType == 1) {
        ZDataValue value;
        if (index >= 0)
            GetDependentValue(static_cast<unsigned>(index), value);
        // An accuracy of 5 on a value of -40 gives 5 * 40 * 0.01 = 2.
        accuracy *= std::abs(value.ToDouble()) * 0.01;
    }
    return std::abs(accuracy);
}

ZDataToken ZDataInput::GetErrorDataSetToken(int limit) const
{
    if (limit == LowerLimit)
        return m_minErrorToken;
    if (limit == UpperLimit)
        return m_maxErrorToken;
    return ZDataToken();
}

void ZDataInput::SetErrorBarsShown(bool shown)
{
    if (shown == m_errorBarsShown)
        return;
    m_errorBarsShown = shown;
    NotifyErrorOptions(false, 0, 0.0);
}

int ZDataInput::GetSourceAccuracyType() const
{
    return m_source != nullptr ? m_source->GetAccuracyType() : m_accuracyType;
}

// Reads the source's limits for the type asked for, not for the input's own type, and converts
// them as spans from base to default unit.
double ZDataInput::GetSourceAccuracyLimit(int type, int limit) const
{
    if (m_source == nullptr || (limit != LowerLimit && limit != UpperLimit))
        return 0.0;
    ZUnitConverter converter;
    converter.SetBaseUnit(m_source->GetBaseUnit());
    converter.SetConverterUnit(m_source->GetDefaultUnit());
    return ConvertSpan(converter, limit == LowerLimit ? m_source->GetMinAccuracy(type) : m_source->GetMaxAccuracy(type));
}

ZDataToken ZDataInput::GetSourceErrorReference(int limit) const
{
    if (m_source == nullptr)
        return ZDataToken();
    // Any limit but UpperLimit gets the minimum reference here, whereas GetErrorDataSetToken
    // answers an unknown limit with an empty token.
    return limit == UpperLimit ? m_source->GetMaxAccuracyReference() : m_source->GetMinAccuracyReference();
}

void ZDataInput::RemoveErrorInputAdapter(int type)
{
    for (ZDataInput* errorInput : {m_minErrorInput.get(), m_maxErrorInput.get()}) {
        if (errorInput == nullptr || errorInput->GetUpstream() == nullptr)
            continue;
        ZDataAdapter* adapter = errorInput->GetUpstream()->FindAdapterOfType(type, true);
        if (adapter == nullptr)
            continue;
        // Unlinked before it is deleted, so the chain is never left holding a destroyed adapter.
        adapter->RemoveFromChain();
        if (adapter->IsOwnedByChain())
            delete adapter;
    }
}

// ---- Statistics ----

bool ZDataInput::MakeStatistics()
{
    // An unlinked input gets no new statistics, so callers must check the result before they use
    // m_statistics.
    if (m_statistics == nullptr && !m_unlinked)
        m_statistics = ZDataStatsMaker::Make();
    return m_statistics != nullptr;
}

QString ZDataInput::SourceName() const
{
    return m_source != nullptr ? m_source->GetLongName() : QString();
}

// Prepares the statistics without starting them; StartStatistics also calls HandleInputChange.
void ZDataInput::SubscribeStatistics(ZData::IDataRead* companion)
{
    if (!MakeStatistics())
        return;
    SubscribeStatisticsDelegate();
    m_statistics->SetInput(this, m_bundleIndex, companion);
}

void ZDataInput::StartStatistics()
{
    if (m_statistics != nullptr) {
        // Existing statistics are not started again. If their state is not 0, the results they
        // already hold are sent to the owner at once.
        if (m_statistics->GetState() == 0 || m_owner == nullptr)
            return;
        ZData::ZDataStatsEventArgs args;
        CompleteStatistics(args);
        m_owner->OnInputStatsChanged(*this, args);
        return;
    }
    if (!MakeStatistics())
        return;
    SubscribeStatisticsDelegate();
    m_statistics->SetInput(this, m_bundleIndex, nullptr);
    m_statistics->HandleInputChange(1, SourceName());
}

// Needs m_statistics to exist, which both callers check first.
void ZDataInput::CompleteStatistics(ZData::ZDataStatsEventArgs& args) const
{
    if (m_dataSet != nullptr) {
        args.result.Updating = m_dataSet->IsMonitoring();
        args.result.Live = m_dataSet->IsLive();
        args.result.Id = m_dataSet->GetDataSetID();
    }
    args.inputIndex = m_bundleIndex;
    m_statistics->GetResults(args.result);
}

void ZDataInput::RaiseDataStats(ZData::IDataRead&, ZData::ZDataStatsEventArgs& args)
{
    if (m_statistics == nullptr)
        return;
    CompleteStatistics(args);
    // While the data still changes, the owner is shown state 0 whatever the worker reported. Once
    // it is at rest, a nonzero state without a selection lets the calculation go on.
    if (args.result.Updating != 0 || args.result.Live != 0)
        args.result.State = 0;
    else if (args.result.State != 0 && args.result.HasSelection == 0)
        m_statistics->ResumeCalculation();
    if (m_owner != nullptr)
        m_owner->OnInputStatsChanged(*this, args);
}

void ZDataInput::AttachStatisticsToBundle(ZData::IDataBundle* bundle)
{
    if (MakeStatistics())
        m_statistics->SetBundle(bundle);
}

void ZDataInput::SetStatisticsActive(bool active)
{
    if (MakeStatistics())
        m_statistics->SetActive(active);
}

void ZDataInput::SetStatisticsOption(int option)
{
    // Does not create the statistics, unlike SetStatisticsActive, so an option has no effect
    // before they exist.
    if (m_statistics != nullptr)
        m_statistics->SetOption(option);
}

void ZDataInput::ResumeStatistics()
{
    if (m_statistics != nullptr)
        m_statistics->ResumeCalculation();
}

void ZDataInput::RestartStatistics()
{
    if (m_statistics != nullptr)
        m_statistics->HandleInputChange(1, QString());
}

void ZDataInput::RefreshStatisticsSource()
{
    if (m_statistics != nullptr)
        m_statistics->HandleInputChange(1, SourceName());
}

bool ZDataInput::PauseStatistics()
{
    // True only when there was something to pause; DetachDataSet restarts the statistics on that
    // answer.
    return m_statistics != nullptr && m_statistics->PauseReading();
}

void ZDataInput::StopStatistics()
{
    if (m_statistics != nullptr)
        m_statistics->StopThread();
}

ZDataStatsResult ZDataInput::GetStatistics() const
{
    ZDataStatsResult result;
    if (HasDataSetSource() && m_dataSet != nullptr) {
        if (m_statistics != nullptr)
            m_statistics->GetResults(result);
        // Also counts as updating while the owner is still aligning, even if the data set itself
        // is at rest.
        result.Updating = m_dataSet->IsMonitoring() || (m_owner != nullptr && !m_owner->IsAlignmentIdle());
        result.Live = m_dataSet->IsLive();
        result.Id = m_dataSet->GetDataSetID();
    } else if (GetSingleValueSource() != nullptr && m_statistics != nullptr) {
        m_statistics->GetResults(result);
        // A single value has no data set behind it, so it is never updating or live and carries a
        // null id.
        result.Updating = 0;
        result.Live = 0;
        result.Id = QUuid();
    }
    if (m_source == nullptr || m_source->GetDataSourceType() != ZDataSourceType::Index || m_unlinked ||
        m_measurement == nullptr)
        return result;
    // The row-index column's statistics are known without counting.
    const ZData::IDataRead* rows = m_measurement->GetDataRead(IndexDataSetID);
    if (rows == nullptr)
        return result;
    // Replaces whatever was gathered above: the result is reported as finished, under the
    // row-index column's own id.
    result.State = 1;
    result.Progress = 100;
    result.Id = IndexDataSetID;
    if (result.Quantities.size() > RowIndexStatisticsCount + 1) {
        const double rowCount = rows->GetSampleCount();
        const double lastRow = rowCount - 1.0;
        // Rows count from 0, so 101 rows give minimum 0, maximum 100, mean 50 and count 101.
        const double statistics[RowIndexStatisticsCount] = {0.0, lastRow, lastRow * 0.5, 0.0, rowCount, 0.0, 0.0};
        for (int i = 0; i < RowIndexStatisticsCount; ++i)
            ZDataStatsResult::SetStatisticsEntry(result.Quantities, i, statistics[i]);
    }
    return result;
}
