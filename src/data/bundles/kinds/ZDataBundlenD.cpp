/*
 * Reads, edits, excludes and deletes rows of a bundle's inputs, which callers address by index.
 * The cell edits look the input up and answer a null result with InputIndexInvalid, then write to
 * the input directly. Exclusion and inclusion instead run through m_edits: the records of a whole
 * call are collected in one list and pushed as one group. Deletion over several inputs likewise
 * gathers its ranges first and hands them over in a single call. The latest-value reads work only
 * while the repository reports that it is collecting.
 */
#include "data/bundles/kinds/ZDataBundlenD.h"

#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInput.h"
#include "data/repository/IRepository.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <algorithm>

// m_edits is handed this bundle before the constructor body has run: the bases are complete by
// then, but scoped selections are not switched on yet.
ZDataBundlenD::ZDataBundlenD(ZData::IDataBundleOwner* owner) : ZDataBundleFace(owner), m_edits(*this)
{
    ZDataBundle::SetScopedSelections(true);
}

ZDataBundlenD::~ZDataBundlenD()
{
    // At this point m_edits still exists and virtual calls still reach this class's overrides.
    // Neither holds any more in a base destructor, so moving the call there would change what it
    // reaches.
    TearDown();
}

// Scans the inputs for the largest count, 0 for a bundle without inputs. The flag chooses one sort
// of count for the whole scan: committed counts of 10, 25 and 7 give 25.
unsigned ZDataBundlenD::GetMaxSampleCount(bool committed)
{
    unsigned largest = 0;
    for (int i = 0; i < ZDataBundle::GetInputCount(); ++i) {
        const ZDataInput* input = GetInput(i);
        largest = std::max(largest, committed ? input->GetCommittedSampleCount() : input->GetSampleCount());
    }
    return largest;
}

// An index without an input gives 0, the same answer as an input without samples. The count is the
// committed one, which GetMaxSampleCount compares when its flag is true.
unsigned ZDataBundlenD::GetInputSampleCount(unsigned i)
{
    const ZDataInput* input = GetInput(static_cast<int>(i));
    return input != nullptr ? input->GetCommittedSampleCount() : 0;
}

int ZDataBundlenD::GetInputLastValueText(unsigned i, QString& text)
{
    const ZDataInput* input = GetInput(static_cast<int>(i));
    if (input == nullptr)
        return CodeNumber(ZDataResultCode::InputIndexInvalid);
    ZStringDataValue last;
    const ZDataResultCode code = input->GetLastDependentValueText(last);
    // Assigned whatever the code says, so a failed read also replaces the caller's string. An
    // invalid index returned earlier and left the string as it was.
    text = last.GetText();
    return CodeNumber(code);
}

int ZDataBundlenD::GetInputLastValue(unsigned i, ZDataValue& value)
{
    const ZDataInput* input = GetInput(static_cast<int>(i));
    return input != nullptr ? CodeNumber(input->GetLastDependentValue(value))
                            : CodeNumber(ZDataResultCode::InputIndexInvalid);
}

// ---- Cell edits ----

int ZDataBundlenD::SetInputStringAtIndex(unsigned i, unsigned row, const ZDataValue& independent,
                                         const QString& text)
{
    ZDataInput* input = GetInput(static_cast<int>(i));
    return input != nullptr ? CodeNumber(input->WriteStringPoint(row, independent, ZStringDataValue(text)))
                            : CodeNumber(ZDataResultCode::InputIndexInvalid);
}

int ZDataBundlenD::SetInputDataAtIndex(unsigned i, unsigned row, const ZDataValue& independent,
                                       const ZDataValue& dependent)
{
    ZDataInput* input = GetInput(static_cast<int>(i));
    return input != nullptr ? CodeNumber(input->WritePoint(row, independent, dependent))
                            : CodeNumber(ZDataResultCode::InputIndexInvalid);
}

int ZDataBundlenD::InsertInputStringAtIndex(unsigned i, unsigned row, const ZDataValue& independent,
                                            const QString& text)
{
    ZDataInput* input = GetInput(static_cast<int>(i));
    return input != nullptr ? CodeNumber(input->InsertStringPoint(row, independent, ZStringDataValue(text)))
                            : CodeNumber(ZDataResultCode::InputIndexInvalid);
}

int ZDataBundlenD::InsertInputDataAtIndex(unsigned i, unsigned row, const ZDataValue& independent,
                                          const ZDataValue& dependent)
{
    ZDataInput* input = GetInput(static_cast<int>(i));
    return input != nullptr ? CodeNumber(input->InsertPoint(row, independent, dependent))
                            : CodeNumber(ZDataResultCode::InputIndexInvalid);
}

int ZDataBundlenD::ClearInputDataRange(unsigned i, unsigned first, unsigned last)
{
    ZDataInput* input = GetInput(static_cast<int>(i));
    return input != nullptr ? CodeNumber(input->ClearRange(first, last))
                            : CodeNumber(ZDataResultCode::InputIndexInvalid);
}

// Goes straight to the input with a null QUuid, where DeleteRanges goes through m_edits.
int ZDataBundlenD::DeleteInputDataRange(unsigned i, unsigned first, unsigned last)
{
    ZDataInput* input = GetInput(static_cast<int>(i));
    if (input == nullptr)
        return CodeNumber(ZDataResultCode::InputIndexInvalid);
    QUuid none;
    return CodeNumber(input->DeleteBlock(none, first, last, false));
}

// Copies the list into the vector that DeleteInputRanges takes, so ranges on several inputs reach
// m_edits in one call.
int ZDataBundlenD::DeleteRanges(const QList<ZBundleIndexRange>& ranges)
{
    return m_edits.DeleteInputRanges({ranges.begin(), ranges.end()});
}

// ---- Collection ----

bool ZDataBundlenD::IsInputLive(unsigned i)
{
    return IsInputCollecting(i);
}

// Without an attached data set the answer is false, not an error; IsInputTimedFill follows the
// same rule.
bool ZDataBundlenD::IsInputKeepSampled(unsigned i)
{
    const ZData::IDataInfo* info = AttachedDataSet(static_cast<int>(i));
    return info != nullptr && info->IsKeepSampled();
}

bool ZDataBundlenD::IsInputCollecting(unsigned i)
{
    return IsInputDataSetCollecting(static_cast<int>(i));
}

bool ZDataBundlenD::IsInputTimedFill(unsigned i)
{
    const ZData::IDataInfo* info = AttachedDataSet(static_cast<int>(i));
    return info != nullptr && info->IsReplayLimited();
}

bool ZDataBundlenD::IsInputLiveForToken(unsigned i, const ZDataToken& token)
{
    const ZDataInput* input = GetInput(static_cast<int>(i));
    // The order counts: the input is dereferenced only after IsInputLive has returned true for the
    // index.
    return IsInputLive(i) && input->MatchesSourceToken(token);
}

// A missing repository is treated as state 0 and so as not collecting; 2 and 4 are the states that
// pass.
bool ZDataBundlenD::IsCollectingNow() const
{
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    const int state = repository != nullptr ? repository->GetCollectionState() : 0;
    return state == 2 || state == 4;
}

int ZDataBundlenD::GetInputLatestValueText(unsigned i, QString& text)
{
    // Emptied ahead of the checks, so both early returns hand back an empty string and not an
    // earlier answer.
    text.clear();
    if (!IsCollectingNow())
        return CodeNumber(ZDataResultCode::ValueNotFound);
    const ZDataInput* input = GetInput(static_cast<int>(i));
    if (input == nullptr)
        return CodeNumber(ZDataResultCode::InputIndexInvalid);
    ZStringDataValue latest;
    const ZDataResultCode code = input->GetLastStoredValueText(latest);
    text = latest.GetText();
    return CodeNumber(code);
}

int ZDataBundlenD::GetInputLatestValue(unsigned i, ZDataValue& value)
{
    // Tested before the index, so an invalid index yields ValueNotFound while nothing is
    // collecting and InputIndexInvalid otherwise.
    if (!IsCollectingNow())
        return CodeNumber(ZDataResultCode::ValueNotFound);
    const ZDataInput* input = GetInput(static_cast<int>(i));
    if (input == nullptr)
        return CodeNumber(ZDataResultCode::InputIndexInvalid);
    ZDataValue latest;
    const ZDataResultCode code = input->GetLastStoredValue(latest);
    // The caller's value changes on success alone. The text variant differs: it has overwritten
    // its string in every case.
    if (code == ZDataResultCode::NoError)
        value = latest;
    return CodeNumber(code);
}

// ---- Grouped exclusion and inclusion ----

int ZDataBundlenD::EditRanges(const QList<ZBundleIndexRange>& ranges, RangeEdit edit)
{
    // Shared by all ranges of the call, so that the push below makes one group of them.
    QList<ZBundleEditRecord> records;
    // Overwritten by each range, so the caller gets the code of the last one; an empty list gives
    // NoError.
    int code = CodeNumber(ZDataResultCode::NoError);
    for (const ZBundleIndexRange& range : ranges)
        code = (m_edits.*edit)(range.inputIndex, range.firstIndex, range.lastIndex, records);
    m_edits.PushExclusionGroup(records);
    return code;
}

int ZDataBundlenD::ExcludeRanges(const QList<ZBundleIndexRange>& ranges)
{
    return EditRanges(ranges, &ZBundleEditUndo::ExcludeInputRange);
}

int ZDataBundlenD::IncludeRanges(const QList<ZBundleIndexRange>& ranges)
{
    return EditRanges(ranges, &ZBundleEditUndo::IncludeInputRange);
}

int ZDataBundlenD::IncludeInputsData(const QList<int>& inputs)
{
    QList<ZBundleEditRecord> records;
    int code = CodeNumber(ZDataResultCode::NoError);
    for (int i : inputs) {
        // The indexes come from a page: one that names no input is skipped,
        // as the range operations skip theirs.
        if (!IsValidInput(i)) {
            code = CodeNumber(ZDataResultCode::InputIndexInvalid);
            continue;
        }
        code = m_edits.IncludeInputAll(i, records);
    }
    // Reached even when indexes were skipped, so the inputs that were handled still get their
    // group. If 99 names no input, {0, 99} returns InputIndexInvalid, while {99, 0} returns the
    // code of input 0.
    m_edits.PushExclusionGroup(records);
    return code;
}

bool ZDataBundlenD::IsInputRangeExcluded(int i, int first, int last)
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr || !input->HasDataSetSource() || first < 0 || last < first)
        return false;
    // The bounds were checked above, before any index is mapped. The two ends are mapped with
    // opposite flags, true for the start and false for the end, and must not be swapped.
    return input->HasExcludedInRange(static_cast<unsigned>(input->GetNearestReferenceIndex(first, true)),
                                     static_cast<unsigned>(input->GetNearestReferenceIndex(last, false)));
}

// Not the negation of IsInputRangeExcluded: both return false for a negative or reversed range and
// for an input without a data set source.
bool ZDataBundlenD::IsInputRangeIncluded(int i, int first, int last)
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr || !input->HasDataSetSource() || first < 0 || last < first)
        return false;
    return input->HasIncludedInRange(static_cast<unsigned>(input->GetNearestReferenceIndex(first, true)),
                                     static_cast<unsigned>(input->GetNearestReferenceIndex(last, false)));
}

// ---- Deletion ----

int ZDataBundlenD::DeleteExcludedData(const QList<int>& inputs)
{
    std::vector<ZBundleIndexRange> ranges;
    for (int i : inputs) {
        // An invalid index is passed over without showing in the result, whereas IncludeInputsData
        // reports it in its code.
        if (IsValidInput(i))
            CollectExcludedRanges(*GetInput(i), ranges);
    }
    // Finding nothing to delete is a success, and m_edits is then not called at all.
    return ranges.empty() ? CodeNumber(ZDataResultCode::NoError) : m_edits.DeleteInputRanges(ranges);
}
