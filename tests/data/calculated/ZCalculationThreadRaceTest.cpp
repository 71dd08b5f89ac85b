/*
 * Runs a calculation on a worker thread while its input grows and its formula's settings change,
 * then compares the result with the same rows computed on one thread. The engine thread makes the
 * columns, appends input rows, queues each change and writes the computed rows back, while the
 * worker reads the input through a bundle. A watch on the output data set counts the writes and
 * those made on any other thread. The test thread steers all this through engine.Run and waits for
 * the last row.
 */
#include "data/bundles/base/BundleTestSupport.h"
#include "data/calculated/CalculationTestSupport.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculated/ZCalculationThread.h"
#include "data/datasets/OwnerThread.h"
#include "data/datasets/ZDataSet.h"
#include "data/repository/ZDataRepository.h"

#include "core/events/ZDelegate.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using CalculationTests::ScaleFormula;
using TestSupport::WaitUntil;

// The first burst is what the input data set starts with and the other 19 are appended, which
// gives 20 * 100 = 2000 rows.
constexpr int Bursts = 20;
constexpr int BurstRows = 100;

// Notes on which thread each change of a data set is announced.
class WriterWatch final : public ZEventHandlerHost {
public:
    WriterWatch(ZDataSet& dataSet, QThread* expected) : m_expected(expected)
    {
        dataSet.DataSetChanged.AddHandler(
            ZTwoArgDelegate<WriterWatch, WriterWatch, ZDataSet&, ZData::ZDataChangedEventArgs&>(
                this, &WriterWatch::OnChanged));
    }

    // Atomic because the handler counts on whichever thread announces the change, while the test
    // thread reads the totals.
    std::atomic<int> writes{0};
    std::atomic<int> writesElsewhere{0};

private:
    void OnChanged(ZDataSet&, ZData::ZDataChangedEventArgs&)
    {
        ++writes;
        if (QThread::currentThread() != m_expected)
            ++writesElsewhere;
    }

    QThread* m_expected;
};

// A worker recomputes a column over a real input data set, which it reads
// under the data set's read lock, while the data-engine thread appends rows
// to the input and changes the formula's settings. Run under
// ThreadSanitizer (KELVANE_SANITIZE=thread) it also shows that no two
// threads touch the same memory unguarded.
TEST(CalculationRace, AppendsAndSettingChangesDuringARecomputationGiveTheSingleThreadedValues)
{
    TestSupport::StagingFolder staging;
    TestSupport::OwnerThread engine;
    ScaleFormula formula;
    std::unique_ptr<ZCalculationMeasurement> column;
    InputTests::FakeMeasurement* input = nullptr;
    QUuid output;
    std::unique_ptr<WriterWatch> watch;
    // The input is handed to the repository and not deleted here; the raw pointer is used until
    // the last burst. The column gets the address of the formula, which is declared before it and
    // outlives it.
    ASSERT_TRUE(engine.Run([&] {
        ZDataRepository::Create();
        input = new InputTests::FakeMeasurement();
        input->currentDataSet = input->AddDataSet(BurstRows);
        ZDataRepository::Instance()->AddDataSource(input);
        column = std::make_unique<ZCalculationMeasurement>(QUuid::createUuid());
        CalcInput reference;
        reference.sourceId = input->GetEUID();
        reference.inputIndex = 0;
        formula.inputs = {reference};
        column->SetExpression(&formula, true, false);
    }));
    // Made on a thread without a queue, the output data set announces each
    // change on the thread that writes it, so the watch sees the writer.
    std::thread([&] { column->CreateDataSet(output, QStringLiteral("Run 1"), 1, 1); }).join();
    watch = std::make_unique<WriterWatch>(*column->GetDataSetByID(output), engine.Thread());
    // The calculation is attached before the first change is queued, so there is a worker to take
    // it. That change covers rows 0 to 99, which the input already holds.
    ASSERT_TRUE(engine.Run([&] {
        auto bundle = std::make_unique<BundleTests::TestBundle>(column.get());
        bundle->AddInput(ZDataToken(input->GetEUID(), input->currentDataSet, input->GetDataSourceType(), -1));
        bundle->SetLiveData(true);
        column->AttachDataSetCalculation(output, std::move(bundle),
                                         std::make_unique<ZCalculationThread>(false, column.get()), 1, 0.0);
        const ZData::ZBundleDataChangedEventArgs first(0, BurstRows - 1, BurstRows - 1, 1, 8, 0, false);
        column->QueueBundleChange(output, true, first);
    }));

    for (int burst = 1; burst < Bursts; ++burst) {
        ASSERT_TRUE(engine.Run([&] {
            ZDataSet* rows = input->DataSet(input->currentDataSet);
            // Row numbers go on from the current count: burst 1 adds rows 100 to 199, each with
            // ten times its row as value. The appends, the setting change and the queued change
            // happen in one engine task, while the worker may still be busy with earlier rows.
            const unsigned from = rows->GetSampleCount();
            for (int i = 0; i < BurstRows; ++i)
                rows->AppendPoint(ZDataValue(double(from + i)), ZDataValue(10.0 * (from + i)), true);
            // The setting flips with each burst, yet one set of values is expected at the end, so
            // it must not matter under which setting a row was computed.
            formula.SetDegrees(burst % 2 == 1);
            const int first = static_cast<int>(from);
            const ZData::ZBundleDataChangedEventArgs appended(first, first + BurstRows - 1, 0, 1, 8, 0, false);
            column->QueueBundleChange(output, true, appended);
        }));
    }

    const unsigned total = Bursts * BurstRows;
    // The count is read on the engine thread, which also writes the rows back, so it cannot be
    // read in the middle of a write.
    ASSERT_TRUE(WaitUntil([&] {
        unsigned written = 0;
        engine.Run([&] { written = column->GetDataSetByID(output)->GetSampleCount(); });
        return written == total;
    }));

    // The same rows computed on one thread.
    QVector<double> single;
    QVector<double> threaded;
    ASSERT_TRUE(engine.Run([&] {
        ZDataSet* computed = column->GetDataSetByID(output);
        QUuid reference;
        column->CreateDataSet(reference, QStringLiteral("Reference"), 2, 1);
        // A synchronous thread fills a second data set before QueueOrder returns. It uses the same
        // formula and the same bundle, so a difference in the values can be put down to the
        // threading.
        ZCalculationThread once(true, nullptr);
        once.Start(&formula, column->GetDataSetBundle(output), {}, column->GetDataSetByID(reference));
        once.QueueOrder(1, 0, total - 1, false, false);
        ZDataSet* expected = column->GetDataSetByID(reference);
        for (unsigned row = 0; row < total; ++row) {
            ZDataValue a;
            ZDataValue b;
            computed->GetDependentValue(row, a);
            expected->GetDependentValue(row, b);
            threaded.append(a.GetStoredValue());
            single.append(b.GetStoredValue());
        }
    }));
    EXPECT_EQ(threaded, single);
    // Checked against a fixed number too, so that two results that agree but are both wrong still
    // fail: 2 * 10 * 1999 = 39980.
    EXPECT_DOUBLE_EQ(threaded.last(), 2.0 * 10.0 * (total - 1));
    // No writes elsewhere would prove nothing if the watch had heard no writes at all.
    EXPECT_GT(watch->writes.load(), 0);
    EXPECT_EQ(watch->writesElsewhere.load(), 0);

    // The order counts: the watch goes before the column whose data set it listens to, and the
    // column goes before the repository that holds its input.
    engine.Run([&] {
        watch.reset();
        column.reset();
        ZDataRepository::Destroy();
    });
}

}  // namespace
