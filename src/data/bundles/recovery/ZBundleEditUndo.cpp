/*
 * Marks and deletes rows of a bundle's inputs and records what each successful edit needs to be
 * undone. Exclusion and inclusion share one path that checks the range, maps aligned rows to the
 * input's own, calls the input and appends a record holding the source token and the block id the
 * input filled in. The caller gathers such records in a list and pushes them as one group, so that
 * one undo step covers them. Deletion first sorts its ranges by data set, joins them, then deletes
 * and pushes a group of its own.
 */
#include "data/bundles/recovery/ZBundleEditUndo.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/bundles/base/ZDataBundle.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/inputs/ZDataInput.h"
#include "data/repository/IRepository.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"


#include <algorithm>

namespace {

// Same source and same data set.
constexpr int SameDataSet = 0x30;

// Exclude and Include give the two input calls one signature, so that MarkInputRange can take
// either as its Mark pointer and hold the checks and record keeping once.
int Exclude(ZDataInput& input, QUuid& blockId, unsigned first, unsigned last)
{
    return CodeNumber(input.ExludeData(blockId, first, last));
}

int Include(ZDataInput& input, QUuid& blockId, unsigned first, unsigned last)
{
    return CodeNumber(input.IncludeData(blockId, first, last));
}

// Without a repository no two tokens match, not even equal ones, so in DeleteInputRanges each
// range then gets an entry of its own.
bool SameData(const ZDataToken& a, const ZDataToken& b)
{
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository != nullptr && repository->TokensMatch(a, b, SameDataSet);
}

// The input's index selections after the deleted rows move down; answers
// the id that puts them back (null without a selection set).
QUuid ShiftSelections(const ZDataBundle& bundle, const ZDataInput& input, int first, int last)
{
    ZSelectionManager* manager = ZSelectionManager::ExistingInstance();
    // A null id here ends up in the record's selectionId and means that no selections were shifted
    // for that block.
    if (manager == nullptr || input.GetSelectionId().isNull())
        return QUuid();
    return manager->ShiftSelectionsForDeletedRows(bundle.GetSelectionScopeId(), static_cast<quint32>(first),
                                                  static_cast<quint32>(last), input.GetSelectionId());
}

// The input's own rows of a run of aligned rows.
void ToInputRows(const ZDataInput& input, int first, int last, int& inputFirst, int& inputLast)
{
    inputFirst = input.GetNearestReferenceIndex(first, true);
    inputLast = input.GetNearestReferenceIndex(last, false);
}

}  // namespace

// The row mapping, the edit and the record are the same for both marks; only the function called
// differs. A record is appended on success alone, so a caller may pass one list through several
// calls and push whatever it holds at the end.
int ZBundleEditUndo::MarkInputRange(int input, int first, int last, Mark mark, QList<ZBundleEditRecord>& records)
{
    ZDataInput* target = m_bundle.GetInput(input);
    if (target == nullptr)
        return CodeNumber(ZDataResultCode::InputIndexInvalid);
    // This has to come before the casts to unsigned below, where a row of -1 would turn into
    // 4294967295.
    if (first < 0 || last < first)
        return CodeNumber(ZDataResultCode::InvalidIndex);
    int inputFirst = 0;
    int inputLast = 0;
    ToInputRows(*target, first, last, inputFirst, inputLast);
    QUuid blockId;
    // The block id starts null and is passed by reference; the value it holds after the call goes
    // into the record.
    const int code = mark(*target, blockId, static_cast<unsigned>(inputFirst), static_cast<unsigned>(inputLast));
    if (code == CodeNumber(ZDataResultCode::NoError)) {
        // No selection id is set, since marking rows does not move them; only the deletion path
        // fills that field.
        ZBundleEditRecord record;
        record.token = target->GetSourceToken();
        record.blockId = blockId;
        records.append(record);
    }
    return code;
}

int ZBundleEditUndo::ExcludeInputRange(int input, int first, int last, QList<ZBundleEditRecord>& records)
{
    return MarkInputRange(input, first, last, &Exclude, records);
}

int ZBundleEditUndo::IncludeInputRange(int input, int first, int last, QList<ZBundleEditRecord>& records)
{
    return MarkInputRange(input, first, last, &Include, records);
}

int ZBundleEditUndo::IncludeInputAll(int input, QList<ZBundleEditRecord>& records)
{
    const ZDataInput* target = m_bundle.GetInput(input);
    if (target == nullptr)
        return CodeNumber(ZDataResultCode::InputIndexInvalid);
    const int count = static_cast<int>(target->GetSampleCount());
    // An empty input counts as done. Without this return the range would be 0 to -1, which
    // MarkInputRange answers with InvalidIndex. Five rows give the range 0 to 4.
    if (count == 0)
        return CodeNumber(ZDataResultCode::NoError);
    return IncludeInputRange(input, 0, count - 1, records);
}

int ZBundleEditUndo::IncludeAllInputs()
{
    // One list is passed through every input, so the whole operation becomes a single group and is
    // not split into one undo step per input.
    QList<ZBundleEditRecord> records;
    int code = CodeNumber(ZDataResultCode::NoError);
    for (int i = 0; i < m_bundle.GetInputCount(); ++i)
        code = IncludeInputAll(i, records);
    PushExclusionGroup(records);
    return code;
}

ZBundleEditGroup ZBundleEditUndo::NewGroup(const QList<ZBundleEditRecord>& records)
{
    // Each group gets a newly created id of its own, and the Qt list is copied into the group's
    // container through its iterators.
    return {ZExperimentUIDManager::Instance().CreateUID(), {records.begin(), records.end()}};
}

void ZBundleEditUndo::PushExclusionGroup(const QList<ZBundleEditRecord>& records)
{
    if (!records.isEmpty())
        m_bundle.PushExclusionGroup(NewGroup(records));
}

// Works in two passes: the first gathers the rows of each data set, the second joins and deletes
// them. No row is deleted before all ranges are mapped, because a deletion would change the row
// numbers that the later mappings rely on.
int ZBundleEditUndo::DeleteInputRanges(const std::vector<ZBundleIndexRange>& ranges)
{
    // Ranges of inputs that read one data set are deleted together, so
    // that rows two inputs share go once.
    struct DataSetRanges {
        // The first input met for the data set; it carries out the deletions for all inputs that
        // share the data set.
        ZDataInput* input;
        std::vector<std::pair<int, int>> rows;
    };
    std::vector<DataSetRanges> byDataSet;
    for (const ZBundleIndexRange& range : ranges) {
        ZDataInput* input = m_bundle.GetInput(range.inputIndex);
        if (input == nullptr || input->GetDataSource() == nullptr || range.firstIndex < 0 || range.lastIndex < range.firstIndex)
            continue;
        // A whole-input scan reads aligned rows; a selection already holds
        // the input's own rows, which must not be mapped a second time.
        int first = range.firstIndex;
        int last = range.lastIndex;
        if (range.wholeInputScan)
            ToInputRows(*input, range.firstIndex, range.lastIndex, first, last);
        auto same = std::find_if(byDataSet.begin(), byDataSet.end(), [&](const DataSetRanges& entry) {
            return SameData(entry.input->GetSourceToken(), input->GetSourceToken());
        });
        // insert answers an iterator to the new entry, so same is valid below even when the vector
        // had to move its storage.
        if (same == byDataSet.end())
            same = byDataSet.insert(byDataSet.end(), {input, {}});
        same->rows.emplace_back(first, last);
    }
    QList<ZBundleEditRecord> records;
    int code = CodeNumber(ZDataResultCode::NoError);
    for (DataSetRanges& entry : byDataSet) {
        // Sorting by first row lets the loop below compare each range with the last joined one
        // only.
        std::sort(entry.rows.begin(), entry.rows.end());
        std::vector<std::pair<int, int>> joined;
        for (const auto& rows : entry.rows) {
            // The + 1 also joins neighbours that do not overlap: 0-3, 4-6 and 9-9 become 0-6 and
            // 9-9. The maximum keeps the longer end when one range lies inside another, as with
            // 0-9 followed by 2-4.
            if (!joined.empty() && rows.first <= joined.back().second + 1)
                joined.back().second = std::max(joined.back().second, rows.second);
            else
                joined.push_back(rows);
        }
        // From the end, so that earlier rows keep their numbers.
        for (auto rows = joined.rbegin(); rows != joined.rend(); ++rows) {
            QUuid blockId;
            const int result = CodeNumber(entry.input->DeleteBlock(blockId, static_cast<unsigned>(rows->first),
                                                             static_cast<unsigned>(rows->second), true));
            if (result != CodeNumber(ZDataResultCode::NoError)) {
                // Later failures do not replace the first code, and the remaining blocks are still
                // tried.
                if (code == CodeNumber(ZDataResultCode::NoError))
                    code = result;
                continue;
            }
            ZBundleEditRecord record;
            record.token = entry.input->GetSourceToken();
            record.blockId = blockId;
            // Runs after each successful deletion with that block's rows, so the selections move
            // in the same back-to-front order as the data.
            record.selectionId = ShiftSelections(m_bundle, *entry.input, rows->first, rows->second);
            records.append(record);
        }
    }
    if (!records.isEmpty())
        m_bundle.PushDeletionGroup(NewGroup(records));
    return code;
}
