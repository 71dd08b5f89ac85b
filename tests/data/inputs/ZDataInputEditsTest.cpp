/*
 * Checks how an input sends edits up its adapter chain and how it keeps an output of queued rows.
 * The edit tests put a recording editor at the top of the chain, run one shared list of edits
 * against several bindings and compare the returned code, the operation that arrived and the debug
 * log. The output tests start from a column of 50 samples with an empty output opened over it,
 * queue rows, and then count, read, truncate or swap them. Queued rows are not counted until they
 * are flushed, so the place of each flush in a test matters.
 */
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/inputs/InputTestSupport.h"
#include "data/storage/ZReferenceCache.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace ZDataInputEditsTests {

namespace {

using namespace InputTests;
using Code = ZDataResultCode;
constexpr unsigned NoIndex = ZData::IDataRead::NoIndex;

// The top of a chain standing in for a data set's editor: it records the
// edits that reach it and answers each with the set code.
class RecordingEditor final : public ZDataAdapter {
public:
    RecordingEditor() : ZDataAdapter(0) {}

    qint32 GetAdapterType() const override { return ZDataAdapterType::DataSet; }

    ZDataResultCode WriteStringPoint(unsigned, const ZDataValue&, const ZStringDataValue&) override
    {
        return Receive("WriteStringPoint");
    }
    ZDataResultCode WritePoint(unsigned, const ZDataValue&, const ZDataValue&) override
    {
        return Receive("WritePoint");
    }
    ZDataResultCode InsertStringPoint(unsigned, const ZDataValue&, const ZStringDataValue&) override
    {
        return Receive("InsertStringPoint");
    }
    ZDataResultCode InsertPoint(unsigned, const ZDataValue&, const ZDataValue&) override
    {
        return Receive("InsertPoint");
    }
    ZDataResultCode ClearRange(unsigned, unsigned) override { return Receive("ClearRange"); }
    // The id is left as the caller passed it, so nothing done on this editor yields a transaction
    // that could be recovered or undone; the last test of the edits uses a real data set for that.
    ZDataResultCode DeleteBlock(QUuid&, unsigned, unsigned, bool) override { return Receive("DeleteBlock"); }
    ZDataResultCode RecoverDeletedBlock(const QUuid&) override { return Receive("RecoverDeletedBlock"); }
    ZDataResultCode ExcludeRange(QUuid&, unsigned, unsigned) override { return Receive("ExcludeRange"); }
    ZDataResultCode IncludeRange(QUuid&, unsigned, unsigned) override { return Receive("IncludeRange"); }
    ZDataResultCode UndoExclusion(const QUuid&) override { return Receive("UndoExclusion"); }

    // Names only, in order of arrival; the arguments are dropped. It grows until a test clears it
    // or binds a new editor.
    QStringList received;
    // Read at the moment of each call, so a test can switch from accepting to refusing without
    // building the chain again.
    Code answer = Code::NoError;

private:
    // The operation is recorded even when the answer is a refusal, so a refused edit still shows
    // that it got this far.
    Code Receive(const char* operation)
    {
        received.append(QString::fromLatin1(operation));
        return answer;
    }
};

// A fixed id rather than a random one, because its text form,
// {12345678-1234-5678-9abc-def012345678}, is part of the log line expected of RecoverDeletedBlock.
const QUuid Transaction{0x12345678, 0x1234, 0x5678, 0x9a, 0xbc, 0xde, 0xf0, 0x12, 0x34, 0x56, 0x78};

// One edit of the input with its arguments, the upstream operation it must
// reach, and the debug line a failure of 3 (DataIsReadOnly) gives.
struct EditCase {
    // The adapter's name for the operation, which can differ from the input's: ExludeData arrives
    // as ExcludeRange and IncludeData as IncludeRange.
    const char* upstream;
    std::function<Code(ZDataInput&)> edit;
    // Compared as a whole line, so a change in the wording or in the order of the arguments fails
    // the test.
    QString failureLine;
};

// Nine edits whose indices are all valid, so that whatever refuses them is not the index check.
// UndoExclusion is left out because computed columns accept it; the tests that need it call it on
// its own.
QList<EditCase> ValidEdits()
{
    // These two are locals of this function while the returned lambdas live longer, hence the
    // captures by value; a capture by reference would dangle as soon as the list is returned.
    const ZDataValue x = Real(1.0);
    const ZStringDataValue text(QStringLiteral("a"));
    return {
        {"WriteStringPoint", [=](ZDataInput& in) { return in.WriteStringPoint(3, x, text); },
         QStringLiteral("ZDataInput::SetDataAtIndex: Error adding/modifying string data, error(3) = DataIsReadOnly, "
                        "index = 3")},
        {"WritePoint", [=](ZDataInput& in) { return in.WritePoint(3, x, x); },
         QStringLiteral("ZDataInput::SetDataAtIndex: Error adding/modifying data, error(3) = DataIsReadOnly, "
                        "index = 3")},
        {"InsertStringPoint", [=](ZDataInput& in) { return in.InsertStringPoint(3, x, text); },
         QStringLiteral("ZDataInput::InsertDataAtIndex: Error adding/modifying string data, error(3) = "
                        "DataIsReadOnly, beforeIndex = 3")},
        {"InsertPoint", [=](ZDataInput& in) { return in.InsertPoint(3, x, x); },
         QStringLiteral("ZDataInput::InsertDataAtIndex: Error inserting data, error(3) = DataIsReadOnly, "
                        "beforeIndex = 3")},
        {"ClearRange", [](ZDataInput& in) { return in.ClearRange(2, 5); },
         QStringLiteral("ZDataInput::ClearDataRangeAtIndex: Error clearing data range, error(3) = DataIsReadOnly, "
                        "begin index = 2, end index = 5")},
        {"DeleteBlock",
         [](ZDataInput& in) {
             // DeleteBlock takes the id by reference and so needs a variable; the value is not
             // used afterwards.
             QUuid id;
             return in.DeleteBlock(id, 2, 5, true);
         },
         QStringLiteral("ZDataInput::DeleteDataRangeAtIndex: Error deleting data range, error(3) = DataIsReadOnly, "
                        "begin index = 2, end index = 5")},
        {"RecoverDeletedBlock", [](ZDataInput& in) { return in.RecoverDeletedBlock(Transaction); },
         QStringLiteral("ZDataInput::RecoverDeletedDataBlock: Error deleting data range, error(3) = DataIsReadOnly, "
                        "transaction ID = {12345678-1234-5678-9abc-def012345678}")},
        {"ExcludeRange",
         [](ZDataInput& in) {
             QUuid id;
             return in.ExludeData(id, 2, 5);
         },
         QStringLiteral("ZDataInput::ExludeData: Error excluding data range, error(3) = DataIsReadOnly, begin index "
                        "= 2, end index = 5")},
        {"IncludeRange",
         [](ZDataInput& in) {
             QUuid id;
             return in.IncludeData(id, 2, 5);
         },
         QStringLiteral("ZDataInput::ExludeData: Error including data range, error(3) = DataIsReadOnly, begin index "
                        "= 2, end index = 5")},
    };
}

class EditTest : public InputTest {
protected:
    // Binds a column of the type without a data set and puts the recording
    // editor at the top of the chain.
    void Bind(FakeMeasurement& column)
    {
        // The source is set before the editor is added, so the editor joins the chain of the new
        // column. Each call makes a new editor, and its list of received operations therefore
        // starts empty.
        input.SetDataSource(&column, QUuid(), false);
        editor = new RecordingEditor();
        input.AddUpstreamAdapter(editor);
    }

    // The columns are declared before the input and so destroyed after it: the input can still be
    // bound to one of them when it goes.
    FakeMeasurement time{ZDataSourceType::Time};
    FakeMeasurement rows{ZDataSourceType::Index};
    ZDataInput input{&owner};
    // Null until Bind has run; the fixture keeps the pointer to look into the editor and does not
    // delete it.
    RecordingEditor* editor = nullptr;
};

TEST_F(EditTest, EditsReachTheDataSetAndItsRefusalsAreLoggedOnce)
{
    Bind(measurement);
    for (const EditCase& c : ValidEdits()) {
        // A new capture for each edit, so the one line expected below cannot have come from an
        // earlier edit.
        TestSupport::LogCapture log;
        // Without this the list would still hold the refused call of the previous case, and the
        // comparison with a single name would fail.
        editor->received.clear();
        editor->answer = Code::NoError;
        EXPECT_EQ(c.edit(input), Code::NoError) << c.upstream;
        EXPECT_EQ(editor->received, QStringList{QString::fromLatin1(c.upstream)});
        EXPECT_TRUE(log.Messages().isEmpty()) << c.upstream;

        editor->answer = Code::DataIsReadOnly;
        EXPECT_EQ(c.edit(input), Code::DataIsReadOnly) << c.upstream;
        // Comparing with a list of one checks the text and the number of lines together: a second
        // line for the same refusal would fail here.
        EXPECT_EQ(log.Messages(QtDebugMsg), QStringList{c.failureLine});
    }
}

TEST_F(EditTest, ChecksComeFirstInTheirOrder)
{
    struct Case {
        const char* name;
        std::function<Code(ZDataInput&)> edit;
    };
    const ZDataValue x = Real(1.0);
    // Each of these is refused for its indices alone. The editor answers NoError at this point, so
    // an edit that slipped past the check would return NoError instead of InvalidIndex.
    const Case badIndices[] = {
        {"WritePoint -1", [=](ZDataInput& in) { return in.WritePoint(NoIndex, x, x); }},
        {"WriteStringPoint -1", [=](ZDataInput& in) { return in.WriteStringPoint(NoIndex, x, {}); }},
        {"InsertPoint -1", [=](ZDataInput& in) { return in.InsertPoint(NoIndex, x, x); }},
        {"InsertStringPoint -1", [=](ZDataInput& in) { return in.InsertStringPoint(NoIndex, x, {}); }},
        {"ClearRange -1 first", [](ZDataInput& in) { return in.ClearRange(NoIndex, 2); }},
        {"ClearRange -1 last", [](ZDataInput& in) { return in.ClearRange(2, NoIndex); }},
        {"DeleteBlock 5..4",
         [](ZDataInput& in) {
             // A range whose first index lies one past its last: both are valid alone, and it is
             // their order that is refused.
             QUuid id;
             return in.DeleteBlock(id, 5, 4, false);
         }},
        {"ExludeData 5..4",
         [](ZDataInput& in) {
             QUuid id;
             return in.ExludeData(id, 5, 4);
         }},
        {"IncludeData -1",
         [](ZDataInput& in) {
             QUuid id;
             // Both ends are the same here, so the range is not reversed and the refusal comes
             // from the index itself.
             return in.IncludeData(id, NoIndex, NoIndex);
         }},
    };
    Bind(measurement);
    TestSupport::LogCapture log;
    for (const Case& c : badIndices)
        EXPECT_EQ(c.edit(input), Code::InvalidIndex) << c.name;
    // The check runs before anything is passed on; a refusal made after forwarding would leave a
    // name here.
    EXPECT_TRUE(editor->received.isEmpty());

    // Computed columns refuse every edit but the undo of an exclusion.
    for (FakeMeasurement* computed : {&time, &rows}) {
        // Binding again replaces the editor, so the list examined below holds only what this
        // computed column let through.
        Bind(*computed);
        for (const EditCase& c : ValidEdits())
            EXPECT_EQ(c.edit(input), Code::InvalidOperation) << c.upstream << " on " << computed->sourceType;
        EXPECT_EQ(input.UndoExclusion(Transaction), Code::NoError);
        // This one name also shows that none of the nine refused edits reached the editor.
        EXPECT_EQ(editor->received, QStringList{QStringLiteral("UndoExclusion")});
        // The range 5..4 on a computed column breaks two rules at once, and the code returned
        // tells which is tested first. The temporary QUuid lives until the end of the full
        // expression, so the reference stays valid during the call.
        EXPECT_EQ(input.DeleteBlock(*std::make_unique<QUuid>(), 5, 4, false), Code::InvalidIndex)
            << "the index check comes first";
    }
    // Refusals by the input's own checks are silent, unlike those that come back from the chain.
    EXPECT_TRUE(log.Messages().isEmpty());
}

TEST_F(EditTest, WithoutADataSetEditsHaveNoConnection)
{
    // Neither a source nor an adapter is given to this input, so there is nothing to take the
    // edit.
    ZDataInput unbound(&owner);
    for (const EditCase& c : ValidEdits())
        EXPECT_EQ(c.edit(unbound), Code::NoDataConnection) << c.upstream;
    EXPECT_EQ(unbound.UndoExclusion(Transaction), Code::NoDataConnection);
    // The queries have no code to return and answer false when nothing is bound.
    EXPECT_FALSE(unbound.HasExcludedData());
    EXPECT_FALSE(unbound.HasExcludedInRange(0, 3));
    EXPECT_FALSE(unbound.HasIncludedInRange(0, 3));
}

// Here the edits go to a real data set of six rows, and each result is read back through the same
// input.
TEST_F(EditTest, EditsChangeTheBoundDataSet)
{
    const QUuid bound = measurement.AddDataSet(6);
    input.SetDataSource(&measurement, bound, false);
    ASSERT_EQ(input.WritePoint(2, Real(2.0), Real(-5.0)), Code::NoError);
    ZDataValue value;
    ASSERT_EQ(input.GetDependentValue(2, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), -5.0);

    QUuid excluded;
    ASSERT_EQ(input.ExludeData(excluded, 1, 2), Code::NoError);
    EXPECT_TRUE(input.HasExcludedData());
    // Rows 1 and 2 are excluded and the range asked for is 0 to 1: the one shared row is enough.
    EXPECT_TRUE(input.HasExcludedInRange(0, 1));
    EXPECT_EQ(input.UndoExclusion(excluded), Code::NoError);
    EXPECT_FALSE(input.HasExcludedData());

    QUuid deleted;
    // Both ends are included, so 0 to 1 removes two rows and leaves 6 - 2 = 4. The id filled in
    // here is what brings them back below.
    ASSERT_EQ(input.DeleteBlock(deleted, 0, 1, true), Code::NoError);
    EXPECT_EQ(input.GetSampleCount(), 4u);
    ASSERT_EQ(input.RecoverDeletedBlock(deleted), Code::NoError);
    EXPECT_EQ(input.GetSampleCount(), 6u);
}

// ---- Output ----

class OutputTest : public InputTest {
protected:
    OutputTest()
    {
        // The column is bound first because reference rows are resolved in it: a row naming sample
        // 17 reads as 170.
        input.SetDataSource(&measurement, measurement.AddDataSet(50), false);
        input.EnsureReferenceCache(false);
    }

    ZDataInput input{&owner};
};

TEST_F(OutputTest, ReferenceRowsReadAsTheSamplesTheyNameValueRowsAsStored)
{
    input.QueueWriteReference(Real(0.0), 17);
    // The interpolated mark makes this a value row although it names sample 3: it reads as 0.0,
    // not as 30.0.
    input.QueueWriteReference(Real(0.0, ZDataValue::Interpolated), 3);
    // An index of -1 names no sample, so the value 4.5 itself is stored.
    input.QueueWriteReference(Real(4.5), -1);
    // The pending mark does not stop a row from being a reference: this one reads as sample 20,
    // which is 200.0.
    input.QueueWriteReference(Real(0.0, ZDataValue::Pending), 20);
    input.FlushWriteCache();

    ASSERT_EQ(input.GetSampleCount(), 4u);
    ZDataValue value;
    const double expected[] = {170.0, 0.0, 4.5, 200.0};
    for (unsigned row = 0; row < 4; ++row) {
        ASSERT_EQ(input.GetDependentValue(row, value), Code::NoError) << row;
        EXPECT_EQ(value.ToDouble(), expected[row]) << row;
    }
    // The search goes from sample to output row: sample 20 is named by row 3, and 21 by no row,
    // which gives -1.
    EXPECT_EQ(input.FindOutputIndexForReference(20), 3);
    EXPECT_EQ(input.FindOutputIndexForReference(21), -1);
    // Rows 1 and 2 are value rows and are stepped over: onwards from row 1 the next reference is
    // row 3, naming 20, and back from row 2 it is row 0, naming 17.
    EXPECT_EQ(input.GetNearestReferenceIndex(1, true), 20);
    EXPECT_EQ(input.GetNearestReferenceIndex(2, false), 17);
}

TEST(DataInputOutputTest, AReferenceRowCarriesTheIndexAndThePendingMark)
{
    // Declared before the input, so the folder is still there when the input and its output are
    // destroyed.
    TestSupport::StagingFolder staging;
    ZDataInput input(nullptr);
    input.EnsureReferenceCache(false);
    input.QueueWriteReference(Real(0.0, ZDataValue::Pending | ZDataValue::Selected), 17);
    input.QueueWriteReference(Real(2.0, ZDataValue::Pending), -1);
    input.FlushWriteCache();
    // Without a column to resolve them in, the rows are shown as stored.
    QVector<ZDataValue> rows;
    unsigned count = 2;
    // The call reports an error and still fills the rows, so the code alone does not tell whether
    // there is something to look at.
    EXPECT_EQ(input.GetDependentValues(0, count, rows), Code::UnitializedStorage);
    ASSERT_EQ(rows.size(), 2);
    // The selected mark given with the row is gone, and the stored number is the index 17 in place
    // of the value 0.0.
    EXPECT_EQ(rows[0].GetAttributes(), ZDataValue::KindReal | ZDataValue::Reference | ZDataValue::Pending);
    EXPECT_EQ(rows[0].ToDouble(), 17.0);
    EXPECT_EQ(rows[1].GetAttributes(), ZDataValue::KindReal | ZDataValue::Pending);
    EXPECT_EQ(rows[1].ToDouble(), 2.0);
}

TEST_F(OutputTest, TheWriteCacheIsAppendedInBlocksOfTenThousand)
{
    // Filling the cache exactly to its limit writes nothing yet; it is the next row that finds it
    // full.
    for (int i = 0; i < ZDataInput::WriteCacheLimit; ++i)
        input.QueueWrite(Real(i));
    EXPECT_EQ(input.GetOutputRowCount(), 0u);
    input.QueueWrite(Real(-1.0));
    EXPECT_EQ(input.GetOutputRowCount(), 10000u) << "the 10,001st row flushes the 10,000 before it";
    input.FlushWriteCache();
    EXPECT_EQ(input.GetOutputRowCount(), 10001u);
    ZDataValue last;
    ASSERT_EQ(input.GetLastDependentValue(last), Code::NoError);
    EXPECT_EQ(last.ToDouble(), -1.0);
}

TEST_F(OutputTest, TruncationKeepsTheRowsThroughTheOneGiven)
{
    struct Case {
        int keepThrough;
        unsigned rowsLeft;
    } cases[] = {{-1, 0}, {-2, 10}, {9, 10}, {20, 10}, {3, 4}, {0, 1}, {-7, 10}};
    // Keeping through row n leaves n + 1 rows: 3 leaves 4 and 0 leaves 1. A value of -1 empties
    // the output, while anything below it, or at or past the last row 9, leaves all ten.
    for (const Case& c : cases) {
        input.ClearOutput();
        for (int i = 0; i < 10; ++i)
            input.QueueWrite(Real(i));
        input.FlushWriteCache();
        // Set to something other than -1 so that the reset is visible; it is reset even in the
        // cases where no row is cut.
        input.SetInterpolationHint(5);
        EXPECT_EQ(input.TruncateOutput(c.keepThrough), Code::NoError) << c.keepThrough;
        EXPECT_EQ(input.GetOutputRowCount(), c.rowsLeft) << c.keepThrough;
        EXPECT_EQ(input.GetInterpolationHint(), -1);
        if (c.rowsLeft < 10) {
            EXPECT_EQ(input.GetLastOutputIndex(), static_cast<int>(c.rowsLeft) - 1) << c.keepThrough;
        }
    }
}

TEST_F(OutputTest, TruncationCountsTheQueuedRowsAsOutputRows)
{
    for (int i = 0; i < 4; ++i)
        input.QueueWrite(Real(i));
    input.FlushWriteCache();
    for (int i = 4; i < 7; ++i)
        input.QueueWrite(Real(i));
    // Four rows are written and three still queued, seven in all. Keeping through row 1 must drop
    // rows from both places.
    ASSERT_EQ(input.TruncateOutput(1), Code::NoError);
    EXPECT_EQ(input.GetOutputRowCount(), 2u) << "no queued row may land after the rows kept";
    EXPECT_EQ(input.GetLastOutputIndex(), 1);

    for (int i = 0; i < 6; ++i)
        input.QueueWrite(Real(i));
    ASSERT_EQ(input.TruncateOutput(-1), Code::NoError);
    // The flush would bring out any row still queued, so a count of 0 after it shows that the
    // truncation emptied the queue as well.
    input.FlushWriteCache();
    EXPECT_EQ(input.GetOutputRowCount(), 0u);
}

TEST_F(OutputTest, EnsuringTheOutputAlwaysEmptiesIt)
{
    input.QueueWrite(Real(1.0));
    input.FlushWriteCache();
    // The output already exists here, and asking for it again still discards its row.
    input.EnsureReferenceCache(false);
    EXPECT_EQ(input.GetOutputRowCount(), 0u);
}

TEST_F(OutputTest, ADoubleBufferedOutputIsRebuiltWhileReadersSeeThePreviousOne)
{
    input.QueueWrite(Real(1.0));
    input.FlushWriteCache();
    input.EnsureReferenceCache(true);
    // The front output keeps its row; the rebuild goes to the back one.
    EXPECT_EQ(input.GetSampleCount(), 1u);
    input.QueueWrite(Real(2.0));
    input.QueueWrite(Real(3.0));
    EXPECT_EQ(input.GetSampleCount(), 1u);

    // No flush precedes the swap, so the two queued rows can only appear in front because the swap
    // writes them first.
    input.SwapOutputBuffers();
    EXPECT_EQ(input.GetSampleCount(), 2u);
    EXPECT_EQ(input.GetOutputRowCount(), 0u) << "the former front output is emptied for the next rebuild";
    ZDataValue value;
    ASSERT_EQ(input.GetDependentValue(1, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 3.0);

    input.QueueWrite(Real(4.0));
    input.FlushWriteCache();
    // The row 4.0 was written to the back output and goes away with it. From here on writes land
    // in the output that readers see, which is why the next row makes three.
    input.EndDoubleBuffering();
    EXPECT_EQ(input.GetSampleCount(), 2u) << "ending keeps the front output as it is";
    input.QueueWrite(Real(5.0));
    input.FlushWriteCache();
    EXPECT_EQ(input.GetSampleCount(), 3u);
}

TEST_F(OutputTest, SwappingASingleOutputDoesNothingNotEvenAFlush)
{
    input.QueueWrite(Real(1.0));
    input.SwapOutputBuffers();
    // The row is still queued, neither written nor lost: the flush below brings the count to 1.
    EXPECT_EQ(input.GetOutputRowCount(), 0u);
    input.FlushWriteCache();
    EXPECT_EQ(input.GetOutputRowCount(), 1u);
}

TEST_F(OutputTest, ReleasingTheOutputSendsReadsToTheChainAgain)
{
    input.QueueWrite(Real(1.0));
    input.FlushWriteCache();
    EXPECT_EQ(input.GetSampleCount(), 1u);
    input.ReleaseReferenceCache();
    EXPECT_FALSE(input.HasOutput());
    EXPECT_EQ(input.GetSampleCount(), 50u);
    // With no output the row count is that of the column, and each sample is its own row, so 7
    // maps to 7 both ways.
    EXPECT_EQ(input.GetOutputRowCount(), 50u);
    EXPECT_EQ(input.FindOutputIndexForReference(7), 7);
    EXPECT_EQ(input.GetNearestReferenceIndex(7, true), 7);
}

TEST_F(OutputTest, AFailingFlushIsLoggedOnceUntilTheOutputIsCleared)
{
    // An output whose file cannot be made: every append fails.
    input.ReleaseReferenceCache();
    // The folder is removed between releasing the old output and asking for a new one, so that the
    // new file has no place to be created.
    QDir(staging.Path() + QStringLiteral("/data")).removeRecursively();
    input.EnsureReferenceCache(false);
    TestSupport::LogCapture log;
    const QString line = QStringLiteral(
        "ZDataInput::_FlushWriteCache failed to write to storage buffer: error = FileSystemError(9)");
    for (int pass = 0; pass < 2; ++pass) {
        // Clearing makes the next failure loggable again: three failing flushes give one line in
        // each pass, so the total is 1 after the first and 2 after the second.
        input.ClearOutput();
        for (int flush = 0; flush < 3; ++flush) {
            input.QueueWrite(Real(1.0));
            input.FlushWriteCache();
        }
        EXPECT_EQ(input.GetOutputRowCount(), 0u);
        EXPECT_EQ(log.Count(line), pass + 1);
    }
}

}  // namespace

}  // namespace ZDataInputEditsTests
