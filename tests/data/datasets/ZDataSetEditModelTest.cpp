/*
 * Drives a data set and a plain model of it through the same random edits and compares the two
 * after each one. A step picks an edit, applies it to the data set, predicts the result, then
 * updates the points, the stack of transactions and the list of expected notices. The model's
 * rules are therefore the statement of what each edit should do, and a change in the data set's
 * behaviour has to be made here too. Each seed gives its own sequence, and a run ends at its first
 * failure.
 */
#include "data/datasets/EditTestSupport.h"
#include "data/values/DataCodeNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>

// Random sequences of edits on a data set of several segments, checked after
// every step against a plain vector of points: values, counts, excluded marks,
// results and the notices raised. Storages keep their trailing empty values,
// so that where the segments end never changes what an edit does to the
// values; the segment list itself is checked for contiguous indices.
namespace {

using namespace TestSupport;

// The defaults describe an empty point, as left by ClearPoint or by an insert beyond the end.
struct ModelPoint {
    bool present = false;
    double x = 0.0;
    double y = 0.0;
    bool excluded = false;
};

// The model's copy of one transaction of the data set.
struct ModelTransaction {
    // Chooses which fields count: restoreIndex and kept for a deletion, runs and excluded for an
    // exclusion.
    bool deletion = false;
    QUuid id;
    unsigned restoreIndex = 0;
    std::vector<ModelPoint> kept;
    // Exclusion: the runs whose mark changed, split where segments ended.
    std::vector<std::pair<unsigned, unsigned>> runs;
    // The mark that was set; undoing writes the opposite one.
    bool excluded = false;
};

class EditModel {
public:
    EditModel(unsigned seed, const std::vector<int>& sizes)
        : m_random(seed), m_dataSet(MakeEditDataSet(CountingSegments(sizes), 1)), m_recorder(*m_dataSet)
    {
        // Counts on across the segments: sizes 4, 3 and 5 give twelve points with x from 0 to 11
        // and y from 0 to 110.
        int next = 0;
        for (int size : sizes) {
            for (int i = 0; i < size; ++i, ++next)
                m_points.push_back({true, double(next), 10.0 * next, false});
        }
    }

    void Step()
    {
        // Notices of earlier steps stay in the recorder, so only those after this mark are
        // compared.
        const std::size_t mark = m_recorder.Count();
        m_expectedNotices.clear();
        // Eleven equally likely choices, as both ends count. Keeping deletions have two of them,
        // so that recoveries find something to do.
        const int choice = Uniform(0, 10);
        switch (choice) {
        case 0: Append(); break;
        case 1: Insert(); break;
        case 2: Set(); break;
        case 3: Clear(); break;
        case 4: Remove(); break;
        case 5:
        case 6: DeleteKeeping(); break;
        case 7: Recover(); break;
        case 8: ChangeExclusion(); break;
        case 9: UndoExclusion(); break;
        default: ResumeRecording(); break;
        }
        // An ASSERT that fails inside an edit leaves only that edit, so these checks still run and
        // add to the report.
        EXPECT_EQ(RangesSince(m_recorder, mark), m_expectedNotices) << m_operation;
        CheckPoints();
        CheckSegments();
    }

private:
    // Both ends are included. How the distribution maps the generator's numbers is up to the
    // standard library, so a seed may give another sequence on another platform.
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    unsigned Count() const { return static_cast<unsigned>(m_points.size()); }
    // Whole numbers of this size are exact in a double, so the checks can compare for equality.
    double NewNumber() { return double(Uniform(1, 1000000)); }

    void Expect(unsigned first, unsigned last, int kind)
    {
        for (const NoticeRange& notice : Raised(int(first), int(last), kind))
            m_expectedNotices.push_back(notice);
    }

    void Describe(const char* name, long long a = -1, long long b = -1)
    {
        m_operation = std::string(name) + "(" + std::to_string(a) + ", " + std::to_string(b) + ")";
    }

    void Append()
    {
        const ModelPoint point{true, NewNumber(), NewNumber(), false};
        Describe("AppendPoint");
        ASSERT_EQ(m_dataSet->AppendPoint(ZDataValue(point.x), ZDataValue(point.y)), ZDataResultCode::NoError);
        m_points.push_back(point);
        Expect(Count() - 1, Count() - 1, ZDataChangeKind::Appended);
    }

    void Insert()
    {
        // Reaches up to two past the end, to cover the filling of gaps.
        const unsigned index = static_cast<unsigned>(Uniform(0, int(Count()) + 2));
        const ModelPoint point{true, NewNumber(), NewNumber(), false};
        Describe("InsertPoint", index);
        ASSERT_EQ(m_dataSet->InsertPoint(index, ZDataValue(point.x), ZDataValue(point.y)), ZDataResultCode::NoError);
        // With twelve points and index 14, points 12 and 13 are added empty and the new one makes
        // fifteen.
        if (index > Count())
            m_points.resize(index);
        m_points.insert(m_points.begin() + index, point);
        // Count() already includes the new point. An insert that ends up last is announced as
        // appended, and the notice names that point alone, not the empty ones before it.
        Expect(index, index, index == Count() - 1 ? ZDataChangeKind::Appended : ZDataChangeKind::Inserted);
    }

    // Edits one point at a random index up to one past the last; answers the
    // index when it lay inside (the edit then succeeded).
    std::optional<unsigned> EditPoint(const char* name, const std::function<ZDataResultCode(unsigned)>& edit)
    {
        // One past the last is drawn on purpose, to test the refusal. Without any points, 0 is the
        // only index and is refused.
        const unsigned index = static_cast<unsigned>(Uniform(0, int(Count())));
        Describe(name, index);
        const ZDataResultCode result = edit(index);
        if (index >= Count()) {
            EXPECT_EQ(result, ZDataResultCode::InvalidIndex) << m_operation;
            return std::nullopt;
        }
        EXPECT_EQ(result, ZDataResultCode::NoError) << m_operation;
        return index;
    }

    void Set()
    {
        const ModelPoint point{true, NewNumber(), NewNumber(), false};
        const std::optional<unsigned> index = EditPoint("SetPoint", [&](unsigned at) {
            return m_dataSet->SetPoint(at, ZDataValue(point.x), ZDataValue(point.y));
        });
        if (!index)
            return;
        const ModelPoint old = m_points[*index];
        // The new point carries no mark, so setting a point also ends its exclusion.
        m_points[*index] = point;
        // Writing the same numbers again raises no notice, even when it takes away an exclusion
        // mark.
        if (!old.present || old.x != point.x || old.y != point.y)
            Expect(*index, *index, ZDataChangeKind::Modified);
    }

    void Clear()
    {
        const std::optional<unsigned> index =
            EditPoint("ClearPoint", [&](unsigned at) { return m_dataSet->ClearPoint(at); });
        if (!index)
            return;
        // Clearing an empty point succeeds silently.
        if (m_points[*index].present)
            Expect(*index, *index, ZDataChangeKind::Modified);
        m_points[*index] = ModelPoint();
    }

    void Remove()
    {
        const std::optional<unsigned> index =
            EditPoint("RemovePoint", [&](unsigned at) { return m_dataSet->RemovePoint(at); });
        if (!index)
            return;
        // Later points move down by one, but the recorded transactions keep their indices. A later
        // recovery or undo works at the old positions.
        m_points.erase(m_points.begin() + *index);
        Expect(*index, *index, ZDataChangeKind::Deleted);
    }

    void DeleteKeeping()
    {
        const unsigned first = static_cast<unsigned>(Uniform(0, int(Count())));
        const unsigned last = first + static_cast<unsigned>(Uniform(0, 6));
        Describe("DeleteBlock", first, last);
        QUuid id;
        const ZDataResultCode result = m_dataSet->DeleteBlock(id, first, last, true);
        if (first >= Count()) {
            EXPECT_EQ(result, ZDataResultCode::InvalidIndex);
            return;
        }
        ASSERT_EQ(result, ZDataResultCode::NoError);
        ASSERT_FALSE(id.isNull());
        // With twelve points, a deletion from 9 to 14 ends at 11 and keeps three points.
        const unsigned end = std::min(last, Count() - 1);
        ModelTransaction transaction;
        transaction.deletion = true;
        transaction.id = id;
        transaction.restoreIndex = first;
        transaction.kept.assign(m_points.begin() + first, m_points.begin() + end + 1);
        m_points.erase(m_points.begin() + first, m_points.begin() + end + 1);
        m_transactions.push_back(transaction);
        Expect(first, end, ZDataChangeKind::Deleted);
    }

    // The newest id mostly, sometimes an older or an unknown one.
    QUuid PickId()
    {
        // Four times in five the newest id is taken. Otherwise it is an unknown id or any recorded
        // one, which may again be the newest. With nothing recorded, the id is always unknown.
        if (m_transactions.empty() || Uniform(0, 4) == 0)
            return m_transactions.empty() || Uniform(0, 1) == 0
                       ? QUuid::createUuid()
                       : m_transactions[std::size_t(Uniform(0, int(m_transactions.size()) - 1))].id;
        return m_transactions.back().id;
    }

    bool IsNewest(const QUuid& id, bool deletion) const
    {
        // The kind has to match too: the id of the newest exclusion does not recover a deletion.
        return !m_transactions.empty() && m_transactions.back().id == id && m_transactions.back().deletion == deletion;
    }

    void Recover()
    {
        const QUuid id = PickId();
        Describe("RecoverDeletedBlock");
        const ZDataResultCode result = m_dataSet->RecoverDeletedBlock(id);
        if (!IsNewest(id, true)) {
            EXPECT_EQ(result, ZDataResultCode::TransactionIDNotFound);
            return;
        }
        const ModelTransaction& transaction = m_transactions.back();
        // An index equal to the count is still valid and puts the block at the end.
        if (transaction.restoreIndex > Count()) {
            // Kept for a later try, once the points reach that far again.
            EXPECT_EQ(result, ZDataResultCode::InvalidIndex);
            return;
        }
        ASSERT_EQ(result, ZDataResultCode::NoError);
        m_points.insert(m_points.begin() + transaction.restoreIndex, transaction.kept.begin(), transaction.kept.end());
        Expect(transaction.restoreIndex, transaction.restoreIndex + unsigned(transaction.kept.size()) - 1,
               ZDataChangeKind::Inserted);
        // Has to come last, since transaction refers to the element removed here.
        m_transactions.pop_back();
    }

    // The runs of the changed indices, split where a segment ends.
    std::vector<std::pair<unsigned, unsigned>> RunsOf(const std::vector<unsigned>& changed) const
    {
        std::vector<unsigned> segmentStarts;
        for (const auto& [start, count] : Layout(*m_dataSet))
            segmentStarts.push_back(start);
        const auto startsSegment = [&](unsigned index) {
            return std::find(segmentStarts.begin(), segmentStarts.end(), index) != segmentStarts.end();
        };
        std::vector<std::pair<unsigned, unsigned>> runs;
        for (unsigned index : changed) {
            // With segments starting at 0, 4 and 7, changes at 2 to 8 give the runs 2 to 3, 4 to 6
            // and 7 to 8. An unchanged point in between splits a run as well.
            if (!runs.empty() && runs.back().second + 1 == index && !startsSegment(index))
                runs.back().second = index;
            else
                runs.emplace_back(index, index);
        }
        return runs;
    }

    void ChangeExclusion()
    {
        const bool exclude = Uniform(0, 2) != 0;
        const unsigned first = static_cast<unsigned>(Uniform(0, int(Count())));
        const unsigned last = first + static_cast<unsigned>(Uniform(0, 8));
        Describe(exclude ? "ExcludeRange" : "IncludeRange", first, last);
        std::vector<unsigned> changed;
        for (unsigned i = first; i <= last && i < Count(); ++i) {
            if (m_points[i].excluded != exclude)
                changed.push_back(i);
        }
        // Worked out from the marks before the edit; once they are updated below, nothing tells
        // which ones changed.
        const std::vector<std::pair<unsigned, unsigned>> runs = RunsOf(changed);
        // Starts as a real id, to show that a refused range sets it to null.
        QUuid id = QUuid::createUuid();
        const ZDataResultCode result =
            exclude ? m_dataSet->ExcludeRange(id, first, last) : m_dataSet->IncludeRange(id, first, last);
        if (first >= Count()) {
            EXPECT_EQ(result, ZDataResultCode::InvalidIndex);
            EXPECT_TRUE(id.isNull());
            return;
        }
        ASSERT_EQ(result, ZDataResultCode::NoError);
        // Even a range that changes no mark gets an id and a record, whose list of runs is empty.
        ASSERT_FALSE(id.isNull());
        for (unsigned i : changed)
            m_points[i].excluded = exclude;
        ModelTransaction transaction;
        transaction.id = id;
        transaction.runs = runs;
        transaction.excluded = exclude;
        m_transactions.push_back(transaction);
        Expect(first, std::min(last, Count() - 1), ZDataChangeKind::Attribute_Exclusion);
    }

    void UndoExclusion()
    {
        const QUuid id = PickId();
        Describe("UndoExclusion");
        const ZDataResultCode result = m_dataSet->UndoExclusion(id);
        if (!IsNewest(id, false)) {
            EXPECT_EQ(result, ZDataResultCode::TransactionIDNotFound);
            return;
        }
        // A copy, because the record is removed before its runs are applied. Unlike a recovery, an
        // undo uses up its record even when runs lie beyond the points.
        const ModelTransaction transaction = m_transactions.back();
        m_transactions.pop_back();
        ZDataResultCode expected = ZDataResultCode::TransactionIDNotFound;
        for (const auto& [first, last] : transaction.runs) {
            // The last run decides the result. With runs 0 to 3 and 6 to 9 and five points left,
            // the first is undone, the second is skipped and the answer is InvalidIndex. Without
            // runs, the starting value stands.
            expected = first < Count() ? ZDataResultCode::NoError : ZDataResultCode::InvalidIndex;
            if (first >= Count())
                continue;
            // Applies to whatever points now hold these indices, which need not be those marked at
            // first.
            for (unsigned i = first; i <= last && i < Count(); ++i)
                m_points[i].excluded = !transaction.excluded;
            Expect(first, std::min(last, Count() - 1), ZDataChangeKind::Attribute_Exclusion);
        }
        EXPECT_EQ(result, expected);
    }

    // Recording resumed: a new, empty segment after a filled one.
    void ResumeRecording()
    {
        Describe("AddSegment");
        const auto layout = Layout(*m_dataSet);
        // Never adds a second empty segment after an empty one. The points do not change, and no
        // notice is expected.
        if (!layout.empty() && layout.back().second > 0)
            m_dataSet->AddSegment(NumberCache({}, 1), NumberCache({}, 1));
    }

    void CheckPoints()
    {
        const std::vector<PointRead> points = ReadPoints(*m_dataSet);
        // Has to stop here on a mismatch, since the loop reads both lists by the same index.
        ASSERT_EQ(points.size(), m_points.size()) << m_operation;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const ModelPoint& expected = m_points[i];
            const PointRead& actual = points[i];
            ASSERT_EQ(actual.dependent.IsPresent(), expected.present) << m_operation << " at " << i;
            ASSERT_EQ(actual.independent.IsPresent(), expected.present) << m_operation << " at " << i;
            if (expected.present) {
                ASSERT_EQ(actual.dependent.ToDouble(), expected.y) << m_operation << " at " << i;
                ASSERT_EQ(actual.independent.ToDouble(), expected.x) << m_operation << " at " << i;
            }
            // Empty points are checked as well, because they can be excluded too.
            ASSERT_EQ((actual.dependent.GetAttributes() & ZDataValue::Excluded) != 0, expected.excluded)
                << m_operation << " at " << i;
        }
    }

    // Segments follow each other without gaps, both storages of each hold
    // the same count, and only a last, just added segment may be empty.
    void CheckSegments()
    {
        QList<ZDataSegment*> segments;
        // NoIndex is no position, so the widest range ends one below it.
        m_dataSet->CollectSegments(0, IDataStorage::NoIndex - 1, segments);
        unsigned next = 0;
        for (int k = 0; k < segments.size(); ++k) {
            const ZDataSegment& segment = *segments[k];
            const unsigned count = segment.GetDependentStorage()->GetCount();
            EXPECT_EQ(segment.GetIndependentStorage()->GetCount(), count) << m_operation << " segment " << k;
            EXPECT_EQ(segment.GetStartIndex(), next) << m_operation << " segment " << k;
            EXPECT_TRUE(count > 0 || k + 1 == segments.size()) << m_operation << " segment " << k;
            next += count;
        }
        EXPECT_EQ(next, Count()) << m_operation;
    }

    std::mt19937 m_random;
    std::unique_ptr<ZDataSet> m_dataSet;
    // Has to stay below m_dataSet: members are built in this order and the recorder is given the
    // data set. It is also destroyed first.
    NoticeRecorder m_recorder;
    std::vector<ModelPoint> m_points;
    std::vector<ModelTransaction> m_transactions;
    std::vector<NoticeRange> m_expectedNotices;
    std::string m_operation;
};

class DataSetEditModel : public ::testing::TestWithParam<unsigned> {
protected:
    StagingFolder m_staging;
};

TEST_P(DataSetEditModel, RandomEditsMatchAVectorOfPoints)
{
    EditModel model(GetParam(), {4, 3, 5});
    // Stops at the first failure, as the model and the data set no longer agree and later steps
    // would only repeat it.
    for (int step = 0; step < 400 && !HasFatalFailure() && !HasNonfatalFailure(); ++step) {
        SCOPED_TRACE(::testing::Message() << "seed " << GetParam() << ", step " << step);
        model.Step();
    }
}

// Eight runs of up to 400 steps. The trace names the seed and step to return to.
INSTANTIATE_TEST_SUITE_P(Seeds, DataSetEditModel, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
