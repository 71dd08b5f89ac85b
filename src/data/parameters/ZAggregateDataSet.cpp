/*
 * Keeps stored reference rows in step with an ordered list of member ids. Adding a member looks it
 * up through the owning column, finds its place by data-group number, builds its rows from the
 * manager's trials and runs, and inserts them after the blocks that precede it. Removing and
 * updating locate a block by the same counting, so the order of the list must match the order of
 * the blocks. Loading replays the saved ids through the same adding path.
 */
#include "data/parameters/ZAggregateDataSet.h"

#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/parameters/ParameterColumnNames.h"
#include "data/parameters/ZDataParameterManager.h"

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <algorithm>

namespace {
constexpr int RunParameterType = 1014;
constexpr int TrialParameterType = 1015;
constexpr int RunCalculationType = 1016;
constexpr int TrialCalculationType = 1017;

ZDataParameterManager* Manager()
{
    return ZDataParameterManager::Current();
}

int RunCountForTrial(int trialNumber)
{
    const ZDataParameterManager* manager = Manager();
    // Numbers of 0 or less are answered before the cast, which would turn -1 into a huge trial
    // number.
    return manager != nullptr && trialNumber > 0 ? manager->GetRunCountForTrial(static_cast<uint>(trialNumber)) : 0;
}
}  // namespace

ZData::IDataMeasurement* ZAggregateDataSet::Owner()
{
    return GetDataMeasurement();
}

int ZAggregateDataSet::OwnerSourceType()
{
    ZData::IDataMeasurement* owner = Owner();
    return owner != nullptr ? owner->GetDataSourceType() : 0;
}

bool ZAggregateDataSet::IsTrialOwner()
{
    const int type = OwnerSourceType();
    return type == TrialParameterType || type == TrialCalculationType;
}

// Without an owner both pointers stay null. With one, either can be null by itself, so callers
// test the pointer they use or ask IsFound.
ZAggregateDataSet::Member ZAggregateDataSet::FindMember(const QUuid& id)
{
    ZData::IDataMeasurement* owner = Owner();
    if (owner == nullptr)
        return Member();
    return Member{owner->GetDataRead(id), owner->GetDataSet(id)};
}

// Run columns get one row per run, with the run number as both value and reference: a trial 3 with
// runs 7 and 8 gives rows 7 and 8. Trial columns repeat the trial number instead, so the same
// trial gives 3 and 3, or a single 3 without one row per run. Other source types give no rows.
ParameterRows ZAggregateDataSet::BuildRows(int groupNumber)
{
    ParameterRows rows;
    const ZDataParameterManager* manager = Manager();
    const int type = OwnerSourceType();
    if (manager == nullptr || groupNumber <= 0)
        return rows;
    if (type == RunParameterType || type == RunCalculationType) {
        for (int run : manager->GetRunNumbersForTrial(static_cast<uint>(groupNumber)))
            rows.AddRowReference(run, run);
    } else if (type == TrialParameterType || type == TrialCalculationType) {
        const int count = m_oneRowPerRun ? RunCountForTrial(groupNumber) : 1;
        for (int i = 0; i < count; ++i)
            rows.AddRowReference(groupNumber, groupNumber);
    }
    return rows;
}

// Gives the index of the first member with a larger group number, else the end. With members 1, 2
// and 5, group 3 goes to index 2, and a second group 2 goes there as well, after its equal.
// Members without a description are passed over.
int ZAggregateDataSet::FindInsertPosition(int groupNumber)
{
    for (int i = 0; i < m_members.size(); ++i) {
        const Member member = FindMember(m_members[i]);
        if (member.info != nullptr && member.info->GetDataGroupNumber() > groupNumber)
            return i;
    }
    return m_members.size();
}

unsigned ZAggregateDataSet::BlockSize(int position)
{
    const Member member = FindMember(m_members[position]);
    if (member.read == nullptr)
        return 0;
    // The run count is asked of the manager now, so after a run is added or removed this is the
    // size the block should have, not the number of rows stored for it.
    if (m_oneRowPerRun && IsTrialOwner() && member.info != nullptr)
        return static_cast<unsigned>(RunCountForTrial(member.info->GetDataGroupNumber()));
    return member.read->GetSampleCount();
}

// The block at position itself is not counted. With blocks of 2, 3 and 1 rows, position 2 gives 5,
// and position 3, the end of the list, gives 6.
unsigned ZAggregateDataSet::CountRowsBefore(int position)
{
    unsigned rows = 0;
    for (int i = 0; i < position && i < m_members.size(); ++i)
        rows += BlockSize(i);
    return rows;
}

unsigned ZAggregateDataSet::CountRowsAfter(int position)
{
    unsigned rows = 0;
    for (int i = position + 1; i < m_members.size(); ++i)
        rows += BlockSize(i);
    return rows;
}

// Both bounds are inclusive, so a block of size rows ends at start + size - 1.
ZDataResultCode ZAggregateDataSet::DeleteRows(unsigned first, unsigned last)
{
    // The rows are rebuilt from the members, so nothing is kept for undo.
    QUuid transaction;
    return DeleteBlock(transaction, first, last, false, true);
}

ZDataResultCode ZAggregateDataSet::AddContainedDataSet(const QUuid& memberID)
{
    if (m_members.contains(memberID))
        return ZDataResultCode::NoError;
    if (Owner() == nullptr)
        return ZDataResultCode::NoDataConnection;
    const Member member = FindMember(memberID);
    if (!member.IsFound())
        return ZDataResultCode::AggregateDataSetNotFound;
    const int groupNumber = member.info->GetDataGroupNumber();
    const int position = FindInsertPosition(groupNumber);
    // The start is counted before the id joins the list, while position still names the member
    // that will follow the new block.
    const unsigned start = CountRowsBefore(position);
    const ParameterRows rows = BuildRows(groupNumber);
    // A member without rows is listed too; its empty block can be filled later by
    // UpdateContainedDataSet.
    m_members.insert(position, memberID);
    if (rows.IsEmpty())
        return ZDataResultCode::NoError;
    if (start >= GetSampleCount())
        return AppendPoints(rows.independent, rows.dependent);
    return InsertPoints(start, rows.independent, rows.dependent);
}

// Appends without the duplicate check and the position search of AddContainedDataSet, so it suits
// an empty member list. Ids and rows are gathered in the same pass, which keeps blocks and members
// in one order; a trial without runs becomes a member with no row when there is one row per run.
ZDataResultCode ZAggregateDataSet::AddAllTrials()
{
    const ZDataParameterManager* manager = Manager();
    if (manager == nullptr)
        return ZDataResultCode::NoDataConnection;
    ParameterRows rows;
    for (int trial : manager->GetTrialNumbers()) {
        m_members.append(manager->GetTrialIDForTrialNumber(static_cast<uint>(trial)));
        const int count = m_oneRowPerRun ? RunCountForTrial(trial) : 1;
        for (int i = 0; i < count; ++i)
            rows.AddRowReference(trial, trial);
    }
    if (rows.IsEmpty())
        return ZDataResultCode::NoError;
    return AppendPoints(rows.independent, rows.dependent);
}

ZDataResultCode ZAggregateDataSet::RemoveContainedDataSet(const QUuid& memberID, bool keep)
{
    const int position = m_members.indexOf(memberID);
    if (position < 0)
        return ZDataResultCode::AggregateDataSetNotFound;
    if (Owner() == nullptr)
        return ZDataResultCode::NoDataConnection;
    const unsigned start = CountRowsBefore(position);
    const unsigned count = GetSampleCount();
    const Member member = FindMember(memberID);
    const int runs = member.info != nullptr ? RunCountForTrial(member.info->GetDataGroupNumber()) : 0;
    // The size is 1 for a trial column with one row per member, else the trial's run count. When
    // no runs are known any more, the block is what the other blocks leave over: 10 rows, start 4
    // and 3 rows after give 6 - 3 = 3.
    unsigned size = 0;
    if (IsTrialOwner() && !m_oneRowPerRun)
        size = 1;
    else if (runs > 0)
        size = static_cast<unsigned>(runs);
    else if (count > start)
        size = count - start - std::min(count - start, CountRowsAfter(position));
    ZDataResultCode result = ZDataResultCode::NoError;
    if (size > 0 && start < count)
        result = DeleteRows(start, start + size - 1);
    m_members.removeAt(position);
    if (keep && !m_removedMembers.contains(memberID))
        m_removedMembers.append(memberID);
    return result;
}

ZDataResultCode ZAggregateDataSet::RestoreContainedDataSet(const QUuid& memberID)
{
    if (!m_removedMembers.contains(memberID))
        return ZDataResultCode::AggregateDataSetNotFound;
    const ZDataResultCode result = AddContainedDataSet(memberID);
    // The id leaves the removed list only after a successful add, so a failed restore can be tried
    // again.
    if (result != ZDataResultCode::NoError)
        return result;
    m_removedMembers.removeAll(memberID);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZAggregateDataSet::RemoveAllContainedDataSets()
{
    ZDataResultCode result = ZDataResultCode::NoError;
    const unsigned count = GetSampleCount();
    // The test also keeps count - 1 from wrapping around when there are no rows.
    if (count > 0)
        result = DeleteRows(0, count - 1);
    m_members.clear();
    return result;
}

ZDataResultCode ZAggregateDataSet::UpdateContainedDataSet(const QUuid& memberID)
{
    const int position = m_members.indexOf(memberID);
    const Member member = position >= 0 ? FindMember(memberID) : Member();
    if (!member.IsFound())
        return ZDataResultCode::AggregateDataSetNotFound;
    if (!m_oneRowPerRun)
        return ZDataResultCode::NoError;
    const int groupNumber = member.info->GetDataGroupNumber();
    const ParameterRows rows = BuildRows(groupNumber);
    const unsigned start = CountRowsBefore(position);
    const unsigned count = GetSampleCount();
    // The current size is derived from the rows around the block, since BlockSize may already
    // report the new run count. Each min keeps an unsigned subtraction from wrapping below 0. With
    // 10 rows, start 4 and 3 rows after, current is 3.
    const unsigned after = std::min(count - std::min(count, start), CountRowsAfter(position));
    const unsigned current = count - std::min(count, start) - after;
    const unsigned wanted = static_cast<unsigned>(rows.Count());
    if (current == wanted)
        return ZDataResultCode::NoError;
    // Rows common to both sizes are overwritten, then the difference is inserted or deleted. For a
    // block of 3 at row 4, wanting 5 sets rows 4 to 6 and inserts 2 at row 7; wanting 1 sets row 4
    // and deletes rows 5 to 6.
    const unsigned kept = std::min(current, wanted);
    ZDataResultCode result = ZDataResultCode::NoError;
    if (kept > 0) {
        const ParameterRows overwritten = rows.Slice(0, static_cast<int>(kept));
        result = SetPoints(start, overwritten.independent, overwritten.dependent);
    }
    if (result != ZDataResultCode::NoError)
        return result;
    if (current < wanted) {
        const ParameterRows added = rows.Slice(static_cast<int>(kept), static_cast<int>(wanted - kept));
        return InsertPoints(start + kept, added.independent, added.dependent);
    }
    if (current - wanted == 1)
        return RemovePoint(start + wanted);
    return DeleteRows(start + wanted, start + current - 1);
}

void ZAggregateDataSet::SetOneRowPerRun(bool oneRowPerRun)
{
    if (oneRowPerRun == m_oneRowPerRun)
        return;
    // The copy is needed because RemoveAllContainedDataSets clears m_members. The flag changes
    // only once the rows are gone, as both BuildRows and BlockSize depend on it.
    const QList<QUuid> members = m_members;
    RemoveAllContainedDataSets();
    m_oneRowPerRun = oneRowPerRun;
    for (const QUuid& member : members)
        AddContainedDataSet(member);
}

bool ZAggregateDataSet::IsRegularDataSet() const
{
    return !m_notSaved && ZDataSet::IsRegularDataSet();
}

void ZAggregateDataSet::SaveToXml(QDomElement& element) const
{
    SaveAttributes(element);
    QDomDocument document = element.ownerDocument();
    for (const QUuid& member : m_members) {
        QDomElement child = document.createElement(ParameterColumnNames::ContainedDataSet);
        child.setAttribute(ParameterColumnNames::ContainedDataSetID, member.toString());
        element.appendChild(child);
    }
}

bool ZAggregateDataSet::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return false;
    LoadAttributes(element);
    // Old rows and members must go first: AddContainedDataSet ignores ids already listed and
    // counts its start row from the list. The owner must already hold the members, as they are
    // looked up while loading.
    DeleteAll();
    m_members.clear();
    for (QDomElement child = element.firstChildElement(ParameterColumnNames::ContainedDataSet); !child.isNull();
         child = child.nextSiblingElement(ParameterColumnNames::ContainedDataSet)) {
        const QUuid member(child.attribute(ParameterColumnNames::ContainedDataSetID));
        // A missing or malformed id reads as a null QUuid and is skipped.
        if (!member.isNull())
            AddContainedDataSet(member);
    }
    return true;
}
