/*
 * Brings the inputs of a bundle onto common rows, either by row number or by the values of a
 * master input. QueueChange puts changes in the queue and starts a timer; each tick runs
 * AlignStep, which takes the front record through CurrentChangeRecord, aligns its rows and
 * announces them. Alignment by value works in time slices and leaves an unfinished record at the
 * front for the next step, while ProcessPendingChanges and UpdateData run the same steps at once
 * without a practical time limit. The steps share m_lastAlignedIndex, m_lastReportedIndex and
 * m_alignmentIdle, which says that the current record needs no more walking.
 */
#include "core/threads/ProgressTask.h"
#include "core/threads/ZTimer.h"
#include "data/bundles/base/ZDataBundle.h"
#include "data/bundles/search/ZInterpolationSearch.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputCursor.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int ChunkRows = 10000;
constexpr int MaxChunks = 100;
constexpr unsigned Open = ZBundleChangeRecord::Open;
// The alignment by value looks at the slice clock after 1, 2, 4 ... rows
// and then every this many rows: reading the clock costs more than a row, and
// slow rows still end a slice soon after its budget. Aligned cells go to the
// inputs' reference caches at every look: storing them touches fresh pages of
// the caches' storage, a cost the clock must see, or the flush at the end of
// a slice overruns its budget.
constexpr unsigned MostRowsBetweenLooks = 256;
// The change kind of the complete alignment's chunks.
constexpr int CompleteAlignmentKind = 8;

// The input's value at v, or false when it cannot be computed there.
bool InterpolatedCell(ZDataInput& input, const ZDataValue& v, ZDataValue& cell)
{
    return InterpolateInputValue(cell, input, v) == ZDataResultCode::NoError && cell.IsValid();
}

// The input's cell at v from the rows its cursor holds, row being the first
// above v: what InterpolateInputValue answers, false when the cursor does not
// hold the rows for it. When the block holds the rows from the input's hint
// to the row found, valid and in order, the walk from the hint can only end
// between the row below and that row: the cell is taken from those two at
// once.
bool InterpolateFromCursor(ZDataInput& input, const ZDataValue& v, unsigned row, ZDataValue& cell)
{
    ZDataInputCursor& cursor = input.AlignmentCursor();
    const qint32 hint = input.GetInterpolationHint();
    ZDataValue first;
    // The test of row comes first because row - 1 is unsigned and would wrap at 0. A value below
    // the column's first one is extrapolated from rows 0 and 1, so the two rows around it do not
    // stand for it.
    if (row >= 1 && cursor.HoldsOrderedValidValues() && cursor.Holds(hint < 0 ? 0u : static_cast<unsigned>(hint)) &&
        cursor.Holds(row - 1) && cursor.Independent(row - 1) < v && cursor.ValuesAt(0, false, first) &&
        ZInterpolation::Compare(v.ToDouble(), first.ToDouble()) >= 0) {
        cell = ZInterpolation::InterpolatedBetween(v, cursor.Independent(row - 1), cursor.Dependent(row - 1),
                                                   cursor.Independent(row), cursor.Dependent(row));
        // The row below v is where the walk from the old hint would have ended, so the next call
        // starts from the same place either way.
        input.SetInterpolationHint(static_cast<qint32>(row - 1));
        return true;
    }
    // A row the cursor does not hold leaves the row to the reads.
    auto inHand = [&cursor](bool dependent) {
        return [&cursor, dependent](int index, ZDataValue& value) {
            return index >= 0 && cursor.ValuesAt(static_cast<unsigned>(index), dependent, value)
                       ? ZDataResultCode::NoError
                       : ZDataResultCode::InvalidIndex;
        };
    };
    // The walk moves a copy, so a failure leaves the input's own hint as it was for the reads that
    // take over.
    qint32 walked = hint;
    if (ZInterpolation::InterpolateRows(inHand(false), inHand(true), v, walked, cell) != ZDataResultCode::NoError)
        return false;
    input.SetInterpolationHint(walked);
    return true;
}

void FlushWriteCaches(const std::vector<std::unique_ptr<ZDataInput>>& inputs)
{
    for (const auto& input : inputs)
        input->FlushWriteCache();
}

// An input without an upstream counts as empty: as master it makes AlignByValue finish the record
// unwalked and UpdateData return early.
unsigned UpstreamCount(const ZDataInput& input)
{
    const ZDataAdapter* upstream = input.GetUpstream();
    return upstream != nullptr ? upstream->GetSampleCount() : 0;
}

}  // namespace

bool ZDataBundle::BlocksQueueing() const
{
    return m_updateSuspended || m_releasingInputs || m_updatePending || m_inputsDetached || m_frozen ||
           m_effectiveAlignmentMode == NoAlignment;
}

bool ZDataBundle::BlocksStepping() const
{
    // A change may still be queued while a step runs, for example by an event handler, but a
    // second step may not start inside the first.
    return BlocksQueueing() || m_aligning;
}

bool ZDataBundle::IsChangeTimerActive() const
{
    return m_changeTimer->QtTimer().isActive();
}

void ZDataBundle::StartChangeTimer()
{
    // A running timer is left alone, so a steady flow of changes does not keep restarting it.
    if (!IsChangeTimerActive())
        m_changeTimer->Start();
}

void ZDataBundle::OnChangeTimer(ZTimer&, ZTimerElapsedEventArgs&)
{
    AlignStep();
}

int ZDataBundle::GetAlignedCount() const
{
    // m_alignedCount moves with each slice, while the outputs of a burst are swapped only once its
    // frame is complete; the first input's sample count is answered instead.
    if (m_burstMode == 1 && !m_inputs.empty())
        return static_cast<int>(m_inputs.front()->GetSampleCount());
    return m_alignedCount;
}

void ZDataBundle::ComputeEffectiveAlignmentMode()
{
    m_effectiveAlignmentMode = m_alignmentMode;
    if (m_effectiveAlignmentMode == NoAlignment)
        return;
    if (m_burstMode != 1) {
        int count = 0;
        bool firstTimeColumnSkipped = false;
        for (const auto& input : m_inputs) {
            if (!input->IsTimeIndependent())
                continue;
            const ZData::IDataSource* source = input->GetDataSource();
            if (!firstTimeColumnSkipped && source != nullptr && source->GetDataSourceType() == ZDataSourceType::Time) {
                firstTimeColumnSkipped = true;
                continue;
            }
            ++count;
        }
        m_timeInputCount = count;
        // By-value alignment needs at least two time-dependent inputs besides the first time
        // column. One time column and one measurement count 1 and go by index; a second
        // measurement makes it 2 and the chosen mode stays.
        if (m_alignmentMode == ByIndex || count <= 1)
            m_effectiveAlignmentMode = ByIndex;
    }
    // This test also holds in burst mode 1, which skips the count above: a single input of
    // independent variable type 2 puts the whole bundle on alignment by index.
    if (m_effectiveAlignmentMode != ByIndex) {
        for (const auto& input : m_inputs) {
            ZData::IDataInfo* info = input->GetDataInfo();
            if (info != nullptr && info->GetIndependentVariableType() == 2) {
                m_effectiveAlignmentMode = ByIndex;
                break;
            }
        }
    }
}

void ZDataBundle::SelectMasterInput()
{
    // Stays null when rows are aligned by index, which needs no master.
    m_masterInput = nullptr;
    if (m_effectiveAlignmentMode == ByOwnIndependent) {
        m_masterInput = m_ownIndependentInput.get();
        return;
    }
    if (m_effectiveAlignmentMode != ByTimeInput)
        return;
    // The sources' trigger query and the data sets' start offsets are not
    // offered by the inputs yet: a live input is chosen by fewer samples, a
    // recorded one by its period.
    ZDataInput* live = nullptr;
    ZDataInput* periodic = nullptr;
    for (const auto& owned : m_inputs) {
        ZDataInput* input = owned.get();
        if (!input->HasTimeIndependentVariable())
            continue;
        // The search ends here at once, even if a live or periodic candidate was found before; the
        // order of the inputs therefore matters.
        if (!input->HasDataSetSource()) {
            m_masterInput = input;
            return;
        }
        if (input->IsLiveCapable()) {
            if (live == nullptr || input->GetSampleCount() < live->GetSampleCount())
                live = input;
        } else if (input->GetSamplePeriod() > 0.0) {
            // The longest period wins, and among equal periods the fewer samples. Of two inputs
            // with periods 0.1 and 0.5 the second becomes the master, so the bundle gets the
            // coarser rows.
            if (periodic == nullptr || input->GetSamplePeriod() > periodic->GetSamplePeriod() ||
                (input->GetSamplePeriod() == periodic->GetSamplePeriod() &&
                 input->GetSampleCount() < periodic->GetSampleCount()))
                periodic = input;
        } else {
            // A recorded input without a positive period cannot be compared by period and is taken
            // at once, like one without a data set.
            m_masterInput = input;
            return;
        }
    }
    // A recorded input with a period goes before any live one.
    m_masterInput = periodic != nullptr ? periodic : live;
}

void ZDataBundle::QueueChange(unsigned first, unsigned last, int kind, int subKind, unsigned limit, unsigned flags)
{
    // A change that arrives while queueing is blocked is dropped, not kept for later.
    if (BlocksQueueing())
        return;
    m_changeQueue.Queue(ZBundleChangeRecord::Make(first, last, kind, subKind, limit, flags));
    // AlignByValue finishes a record without walking it while this flag is set, so each new change
    // has to clear it.
    m_alignmentIdle = false;
    StartChangeTimer();
}

void ZDataBundle::CutBack(int row)
{
    // The row passed in is the last one kept, and -1 keeps none. The indexes only move down: with
    // m_lastAlignedIndex at 50, a cut to 80 leaves it there, and a cut to 20 makes m_alignedCount
    // 21.
    if (row == -1 || (m_lastReportedIndex != -1 && row < m_lastReportedIndex))
        m_lastReportedIndex = row;
    if (row == -1 || row < m_lastAlignedIndex)
        m_lastAlignedIndex = row;
    m_alignedCount = m_lastAlignedIndex + 1;
    for (const auto& input : m_inputs)
        input->TruncateOutput(row);
}

void ZDataBundle::Announce(int first, int last, int reason, const ZBundleChangeRecord& record)
{
    ZData::ZBundleDataChangedEventArgs args(first, last, m_lastAlignedIndex, reason, record.kind, record.subKind,
                                            (record.flags & ZBundleChangeRecord::IgnoreForCalculation) != 0);
    // Set just around the event, so that it does not carry over to the next announcement.
    m_currentChangeFlag = (record.flags & ZBundleChangeRecord::AnnounceAsCurrent) != 0;
    RaiseDataChanged(args);
    m_currentChangeFlag = false;
}

bool ZDataBundle::AnnouncesInBurst(const ZBundleChangeRecord& record) const
{
    // In burst mode 1 nothing is announced before the frame is complete, and after that changes of
    // kind 1 only with sub-kind 8.
    return m_burstMode != 1 || (m_frameComplete && (record.kind != 1 || record.subKind == 8));
}

void ZDataBundle::FinishRecord()
{
    // AlignByValue also calls this with an empty queue, where there is nothing to pop. The timer
    // keeps running as long as records remain, since its next tick steps the following one.
    if (!m_changeQueue.IsEmpty())
        m_changeQueue.PopFront();
    m_alignmentIdle = m_changeQueue.IsEmpty();
    if (m_changeQueue.IsEmpty())
        m_changeTimer->Stop();
    m_previewsReset = false;
}

ZBundleChangeRecord* ZDataBundle::CurrentChangeRecord()
{
    // Removals are carried out in full before any other record is handed out, so no step aligns
    // against rows that are about to go.
    while (!m_changeQueue.IsEmpty() && m_changeQueue.Front().IsRowsRemoved()) {
        ZBundleChangeRecord removal = m_changeQueue.Front();
        m_changeQueue.Front().done = 1;
        // A removal from row 30 keeps rows 0 to 29, so the cut goes to 29; a removal from row 0 or
        // from an open row keeps nothing.
        CutBack(removal.first == Open || removal.first == 0 ? -1 : static_cast<int>(removal.first) - 1);
        Announce(static_cast<int>(removal.first), static_cast<int>(removal.last),
                 ZData::ZBundleDataChangedEventArgs::RowsDropped, removal);
        FinishRecord();
    }
    if (m_changeQueue.IsEmpty())
        return nullptr;
    ZBundleChangeRecord& record = m_changeQueue.Front();
    // The preparations run once per record. Each flag is cleared as it is carried out, because
    // done stays 0 until an aligner takes the record, and AlignByIndex can ask for the record
    // twice before that.
    if (record.done == 0) {
        if ((record.flags & ZBundleChangeRecord::ReevaluatePreviews) != 0) {
            // The live previews are re-evaluated with the collection tracking.
            m_previewsReset = true;
            record.flags &= ~ZBundleChangeRecord::ReevaluatePreviews;
        }
        if ((record.flags & ZBundleChangeRecord::CutBack) != 0) {
            CutBack(record.limit == Open ? -1 : static_cast<int>(record.limit));
            record.flags &= ~ZBundleChangeRecord::CutBack;
            record.limit = Open;
        }
    }
    return &record;
}

int ZDataBundle::SwitchToAlignmentGroup()
{
    // A forced group 2 goes before a frame in progress. The switch lasts for the reading only:
    // both aligners apply the tracked group again before they return.
    const int group = m_forceDataGroup2 ? 2 : (m_frameInProgress ? 0 : 1);
    ApplyTrackedDataGroup(group);
    return group;
}

void ZDataBundle::AlignStep()
{
    if (BlocksStepping())
        return;
    // Event handlers and the after-alignment hook run inside the step; the flag makes an AlignStep
    // called from there return at once.
    m_aligning = true;
    const bool commonLength = m_commonLengthMode == 1;
    switch (m_effectiveAlignmentMode) {
    case ByIndex:
        AlignByIndex(commonLength);
        break;
    case ByOwnIndependent:
        AlignByValue(true, commonLength);
        break;
    case ByTimeInput:
        AlignByValue(false, commonLength);
        break;
    default:
        break;
    }
    m_aligning = false;
}

void ZDataBundle::AlignByIndex(bool commonLength)
{
    ZBundleChangeRecord* current = CurrentChangeRecord();
    if (current == nullptr)
        return;
    if (PlacePreviewsAfterKeptRows()) {
        // The previews' notices may have queued changes ahead of this one.
        current = CurrentChangeRecord();
        if (current == nullptr)
            return;
    }
    current->done = 1;
    // The copy keeps what this step announces, even if a handler queues a change that merges into
    // the queued record.
    const ZBundleChangeRecord record = *current;
    SwitchToAlignmentGroup();
    Range range;
    for (const auto& input : m_inputs) {
        const unsigned count = input->HasDataSetSource() ? input->GetSampleCount() : 0;
        // One input without rows leaves the whole bundle unaligned: range.complete turns false and
        // m_lastAlignedIndex becomes -1 below.
        if (count == 0) {
            range.complete = false;
            continue;
        }
        const int last = static_cast<int>(count) - 1;
        range.minimum = range.minimum == -1 ? last : std::min(range.minimum, last);
        range.maximum = std::max(range.maximum, last);
    }
    ApplyTrackedDataGroup(TrackedDataGroup());
    m_lastAlignedIndex = range.complete && !m_inputs.empty() ? range.minimum : -1;
    m_alignedCount = m_lastAlignedIndex + 1;
    // With common length each input ends at the shortest one's last row; otherwise each shows all
    // of its own samples.
    for (const auto& input : m_inputs)
        input->SetLastOutputIndex(commonLength ? m_lastAlignedIndex : static_cast<int>(input->GetSampleCount()) - 1);
    m_alignmentIdle = true;
    if ((record.flags & ZBundleChangeRecord::AfterAlignmentHook) != 0)
        AfterAlignment();
    // With inputs of 100, 80 and 120 samples, 80 rows are aligned; common length announces up to
    // row 79, otherwise the announcement runs to row 119.
    const int last = commonLength || !range.complete ? m_lastAlignedIndex : range.maximum;
    // The range starts no later than the shortest input's last row, because rows past it were
    // reported while that input had none there. With 119 reported and a minimum of 79 it starts at
    // 79, not at 120.
    const unsigned first =
        m_lastReportedIndex == -1
            ? 0u
            : std::min(static_cast<unsigned>(m_lastReportedIndex + 1), static_cast<unsigned>(range.minimum));
    if (last != -1 && first <= static_cast<unsigned>(last) && AnnouncesInBurst(record)) {
        Announce(static_cast<int>(first), last, ZData::ZBundleDataChangedEventArgs::RowsAligned, record);
        m_lastReportedIndex = last;
    }
    FinishRecord();
}

bool ZDataBundle::StoreComputedCell(ZDataInput& input, bool computed, bool commonLength, ZDataValue& cell,
                                    unsigned& writtenRows)
{
    // With common length a row needs a value from each aligned input, so nothing is stored and the
    // walk ends; the same row is tried again from a later record.
    if (!computed && commonLength) {
        m_alignmentIdle = true;
        return false;
    }
    if (!computed)
        cell = ZDataValue();
    // Without common length the walk goes on past this row and never comes
    // back to it: the cell stays empty, or the input's next cell would be
    // stored in this row.
    input.QueueWriteReference(cell, -1);
    ++writtenRows;
    return computed;
}

bool ZDataBundle::AlignInputRow(ZDataInput& input, const ZDataValue& v, bool emptyWhenMissing, bool commonLength,
                                unsigned e, unsigned& writtenRows)
{
    int row = -1;
    ZDataValue found;
    const ZDataResultCode code = input.FindIndexForValue(v, row, found);
    if (code != ZDataResultCode::ValueNotFound) {
        // An output can already reach past this row: with 40 rows written, row 35 stores nothing
        // and still counts as complete. A read that failed for another reason than a missing value
        // stores an empty cell, so the rows after it keep their places.
        if (e >= writtenRows) {
            input.QueueWriteReference(code == ZDataResultCode::NoError ? found : ZDataValue(),
                                      code == ZDataResultCode::NoError ? row : -1);
            ++writtenRows;
        }
        return true;
    }
    ZDataValue lastValue;
    // Past the input's last value there is nothing to interpolate towards yet. No cell is stored,
    // so the row stays open for when more samples arrive.
    if (input.GetLastIndependentValue(lastValue) != ZDataResultCode::NoError || !lastValue.IsValid() ||
        v.GetStoredValue() > lastValue.GetStoredValue() + m_valueTolerance)
        return false;
    if (e >= writtenRows) {
        ZDataValue cell;
        // When missing values are left empty, the empty cell counts as computed and the row as
        // complete.
        const bool interpolated = emptyWhenMissing || InterpolatedCell(input, v, cell);
        return StoreComputedCell(input, interpolated, commonLength, cell, writtenRows);
    }
    return true;
}

void ZDataBundle::PrepareValueWalk(int group)
{
    m_stepInputs.resize(m_inputs.size());
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        ZDataInput& input = *m_inputs[i];
        StepInput& step = m_stepInputs[i];
        step.aligned = input.HasDataSetSource() && input.IsTimeAligned();
        // The last value is read once per step and kept, instead of once for each row that needs
        // it.
        step.lastKnown = step.aligned && input.HasOrderedAxis() &&
                         input.GetLastIndependentValue(step.last) == ZDataResultCode::NoError && step.last.IsValid();
        // A run never spans more rows than lie between two looks at the clock, so this room is
        // enough for any run.
        step.run.Reserve(MostRowsBetweenLooks);
    }
    for (const auto& owned : m_inputs) {
        ZDataInputCursor& cursor = owned->AlignmentCursor();
        // A cursor that already reads through the same upstream and group keeps its rows from one
        // slice to the next.
        if (!cursor.ReadsThrough(owned->GetUpstream(), group))
            cursor.Reset(owned->GetUpstream(), group);
    }
    // The bundle's own independent input can be the master and is not among m_inputs, so its
    // cursor is prepared here. For a master that is among them the test finds nothing left to do.
    if (m_masterInput != nullptr && !m_masterInput->AlignmentCursor().ReadsThrough(m_masterInput->GetUpstream(), group))
        m_masterInput->AlignmentCursor().Reset(m_masterInput->GetUpstream(), group);
}

ZDataResultCode ZDataBundle::ReadMasterValue(unsigned e, ZDataValue& v)
{
    ZDataInputCursor& cursor = m_masterInput->AlignmentCursor();
    // The cursor serves only an ordered axis; otherwise, or when it cannot reach the row, the
    // input itself reads the value and supplies the result code.
    if (m_masterInput->HasOrderedAxis() && cursor.Reach(e)) {
        v = cursor.Independent(e);
        return ZDataResultCode::NoError;
    }
    return m_masterInput->ReadIndependentValueAtIndex(static_cast<int>(e), v);
}

bool ZDataBundle::AlignInputRowFromCursor(std::size_t i, const ZDataValue& v, bool emptyWhenMissing,
                                          bool commonLength, unsigned e, unsigned& writtenRows, bool& complete)
{
    ZDataInput& input = *m_inputs[i];
    ZDataInputCursor& cursor = input.AlignmentCursor();
    unsigned row = 0;
    // The return value says whether the cursor settled the row, and complete whether the input has
    // its cell. Each false return comes before anything is stored, so AlignInputRow can do the row
    // from the start.
    if (!input.HasOrderedAxis() || !cursor.Locate(v, row))
        return false;
    // Locate gives the first row not below v, so one that is not above it lies exactly at v and is
    // stored as a reference.
    if (!(cursor.Independent(row) > v)) {
        if (e >= writtenRows) {
            input.QueueWriteReference(cursor.Dependent(row), static_cast<int>(row));
            ++writtenRows;
        }
        complete = true;
        return true;
    }
    const StepInput& step = m_stepInputs[i];
    // This is the same limit as in AlignInputRow, which takes over and decides when the last value
    // is unknown or v lies beyond it.
    if (!step.lastKnown || v.GetStoredValue() > step.last.GetStoredValue() + m_valueTolerance)
        return false;
    if (e < writtenRows) {
        complete = true;
        return true;
    }
    ZDataValue cell;
    bool interpolated = true;
    if (!emptyWhenMissing) {
        if (!InterpolateFromCursor(input, v, row, cell))
            return false;
        // An invalid result is treated as a missing value: it ends the walk with common length and
        // becomes an empty cell without it.
        interpolated = cell.IsValid();
    }
    complete = StoreComputedCell(input, interpolated, commonLength, cell, writtenRows);
    return true;
}

unsigned ZDataBundle::AlignRunFromCursors(unsigned e, unsigned rows, bool emptyWhenMissing,
                                          std::vector<unsigned>& written)
{
    ZDataInputCursor& masterCursor = m_masterInput->AlignmentCursor();
    if (!m_masterInput->HasOrderedAxis() || !masterCursor.Reach(e) || !masterCursor.HoldsOrderedValidValues())
        return 0;
    const ZDataInputCursor::HeldRows master = masterCursor.Held();
    // The run ends with the master's block: for a block of 500 rows from row 1000 and e at 1400,
    // at most 100 rows are taken, starting 400 values into the block.
    rows = std::min(rows, master.start + static_cast<unsigned>(master.count) - e);
    const ZDataValue* const times = master.independent + (e - master.start);
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        // An input behind or ahead of the walk stores its cells elsewhere.
        if (m_stepInputs[i].aligned && written[i] != e)
            return 0;
    }
    auto limitsOf = [this, emptyWhenMissing](const StepInput& step) {
        return ZAlignedRunWalk::Limits{emptyWhenMissing, step.lastKnown,
                                       step.last.GetStoredValue() + m_valueTolerance};
    };
    // Each input can only shorten the run for those after it. If the first decides 200 rows and
    // the second 120, the first is walked again for 120 below. Walk changes no input, so giving up
    // at 0 rows leaves nothing to undo.
    for (std::size_t i = 0; i < m_inputs.size() && rows > 0; ++i) {
        StepInput& step = m_stepInputs[i];
        if (step.aligned)
            rows = step.run.Walk(*m_inputs[i], times, rows, limitsOf(step));
    }
    if (rows == 0)
        return 0;
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        StepInput& step = m_stepInputs[i];
        if (!step.aligned)
            continue;
        // A later input decided fewer rows: this one's walk ends with them.
        if (step.run.RowsDecided() > rows)
            step.run.Walk(*m_inputs[i], times, rows, limitsOf(step));
        // Committing waits until the number of rows is final, so the outputs of all aligned inputs
        // grow by the same amount.
        step.run.Commit(*m_inputs[i]);
        written[i] += rows;
    }
    return rows;
}

void ZDataBundle::AlignByValue(bool emptyWhenMissing, bool commonLength)
{
    // Without a master the record could never be aligned, so it is dropped instead of coming back
    // at each tick.
    if (m_masterInput == nullptr || m_changeQueue.IsEmpty()) {
        FinishRecord();
        return;
    }
    ZBundleChangeRecord* current = CurrentChangeRecord();
    if (current == nullptr)
        return;
    const int group = SwitchToAlignmentGroup();
    const unsigned masterCount = UpstreamCount(*m_masterInput);
    if (masterCount == 0)
        m_alignmentIdle = true;
    // For an empty master this wraps to the largest unsigned value; the test of masterCount below
    // keeps it from being walked.
    unsigned lastMaster = masterCount - 1;
    if (current->kind == CompleteAlignmentKind)
        lastMaster = current->last;
    unsigned start = current->first;
    // Common length allows no gap: if rows up to 39 are aligned and the change begins at row 50,
    // the walk starts at 40.
    if (commonLength)
        start = std::min(start, static_cast<unsigned>(m_lastAlignedIndex + 1));
    // A chunk of the complete alignment asks for its rows to be aligned; a
    // record queued before it may have aligned them already. Walking them
    // again would change nothing but bring LastAlignedIndex back to the
    // chunk's end, so that every later chunk walked its rows once more.
    if (current->kind == CompleteAlignmentKind)
        start = std::max(start, static_cast<unsigned>(m_lastAlignedIndex + 1));
    if (m_alignmentIdle || lastMaster < start || masterCount == 0) {
        // The flags are copied first because FinishRecord pops the record that current points to.
        const unsigned flags = current->flags;
        FinishRecord();
        if ((flags & ZBundleChangeRecord::AfterAlignmentHook) != 0)
            AfterAlignment();
        ApplyTrackedDataGroup(TrackedDataGroup());
        return;
    }
    current->done = 1;
    const ZBundleChangeRecord record = *current;
    m_alignmentIdle = false;
    std::vector<unsigned> written;
    written.reserve(m_inputs.size());
    // The number of cells each output already has; a cell is stored only for a row at or past it.
    for (const auto& input : m_inputs)
        written.push_back(input->GetOutputRowCount());
    // The clock starts before the preparation, so that the reads made there count towards the
    // slice.
    m_sliceClock->Start();
    PrepareValueWalk(group);
    unsigned e = start;
    unsigned nextLook = start;
    ZDataValue v;
    while (!m_alignmentIdle) {
        // Runs stop at nextLook at the latest and single rows advance by one, so this equality
        // cannot be stepped over.
        if (e == nextLook) {
            FlushWriteCaches(m_inputs);
            if (m_sliceClock->ElapsedMilliseconds() >= m_sliceBudget)
                break;
            nextLook = e + std::clamp(e - start, 1u, MostRowsBetweenLooks);
        }
        // The rows up to the next look, or to the last one.
        const unsigned rows = std::min(nextLook - 1, lastMaster) - e + 1;
        // A run counts only rows that each aligned input completed, so its last row becomes the
        // last aligned one. Zero means the block does not decide row e, which is then aligned
        // alone below.
        if (const unsigned run = AlignRunFromCursors(e, rows, emptyWhenMissing, written)) {
            e += run;
            m_lastAlignedIndex = static_cast<int>(e - 1);
            if (e > lastMaster)
                m_alignmentIdle = true;
            continue;
        }
        const ZDataResultCode code = ReadMasterValue(e, v);
        if (code != ZDataResultCode::NoError) {
            // An invalid index is the ordinary end of the master's rows and is not logged; each
            // error ends the walk.
            if (code != ZDataResultCode::InvalidIndex)
                qDebug().noquote() << QStringLiteral("Error getting data from Time Measurement: %1")
                                          .arg(static_cast<quint32>(code));
            m_alignmentIdle = true;
            break;
        }
        bool complete = true;
        for (std::size_t i = 0; i < m_inputs.size(); ++i) {
            if (!m_stepInputs[i].aligned)
                continue;
            ZDataInput& input = *m_inputs[i];
            bool inputComplete = false;
            if (!AlignInputRowFromCursor(i, v, emptyWhenMissing, commonLength, e, written[i], inputComplete))
                inputComplete = AlignInputRow(input, v, emptyWhenMissing, commonLength, e, written[i]);
            if (!inputComplete) {
                complete = false;
                // The flag was set by StoreComputedCell under common length; the remaining inputs
                // need no cell for a row that cannot be completed.
                if (m_alignmentIdle)
                    break;
            }
        }
        // Without common length the walk goes on past an incomplete row, and a later complete row
        // moves the index beyond it. With common length the first incomplete row ends the walk.
        if (complete)
            m_lastAlignedIndex = static_cast<int>(e);
        else if (commonLength)
            m_alignmentIdle = true;
        ++e;
        if (e > lastMaster)
            m_alignmentIdle = true;
    }
    m_sliceClock->Stop();
    // With common length the range to announce ends at the last complete row, otherwise at the
    // furthest row written for any input.
    int lastRow = commonLength ? m_lastAlignedIndex : -1;
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        ZDataInput& input = *m_inputs[i];
        // A walk that ends between two looks still has cells in the write caches.
        input.FlushWriteCache();
        const int limit = commonLength ? m_lastAlignedIndex : static_cast<int>(written[i]) - 1;
        input.SetLastOutputIndex(limit);
        if (!commonLength)
            lastRow = std::max(lastRow, limit);
    }
    m_alignedCount = m_lastAlignedIndex + 1;
    if (m_alignmentIdle) {
        // The buffers are swapped before the hook and the announcement, so both find the finished
        // frame in place.
        if (m_burstMode == 1 && m_frameComplete) {
            for (const auto& input : m_inputs)
                input->SwapOutputBuffers();
        }
        if ((record.flags & ZBundleChangeRecord::AfterAlignmentHook) != 0)
            AfterAlignment();
        // A finished record brings a grown budget down again, to 50 if it had passed 100 and to 10
        // otherwise.
        m_sliceBudget = m_sliceBudget > 100.0 ? 50.0 : 10.0;
    } else {
        // The record stays at the front and resumes at its first open row: after the last complete
        // one with common length, otherwise at the row where the clock stopped the walk.
        m_changeQueue.Front().first = commonLength ? static_cast<unsigned>(m_lastAlignedIndex + 1) : e;
        // A slice that brought fewer than 100 rows gets more time next: from 10 the budget goes to
        // 20, 40, 80 and 160 milliseconds, then grows by 10 at a time.
        if (static_cast<long long>(lastRow) - static_cast<long long>(start) + 1 < 100)
            m_sliceBudget = m_sliceBudget < 100.0 ? m_sliceBudget * 2.0 : m_sliceBudget + 10.0;
    }
    if (lastRow != -1 && (m_lastReportedIndex == -1 || lastRow > m_lastReportedIndex) && AnnouncesInBurst(record)) {
        Announce(static_cast<int>(start), lastRow,
                 m_burstMode == 1 ? ZData::ZBundleDataChangedEventArgs::RowsAlignedInBurst
                                  : ZData::ZBundleDataChangedEventArgs::RowsAligned,
                 record);
        m_lastReportedIndex = lastRow;
    }
    if (m_alignmentIdle)
        FinishRecord();
    ApplyTrackedDataGroup(TrackedDataGroup());
}

ZDataBundle::AlignmentMark ZDataBundle::CurrentAlignmentMark()
{
    // Holds what a step can move: the queue's length, its front record and both indexes. Two equal
    // marks around a step show that it got nowhere.
    AlignmentMark mark;
    mark.queued = m_changeQueue.Size();
    if (!m_changeQueue.IsEmpty())
        mark.front = m_changeQueue.Front();
    mark.lastAligned = m_lastAlignedIndex;
    mark.lastReported = m_lastReportedIndex;
    return mark;
}

void ZDataBundle::RunStepsUnbounded()
{
    // AlignByValue changes the budget as it finishes records, so the caller's value is saved here
    // and put back at the end.
    const double budget = m_sliceBudget;
    // At a billion milliseconds a slice does not end by the clock in practice, so one step can
    // walk a whole record.
    m_sliceBudget = 1e9;
    m_alignmentIdle = false;
    while (!m_alignmentIdle && !m_changeQueue.IsEmpty()) {
        // Called from inside a running step, AlignStep returns at once and the marks stay equal,
        // which ends this loop instead of letting it spin.
        const AlignmentMark before = CurrentAlignmentMark();
        AlignStep();
        if (m_alignmentIdle || !(CurrentAlignmentMark() == before))
            continue;
        qWarning().noquote() << QStringLiteral("ZDataBundle::RunStepsUnbounded: alignment mode %1 makes no progress, "
                                               "%2 pending changes are not aligned")
                                    .arg(m_effectiveAlignmentMode)
                                    .arg(m_changeQueue.Size());
        // A step still running below this call finishes its own record;
        // otherwise the records could only be stepped on for ever.
        if (!m_aligning) {
            m_changeQueue.Clear();
            m_changeTimer->Stop();
        }
        break;
    }
    m_alignmentIdle = m_changeQueue.IsEmpty() || m_alignmentIdle;
    m_sliceBudget = budget;
}

void ZDataBundle::ProcessPendingChanges()
{
    // The waiting records are stepped right here, so no tick is needed for them.
    m_changeTimer->Stop();
    if (m_updatePending || m_updateSuspended || m_releasingInputs || m_effectiveAlignmentMode == NoAlignment)
        return;
    RunStepsUnbounded();
}

void ZDataBundle::MarkInputsAlignedByValue()
{
    const bool byValue = m_effectiveAlignmentMode == ByOwnIndependent || m_effectiveAlignmentMode == ByTimeInput ||
                         m_burstMode == 1;
    for (const auto& input : m_inputs) {
        const ZData::IDataSource* source = input->GetDataSource();
        // An input without a data source counts as a measurement too.
        const bool measurement = source == nullptr || input->IsSourceMeasurement() != nullptr;
        input->SetTimeAligned(byValue && measurement && input->IsTimeIndependent());
    }
}

double ZDataBundle::MasterStartOffset() const
{
    // The data sets' start offsets are not offered by the inputs yet.
    return m_masterInput != nullptr || m_ownIndependentInput != nullptr ? 0.0 : 1.0;
}

void ZDataBundle::ResetAlignment(int kind, int subKind, bool reportDropped)
{
    if (m_updateSuspended || m_releasingInputs || m_updatePending || m_frozen ||
        m_effectiveAlignmentMode == NoAlignment)
        return;
    // Taken before the reset below sets the count to 0, because the drop notice reports it.
    const int dropped = m_alignedCount;
    int last = -1;
    if (reportDropped && dropped > 0) {
        last = dropped - 1;
        // Without common length the longer inputs showed rows past the aligned ones. With 80
        // aligned rows and a longest input of 120 samples, the notice covers rows 0 to 119.
        if (m_commonLengthMode != 1) {
            for (const auto& input : m_inputs)
                last = std::max(last, static_cast<int>(input->GetSampleCount()) - 1);
        }
    }
    m_alignedCount = 0;
    m_lastReportedIndex = m_lastAlignedIndex = -1;
    m_alignmentIdle = false;
    // The order matters: marking the inputs, choosing their caches and selecting the master all
    // depend on the effective mode, and the caches also on the marks.
    ComputeEffectiveAlignmentMode();
    MarkInputsAlignedByValue();
    const bool byValue = m_effectiveAlignmentMode == ByOwnIndependent || m_effectiveAlignmentMode == ByTimeInput;
    for (const auto& input : m_inputs) {
        // The interpolation worker must not scan an output being replaced.
        StopInterpolationReading(*input);
        // Only a burst being collected fills one output while the other shows.
        if (byValue && input->IsTimeAligned())
            input->EnsureReferenceCache(m_burstMode == 1 && m_collectionState.state != 0);
        else if (input->HasOutput())
            input->ReleaseReferenceCache();
        // The old hint points into rows located before the reset; -1 makes the next interpolation
        // start without one.
        input->SetInterpolationHint(-1);
    }
    SelectMasterInput();
    if (AlignmentReset.HandlerCount() > 0) {
        ZAlignmentResetEventArgs args(MasterStartOffset());
        AlignmentReset.Raise(*this, args);
    }
    // Raised after the state is reset and before the new change is queued, so handlers meet an
    // empty alignment. Kind 1 with sub-kind 4 is the pair that also marks removed rows in the
    // queue.
    if (reportDropped && last != -1) {
        ZData::ZBundleDataChangedEventArgs args(0, last, dropped, ZData::ZBundleDataChangedEventArgs::RowsDropped, 1,
                                                4, false);
        RaiseDataChanged(args);
    }
    m_sliceBudget = 10.0;
    if (kind != 0)
        QueueChange(0, Open, kind, subKind, Open, 0);
    else
        m_alignmentIdle = m_changeQueue.IsEmpty();
}

bool ZDataBundle::IsMasterTimeBased() const
{
    return m_masterInput != nullptr && m_masterInput->HasTimeIndependentVariable();
}

void ZDataBundle::UpdateData(int limit, bool showProgress)
{
    if (m_masterInput == nullptr)
        SelectMasterInput();
    if (m_inputs.empty())
        return;
    unsigned total = std::numeric_limits<unsigned>::max();
    // The master's rows set the end unless common length, or a bundle without a master, limits it
    // to the shortest input.
    if (m_masterInput != nullptr && m_commonLengthMode != 1) {
        total = UpstreamCount(*m_masterInput);
    } else {
        for (const auto& input : m_inputs)
            total = std::min(total, UpstreamCount(*input));
    }
    // A negative limit means no limit.
    if (limit >= 0)
        total = std::min(total, static_cast<unsigned>(limit));
    if (total == 0)
        return;
    m_updateCancelRequested = false;
    const bool progress = showProgress && total >= static_cast<unsigned>(ChunkRows);
    unsigned chunk = ChunkRows;
    unsigned chunks = total / ChunkRows;
    // Large totals get longer chunks instead of more of them: 250000 rows make 25 chunks of 10000,
    // while 2500000 rows make 100 chunks of 25000.
    if (chunks > MaxChunks) {
        chunks = MaxChunks;
        chunk = total / MaxChunks;
    }
    // One step is added for the start and one for a remainder: 250000 rows give 26 steps, 255000
    // rows give 27.
    const int steps = static_cast<int>(total == chunks * chunk ? chunks + 1 : chunks + 2);
    ProgressTask task(steps);
    auto report = [&](int phase, int value) {
        ZData::ZProgressEventArgs args(phase, value);
        RaiseProgress(args);
    };
    if (progress) {
        task.Begin();
        report(ZData::ZProgressEventArgs::Begin, steps);
        report(ZData::ZProgressEventArgs::StepCount, steps);
        report(ZData::ZProgressEventArgs::StepDone, 1);
    }
    // Becomes the earliest of the time inputs' last values; it stays infinite, and so stops
    // nothing, when none can be read.
    double reference = std::numeric_limits<double>::infinity();
    const bool masterTimeBased = IsMasterTimeBased();
    if (masterTimeBased) {
        for (const auto& input : m_inputs) {
            ZDataValue last;
            if (input->HasTimeIndependentVariable() && input->GetLastIndependentValue(last) == ZDataResultCode::NoError &&
                last.IsValid())
                reference = std::min(reference, last.GetStoredValue());
        }
    }
    const bool common = m_commonLengthMode == 1;
    unsigned start = common ? static_cast<unsigned>(m_lastAlignedIndex + 1) : static_cast<unsigned>(m_lastReportedIndex + 1);
    // Its own stop flag: the end of the rows is not a row that could still be
    // aligned, so a one-row bundle aligns its row too.
    bool stop = false;
    while (!stop && start < total) {
        const unsigned end = std::min(total - 1, start + chunk - 1);
        QueueChange(start, end, CompleteAlignmentKind, 0, Open, 0);
        // QueueChange started the timer, but the chunk is aligned right here.
        m_changeTimer->Stop();
        if (!(m_updatePending || m_updateSuspended || m_releasingInputs || m_effectiveAlignmentMode == NoAlignment))
            RunStepsUnbounded();
        const int reached = common ? m_lastAlignedIndex : m_lastReportedIndex;
        // With no row reached at all, next becomes the total and the loop ends.
        const unsigned next = reached == -1 ? total : static_cast<unsigned>(reached + 1);
        if (next <= start)
            stop = true;  // no row was added: nothing more can be aligned now
        start = next;
        // Beyond the reference at least one time input has no data, so common length can get no
        // further. With inputs ending at 10.0 and 8.5, a master value of 8.6 stops the update.
        if (!stop && common && start < total && masterTimeBased) {
            ZDataValue value;
            if (m_masterInput->ReadIndependentValueAtIndex(static_cast<int>(start), value) != ZDataResultCode::NoError ||
                !value.IsPresent() || value.GetStoredValue() > reference)
                stop = true;
        }
        if (progress) {
            task.Step();
            report(ZData::ZProgressEventArgs::StepDone, 1);
        }
        // The exchange reads and clears the request in one operation. It is looked at between
        // chunks, so a chunk already begun is still completed.
        if (m_updateCancelRequested.exchange(false)) {
            qDebug().noquote() << QStringLiteral("ZDataBundle::UpdateData: CompleteAlignment canceled");
            break;
        }
    }
    // Also reached after a cancellation or an early stop, so a progress display that was begun is
    // closed.
    if (progress) {
        task.End();
        report(ZData::ZProgressEventArgs::End, 0);
    }
}
