/*
 * Fills the column's own data sets with independent values gathered from the associated data sets.
 * There are two ways in: UpdateDataSet brings a whole set up to date by writing to it directly,
 * while MergeAssociatedRange takes in one changed index range, mostly through the set's write
 * window (DataSetCache). Both choose a path by run mode, group type and storage kind: rows copied
 * or appended as they come, an evenly spaced span that is only stretched, or a sorted union.
 * Because both can touch the same set, UpdateDataSet flushes the window before it starts and
 * resets it once the set has been rewritten. Failures to read or write values in bulk are logged,
 * and only the incremental path hands them back to its caller.
 */
#include "data/measurements/independent/ZIndependentMeasurement.h"

#include "data/datasets/ZDataSet.h"
#include "data/measurements/independent/IndependentValueMerge.h"

#include <QtCore/QDebug>
#include <QtCore/QVector>

#include <algorithm>

namespace {

// Compared with GetRunMode(); sets in this mode skip the interval and union paths.
constexpr int kModeWithoutTimeBase = 2;

QString ErrorText(ZDataResultCode result)
{
    return QStringLiteral("%1(%2)").arg(ZDataResultCodeName(result)).arg(static_cast<quint32>(result));
}

bool IsPending(const ZDataValue& value)
{
    return (value.GetFlags() & ZDataValue::Pending) != 0;
}

// The first and last independent value of a set that holds values.
bool ReadEnds(const ZDataSet& set, ZDataValue& first, ZDataValue& last)
{
    // The count is tested first because count - 1 would wrap around for an empty set.
    const unsigned count = set.GetSampleCount();
    return count > 0 && set.GetIndependentValue(0, first) == ZDataResultCode::NoError &&
           set.GetIndependentValue(count - 1, last) == ZDataResultCode::NoError;
}

// Copies count independent values of source from index first into target
// at the same indices, as both independent and dependent values.
ZDataResultCode CopyBlocks(const ZDataSet& source, ZDataSet& target, unsigned first, unsigned count, bool truncate)
{
    QVector<ZDataValue> block;
    // With 250,000 values the loop copies blocks of 100,000, 100,000 and 50,000. A failure returns
    // at once and leaves the blocks already written in target.
    for (unsigned done = 0; done < count;) {
        unsigned n = std::min(ZIndependentMeasurement::BlockSize, count - done);
        ZDataResultCode result = source.GetIndependentValues(first + done, n, block);
        // n is at least 1 before the read, so a 0 here comes from the read itself. It has to
        // become an error, since done would otherwise never advance and the loop would not end.
        if (result == ZDataResultCode::NoError && n == 0)
            result = ZDataResultCode::InvalidIndex;
        // Truncation is asked for with the last block only; earlier blocks leave the rows behind
        // them alone.
        if (result == ZDataResultCode::NoError)
            result = target.WriteValues(first + done, block, block, truncate && done + n >= count, true);
        if (result != ZDataResultCode::NoError)
            return result;
        done += n;
    }
    return ZDataResultCode::NoError;
}

}  // namespace

// The empty fromValue asks for everything. For the live data set of a column without a master,
// UpdateDataSet returns before it fills anything.
void ZIndependentMeasurement::RefillDataSet(const QUuid& id)
{
    ZDataSet* set = GetDataSetByID(id);
    if (set == nullptr)
        return;
    set->DeleteAll();
    UpdateDataSet(set, ZDataValue());
}

// A recorded set is built from the associated sets that share its id. The live set has an id of
// its own, so it uses the set each association follows; associations that follow every data set
// add nothing to it. The result keeps the order of the associations and may be empty.
std::vector<ZDataSet*> ZIndependentMeasurement::WorkSets(const ZDataSet& set) const
{
    std::vector<ZDataSet*> work;
    const bool live = IsLiveDataSet(&set);
    for (const auto& association : m_associations) {
        ZDataSet* source = nullptr;
        if (!live) {
            source = association->GetSourceDataSetByID(set.GetDataSetID());
        } else if (!association->GetDataSetID().isNull()) {
            source = association->GetSourceDataSetByID(association->GetDataSetID());
            // A followed set of another independent variable type is dropped, as its values cannot
            // be mixed with this column's.
            if (source != nullptr && source->GetIndependentVariableType() != GetIndependentVariableType())
                source = nullptr;
        }
        if (source != nullptr)
            work.push_back(source);
    }
    return work;
}

void ZIndependentMeasurement::UpdateDataSet(ZDataSet* set, const ZDataValue& fromValue)
{
    if (set == nullptr)
        return;
    // Values still waiting in the window must reach the set first, because the fills below read
    // and write the set itself and not the window.
    DataSetCache* cache = FindDataSetCache(set->GetDataSetID());
    if (cache != nullptr)
        cache->Flush();
    const bool live = IsLiveDataSet(set);
    // Only a column with a master rebuilds its live data set here; otherwise the set is left as it
    // is after the flush.
    if (live && m_master == nullptr)
        return;
    // Readers see the set as updating while it is rebuilt, unless a replay
    // clock already drives what they see.
    const bool raisesTimerFlag = !IsReplayTimerAttached() && !set->IsMonitoring();
    // Remembering whether the flag was raised here matters at the end: a flag that was already
    // set, or a replay timer that is attached, must not be disturbed.
    if (raisesTimerFlag)
        set->SetMonitoring(true);
    const std::vector<ZDataSet*> work = WorkSets(*set);
    // These sets follow the driver row by row. The live set takes its mode from its single work
    // set, so with two or more work sets only its own run mode or group type can lead here.
    const bool copiesDriver = set->GetRunMode() == kModeWithoutTimeBase ||
                              (live && work.size() == 1 && work.front()->GetRunMode() == kModeWithoutTimeBase) ||
                              set->GetDataGroupType() == CreatedGroupType;
    if (copiesDriver) {
        CopyDriver(*set);
    } else if (set->HasUniformIndependentInterval()) {
        // Evenly spaced storage needs only its two ends, so fromValue plays no part on this path.
        UpdateIntervalSet(*set, work);
    } else {
        // While the recording is changing, the old rows go first, so that the union below starts
        // from an empty set. Without any work set an explicit set is otherwise left unchanged.
        if (IsChangingRecording())
            set->DeleteAll();
        if (work.size() == 1)
            CopySingleWorkSet(*set, *work.front(), fromValue);
        else if (work.size() > 1)
            FillDataSet(*set, work, fromValue);
    }
    if (raisesTimerFlag)
        set->SetMonitoring(false);
    // The fills went past the window, so its count and last value no longer match the set until it
    // is reset.
    if (cache != nullptr)
        cache->ResetToDataSet();
}

// The first association marked as driver decides alone. If its data set cannot be found, the own
// set stays untouched; if that set is empty, the own set is emptied too. The copy always runs from
// row 0 and truncates at the end, so a driver that has become shorter is followed as well.
void ZIndependentMeasurement::CopyDriver(ZDataSet& set) const
{
    const bool live = IsLiveDataSet(&set);
    for (const auto& association : m_associations) {
        if (!association->IsDriver())
            continue;
        const ZDataSet* source =
            association->GetSourceDataSetByID(live ? association->GetDataSetID() : set.GetDataSetID());
        if (source == nullptr)
            return;
        const unsigned count = source->GetSampleCount();
        if (count == 0) {
            set.DeleteAll();
            return;
        }
        const ZDataResultCode result = CopyBlocks(*source, set, 0, count, true);
        if (result != ZDataResultCode::NoError)
            qWarning().noquote() << QStringLiteral(
                                        "ZIndependentMeasurement::UpdateDataSet: Error reading data set from one and "
                                        "only association's set, error = %1")
                                        .arg(ErrorText(result));
        return;
    }
}

// Finds the span that covers all work sets and stores just that: inputs running 0 to 10 and 2 to
// 15 give 0 to 15. Empty or unreadable inputs are skipped, and ends that differ by no more than
// the merge tolerance keep the value met first.
void ZIndependentMeasurement::UpdateIntervalSet(ZDataSet& set, const std::vector<ZDataSet*>& work) const
{
    bool found = false;
    ZDataValue minimum;
    ZDataValue maximum;
    for (const ZDataSet* source : work) {
        ZDataValue first;
        ZDataValue last;
        if (!ReadEnds(*source, first, last))
            continue;
        if (!found || first.ToDouble() < minimum.ToDouble() - m_mergeTolerance)
            minimum = first;
        if (!found || last.ToDouble() > maximum.ToDouble() + m_mergeTolerance)
            maximum = last;
        found = true;
    }
    if (!found || minimum.ToDouble() > maximum.ToDouble() + m_mergeTolerance) {
        set.DeleteAll();
        return;
    }
    ZDataValue ownFirst;
    // If the set already starts at the minimum, only its end has to move. A new start, an empty
    // set or a changing recording needs the whole range laid out again.
    const bool extends = set.GetSampleCount() > 0 && set.GetIndependentValue(0, ownFirst) == ZDataResultCode::NoError &&
                         std::abs(ownFirst.ToDouble() - minimum.ToDouble()) <= m_mergeTolerance &&
                         !IsChangingRecording();
    if (extends)
        set.ExtendToValue(maximum.ToDouble(), IsPending(maximum), true);
    else
        set.FillRange(minimum.ToDouble(), maximum.ToDouble(), IsPending(maximum), true);
}

// With a single input there is nothing to merge, so values keep the index they have in the source.
// If fromValue sits at index 40 of 100, the 60 values from there on are copied to rows 40 to 99.
void ZIndependentMeasurement::CopySingleWorkSet(ZDataSet& set, ZDataSet& work, const ZDataValue& fromValue) const
{
    const unsigned count = work.GetSampleCount();
    if (count == 0) {
        set.DeleteAll();
        return;
    }
    unsigned start = fromValue.IsPresent() ? work.FindValue(fromValue) : 0;
    // An index outside the source falls back to a full copy, which also keeps count - start from
    // wrapping around.
    if (start >= count)
        start = 0;
    const ZDataResultCode result = CopyBlocks(work, set, start, count - start, false);
    if (result != ZDataResultCode::NoError)
        qWarning().noquote() << QStringLiteral(
                                    "ZIndependentMeasurement::UpdateDataSet: Error reading data set from one and only "
                                    "association's set, error = %1")
                                    .arg(ErrorText(result));
}

void ZIndependentMeasurement::FillDataSet(ZDataSet& set, const std::vector<ZDataSet*>& work,
                                          ZDataValue fromValue) const
{
    // The merge restarts at the smallest value any input may have changed
    // after; an empty set is merged from the start.
    ZDataValue start;
    if (set.GetSampleCount() > 0) {
        ZDataValue last;
        // The fills write the same block as independent and dependent values, so the last
        // dependent value also tells where the independent values end.
        if (set.GetLastDependentValue(last) != ZDataResultCode::NoError) {
            qWarning().noquote() << QStringLiteral(
                "ZIndependentMeasurement::UpdateDataSet: Error getting my last independent value.");
            return;
        }
        // The restart never lies beyond the set's own end, which would leave a gap. With an own
        // last value of 10, a fromValue of 7 restarts at 7 and one of 12 restarts at 10.
        start = fromValue.IsPresent() && fromValue.ToDouble() <= last.ToDouble() ? fromValue : last;
        if (!fromValue.IsPresent()) {
            // Without a fromValue the input that ends earliest sets the restart. If the own set
            // ends at 10 and the inputs at 10 and 6, the merge restarts at 6, since new values of
            // the shorter input can fall between 6 and 10.
            for (const ZDataSet* source : work) {
                const unsigned count = source->GetSampleCount();
                ZDataValue sourceLast;
                if (count == 0)
                    continue;
                if (source->GetIndependentValue(count - 1, sourceLast) != ZDataResultCode::NoError) {
                    qWarning().noquote() << QStringLiteral(
                        "ZIndependentMeasurement::UpdateDataSet: Error getting work set last independent value.");
                    return;
                }
                if (sourceLast.ToDouble() < start.ToDouble())
                    start = sourceLast;
            }
        }
    }

    std::vector<DataSetBlockSource> sources;
    // Reserved in full so that a later emplace_back cannot move a source already handed to
    // merge.AddInput. The vector is declared before merge and so outlives it.
    sources.reserve(work.size());
    IndependentValueMerge merge(m_mergeTolerance, BlockSize);
    for (const ZDataSet* source : work) {
        if (source->GetSampleCount() == 0)
            continue;
        unsigned first = start.IsPresent() ? source->FindNearestIndex(start, false, false) : 0;
        if (first >= source->GetSampleCount())
            first = 0;
        sources.emplace_back(*source);
        // An input whose first block fails to load is only logged; the other inputs are still
        // added and the merge still runs.
        const ZDataResultCode result = merge.AddInput(sources.back(), first);
        if (result != ZDataResultCode::NoError)
            qWarning().noquote() << QStringLiteral(
                                        "ZIndependentMeasurement::FillDataSet: Error loading first block of data "
                                        "into work buffer, error = %1")
                                        .arg(ErrorText(result));
    }

    // NoIndex marks that no block has been written yet. The first block looks up its row and later
    // ones follow on directly: 300 values placed at row 900 make the next block start at row
    // 1,200.
    unsigned next = DataSetCache::NoIndex;
    const IndependentValueMerge::Outcome outcome = merge.Run([&](const QVector<ZDataValue>& block) {
        if (next == DataSetCache::NoIndex) {
            next = set.GetSampleCount() > 0 ? set.FindNearestIndex(block.front(), false, false) : 0;
            // A lookup that answers NoIndex writes from row 0; any other index past the end is
            // brought back to the count, so the block is appended.
            if (next >= set.GetSampleCount())
                next = next == DataSetCache::NoIndex ? 0 : set.GetSampleCount();
        }
        const ZDataResultCode result = set.WriteValues(next, block, block, false, true);
        next += static_cast<unsigned>(block.size());
        return result;
    });
    if (outcome.result == ZDataResultCode::NoError)
        return;
    if (outcome.readFailed)
        qWarning().noquote() << QStringLiteral(
                                    "ZIndependentMeasurement::UpdateDataSet: Error loading subsequent block of data "
                                    "into work buffer, error = %1")
                                    .arg(ErrorText(outcome.result));
    else
        qWarning().noquote() << QStringLiteral(
                                    "ZIndependentMeasurement::FillDataSet: Error modifying data in my data set, "
                                    "error = %1")
                                    .arg(ErrorText(outcome.result));
}

// ---- Incremental merges ----

ZDataResultCode ZIndependentMeasurement::MergeAssociatedRange(ZDataSet* own, ZDataSet* associated, unsigned first,
                                                              unsigned last)
{
    // A missing set or a reversed range counts as nothing to do, not as an error. Both first and
    // last are inclusive.
    if (own == nullptr || associated == nullptr || first > last)
        return ZDataResultCode::NoError;
    // Rows of a run without a time base, and of created data sets, are kept
    // as they come, equal values included.
    const bool keepsEveryRow =
        own->GetRunMode() == kModeWithoutTimeBase || own->GetDataGroupType() == CreatedGroupType;
    // The row-keeping test comes first, so such a set never takes the interval path, even when its
    // storage is evenly spaced.
    if (!keepsEveryRow && own->HasUniformIndependentInterval())
        return MergeIntoIntervalSet(*own, *associated, first, last);
    DataSetCache& cache = CacheFor(*own);
    // An empty set has nothing to search or match, so the values can be appended directly.
    if (keepsEveryRow || cache.GetCount() == 0)
        return AppendValues(cache, *associated, first, last);
    return PlaceValues(cache, *associated, first, last);
}

// Only the two ends of the incoming range are read, and the set is written without the window. For
// an own span of 5 to 10, incoming 6 to 9 changes nothing, 7 to 12 extends the end to 12, and 3 to
// 8 refills from 3 to 10. Ends that cannot be read leave the set unchanged and answer NoError.
ZDataResultCode ZIndependentMeasurement::MergeIntoIntervalSet(ZDataSet& own, ZDataSet& associated, unsigned first,
                                                              unsigned last)
{
    ZDataValue vf;
    ZDataValue vl;
    if (associated.GetIndependentValue(first, vf) != ZDataResultCode::NoError ||
        associated.GetIndependentValue(last, vl) != ZDataResultCode::NoError)
        return ZDataResultCode::NoError;
    if (own.GetSampleCount() == 0)
        return own.FillRange(vf.ToDouble(), vl.ToDouble(), IsPending(vl), true);
    ZDataValue ownFirst;
    ZDataValue ownLast;
    if (!ReadEnds(own, ownFirst, ownLast))
        return ZDataResultCode::NoError;
    const bool hasStart = vf < ownFirst;
    const bool hasEnd = vl > ownLast;
    if (!hasStart)
        return hasEnd ? own.ExtendToValue(vl.ToDouble(), IsPending(vl), true) : ZDataResultCode::NoError;
    // The pending flag is taken from whichever value becomes the end, so a refill that keeps the
    // old end also keeps its flag.
    const ZDataValue& end = hasEnd ? vl : ownLast;
    return own.FillRange(vf.ToDouble(), end.ToDouble(), IsPending(end), true);
}

ZDataResultCode ZIndependentMeasurement::AbandonMerge(DataSetCache& cache, ZDataResultCode result, const char* what)
{
    // What was placed before the failure is written, so that nothing is lost;
    // the count and last value are then read again.
    const ZDataResultCode flushed = cache.Flush();
    qWarning().noquote() << QStringLiteral("ZIndependentMeasurement::MergeAssociatedRange: %1, error = %2")
                                .arg(QLatin1String(what), ErrorText(result));
    // After a failed flush the window is not reset, because it may still hold values the set has
    // not received. The caller gets the error that stopped the merge, not the one from the flush.
    if (flushed == ZDataResultCode::NoError)
        cache.ResetToDataSet();
    return result;
}

// Shared loop of AppendValues and PlaceValues, which differ only in place. A range of 0 to 249,999
// is read at positions 0, 100,000 and 200,000, the last time with 50,000 values. The window is
// flushed once after the last block, or by AbandonMerge on failure.
ZDataResultCode ZIndependentMeasurement::MergeBlocks(DataSetCache& cache, ZDataSet& associated, unsigned first,
                                                     unsigned last, const BlockPlacer& place)
{
    QVector<ZDataValue> block;
    for (unsigned position = first; position <= last;) {
        unsigned count = std::min(BlockSize, last - position + 1);
        ZDataResultCode result = associated.GetIndependentValues(position, count, block);
        // A successful read of no values would leave position where it is and repeat forever, so
        // it is treated as an error.
        if (result == ZDataResultCode::NoError && count == 0)
            result = ZDataResultCode::InvalidIndex;
        if (result != ZDataResultCode::NoError)
            return AbandonMerge(cache, result, "associated values not read");
        // The placers walk the whole block, so it must hold exactly the values that were read.
        block.resize(static_cast<int>(count));
        result = place(block);
        if (result != ZDataResultCode::NoError)
            return AbandonMerge(cache, result, "merged values not written");
        position += count;
        // If last is the largest unsigned value, position wraps to 0 after the final block;
        // without this test the loop would start over.
        if (position == 0)
            break;
    }
    const ZDataResultCode result = cache.Flush();
    if (result != ZDataResultCode::NoError)
        qWarning().noquote() << QStringLiteral(
                                    "ZIndependentMeasurement::MergeAssociatedRange: merged values kept unwritten, "
                                    "error = %1")
                                    .arg(ErrorText(result));
    return result;
}

namespace {

// Starts at from so that PlaceValues can hand over the tail of a block. It stops at the first
// refusal, leaving earlier values in the window.
ZDataResultCode AppendAll(DataSetCache& cache, const QVector<ZDataValue>& values, int from)
{
    for (int i = from; i < values.size(); ++i) {
        const ZDataResultCode result = cache.Append(values[i], values[i]);
        if (result != ZDataResultCode::NoError)
            return result;
    }
    return ZDataResultCode::NoError;
}

}  // namespace

// Nothing is compared, so equal values are all kept, in the order they arrive.
ZDataResultCode ZIndependentMeasurement::AppendValues(DataSetCache& cache, ZDataSet& associated, unsigned first,
                                                      unsigned last)
{
    return MergeBlocks(cache, associated, first, last,
                       [&](const QVector<ZDataValue>& block) { return AppendAll(cache, block, 0); });
}

// Merges ascending values into a set that already has some. With own values 1, 3, 5 and a block of
// 2, 3, 6: 2 is inserted at index 1, 3 is found at index 2 and skipped, and 6 lies past the end
// and is appended.
ZDataResultCode ZIndependentMeasurement::PlaceValues(DataSetCache& cache, ZDataSet& associated, unsigned first,
                                                     unsigned last)
{
    return MergeBlocks(cache, associated, first, last, [&](const QVector<ZDataValue>& block) {
        cache.SetSearchDistance(-1);
        // The search for each value starts just behind the previous one, which relies on the block
        // being in ascending order. Each block starts again from 0.
        unsigned hint = 0;
        for (int i = 0; i < block.size(); ++i) {
            bool found = false;
            bool pastEnd = false;
            const int index = FindIndexInCache(cache, block[i], hint, found, pastEnd);
            // A negative index means the search itself failed; the error makes MergeBlocks abandon
            // the merge.
            if (index < 0)
                return ZDataResultCode::StorageBufferError;
            // Once one value lies past the end, so do the later ones of the ascending block, and
            // the rest needs no search.
            if (pastEnd)
                return AppendAll(cache, block, i);
            if (!found) {
                const ZDataResultCode result = cache.InsertAt(static_cast<unsigned>(index), block[i], block[i]);
                if (result != ZDataResultCode::NoError) {
                    // The rest of this block is left; the next one goes on.
                    qWarning().noquote() << QStringLiteral(
                                                "ZIndependentMeasurement::MergeAssociatedRange: insert at %1 "
                                                "refused, error = %2")
                                                .arg(index)
                                                .arg(ErrorText(result));
                    // Answering NoError keeps MergeBlocks from abandoning the merge over one
                    // refused insert.
                    return ZDataResultCode::NoError;
                }
            }
            // Found or just inserted, the value now sits at index, so the next one can be no
            // earlier than index + 1.
            hint = static_cast<unsigned>(index) + 1;
        }
        return ZDataResultCode::NoError;
    });
}
