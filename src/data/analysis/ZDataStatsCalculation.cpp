/*
 * A worker thread computes extremes, mean, deviation, count and trapezoid area over an input's
 * values, optionally narrowed to selected rows. Other threads set sources and flags under m_lock,
 * then ApplyChange starts or wakes the loop in Work, which runs CalculatePass and decides whether
 * to go on, poll or sleep. A pass copies its settings once, reads on from m_examined in chunks and
 * stores a chunk's sums only when the chunk is finished, so appended values continue the old sums.
 * Results leave through Post. Changed settings need a restart request, since the setters leave the
 * sums as they are.
 */
#include "data/analysis/ZDataStatsCalculation.h"

#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QVector>

#include <cmath>
#include <mutex>

namespace {

// Most values asked for in one read. With 25000 values a pass reads 10000, 10000 and 5000,
// committing m_examined after each chunk.
constexpr unsigned StatsChunkValues = 10000;
constexpr unsigned long StatsPollMs = 200;
// Upper bound on how long a caller waits for a running pass to give way; the caller goes on
// afterwards whether or not the pass has ended.
constexpr unsigned long StatsPassWaitMs = 500;
// Positions of the area and the examined count in the result list, beside the positions named in
// ZDataStatsResult.
constexpr int StatsArea = 6;
constexpr int StatsExamined = 8;
constexpr unsigned StatsFlagCheckInterval = 256;

// A missing reader or missing data info counts as not live, so the loop in Work can call this with
// m_input still null.
bool IsLiveReader(ZData::IDataRead* reader)
{
    ZData::IDataInfo* info = reader != nullptr ? reader->GetDataInfo() : nullptr;
    return info != nullptr && info->IsLive();
}

int StatsSourceTypeOf(ZData::IDataRead* reader)
{
    ZData::IDataInfo* info = reader != nullptr ? reader->GetDataInfo() : nullptr;
    ZData::IDataMeasurement* measurement = info != nullptr ? info->GetDataMeasurement() : nullptr;
    return measurement != nullptr ? measurement->GetDataSourceType() : 0;
}

// A value the statistics count: none of the skipped flags nor an invalid
// bit, present, real and not NaN (ZDataValue::IsValid), so its stored
// number is its value.
inline bool StatsIsCounted(const ZDataValue& value, quint32 skipped)
{
    const quint32 flags = value.GetAttributes();
    const quint32 kind = flags & ZDataValue::KindMask;
    return (flags & (skipped | ZDataValue::InvalidMask)) == 0 && kind != ZDataValue::KindEmpty &&
           kind != ZDataValue::KindImaginary && !std::isnan(value.GetStoredValue());
}

// One value into the extremes, the count and Welford's update over the
// values less the first one counted: the sum of squares loses every digit
// of data far from 0 (epoch times), and so does a running mean near 1e12
// whose rounding the deviations then carry; a mean near 0 does not.
inline void StatsAddValue(double y, double& low, double& high, double& shift, double& mean, double& deviations,
                          double& n, bool& lowFound, bool& highFound)
{
    // Two separate tests, because the same value can be both the lowest and the highest so far.
    // They are strict, so a value equal to the present extreme raises no flag.
    if (low > y) {
        low = y;
        lowFound = true;
    }
    if (y > high) {
        high = y;
        highFound = true;
    }
    if (n == 0.0)
        shift = y;
    // The first factor uses the mean before this value, the second the mean after it. For 1000,
    // 1002, 1004 the shift is 1000 and the shifted values are 0, 2, 4; the mean goes 0, 1, 2 and
    // the deviations 0, 2, 8.
    const double shifted = y - shift;
    n += 1.0;
    const double delta = shifted - mean;
    mean += delta / n;
    deviations += delta * (shifted - mean);
}

// Replaces the whole entry. The position must already exist, because indexing a QList does not
// make it grow.
void SetStatistic(QList<ZPhysicalQuantity>& list, int position, double value, bool defined)
{
    ZPhysicalQuantity entry(value, 0);
    entry.SetDefined(defined);
    list[position] = entry;
}

}  // namespace

ZDataStatsCalculation::ZDataStatsCalculation(const QString& name) : m_statistics(ZDataStatsResult::DefaultQuantities())
{
    setObjectName(name);
}

// The thread is joined before the completion handlers are dropped, so no pass can be posting while
// they go.
ZDataStatsCalculation::~ZDataStatsCalculation()
{
    Stop();
    m_completion.Reset();
}

// The pass copies these at its start, so a pass already running finishes with the old sources. The
// sums are not cleared here: values of a new input would be added to those of the old one unless a
// restart follows.
void ZDataStatsCalculation::SetSources(ZData::IDataRead* input, ZData::IDataRead* companion, int inputIndex,
                                       const SelectionState& selections, const QUuid& selectionSetId)
{
    std::unique_lock lock(m_lock);
    m_input = input;
    m_companion = companion;
    m_inputIndex = inputIndex;
    m_selections = selections;
    m_selectionSetId = selectionSetId;
}

void ZDataStatsCalculation::SetStatistics(const QList<ZPhysicalQuantity>& statistics)
{
    std::unique_lock lock(m_lock);
    m_statistics = statistics;
}

void ZDataStatsCalculation::SetIncludePending(bool include)
{
    std::unique_lock lock(m_lock);
    m_includePending = include;
}

// Only records the kind; ApplyChange reads it and acts, so it must be set first.
void ZDataStatsCalculation::SetChangeKind(int kind)
{
    std::unique_lock lock(m_lock);
    m_changeKind = kind;
}

// Needed before a stopped worker is started again: m_stop stays set after Stop, and Work would
// return at its first test.
void ZDataStatsCalculation::ClearStopAndSuspension()
{
    std::unique_lock lock(m_lock);
    m_stop = false;
    m_suspended = false;
}

bool ZDataStatsCalculation::IsStopping() const
{
    std::shared_lock lock(m_lock);
    return m_stop;
}

void ZDataStatsCalculation::StartOrWake()
{
    if (!isRunning())
        start(QThread::InheritPriority);
    else
        Wake();
}

// Call this with m_lock released: the worker takes m_lock while it holds the wake mutex, so taking
// the two in the opposite order could deadlock.
void ZDataStatsCalculation::Wake()
{
    QMutexLocker lock(&m_wakeMutex);
    m_wake.wakeAll();
}

// Turns the recorded change kind into flags for the worker. A restart is only requested here; the
// worker itself clears the sums between passes, so they never change under a running pass. While
// suspended, a new restart or continuation is dropped.
void ZDataStatsCalculation::ApplyChange()
{
    int kind = 0;
    bool suspended = false;
    bool resetRequested = false;
    {
        std::shared_lock lock(m_lock);
        kind = m_changeKind;
        suspended = m_suspended;
        resetRequested = m_resetRequested;
    }
    if (kind == 0 || kind == Restart) {
        // A restart that is already pending covers this one too, so the worker only has to be
        // running and awake.
        if (resetRequested) {
            StartOrWake();
            return;
        }
        if (suspended)
            return;
        bool busy = false;
        {
            std::unique_lock lock(m_lock);
            m_resetRequested = true;
            busy = m_busy;
        }
        // A running pass sees m_resetRequested at its next flag check and leaves. Waiting for that
        // gives the caller a bounded chance to go on with no pass reading the input.
        if (busy) {
            QMutexLocker pass(&m_passMutex);
            Wake();
            m_passDone.wait(&m_passMutex, StatsPassWaitMs);
        }
        StartOrWake();
    } else if (kind == Continue && !suspended) {
        {
            std::unique_lock lock(m_lock);
            m_newData = true;
            // Both flags change under one lock: a sleeping worker finds work to do, and a busy one
            // does not fall asleep on the state it had before the append.
            m_idle = false;
        }
        StartOrWake();
    }
}

// Suspending a busy worker waits a bounded time for the pass to leave. Otherwise only the flag
// changes, and clearing it does not wake a sleeping worker.
void ZDataStatsCalculation::SetSuspended(bool suspended)
{
    bool busy = false;
    {
        std::shared_lock lock(m_lock);
        busy = m_busy;
    }
    if (suspended && busy) {
        // The pass mutex is taken before the flag is raised. The worker needs that mutex to
        // announce the end of a pass, so an end brought about by this flag cannot be announced
        // before the wait begins.
        QMutexLocker pass(&m_passMutex);
        {
            std::unique_lock lock(m_lock);
            m_suspended = true;
        }
        Wake();
        m_passDone.wait(&m_passMutex, StatsPassWaitMs);
        return;
    }
    std::unique_lock lock(m_lock);
    m_suspended = suspended;
}

void ZDataStatsCalculation::Stop()
{
    {
        std::unique_lock lock(m_lock);
        m_stop = true;
    }
    Wake();
    // The loop checks the flag at every value and before every wait, so it
    // ends soon; nothing it reads may go before it has.
    Join();
}

// The thread's loop: one pass, an announcement to waiting callers, then one decision. The order of
// the tests matters: stop comes before reset, reset before sleep, and new data before suspension.
void ZDataStatsCalculation::Work()
{
    for (;;) {
        ZData::IDataRead* input = nullptr;
        {
            std::shared_lock lock(m_lock);
            if (m_stop)
                return;
            input = m_input;
        }
        if (input != nullptr)
            CalculatePass();
        {
            // Announced after every turn, even when the pass returned early or there was no input,
            // so callers waiting in ApplyChange or SetSuspended are released.
            QMutexLocker pass(&m_passMutex);
            m_passDone.wakeAll();
        }

        bool waitForWake = false;
        bool poll = false;
        {
            std::unique_lock lock(m_lock);
            if (m_stop)
                return;
            if (m_resetRequested) {
                m_resetRequested = false;
                // ResetState takes m_lock itself, so this hold has to end first.
                lock.unlock();
                ResetState();
                continue;
            }
            if (m_idle) {
                waitForWake = true;
            } else if (m_newData) {
                m_newData = false;
                continue;
            } else if (m_suspended) {
                // Going idle takes one more turn of the loop; its pass returns at once because of
                // the suspension, and then the worker sleeps.
                m_newData = false;
                m_idle = true;
                continue;
            } else if (!m_complete || IsLiveReader(m_input)) {
                // An unfinished pass, for instance after a failed read, is tried again after the
                // poll interval. A live input is polled even when complete, since its sample count
                // may grow.
                poll = true;
            } else {
                m_newData = false;
                m_idle = true;
                continue;
            }
        }
        // The flags are tested under the wake mutex that every waker takes,
        // so a wake given before the wait is not lost.
        QMutexLocker wake(&m_wakeMutex);
        const auto wanted = [this] {
            std::shared_lock lock(m_lock);
            return m_stop || m_resetRequested || m_newData || !m_idle;
        };
        if (waitForWake) {
            // The condition is tested again after each return from the wait, because a condition
            // variable may wake with nothing to do.
            while (!wanted())
                m_wake.wait(&m_wakeMutex);
        } else if (poll && !IsStopping()) {
            m_wake.wait(&m_wakeMutex, StatsPollMs);
        }
    }
}

// Brings the sums back to the state before the first value. It also ends a suspension, but leaves
// m_stop, m_resetRequested and m_busy to its callers.
void ZDataStatsCalculation::ResetState()
{
    std::unique_lock lock(m_lock);
    m_statistics = ZDataStatsResult::DefaultQuantities();
    m_shift = m_mean = m_squaredDeviations = m_area = 0.0;
    m_examined = m_counted = m_target = 0;
    m_newData = m_complete = m_suspended = m_idle = false;
    m_previousX = ZDataValue();
    m_previousY = ZDataValue();
    // No previous point: the first counted point after a reset adds no area.
    m_previousIndex = -1;
}

bool ZDataStatsCalculation::ShouldLeave() const
{
    std::shared_lock lock(m_lock);
    return m_stop || m_resetRequested || m_suspended;
}

void ZDataStatsCalculation::Post(const QList<ZPhysicalQuantity>& list, bool complete, int progress)
{
    // Nothing is announced once a stop is requested. The caller must not hold m_lock, which
    // IsStopping takes.
    if (IsStopping())
        return;
    ZDataStatsCompleteArgs args;
    args.statistics = list;
    args.complete = complete;
    args.progress = progress;
    m_completion.Invoke(args);
}

// Inline: Add runs once per value, and while it was called out of line the
// sums lived in memory, which lengthened the division's chain from value to
// value.
inline void ZDataStatsCalculation::Moments::Add(double y)
{
    StatsAddValue(y, low, high, shift, mean, squaredDeviations, count, lowSet, highSet);
}

namespace {

// Sums the values of rows from to to that count into the moments given one
// by one. Never inline, and given them by separate references, not as the
// record they are: in the pass, whose loop calls out, the sums were given
// homes in memory and written back after every value; and where the
// compiler sees them side by side it pairs mean and deviations in one vector
// register, which ties the mean's division chain to the deviations' chain
// and all but doubled the time per value.
template <bool WithOthers>
Q_NEVER_INLINE void StatsAddRun(const ZDataValue* values, const ZDataValue* others, unsigned from, unsigned to,
                                quint32 skipped, quint32 required, double& lowest, double& highest,
                                double& firstValue, double& runningMean, double& squares, double& counted,
                                bool& lowFound, bool& highFound)
{
    // The sums run in locals and go back through the references once, after the loop.
    double low = lowest;
    double high = highest;
    double shift = firstValue;
    double mean = runningMean;
    double deviations = squares;
    double n = counted;
    bool lowSeen = lowFound;
    bool highSeen = highFound;
    for (unsigned i = from; i < to; ++i) {
        const ZDataValue& value = values[i];
        // With required equal to 0 the second test lets every value through; with the Selected bit
        // it keeps only selected values.
        if (!StatsIsCounted(value, skipped) || (value.GetAttributes() & required) != required)
            continue;
        // The companion row is touched only in the WithOthers form; the other form is called with
        // a null pointer.
        if (WithOthers && (others[i].GetAttributes() & ZDataValue::Excluded) != 0)
            continue;
        StatsAddValue(value.GetStoredValue(), low, high, shift, mean, deviations, n, lowSeen, highSeen);
    }
    lowest = low;
    highest = high;
    firstValue = shift;
    runningMean = mean;
    squares = deviations;
    counted = n;
    lowFound = lowSeen;
    highFound = highSeen;
}

}  // namespace

template <bool WithOthers>
inline void ZDataStatsCalculation::Moments::AddRun(const ZDataValue* values, const ZDataValue* others, unsigned from,
                                                   unsigned to, quint32 skipped, quint32 required)
{
    StatsAddRun<WithOthers>(values, others, from, to, skipped, required, low, high, shift, mean, squaredDeviations,
                            count, lowSet, highSet);
}

inline void ZDataStatsCalculation::Moments::WriteTo(QList<ZPhysicalQuantity>& list) const
{
    // The flags tell whether this chunk found a new extreme. If not, the list keeps the entry of
    // earlier chunks.
    if (lowSet)
        SetStatistic(list, ZDataStatsResult::Minimum, low, true);
    if (highSet)
        SetStatistic(list, ZDataStatsResult::Maximum, high, true);
    // The running mean is relative to the first counted value, so that value is added back: shift
    // 1000 and mean 2 give 1002.
    SetStatistic(list, ZDataStatsResult::Mean, shift + mean, true);
    // The divisor is count - 1, so a single value has no deviation and the entry is marked
    // undefined. Deviations of 8 over 3 values give the square root of 8 / 2, which is 2.
    const bool spread = count > 1 && squaredDeviations >= 0;
    SetStatistic(list, ZDataStatsResult::StandardDeviation, spread ? std::sqrt(squaredDeviations / (count - 1)) : 0.0,
                 spread);
    SetStatistic(list, ZDataStatsResult::Total, count, true);
}

// Adds the strip between the previous counted point and this one, then writes the running area to
// the list. The caller moves the previous point on only afterwards. Rows skipped in between do not
// break the line: the strip spans from one counted point to the next.
void ZDataStatsCalculation::AddArea(QList<ZPhysicalQuantity>& list, const ZDataValue& x, const ZDataValue& y,
                                    int index, const SelectionState* selection, const QUuid& selectionSetId)
{
    if (selection != nullptr) {
        const quint32 previous = m_previousX.GetAttributes() | m_previousY.GetAttributes();
        if ((previous & ZDataValue::Selected) == 0)
            return;
        // Two neighbouring counted points may lie in different selections:
        // the gap between them is no area of either.
        const bool sameSelection =
            selection->inBundle && ZSelectionManager::Instance()->RowsShareSelection(
                                       selection->scoped, selection->token, selection->scopeId, selectionSetId, index,
                                       m_previousIndex);
        if (!sameSelection) {
            SetStatistic(list, StatsArea, m_area, true);
            return;
        }
    }
    if (m_previousIndex != -1 && x.IsValid() && y.IsValid() && m_previousX.IsValid() && m_previousY.IsValid()) {
        const double x0 = m_previousX.ToDouble();
        const double y0 = m_previousY.ToDouble();
        const double x1 = x.ToDouble();
        const double y1 = y.ToDouble();
        const double dx = x1 - x0;
        // Zero counts as not negative here. In the other branch the signs differ, so y1 - y0 is
        // not zero and the slope can be divided by; dx is tested because it may be zero.
        if ((y0 < 0) == (y1 < 0)) {
            m_area += (y0 + y1) * dx * 0.5;
        } else if (dx != 0) {
            // The trapezoid crosses zero: two triangles with their signs.
            const double slope = (y1 - y0) / dx;
            const double crossing = -(y0 - slope * x0) / slope;
            const double a = std::fabs((crossing - x0) * y0 * 0.5);
            const double b = std::fabs((crossing - x1) * y1 * 0.5);
            // From (0, -1) to (4, 3) the slope is 1 and the crossing is at 1. The triangles are a
            // = 0.5 and b = 4.5, and since the line starts below zero the strip adds 4.5 - 0.5 =
            // 4.
            m_area += y0 < 0 ? b - a : a - b;
        }
    }
    SetStatistic(list, StatsArea, m_area, true);
}

// One pass from m_examined to the sample count read at its start. It holds m_lock only briefly, to
// copy or commit state, and reads the data and posts results without it. Leaving early keeps all
// finished chunks, except after a failed read of the input, which clears everything.
void ZDataStatsCalculation::CalculatePass()
{
    ZData::IDataRead* input = nullptr;
    ZData::IDataRead* companion = nullptr;
    SelectionState selections;
    QUuid selectionSetId;
    bool includePending = false;
    {
        std::unique_lock lock(m_lock);
        if (m_busy)
            return;
        if (m_stop || m_resetRequested || m_suspended) {
            // Here complete means that no more reading is due now, not that every value was
            // counted.
            m_complete = true;
            return;
        }
        if (m_input == nullptr)
            return;
        m_busy = true;
        input = m_input;
        companion = m_companion;
        selections = m_selections;
        selectionSetId = m_selectionSetId;
        includePending = m_includePending;
    }
    // Each way out after m_busy is raised must lower it again, or every later pass would return at
    // the busy test.
    const auto endPass = [this](bool complete) {
        std::unique_lock lock(m_lock);
        m_busy = false;
        m_complete = complete;
    };

    const bool ownSelection = selections.own;
    const bool live = IsLiveReader(input);
    unsigned n = input->GetSampleCount();
    const int inputType = StatsSourceTypeOf(input);
    // paired means that companion values take part as x for the area and, with a selection, in
    // choosing rows. independent means that the companion does not limit the sample count, though
    // its excluded rows are still left out. selectionApplies narrows the statistics to selected
    // rows.
    bool paired = false;
    bool independent = false;
    bool selectionApplies = ownSelection;
    ZData::IDataRead* partner = nullptr;
    if (companion != nullptr && companion->GetDataInfo() != nullptr) {
        partner = companion;
        if (inputType == ZDataSourceType::Time) {
            independent = true;
            paired = selectionApplies = selections.second;
        } else if (inputType == ZDataSourceType::Index) {
            independent = true;
            selectionApplies = ownSelection || selections.second;
            paired = selections.second;
        } else {
            // A pair needs both sides: 1000 values with 900 companion values are examined up to
            // 900.
            n = std::min(n, companion->GetSampleCount());
            paired = true;
            selectionApplies = ownSelection || (!selections.otherIsAxis && selections.other);
        }
    }
    {
        std::unique_lock lock(m_lock);
        m_target = n;
        if (n == ~0u) {
            // A sample count with all bits set ends the thread: Work sees m_stop after this pass
            // and returns. ClearStopAndSuspension must come before another start.
            m_stop = true;
            m_busy = false;
            return;
        }
        // Nothing was appended, so the result already posted stands. An empty input is let through
        // by the first test, so that it too gets a result posted once.
        if (m_examined != 0 && m_examined == n && !live) {
            m_busy = false;
            m_complete = true;
            return;
        }
    }

    // Kept from chunk to chunk: a data set fills them in place.
    QVector<ZDataValue> values;
    QVector<ZDataValue> others;
    for (;;) {
        unsigned start = 0;
        double counted = 0.0;
        QList<ZPhysicalQuantity> working;
        {
            std::shared_lock lock(m_lock);
            start = m_examined;
            counted = m_counted;
            working = m_statistics;
        }
        if (start >= n)
            break;
        if (ShouldLeave()) {
            endPass(true);
            return;
        }
        unsigned count = std::min(n - start, StatsChunkValues);
        if (input->GetDependentValues(start, count, values) != ZDataResultCode::NoError) {
            // Everything counted so far goes too: the next pass reads again
            // from the first value.
            ResetState();
            endPass(false);
            return;
        }
        count = std::min<unsigned>(count, static_cast<unsigned>(values.size()));
        if (count != 0 && (paired || independent)) {
            unsigned otherCount = count;
            if (partner->GetDependentValues(start, otherCount, others) != ZDataResultCode::NoError) {
                // The sums stay as they are and m_examined has not moved, so the next pass reads
                // this chunk again.
                endPass(false);
                return;
            }
            count = std::min<unsigned>(count, static_cast<unsigned>(others.size()));
        }
        // An empty read must leave the loop: m_examined would not advance, and the same start
        // would be read over and over.
        if (count == 0) {
            endPass(false);
            return;
        }

        {
            std::unique_lock lock(m_lock);
            // Cleared for each chunk, because the end of the pass posts only when m_complete is
            // still false.
            m_complete = false;
        }
        // The chunk works on copies of the running sums (the worker's
        // alone), kept only when it is done.
        Moments moments{working[ZDataStatsResult::Minimum].ToDouble(), working[ZDataStatsResult::Maximum].ToDouble(),
                        m_shift, m_mean, m_squaredDeviations, counted};
        const double countedBefore = counted;
        // A chunk left half done is read again from its start: the area goes
        // back to where it began, and so does the point it is measured from.
        const double savedArea = m_area;
        const ZDataValue savedPreviousX = m_previousX;
        const ZDataValue savedPreviousY = m_previousY;
        const int savedPreviousIndex = m_previousIndex;
        const ZDataValue* valueData = values.constData();
        const ZDataValue* otherData = paired || independent ? others.constData() : nullptr;
        const quint32 skipped = ZDataValue::Excluded | (includePending ? 0 : ZDataValue::Pending);
        // Decides rows for the paired case: with a selection, it is enough that either the value
        // or its companion is selected.
        const auto counts = [&](unsigned i) {
            const ZDataValue& value = valueData[i];
            const quint32 flags = value.GetAttributes();
            const quint32 otherFlags = otherData != nullptr ? otherData[i].GetAttributes() : 0;
            if (!StatsIsCounted(value, skipped) || (independent && (otherFlags & ZDataValue::Excluded)))
                return false;
            return !selectionApplies || (flags & ZDataValue::Selected) ||
                   (paired && (otherFlags & ZDataValue::Selected));
        };
        // The flags are looked at every few hundred values: often enough to
        // stop within microseconds, rarely enough to cost nothing. Without a
        // companion the values between two looks are summed without a call.
        for (unsigned run = 0; run < count; run += StatsFlagCheckInterval) {
            bool leave = false;
            bool newData = false;
            {
                std::shared_lock lock(m_lock);
                leave = m_stop || m_resetRequested || m_suspended;
                newData = m_newData;
            }
            // New data interrupts an input that is not live, so that the next pass starts with a
            // fresh sample count. A live input finishes its chunks and picks up the growth in a
            // later pass.
            if (leave || (newData && !live)) {
                m_area = savedArea;
                m_previousX = savedPreviousX;
                m_previousY = savedPreviousY;
                m_previousIndex = savedPreviousIndex;
                endPass(leave);
                return;
            }
            const unsigned runEnd = std::min(count, run + StatsFlagCheckInterval);
            if (!paired) {
                // Without a pair only the value's own selection counts.
                const quint32 required = selectionApplies ? ZDataValue::Selected : 0;
                if (independent)
                    moments.AddRun<true>(valueData, otherData, run, runEnd, skipped, required);
                else
                    moments.AddRun<false>(valueData, nullptr, run, runEnd, skipped, required);
                continue;
            }
            for (unsigned i = run; i < runEnd; ++i) {
                if (!counts(i))
                    continue;
                moments.Add(valueData[i].ToDouble());
                AddArea(working, otherData[i], valueData[i], static_cast<int>(start + i),
                        selectionApplies ? &selections : nullptr, selectionSetId);
                // Set only after AddArea has used the old point, and only for counted rows.
                m_previousY = valueData[i];
                m_previousX = otherData[i];
                m_previousIndex = static_cast<int>(start + i);
            }
        }
        counted = moments.count;
        // A chunk in which nothing counted leaves the list alone; otherwise a mean of 0 would be
        // written as defined before there was any value.
        if (counted != countedBefore)
            moments.WriteTo(working);
        m_shift = moments.shift;
        m_mean = moments.mean;
        m_squaredDeviations = moments.squaredDeviations;
        {
            // The examined position and the statistics change under one lock, so a reader does not
            // see a position ahead of its sums.
            std::unique_lock lock(m_lock);
            m_examined = start + count;
            for (int k = 0; k < working.size(); ++k) {
                m_statistics[k] = working[k];
                m_statistics[k].SetDefined(working[k].IsValid());
            }
            m_counted = static_cast<unsigned>(counted);
            SetStatistic(m_statistics, ZDataStatsResult::Total, counted, true);
        }
        if (live) {
            QList<ZPhysicalQuantity> copy;
            unsigned examined = 0;
            {
                std::shared_lock lock(m_lock);
                copy = m_statistics;
                examined = m_examined;
            }
            // Widened before multiplying: 50 million examined values times 100 exceeds 32 bits.
            // 10000 of 25000 gives 40.
            Post(copy, false, n == 0 ? 0 : static_cast<int>(static_cast<quint64>(examined) * 100 / n));
        }
    }

    QList<ZPhysicalQuantity> result;
    bool complete = false;
    {
        std::unique_lock lock(m_lock);
        // Reached with m_complete still set when no chunk was read since the last result, as when
        // polling a live input that has not grown; nothing is posted twice.
        if (m_examined != n || m_complete) {
            m_busy = false;
            return;
        }
        // A selection that matches no value makes every entry undefined, rather than showing
        // zeros. The examined count is written afterwards and so stays defined.
        if (selectionApplies && m_counted == 0) {
            for (ZPhysicalQuantity& entry : m_statistics)
                entry.SetDefined(false);
        }
        SetStatistic(m_statistics, StatsExamined, m_examined, true);
        m_complete = m_target == m_examined;
        complete = m_complete;
        result = m_statistics;
        m_busy = false;
    }
    // Posted from the copy after m_lock is released, since Post takes the lock itself.
    Post(result, complete, 100);
}
