/*
 * Finds, on a thread of its own, the rows where an X and a Y value lie inside a two-sided value
 * box, and stores them as runs in selection sets. StartUpdate leaves the box and its inputs in the
 * members and sets the rerun flag; Run wakes, and Update copies the box, scans it block by block
 * and publishes a summary. The completion leads to OnUpdateComplete, which checks that the box is
 * still current, fills the Y and then the X set and updates both main selections. The box and the
 * runs are shared under m_mutex, the callback under m_completionMutex.
 */
#include "data/bundles/selections/ZSelectionThread.h"

#include "core/support/ZExperimentUIDManager.h"
#include "core/threads/ZCallbackWithOutput1.h"
#include "core/threads/ZThreadCompletionCallback.h"
#include "data/bundles/base/BundleShared.h"
#include "data/bundles/base/ZDataBundle.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/bundles/selections/ZSelectionSet.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/inputs/ZDataInput.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"

#include <QtCore/QVector>

#include <algorithm>

namespace {

constexpr quint32 TimeSourceType = 1002;
constexpr quint32 IndexSourceType = 1006;

// The token the runs of an input carry: its data set's token, the master
// time or index column's for a time or index input when masters stand in.
ZDataToken RunToken(ZData::IDataRead* input, bool substituteMasters)
{
    ZData::IDataInfo* info = input != nullptr ? input->GetDataInfo() : nullptr;
    if (info == nullptr)
        return ZDataToken();
    const ZDataToken token = info->GetDataToken();
    const quint32 type = token.GetDataSourceType();
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!substituteMasters || repository == nullptr || (type != TimeSourceType && type != IndexSourceType))
        return token;
    const ZDataToken master =
        type == TimeSourceType ? repository->GetMasterTimeToken() : repository->GetMasterIndexToken();
    // Joins the master column's EUID with the input's own data set id, so the token still names
    // the data set the rows come from.
    return repository->GetDataSetToken(master.GetEUID(), token.GetDataSetID());
}

ZDataInput* FindBundleInput(const ZDataBundle& bundle, const ZDataToken& token)
{
    for (int i = 0; i < bundle.GetInputCount(); ++i) {
        ZDataInput* input = bundle.GetInput(i);
        if (input != nullptr && ZSelectionManager::TokensMatch(input->GetSourceToken(), token))
            return input;
    }
    return nullptr;
}

// A bundle row in the data source's own numbering; unset when it has none.
quint32 ToReferenceIndex(const ZDataInput& input, quint32 row, bool start)
{
    // An unset row is passed through before the cast to int, so the input is never asked about it.
    if (row == ZSelection::NoIndex)
        return row;
    const int mapped = input.GetNearestReferenceIndex(static_cast<int>(row), start);
    // A negative answer must become NoIndex here; cast directly, it would turn into a huge row
    // number.
    return mapped < 0 ? ZSelection::NoIndex : static_cast<quint32>(mapped);
}

// Both rows mapped, or both kept when either has no source row.
void MapPair(const ZDataInput& input, quint32& first, quint32& last)
{
    // Both rows are worked out before either is written, so a failure cannot leave a pair with one
    // row in each numbering.
    const quint32 mappedFirst = ToReferenceIndex(input, first, true);
    const quint32 mappedLast = ToReferenceIndex(input, last, false);
    if (mappedFirst == ZSelection::NoIndex || mappedLast == ZSelection::NoIndex)
        return;
    first = mappedFirst;
    last = mappedLast;
}

void MapIndexes(const ZDataInput& input, ZSelection& selection)
{
    // The begin and end rows and the sorted rows are separate pairs of the selection, so each is
    // mapped by itself before all four are written back together.
    quint32 begin, end, low, high;
    selection.GetIndexRange(begin, end);
    selection.GetSortedIndexRange(low, high);
    MapPair(input, begin, end);
    MapPair(input, low, high);
    selection.SetIndexes(begin, end, low, high);
    selection.SetIndexMapped(true);
}

}  // namespace

ZSelectionThread::ZSelectionThread(ZSelectionManager& manager)
    : m_manager(manager),
      m_completion(std::make_unique<ZThreadCompletionCallback<ZUpdateSelectionArgs&>>(
          std::make_unique<ZCallbackWithOutput1<ZSelectionThread, ZSelectionThread, ZUpdateSelectionArgs&>>(
              this, &ZSelectionThread::OnUpdateComplete),
          false))
{
}

ZSelectionThread::~ZSelectionThread()
{
    {
        std::scoped_lock lock(m_mutex);
        // Set under the mutex so that Run cannot test its wait condition, miss this notification
        // and then sleep for good.
        m_stopRequested = true;
        m_wake.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    // Only after the join, since until then Publish may be calling the completion on the thread.
    std::scoped_lock lock(m_completionMutex);
    m_completion.reset();
}

void ZSelectionThread::SetCompletion(std::unique_ptr<Completion> completion)
{
    // Waits out a running Publish, which holds this mutex during its Invoke, so a completion is
    // not replaced while it is being called.
    std::scoped_lock lock(m_completionMutex);
    m_completion = std::move(completion);
}

void ZSelectionThread::StartUpdate(const ZSelection& xSelection, const ZSelection& ySelection,
                                   ZData::IDataRead* xInput, ZData::IDataRead* yInput)
{
    std::scoped_lock lock(m_mutex);
    m_xSelection = xSelection;
    m_ySelection = ySelection;
    m_xInput = xInput;
    m_yInput = yInput;
    // Asked here, on the owner's thread, where the repository lives.
    m_yRunToken = RunToken(yInput, true);
    m_results.clear();
    // Needed for a fresh thread too: Run waits on this flag before its first scan.
    m_rerunRequested = true;
    m_stopRequested = false;
    // A running thread is reused: it either wakes from its wait or leaves the current scan at its
    // next Interrupted check.
    if (m_running) {
        m_wake.notify_all();
        return;
    }
    // Assigning to a std::thread that is still joinable ends the program. Joining under the mutex
    // cannot block here, because Run clears m_running as its last step, after its last use of the
    // lock.
    if (m_thread.joinable())
        m_thread.join();
    // Set here and not in Run, so that another StartUpdate cannot start a second thread before the
    // first gets going.
    m_running = true;
    m_thread = std::thread(&ZSelectionThread::Run, this);
}

bool ZSelectionThread::Stop()
{
    {
        std::scoped_lock lock(m_mutex);
        m_stopRequested = true;
        m_wake.notify_all();
    }
    // The mutex must be free during the join, because the thread takes it to store runs and to
    // leave its loop.
    if (m_thread.joinable())
        m_thread.join();
    std::scoped_lock lock(m_mutex);
    // Cleared after the join, as the thread can add runs until it ends. The box and the input
    // pointers stay, so GetSelection and Reads go on answering for the last box.
    m_results.clear();
    return true;
}

bool ZSelectionThread::Reads(const ZData::IDataRead* input) const
{
    std::scoped_lock lock(m_mutex);
    return input != nullptr && (m_xInput == input || m_yInput == input);
}

ZSelection ZSelectionThread::GetSelection(bool x) const
{
    std::scoped_lock lock(m_mutex);
    return x ? m_xSelection : m_ySelection;
}

std::vector<ZSelection> ZSelectionThread::GetResults() const
{
    std::scoped_lock lock(m_mutex);
    return m_results;
}

void ZSelectionThread::Run()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopRequested.load() || m_rerunRequested.load(); });
            // Tested first, so a stop wins over a scan that is also requested.
            if (m_stopRequested)
                break;
            // Cleared before Update copies the box. A StartUpdate arriving in between sets it
            // again, which costs at most an extra scan; clearing it later could lose that request.
            m_rerunRequested = false;
        }
        Update();
    }
    m_running = false;
}

void ZSelectionThread::Update()
{
    ZSelection x, y;
    ZData::IDataRead* xInput = nullptr;
    ZData::IDataRead* yInput = nullptr;
    ZDataToken runToken;
    {
        std::scoped_lock lock(m_mutex);
        x = m_xSelection;
        y = m_ySelection;
        xInput = m_xInput;
        yInput = m_yInput;
        runToken = m_yRunToken;
    }
    if (x.GetType() != ZSelection::ValueRange || !x.IsActive() || !y.IsActive())
        return;
    // The same lookup StoreRuns makes later; without both sets the scan would have nowhere to put
    // its runs.
    if (m_manager.FindSelectionSet(x.GetId()) == nullptr || m_manager.FindSelectionSet(y.GetId()) == nullptr)
        return;
    if (xInput == nullptr || yInput == nullptr)
        return;
    Scan scan;
    // A scan that finds no point also completes and is published, with a point count of 0.
    if (ScanBlocks(*xInput, *yInput, x, y, runToken, scan))
        Publish(scan);
}

bool ZSelectionThread::ScanBlocks(ZData::IDataRead& xInput, ZData::IDataRead& yInput, const ZSelection& x,
                                  const ZSelection& y, const ZDataToken& runToken, Scan& scan)
{
    // Points pair the values of equal rows, so the shorter input sets the limit.
    unsigned total = std::min(xInput.GetSampleCount(), yInput.GetSampleCount());
    unsigned offset = 0;
    bool runRecorded = false;
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    const auto inside = [&](int i) { return x.ContainsValue(xs[i]) && y.ContainsValue(ys[i]); };
    while (total != 0) {
        if (Interrupted())
            return false;
        unsigned xCount = std::min(total, BlockSize);
        unsigned yCount = xCount;
        if (xInput.GetDependentValues(offset, xCount, xs) != ZDataResultCode::NoError ||
            yInput.GetDependentValues(offset, yCount, ys) != ZDataResultCode::NoError)
            return false;
        // Uses only the rows both reads delivered. If 10000 are asked for and Y gives 8000, m is
        // 8000 and the next block starts 8000 rows further on, so no row is skipped.
        const int m = static_cast<int>(std::min({xCount, yCount, static_cast<unsigned>(xs.size()),
                                                 static_cast<unsigned>(ys.size())}));
        // A read that gives nothing while values remain would never advance.
        if (m == 0)
            return false;
        for (int i = 0; i < m; ++i) {
            if (Interrupted())
                return false;
            if (!inside(i))
                continue;
            const quint32 first = offset + static_cast<quint32>(i);
            // The start is taken from the first run alone, while the end below is overwritten by
            // each run, so the last one remains.
            if (!runRecorded) {
                runRecorded = true;
                scan.startIndex = first;
                scan.startX = xs[i];
                scan.startY = ys[i];
            }
            scan.lowestRow = std::min(scan.lowestRow, first);
            // One excluded value on either side marks the whole run.
            bool excluded = IsExcluded(xs[i]) || IsExcluded(ys[i]);
            // Stops at the block's end, so rows 9990 to 10005 become the runs 9990 to 9999 and
            // 10000 to 10005. It leaves i on the run's last row, and the outer loop goes on behind
            // it.
            while (i + 1 < m && inside(i + 1)) {
                if (Interrupted())
                    return false;
                ++i;
                excluded = excluded || IsExcluded(xs[i]) || IsExcluded(ys[i]);
            }
            const quint32 last = offset + static_cast<quint32>(i);
            scan.highestRow = std::max(scan.highestRow, last);
            scan.endIndex = last;
            scan.endX = xs[i];
            scan.endY = ys[i];
            AppendRun(y, runToken, first, last, excluded);
            scan.pointCount += static_cast<qint32>(last - first + 1);
        }
        {
            std::scoped_lock lock(m_mutex);
            // The rows go into the members, not into the copies being scanned; Publish reads them
            // from there. Until a point is found the range is NoIndex to 0.
            m_xSelection.SetSortedIndexRange(scan.lowestRow, scan.highestRow);
            m_ySelection.SetSortedIndexRange(scan.lowestRow, scan.highestRow);
            if (m_rerunRequested)
                return false;
        }
        total -= static_cast<unsigned>(m);
        offset += static_cast<unsigned>(m);
    }
    return true;
}

void ZSelectionThread::AppendRun(const ZSelection& y, const ZDataToken& runToken, quint32 first, quint32 last,
                                 bool excluded)
{
    // Each run needs an id of its own, because AddSelection refuses an id the set already holds.
    ZSelection run(ZExperimentUIDManager::Instance().CreateUID(), runToken);
    run.SetIndexRange(first, last);
    run.SetIndexMapped(true);
    run.SetInternal(true);
    run.SetParentId(y.GetId());
    run.SetActive(y.IsActive());
    run.SetContainsExcluded(excluded);
    std::scoped_lock lock(m_mutex);
    m_results.push_back(run);
}

void ZSelectionThread::FindAnchorPoint(qint32 count, qint32& index, ZDataValue& x, ZDataValue& y) const
{
    // The outputs are left as they are, so the last point that Publish put there stays the anchor.
    if (count <= 2)
        return;
    const quint32 half = static_cast<quint32>(count / 2);
    std::vector<ZSelection> runs;
    ZData::IDataRead* xInput = nullptr;
    ZData::IDataRead* yInput = nullptr;
    {
        std::scoped_lock lock(m_mutex);
        runs = m_results;
        xInput = m_xInput;
        yInput = m_yInput;
    }
    quint32 before = 0;
    for (const ZSelection& run : runs) {
        quint32 begin, end;
        run.GetIndexRange(begin, end);
        const quint32 length = end - begin + 1;
        // Walks the runs until the middle point falls into one. For the runs 10 to 12 and 20 to 24
        // the count is 8 and half is 4; the first run covers 3 points, so the row is 4 + 20 - 3 =
        // 21.
        if (half < before + length) {
            const quint32 row = half + begin - before;
            index = static_cast<qint32>(row);
            xInput->GetDependentValue(row, x);
            yInput->GetDependentValue(row, y);
            return;
        }
        before += length;
    }
}

void ZSelectionThread::Publish(const Scan& scan)
{
    ZUpdateSelectionArgs args;
    ZSelectionSummary& summary = args.summary;
    summary.pointCount = scan.pointCount;
    summary.startIndex = static_cast<qint32>(scan.startIndex);
    summary.endIndex = static_cast<qint32>(scan.endIndex);
    summary.startX = scan.startX;
    summary.startY = scan.startY;
    summary.endX = scan.endX;
    summary.endY = scan.endY;
    summary.anchorIndex = summary.endIndex;
    summary.anchorX = scan.endX;
    summary.anchorY = scan.endY;
    FindAnchorPoint(scan.pointCount, summary.anchorIndex, summary.anchorX, summary.anchorY);
    {
        std::scoped_lock lock(m_mutex);
        // Taken from the members because they carry the sorted rows of the scan, and
        // OnUpdateComplete compares against the same members.
        args.xSelection = m_xSelection;
        args.ySelection = m_ySelection;
    }
    std::scoped_lock lock(m_completionMutex);
    if (m_completion)
        m_completion->Invoke(args);
}

void ZSelectionThread::OnUpdateComplete(ZUpdateSelectionArgs& args)
{
    {
        std::scoped_lock lock(m_mutex);
        if (args.xSelection != m_xSelection || args.ySelection != m_ySelection) {
            // The box changed after the scan began: scan the current one.
            m_rerunRequested = true;
            m_wake.notify_all();
            return;
        }
    }
    // A result can still arrive after Stop has ended the thread; it is dropped here.
    if (!m_running || m_stopRequested)
        return;
    // Copies, because StoreRuns may rewrite their rows into the source's numbering, and the
    // updates below must pass on those rows.
    ZSelection y = args.ySelection;
    ZSelection x = args.xSelection;
    if (y.GetOwnerBundle() != nullptr) {
        StoreRuns(*y.GetOwnerBundle(), y, y.GetId(), false);
        StoreRuns(*y.GetOwnerBundle(), x, x.GetId(), true);
    }
    // Both sets are filled by now, so code that reacts to the Y update already finds the X runs.
    m_manager.UpdateSelection(y, !y.IsInternal(), true, args.summary);
    m_manager.UpdateSelection(x, !x.IsInternal(), true, args.summary);
}

void ZSelectionThread::StoreRuns(const ZDataBundle& bundle, ZSelection& main, const QUuid& setId, bool xSide)
{
    ZDataInput* input = FindBundleInput(bundle, main.GetDataToken());
    ZSelectionSet* set = m_manager.FindSelectionSet(setId);
    // Returns before Clear, so the X set of a time or index input keeps its contents.
    if (input == nullptr || set == nullptr || (xSide && ZDataBundle::IsTimeOrIndexInput(*input)))
        return;
    set->Clear();
    const bool mapped = input->HasOutput();
    const ZDataToken runToken = RunToken(input, !xSide);
    // Held while the runs are read. The additions below must stay without events: a handler asking
    // this worker for its results would wait on this mutex, which its own thread holds.
    std::scoped_lock lock(m_mutex);
    if (mapped)
        MapIndexes(*input, main);
    // The main selection goes in first, so its runs follow it in the set's order.
    set->AddSelection(main, false);
    for (const ZSelection& run : m_results) {
        if (!mapped) {
            set->AddSelection(run, false);
            continue;
        }
        // Runs in another numbering are built anew, with their own id and this side's main
        // selection as parent, so m_results stays unchanged for the other side.
        ZSelection copy(ZExperimentUIDManager::Instance().CreateUID(), runToken);
        copy.SetInternal(true);
        copy.SetParentId(main.GetId());
        copy.SetActive(main.IsActive());
        quint32 begin, end, low, high;
        run.GetIndexRange(begin, end);
        run.GetSortedIndexRange(low, high);
        MapPair(*input, begin, end);
        MapPair(*input, low, high);
        copy.SetIndexRange(begin, end);
        copy.SetIndexes(begin, end, low, high);
        copy.SetIndexMapped(true);
        set->AddSelection(copy, false);
    }
}
