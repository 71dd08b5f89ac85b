/*
 * Counts the values of one column into bins of equal width and serves the bars as point data. A
 * private source bundle holds the column; its data and unit events lead to BinData, which counts
 * the values, writes left edges and counts into two outputs, then stores and raises the
 * statistics. Base counts, normalisation and bar shifts are applied when points are read, so
 * changing them needs no new binning to show in the next read. Calls about inputs are mostly
 * handed to the source bundle, where the column is input 0. Settings that shape the bins take
 * effect at the next BinData or Rebin.
 */
#include "data/bundles/kinds/ZDataBundleHistogram.h"

#include "core/events/ZDelegate.h"
#include "core/support/XmlAttributes.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/bundles/recovery/ZBundleRecoveryEventArgs.h"
#include "data/inputs/ZDataInput.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSource.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"
#include "data/values/ZUnitConverter.h"

#include <QtCore/QDebug>
#include <QtXml/QDomDocument>

const QString ZDataBundleHistogram::OwnerName = QStringLiteral("ZDataBundleHistorgram");

namespace {

constexpr int InvalidIndex = CodeNumber(ZDataResultCode::InvalidIndex);
// The unit a histogram answers for an input it has no column for.
constexpr int NoUnit = 256;
// The type the counts report: counted, not measured.
constexpr int CountSourceType = 1003;

const QString HistogramPropertiesTag = QStringLiteral("BundleHistogramProperties");
const QString WidthAttribute = QStringLiteral("BundleHistogramBinWidth");
const QString MinimumAttribute = QStringLiteral("BundleHistogramMinimumBinValue");
const QString MaximumAttribute = QStringLiteral("BundleHistogramMaximumBinValue");
const QString ModeAttribute = QStringLiteral("BundleHistogramBinMode");
const QString HistogramNormalizationAttribute = QStringLiteral("BundleHistogramNormalization");
const QString DoNotBinAttribute = QStringLiteral("BundleHistogramDoNOTBinData");

template <class Args>
using SourceDelegate = ZTwoArgDelegate<ZDataBundleHistogram, ZDataBundleHistogram, ZData::IDataBundle&, Args&>;

template <class Args>
void RaiseWhenHeard(ZEvent<ZData::IDataBundleHistogram&, Args&>& event, ZData::IDataBundleHistogram& sender,
                    Args& args)
{
    if (event.HandlerCount() > 0)
        event.Raise(sender, args);
}

// The concrete bundle behind a face the repository keeps.
ZDataBundle* KeptBundle(ZData::IDataBundle* face)
{
    // Null comes back in three cases: no repository, no face, or a detail object that is not a
    // ZDataBundle. Callers test for it and then leave out the source bundle's part.
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || face == nullptr)
        return nullptr;
    return dynamic_cast<ZDataBundle*>(repository->GetBundleDetail(face));
}

}  // namespace

template <auto Raise, class Args>
void ZDataBundleHistogram::PassOn(ZData::IDataBundle&, Args& args)
{
    (this->*Raise)(args);
}

template <auto Raise, class Args>
void ZDataBundleHistogram::PassOnForCounts(ZData::IDataBundle&, Args& args)
{
    // The arguments arrive by reference and are shared with the other handlers of the source
    // event, so the index is changed on a copy. Written into args itself, the 1 would be seen by
    // handlers that run later.
    Args copy = args;
    copy.inputIndex = 1;
    (this->*Raise)(copy);
}

// The raise member is a template argument, so each pairing gives a handler function of its own.
// That makes PassOn and PassOnForCounts different handlers even when both end in the same raise
// member, and both can sit on one event.
template <auto Raise, class Args>
void ZDataBundleHistogram::Forward(ZEvent<ZData::IDataBundle&, Args&>& event)
{
    event.AddHandler(SourceDelegate<Args>(this, &ZDataBundleHistogram::PassOn<Raise, Args>));
}

template <auto Raise, class Args>
void ZDataBundleHistogram::ForwardForCounts(ZEvent<ZData::IDataBundle&, Args&>& event)
{
    event.AddHandler(SourceDelegate<Args>(this, &ZDataBundleHistogram::PassOnForCounts<Raise, Args>));
}

// ---- Construction and destruction ----

ZDataBundleHistogram::ZDataBundleHistogram(ZData::IDataBundleOwner* owner) : ZDataBundleFace(owner)
{
    // The outputs are written by binning, never aligned.
    ZDataBundle::SetUpdatePending();
    // The values are read through the source bundle, never from new runs.
    ZDataBundle::DetachAllInputs();
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        m_sourceBundle = repository->CreateBundle1D(this);
    if (m_sourceBundle != nullptr) {
        SubscribeSource();
        m_sourceBundle->DetachAllInputs();
        m_sourceBundle->SetPreviewEnabled(false);
    }
    // The edges are created before the counts, which matches their numbering as output 0 and
    // output 1 throughout the class. Swapping the two would change what an input index means to
    // consumers.
    m_binOutput = CreateInput();
    m_binOutput->EnsureReferenceCache(false);
    m_countOutput = CreateInput();
    m_countOutput->EnsureReferenceCache(false);
}

ZDataBundleHistogram::~ZDataBundleHistogram()
{
    // The order matters. The finder's callback reads the bars through the two outputs, so the
    // finder is deleted while they still exist. ReleaseInputs then lets the outputs go; the two
    // members only point at them and are merely cleared.
    TearDown();
    m_nearestPoint.DeleteFinder();
    ReleaseInputs();
    m_binOutput = nullptr;
    m_countOutput = nullptr;
    // The repository made the source bundle, so it is also the one to delete it. If the repository
    // is already gone, the pointer is just dropped.
    if (ZData::IRepository* repository = ZData::IRepository::Instance(); repository != nullptr && m_sourceBundle != nullptr)
        repository->DeleteBundle(m_sourceBundle);
    m_sourceBundle = nullptr;
}

// Needs a source bundle; the constructor tests for one before calling.
void ZDataBundleHistogram::SubscribeSource()
{
    ZData::IDataBundle& source = *m_sourceBundle;
    // Unlike the events below, a data change is not simply passed on: the handler has to bin again
    // before listeners are told.
    source.DataChanged.AddHandler(
        SourceDelegate<ZData::ZBundleDataChangedEventArgs>(this, &ZDataBundleHistogram::OnSourceDataChanged));
    Forward<&ZDataBundleHistogram::RaiseInputDataSourceDeleted>(source.InputDataSourceDeleted);
    Forward<&ZDataBundleHistogram::RaiseInputSourceRestored>(source.InputSourceRestored);
    Forward<&ZDataBundleHistogram::RaiseInputDataSetReplaced>(source.InputDataSetReplaced);
    Forward<&ZDataBundleHistogram::RaiseInputDataSourceChanged>(source.InputDataSourceChanged);
    ForwardForCounts<&ZDataBundleHistogram::RaiseInputDataSetChanged>(source.InputDataSetChanged);
    Forward<&ZDataBundleHistogram::RaiseInputNumberFormatChanged>(source.InputNumberFormatChanged);
    Forward<&ZDataBundleHistogram::RaiseInputDataSourceReplaced>(source.InputDataSourceReplaced);
}

void ZDataBundleHistogram::SubscribeBoundSource()
{
    // A second subscription of the same handler is ignored by the events.
    ZData::IDataBundle& source = *m_sourceBundle;
    // SubscribeSource has already put the plain forwarding handler on this event. Once a column is
    // bound, one deletion is therefore raised twice by the histogram: with its own input index and
    // again as input 1.
    ForwardForCounts<&ZDataBundleHistogram::RaiseInputDataSourceDeleted>(source.InputDataSourceDeleted);
    ForwardForCounts<&ZDataBundleHistogram::RaiseInputDataSetDeleted>(source.InputDataSetDeleted);
    ForwardForCounts<&ZDataBundleHistogram::RaiseInputDataSetRestored>(source.InputDataSetRestored);
    source.InputSourceUnitChanged.AddHandler(
        SourceDelegate<ZData::ZInputUnitChangedEventArgs>(this, &ZDataBundleHistogram::OnSourceUnitChanged));
    Forward<&ZDataBundleHistogram::RaiseInputDisplayUnitChanged>(source.InputDisplayUnitChanged);
}

// ---- Binding and binning ----

void ZDataBundleHistogram::SetInputSource(int, const ZDataToken& token)
{
    if (m_sourceBundle == nullptr)
        return;
    // The input index of the caller is ignored, because the histogram has a single column and it
    // always sits at input 0 of the source bundle.
    m_sourceBundle->SetInputSource(0, token);
    SubscribeBoundSource();
    // Called directly, so the bars do not depend on whether binding a column raises DataChanged.
    BinData();
}

// The range events are raised in the middle of BinData, and a handler may answer them with Rebin.
// The flag turns that call into a no-op, which stops binning from starting again inside itself.
// BinData does not test the flag.
void ZDataBundleHistogram::Rebin()
{
    if (!m_binning)
        BinData();
}

void ZDataBundleHistogram::BinData()
{
    // With binning off, the outputs, counts and statistics of the last binning stay as they are,
    // and no statistics are raised.
    if (m_doNotBinData)
        return;
    // Cleared first, so that a missing source bundle or a column without samples bins an empty
    // list. The steps below still run, which replaces the outputs and statistics of the earlier
    // data.
    m_rawValues.clear();
    if (m_sourceBundle != nullptr) {
        unsigned count = m_sourceBundle->GetSampleCount();
        if (count > 0)
            m_sourceBundle->GetValues(0, count, m_rawValues);
    }
    m_binning = true;
    // Base counts and the stacked flag are inputs of the binning as well as of the read methods.
    // Whatever Bin derives from them is as old as the last binning.
    const ZHistogramBins::Outcome outcome = m_bins.Bin(m_rawValues, m_baseCounts, m_binMode == StackedBars);
    // The range events go out before WriteOutputs. A handler that calls GetPoints at this moment
    // still reads the rows of the previous binning, while the limits are already the new ones.
    if (outcome.minimumLowered) {
        ZData::ZHistogramRangeEventArgs args(m_bins.GetMinimum());
        RaiseWhenHeard(MinimumBinValueChanged, *this, args);
    }
    if (outcome.maximumRaised) {
        ZData::ZHistogramRangeEventArgs args(m_bins.GetMaximum());
        RaiseWhenHeard(MaximumBinValueChanged, *this, args);
    }
    WriteOutputs();
    ZDataStatsResult::SetStatisticsEntry(m_binStats, ZDataStatsResult::Minimum, m_bins.GetMinimum());
    ZDataStatsResult::SetStatisticsEntry(m_binStats, ZDataStatsResult::Maximum, m_bins.GetMaximum());
    // The lower extreme of the counts is fixed at 0 and is not the smallest count. For counts 3, 5
    // and 4 the extremes are 0 and 5 if 5 is the largest count the bins report.
    ZDataStatsResult::SetStatisticsEntry(m_countStats, ZDataStatsResult::Minimum, 0.0);
    ZDataStatsResult::SetStatisticsEntry(m_countStats, ZDataStatsResult::Maximum, m_bins.GetLargestCount());
    // Cleared before the statistics are raised, so a Rebin from a statistics handler is carried
    // out and not dropped. The outputs are complete by then.
    m_binning = false;
    PublishStatistics();
}

void ZDataBundleHistogram::WriteOutputs()
{
    // Emptied in any case.
    m_binOutput->EnsureReferenceCache(false);
    m_countOutput->EnsureReferenceCache(false);
    const std::vector<int>& counts = m_bins.GetCounts();
    // Row j of both outputs describes the same bin, so the two must be filled in step. Left edges
    // 0, 5, 10 with counts 2, 0, 4 read back as (0, 2), (5, 0), (10, 4); an empty bin keeps its
    // row. The counts are indexed without a check, so Bin has to leave at least one count per bin.
    for (unsigned j = 0; j < m_bins.GetBinCount(); ++j) {
        m_countOutput->QueueWrite(ZDataValue(static_cast<double>(counts[j])));
        m_binOutput->QueueWrite(ZDataValue(m_bins.GetLeftEdge(j)));
    }
    m_countOutput->FlushWriteCache();
    m_binOutput->FlushWriteCache();
}

void ZDataBundleHistogram::PublishStatistics()
{
    const ZHistogramBins::Statistics& statistics = m_bins.GetStatistics();
    ZDataStatsResult result;
    ZDataStatsResult::SetStatisticsEntry(result.Quantities, ZDataStatsResult::Total, statistics.total);
    // A quantity that the data does not define is not written and keeps what a fresh result holds.
    // Without any values, for instance, the mean and the root mean square are both left out.
    if (statistics.modeCount != 0)
        ZDataStatsResult::SetStatisticsEntry(result.Quantities, ZDataStatsResult::ModeCount, statistics.modeCount);
    if (statistics.valueCount > 0) {
        ZDataStatsResult::SetStatisticsEntry(result.Quantities, ZDataStatsResult::Mean, statistics.mean);
        ZDataStatsResult::SetStatisticsEntry(result.Quantities, ZDataStatsResult::RootMeanSquare,
                                             statistics.rootMeanSquare);
    }
    if (statistics.deviationDefined)
        ZDataStatsResult::SetStatisticsEntry(result.Quantities, ZDataStatsResult::StandardDeviation,
                                             statistics.standardDeviation);
    result.Values = statistics.modalEdges;
    result.State = 1;
    result.Updating = 0;
    // Stored before the event is raised, so a handler that asks for GetInputStatistics or for
    // normalised heights already works with the new total.
    m_histogramStats = result;
    ZData::ZDataStatsEventArgs args;
    args.result = m_histogramStats;
    RaiseStatistics(args);
}

ZDataStatsResult ZDataBundleHistogram::GetInputStatistics(int i)
{
    ZDataStatsResult result;
    // Only the quantities listed here are copied onto a fresh result. An index other than 0 or 1
    // gets a fresh result too, with the state set, and no error.
    if (i == 0) {
        result.Values = m_histogramStats.Values;
        for (const int entry : {ZDataStatsResult::Total, ZDataStatsResult::ModeCount, ZDataStatsResult::Mean,
                                ZDataStatsResult::RootMeanSquare, ZDataStatsResult::StandardDeviation})
            result.Quantities[entry] = m_histogramStats.Quantities[entry];
    } else if (i == 1) {
        result.Quantities = m_countStats;
        if (m_normalization) {
            // Stacked bars share a divisor that is set from outside; the other modes divide by
            // this histogram's own total. A largest count of 4 becomes 0.4 with a total of 10, or
            // 0.2 when stacked with a divisor of 20. Only the copy in the result changes:
            // m_countStats keeps the raw count, so normalisation can be switched without binning.
            const double divisor = m_binMode == StackedBars ? m_normalizationDivisor : TotalCount();
            const double largest = m_countStats[ZDataStatsResult::Maximum].ToDouble();
            ZDataStatsResult::SetStatisticsEntry(result.Quantities, ZDataStatsResult::Maximum,
                                                 Normalised(largest, divisor));
        }
    }
    result.State = 1;
    result.Updating = 0;
    return result;
}

// ---- Settings ----

void ZDataBundleHistogram::SetBinWidth(double width)
{
    // A refused width leaves the old one in force. An accepted width does not count the values
    // again; that takes a later Rebin or BinData.
    if (!m_bins.SetWidth(width))
        qWarning().noquote() << QStringLiteral("ZDataBundleHistogram::SetBinWidth: width %1 refused, %2 kept")
                                    .arg(width)
                                    .arg(m_bins.GetWidth());
}

// Changing the mode drops the base counts, even when the same mode is set again. Callers must
// therefore set the mode first and the base counts afterwards.
void ZDataBundleHistogram::SetBinMode(int mode)
{
    m_binMode = mode;
    ClearBaseCounts();
}

// Stores the counts without binning or raising anything. Entry j belongs to bin j, and the list
// may be shorter than the bins: rows beyond its end have no base.
void ZDataBundleHistogram::SetBaseCounts(const QVector<ZDataValue>& counts)
{
    m_baseCounts = counts;
}

void ZDataBundleHistogram::ClearBaseCounts()
{
    m_baseCounts.clear();
}

// The index counts from 0. A count of 0 means that the bars are not grouped, and the read methods
// then avoid dividing by it.
void ZDataBundleHistogram::SetBarGroup(int count, int index)
{
    m_barGroupCount = count;
    m_barGroupIndex = index;
}

void ZDataBundleHistogram::SetNormalization(bool normalized)
{
    m_normalization = normalized;
    // Normalisation only alters how heights are read, so listeners are told to read again and
    // nothing is binned. The event is raised even if the setting did not change. With no bins the
    // second argument is -1.
    ZData::ZBundleDataChangedEventArgs args(0, static_cast<int>(m_bins.GetBinCount()) - 1,
                                            ZDataBundle::GetLastAlignedIndex(), 1, 8, 3, false);
    RaiseDataChanged(args);
}

// ---- Reading bars ----

bool ZDataBundleHistogram::BaseCount(unsigned row, double& base) const
{
    // On false the output argument is left untouched, so callers start it at 0 and can add it
    // without testing the result.
    if (row >= static_cast<unsigned>(m_baseCounts.size()))
        return false;
    base = m_baseCounts[static_cast<int>(row)].ToDouble();
    return true;
}

double ZDataBundleHistogram::Normalised(double height, double divisor)
{
    // A divisor of 0 (no values, or none given) leaves the heights as they are.
    return divisor != 0.0 ? height / divisor : height;
}

// Taken from the statistics of the last binning, not from the bins, so it is only as fresh as the
// last PublishStatistics.
double ZDataBundleHistogram::TotalCount() const
{
    return m_histogramStats.Quantities[ZDataStatsResult::Total].ToDouble();
}

int ZDataBundleHistogram::ReadOutputs(unsigned first, unsigned& count, QVector<ZDataValue>& xs,
                                      QVector<ZDataValue>& ys)
{
    xs.clear();
    ys.clear();
    // With no bins even row 0 is refused. The caller's count is not changed here, only the two
    // lists are emptied.
    if (first >= m_bins.GetBinCount())
        return InvalidIndex;
    // The edges are read with a copy of the count, so both reads start from the same request and
    // only the second can change the caller's count.
    unsigned xCount = count;
    const ZDataResultCode xCode = m_binOutput->GetDependentValues(first, xCount, xs);
    if (xCode != ZDataResultCode::NoError) {
        xs.clear();
        return CodeNumber(xCode);
    }
    const ZDataResultCode yCode = m_countOutput->GetDependentValues(first, count, ys);
    // Both lists are emptied when either read fails, so a caller never gets edges without their
    // counts. Methods that loop over the heights rely on this.
    if (yCode != ZDataResultCode::NoError) {
        xs.clear();
        ys.clear();
    }
    return CodeNumber(yCode);
}

int ZDataBundleHistogram::GetPoint(unsigned row, ZDataValue& x, ZDataValue& y)
{
    x.Clear();
    y.Clear();
    if (row >= m_bins.GetBinCount() || row >= m_bins.GetCounts().size())
        return InvalidIndex;
    const double width = m_bins.GetWidth();
    // This x is the middle of the whole bin in every mode: a left edge of 10 and a width of 5 give
    // 12.5. GetPoints starts from the left edge instead.
    x = ZDataValue(m_bins.GetLeftEdge(row) + width / 2.0);
    double height = m_bins.GetCounts()[row];
    double base = 0.0;
    const bool hasBase = BaseCount(row, base);
    // Take a count of 4 on a base of 3. Without normalisation the height is 7 in any mode.
    // Normalised and stacked with a divisor of 20 it is 7 / 20 = 0.35; normalised in another mode
    // the base is left out, and a total of 10 gives 0.4.
    if (!m_normalization) {
        y = ZDataValue(hasBase ? height + base : height);
        return 0;
    }
    if (m_binMode == StackedBars)
        y = ZDataValue(Normalised(hasBase ? height + base : height, m_normalizationDivisor));
    else
        y = ZDataValue(Normalised(height, TotalCount()));
    return 0;
}

int ZDataBundleHistogram::GetPoints(unsigned first, unsigned& count, QVector<ZDataValue>& xs,
                                    QVector<ZDataValue>& ys)
{
    const int code = ReadOutputs(first, count, xs, ys);
    if (code != 0)
        return code;
    double shift = 0.0;
    // Each grouped bar takes an equal share of the bin, and x is its left edge. With width 6,
    // three bars and index 2, the shift is 2 * (6 / 3) = 4. The test for 0 guards the division.
    if (m_binMode == GroupedBars && m_barGroupCount != 0)
        shift = m_barGroupIndex * (m_bins.GetWidth() / m_barGroupCount);
    for (ZDataValue& x : xs)
        x += shift;
    // The outputs already hold the final heights for plain and grouped bars without normalisation,
    // so the loop is skipped.
    if (!m_normalization && m_binMode != StackedBars)
        return code;
    for (int k = 0; k < ys.size(); ++k) {
        // Base counts are numbered by bin, not by position in the request: a read from row 3 finds
        // the base of its first bar at entry 3.
        const unsigned row = first + static_cast<unsigned>(k);
        double height = ys[k].ToDouble();
        double base = 0.0;
        if (m_binMode == StackedBars) {
            if (BaseCount(row, base))
                height += base;
            ys[k] = ZDataValue(m_normalization ? Normalised(height, m_normalizationDivisor) : height);
        } else {
            ys[k] = ZDataValue(Normalised(height, TotalCount()));
        }
    }
    return code;
}

int ZDataBundleHistogram::GetBarPoints(unsigned first, unsigned& count, QVector<ZDataValue>& xs,
                                       QVector<ZDataValue>& ys, const bool& atTops)
{
    const int code = ReadOutputs(first, count, xs, ys);
    if (code != 0)
        return code;
    const double width = m_bins.GetWidth();
    double shift = width / 2.0;
    if (m_binMode == GroupedBars) {
        const double group = m_barGroupCount != 0 ? width / m_barGroupCount : 0.0;
        // The middle of one bar in the group: width 6, three bars and index 2 give a group of 2
        // and a shift of 4 + 1 = 5. Without a group count the shift is 0 and the point stays on
        // the left edge.
        shift = m_barGroupIndex * group + group / 2.0;
    }
    for (ZDataValue& x : xs)
        x += shift;
    if (!m_normalization && m_binMode != StackedBars)
        return code;
    for (int k = 0; k < ys.size(); ++k) {
        const unsigned row = first + static_cast<unsigned>(k);
        const double height = ys[k].ToDouble();
        double base = 0.0;
        const bool hasBase = BaseCount(row, base);
        double y = 0.0;
        if (m_binMode == StackedBars) {
            // A count of 4 on a base of 3 has its top at 7 and its middle at 3 + 4 / 2 = 5; a
            // divisor of 20 makes these 0.35 and 0.25. Without a base, 0 is used. The choice
            // between top and middle exists only for stacked bars.
            y = atTops ? base + height : (hasBase ? base + height / 2.0 : height / 2.0);
            if (m_normalization)
                y = Normalised(y, m_normalizationDivisor);
        } else {
            // Reached only with normalisation on, because the early return above takes the other
            // case.
            y = Normalised(hasBase ? base + height : height, TotalCount());
        }
        ys[k] = ZDataValue(y);
    }
    return code;
}

int ZDataBundleHistogram::GetStackedPoints(unsigned first, unsigned& count, QVector<ZDataValue>& xs,
                                           QVector<ZDataValue>& ys)
{
    const int code = ReadOutputs(first, count, xs, ys);
    // No test of the code is needed, since a failed read leaves the lists empty and the loop does
    // not run. The bases are added whatever the mode, normalisation is not applied, and x stays
    // the left edge.
    for (int k = 0; k < ys.size(); ++k) {
        double base = 0.0;
        if (BaseCount(first + static_cast<unsigned>(k), base))
            ys[k] = ZDataValue(ys[k].ToDouble() + base);
    }
    return code;
}

int ZDataBundleHistogram::GetBinPoint(unsigned bin, ZDataValue& x, ZDataValue& count)
{
    x.Clear();
    count.Clear();
    if (bin >= m_bins.GetBinCount())
        return InvalidIndex;
    // One more than the left edge, not the middle: kept as the finder's
    // callers know it.
    x = ZDataValue(m_bins.GetLeftEdge(bin) + 1.0);
    // On this path x is already filled although the call fails, so callers have to go by the code
    // and not by x.
    if (bin >= m_bins.GetCounts().size())
        return InvalidIndex;
    count = ZDataValue(static_cast<double>(m_bins.GetCounts()[bin]));
    return 0;
}

int ZDataBundleHistogram::GetPointText(unsigned row, QString& x, QString& y)
{
    x.clear();
    y.clear();
    if (row >= m_bins.GetBinCount())
        return InvalidIndex;
    ZStringDataValue xText;
    ZStringDataValue yText;
    // The texts come straight from the outputs: the left edge and the raw count, without shift,
    // base or normalisation.
    m_binOutput->GetDependentValueText(row, xText);
    const int code = CodeNumber(m_countOutput->GetDependentValueText(row, yText));
    x = xText.GetText();
    y = yText.GetText();
    return code;
}

int ZDataBundleHistogram::GetLastPoint(ZDataValue& x, ZDataValue& y)
{
    // With no bins the unsigned subtraction wraps to the largest value. GetPoint refuses that row,
    // so the caller gets InvalidIndex and two cleared values.
    return GetPoint(m_bins.GetBinCount() - 1, x, y);
}

int ZDataBundleHistogram::SetInputStringAtIndex(unsigned input, unsigned row, const ZDataValue& independent,
                                                const QString& text)
{
    // The target is one of the histogram's own outputs, not the column. What is written lasts
    // until the next binning empties the outputs, and it does not reach m_bins, from which
    // GetPoint reads.
    ZDataInput* target = GetInput(static_cast<int>(input));
    if (target == nullptr)
        return CodeNumber(ZDataResultCode::InputIndexInvalid);
    return CodeNumber(target->WriteStringPoint(row, independent, ZStringDataValue(text)));
}

int ZDataBundleHistogram::SetInputDataAtIndex(unsigned input, unsigned row, const ZDataValue& independent,
                                              const ZDataValue& dependent)
{
    ZDataInput* target = GetInput(static_cast<int>(input));
    if (target == nullptr)
        return CodeNumber(ZDataResultCode::InputIndexInvalid);
    return CodeNumber(target->WritePoint(row, independent, dependent));
}

// ---- Snapshot ----

ZHistogramSnapshotRequest ZDataBundleHistogram::PrepareSnapshot()
{
    ZHistogramSnapshotRequest request;
    if (m_sourceBundle == nullptr)
        return request;
    request.source = m_sourceBundle->GetInputDataSource(0);
    // A request without a source also has no outputs, so one look at the source tells a caller
    // that there is no column.
    if (request.source == nullptr)
        return request;
    // The outputs are handed over as they are, so base counts and normalisation do not enter the
    // snapshot.
    request.xOutput = m_binOutput;
    request.yOutput = m_countOutput;
    request.xShift = m_bins.GetWidth() / 2.0;
    if (ZDataSource* column = ZData::IRepository::GetDataSourceObject(request.source))
        request.xFromUnit = column->GetBaseUnit();
    request.xToUnit = m_sourceBundle->GetInputUnitID(0);
    return request;
}

int ZDataBundleHistogram::TakeSnapshot(QUuid& id, int groupNumber, const QString& nameTemplate)
{
    const ZHistogramSnapshotRequest request = PrepareSnapshot();
    ZDataSource* column = ZData::IRepository::GetDataSourceObject(request.source);
    if (column == nullptr || request.xOutput == nullptr || request.yOutput == nullptr)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    // The converter lives only for this call and is passed by address, so CreateSnapshotColumns
    // must not keep the pointer.
    ZUnitConverter binUnits;
    binUnits.SetBaseUnit(request.xFromUnit);
    binUnits.SetConverterUnit(request.xToUnit);
    return static_cast<int>(CreateSnapshotColumns(id, ZHistogramSnapshotRequest::Kind,
                                                  static_cast<unsigned>(groupNumber), nameTemplate, *column,
                                                  request.xShift, *request.yOutput, *request.xOutput, nullptr,
                                                  &binUnits));
}

// ---- Nearest bar point ----

ZHistogramFinder& ZDataBundleHistogram::GetNearestPointFinder()
{
    // Made by MakeNearestPointFinder.
    return static_cast<ZHistogramFinder&>(m_nearestPoint.GetFinder());
}

void ZDataBundleHistogram::FindNearestPoint(double targetX, double targetY, double weightX, double weightY,
                                            bool searchDisabled)
{
    m_nearestPoint.Find(targetX, targetY, weightX, weightY, searchDisabled);
}

void ZDataBundleHistogram::CancelNearestPointSearch()
{
    m_nearestPoint.Cancel();
}

// GetNearestPointFinder casts the finder without a check, so this must keep making a
// ZHistogramFinder. The callback holds this histogram by pointer, which is why the destructor
// deletes the finder early.
std::unique_ptr<ZNearestDataPoint> ZDataBundleHistogram::MakeNearestPointFinder()
{
    return std::make_unique<ZHistogramFinder>([this] { return CopyBars(); });
}

ZHistogramBars ZDataBundleHistogram::CopyBars()
{
    ZHistogramBars bars;
    bars.stacked = m_binMode == StackedBars;
    bars.counts = m_bins.GetCounts();
    unsigned count = m_bins.GetBinCount();
    // Without bins the result carries the mode and no points. Reading would only be refused by
    // ReadOutputs.
    if (count == 0)
        return bars;
    GetBarPoints(0, count, bars.xs, bars.ys, false);
    if (bars.stacked && m_pointsAtBarTops) {
        // GetBarPoints may change the count it is given, so the full number is set again before
        // the second read. Unless this branch runs, the lists of tops stay empty.
        count = m_bins.GetBinCount();
        GetBarPoints(0, count, bars.topXs, bars.topYs, true);
    }
    return bars;
}

// ---- Handlers of the source bundle ----

void ZDataBundleHistogram::OnSourceDataChanged(ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs& args)
{
    // Binning comes first, so that listeners who react to the event read the new bars. The
    // arguments go on as the source bundle filled them, and they go on even when binning is
    // switched off.
    BinData();
    RaiseDataChanged(args);
}

void ZDataBundleHistogram::OnSourceUnitChanged(ZData::IDataBundle&, ZData::ZInputUnitChangedEventArgs& args)
{
    // The bars are rebuilt before the unit change is announced, for the same reason as with a data
    // change.
    BinData();
    RaiseInputSourceUnitChanged(args);
}

// ---- Persistence ----

void ZDataBundleHistogram::SaveToXml(QDomElement& element)
{
    // The base counts, the bar group, the normalisation divisor and the choice of points at bar
    // tops are not written below; whoever uses the histogram has to set them again after loading.
    ZDataBundle::SaveToXml(element);
    QDomElement properties = element.ownerDocument().createElement(HistogramPropertiesTag);
    WriteDoubleAttribute(properties, WidthAttribute, m_bins.GetWidth());
    WriteDoubleAttribute(properties, MinimumAttribute, m_bins.GetMinimum());
    WriteDoubleAttribute(properties, MaximumAttribute, m_bins.GetMaximum());
    WriteIntAttribute(properties, ModeAttribute, m_binMode);
    WriteBoolAttribute(properties, HistogramNormalizationAttribute, m_normalization);
    WriteBoolAttribute(properties, DoNotBinAttribute, m_doNotBinData);
    // The source bundle saves itself inside the properties element, which keeps its entries apart
    // from those the base class wrote to the outer element. LoadFromXml looks for them in the same
    // place.
    if (ZDataBundle* source = KeptBundle(m_sourceBundle))
        source->SaveToXml(properties);
    element.appendChild(properties);
}

void ZDataBundleHistogram::LoadFromXml(const QDomElement& element)
{
    ZDataBundle::LoadFromXml(element);
    const QDomElement properties = element.firstChildElement(HistogramPropertiesTag);
    if (!properties.isNull()) {
        double width = 0.0;
        // Without this test a missing attribute would pass the starting value 0 to SetBinWidth
        // instead of leaving the present width alone.
        if (properties.hasAttribute(WidthAttribute)) {
            ReadDoubleAttribute(properties, WidthAttribute, width);
            SetBinWidth(width);
        }
        ReadIntAttribute(properties, ModeAttribute, m_binMode);
        bool normalized = false;
        ReadBoolAttribute(properties, HistogramNormalizationAttribute, normalized);
        // Mode and normalisation are assigned directly, not through their setters, so loading
        // neither drops base counts nor raises DataChanged for them.
        m_normalization = normalized;
        // Read before the source bundle is loaded, so a data event raised during that load already
        // finds the setting in force.
        ReadBoolAttribute(properties, DoNotBinAttribute, m_doNotBinData);
        // The range is rebuilt from the data, not read back.
        if (ZDataBundle* source = KeptBundle(m_sourceBundle))
            source->LoadFromXml(properties);
    }
    // Last, because it needs the width, the mode and the loaded column. It also runs when the
    // properties element is missing.
    BinData();
}

// ---- Forwarded to the source bundle ----

template <class Command>
void ZDataBundleHistogram::ToSource(Command command)
{
    if (m_sourceBundle != nullptr)
        command(*m_sourceBundle);
}

template <class Result, class Query>
Result ZDataBundleHistogram::FromSource(Result empty, Query query)
{
    return m_sourceBundle != nullptr ? query(*m_sourceBundle) : empty;
}

int ZDataBundleHistogram::SetAllInputsTracking(bool stay)
{
    return m_sourceBundle != nullptr ? m_sourceBundle->SetAllInputsTracking(stay)
                                     : ZDataBundleFace::SetAllInputsTracking(stay);
}

bool ZDataBundleHistogram::IsAllInputLocked()
{
    return m_sourceBundle != nullptr ? m_sourceBundle->IsAllInputLocked() : ZDataBundleFace::IsAllInputLocked();
}

void ZDataBundleHistogram::ClearInputSource(int i)
{
    ToSource([i](Source& source) { source.ClearInputSource(i); });
}

bool ZDataBundleHistogram::SetInputAdapterSettings(int i, const ZAdapterSettings& settings)
{
    return FromSource(false, [&](Source& source) { return source.SetInputAdapterSettings(i, settings); });
}

void ZDataBundleHistogram::RebindInput(int i, const QUuid& dataSetId)
{
    ToSource([&](Source& source) { source.RebindInput(i, dataSetId); });
}

bool ZDataBundleHistogram::IsInputLocked(int i)
{
    return FromSource(false, [i](Source& source) { return source.IsInputLocked(i); });
}

void ZDataBundleHistogram::SetInputTrackingMode(int i, int mode)
{
    ToSource([=](Source& source) { source.SetInputTrackingMode(i, mode); });
}

int ZDataBundleHistogram::GetInputTrackingMode(int i)
{
    return FromSource(0, [i](Source& source) { return source.GetInputTrackingMode(i); });
}

int ZDataBundleHistogram::SetAllInputTrackingMode(int mode)
{
    return FromSource(0, [mode](Source& source) { return source.SetAllInputTrackingMode(mode); });
}

int ZDataBundleHistogram::GetAllInputTrackingMode()
{
    return FromSource(0, [](Source& source) { return source.GetAllInputTrackingMode(); });
}

void ZDataBundleHistogram::SetSelectionScope(const QUuid& scopeId)
{
    ToSource([&](Source& source) { source.SetSelectionScope(scopeId); });
}

void ZDataBundleHistogram::SetBurstMode(int mode)
{
    ToSource([mode](Source& source) { source.SetBurstMode(mode); });
}

int ZDataBundleHistogram::GetBurstMode()
{
    return FromSource(0, [](Source& source) { return source.GetBurstMode(); });
}

void ZDataBundleHistogram::UnlockInput(int)
{
    // Both outputs come from the one column, so unlocking either of them unlocks the column; the
    // index is ignored. LockInput works the same way.
    ToSource([](Source& source) { source.UnlockInput(0); });
}

void ZDataBundleHistogram::LockInput(int)
{
    ToSource([](Source& source) { source.LockInput(0); });
}

// Inputs 0 and 1 both stand for the column.
ZDataToken ZDataBundleHistogram::GetInputToken(int i)
{
    if (i != 0 && i != 1)
        return ZDataToken();
    return FromSource(ZDataToken(), [](Source& source) { return source.GetInputToken(0); });
}

bool ZDataBundleHistogram::InputHasSource(int i)
{
    return (i == 0 || i == 1) && FromSource(false, [](Source& source) { return source.InputHasSource(0); });
}

bool ZDataBundleHistogram::InputHasDataSetSource(int i)
{
    return (i == 0 || i == 1) &&
           FromSource(false, [](Source& source) { return source.InputHasDataSetSource(0); });
}

ZData::IDataSource* ZDataBundleHistogram::GetInputDataSource(int i)
{
    if (i != 0 && i != 1)
        return nullptr;
    // The result type is written out because nullptr alone would be deduced as its own type, to
    // which the query's pointer cannot be converted.
    return FromSource<ZData::IDataSource*>(nullptr, [](Source& source) { return source.GetInputDataSource(0); });
}

ZData::IDataRead* ZDataBundleHistogram::GetInputUpstream(int i)
{
    if (i != 1)
        return nullptr;
    return FromSource<ZData::IDataRead*>(nullptr, [](Source& source) { return source.GetInputUpstream(0); });
}

int ZDataBundleHistogram::SetInputDisplayUnit(int i, int unit)
{
    if (i == 0)
        ToSource([unit](Source& source) { source.SetInputDisplayUnit(0, unit); });
    // The answer is 0 in every case, also for the counts, where the unit is ignored, and without a
    // source bundle.
    return 0;
}

int ZDataBundleHistogram::GetInputUnitID(int i)
{
    if (i != 0)
        return NoUnit;
    return FromSource(NoUnit, [](Source& source) { return source.GetInputUnitID(0); });
}

int ZDataBundleHistogram::GetInputSourceType(int i)
{
    if (m_sourceBundle != nullptr && i == 0)
        return m_sourceBundle->GetInputSourceType(0);
    // The counts have a type of their own only while there is a source bundle; otherwise the base
    // class answers, as it does for other indexes.
    if (m_sourceBundle != nullptr && i == 1)
        return CountSourceType;
    return ZDataBundleFace::GetInputSourceType(i);
}
