/*
 * Drives a bundle with seeded random appends, cuts and deletions and compares it after each step
 * with plain vectors holding the same rows. Each operation changes the real data set and the model
 * together, then the bundle's pending changes are processed, and only then is the result checked.
 * The check covers the aligned length, the values read through the bundle and the change events
 * the owner recorded. Sizes, inputs and operations all come from one generator, so a case's seed
 * fixes its whole sequence.
 */
#include "data/bundles/BundleTestSupport.h"

#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QVector>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace BundleTests;

// Random appends and removals on the inputs' data sets, checked after each
// step against a plain model: every input's values in row order, aligned by
// row index up to the shortest input.
struct ModelCase {
    int inputs;
    // Zero or one, passed to SetCommonLengthMode; it also decides how far announced rows may reach
    // in Check.
    int commonLength;
    unsigned seed;
};

class AlignmentModelTest : public BundleTest, public ::testing::WithParamInterface<ModelCase> {
protected:
    struct ModelInput {
        InputTests::FakeMeasurement* column = nullptr;
        // Runs parallel to times: Append and Delete change both, so the same index names the same
        // row in each.
        std::vector<double> values;
        std::vector<double> times;
    };

    void AddModelInput(int rows)
    {
        ModelInput input;
        input.column = AddColumn(rows);
        // The counting data set: time r, value 10 r.
        for (int r = 0; r < rows; ++r) {
            input.times.push_back(r);
            input.values.push_back(10.0 * r);
        }
        // The index the bundle returns must equal the position in model, because Check uses one
        // index k for both.
        ASSERT_EQ(AddInputFor(*input.column), static_cast<int>(model.size()));
        model.push_back(input);
    }

    ZDataSet& DataSetOf(const ModelInput& input) const { return *input.column->DataSet(input.column->currentDataSet); }

    void Append(ModelInput& input, int rows)
    {
        QVector<ZDataValue> times;
        QVector<ZDataValue> values;
        // Continues one after the last remaining time, so times stay ascending after removals:
        // times 0, 1, 4 are followed by 5. An emptied input starts again at 0.
        double time = input.times.empty() ? 0.0 : input.times.back() + 1.0;
        for (int r = 0; r < rows; ++r, time += 1.0) {
            const double value = static_cast<double>(random() % 1000);
            times.append(ZDataValue(time));
            values.append(ZDataValue(value));
            input.times.push_back(time);
            input.values.push_back(value);
        }
        ASSERT_EQ(DataSetOf(input).AppendPoints(times, values), ZDataResultCode::NoError);
    }

    void Delete(ModelInput& input, int first, int last)
    {
        QUuid block;
        // The block includes its last row, which is why the erases below add one: first 2 and last
        // 4 remove three rows.
        ASSERT_EQ(DataSetOf(input).DeleteBlock(block, static_cast<unsigned>(first), static_cast<unsigned>(last), true),
                  ZDataResultCode::NoError);
        input.values.erase(input.values.begin() + first, input.values.begin() + last + 1);
        input.times.erase(input.times.begin() + first, input.times.begin() + last + 1);
    }

    int Shortest() const
    {
        // Needs at least one input in the model, since front() on an empty vector is undefined.
        std::size_t rows = model.front().values.size();
        for (const ModelInput& input : model)
            rows = std::min(rows, input.values.size());
        return static_cast<int>(rows);
    }

    int Longest() const
    {
        std::size_t rows = 0;
        for (const ModelInput& input : model)
            rows = std::max(rows, input.values.size());
        return static_cast<int>(rows);
    }

    // The bundle after its queue ran, against the model; step names the
    // operation for the failure message.
    void Check(const QString& step, int alignedBefore)
    {
        SCOPED_TRACE(step.toStdString());
        const int aligned = Shortest();
        // Aligned rows count from zero, so inputs of 5 and 8 rows give a last aligned index of 4.
        EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), aligned - 1);
        EXPECT_TRUE(bundle->ZDataBundle::IsAlignmentIdle());
        for (int k = 0; k < static_cast<int>(model.size()); ++k) {
            for (int r = 0; r < aligned; ++r) {
                ZDataValue value;
                ASSERT_EQ(bundle->GetInputValue(k, r, value), 0) << "input " << k << " row " << r;
                ASSERT_DOUBLE_EQ(value.ToDouble(), model[static_cast<std::size_t>(k)].values[static_cast<std::size_t>(r)])
                    << "input " << k << " row " << r;
            }
        }
        // What was announced: no aligned row past what the inputs hold, and
        // new aligned rows reported as aligned.
        const int announcedLimit = GetParam().commonLength != 0 ? aligned - 1 : Longest() - 1;
        // Stays -1 when no aligned rows were announced, so growth without an announcement fails
        // the check below.
        int lastAnnounced = -1;
        for (const auto& change : owner.changes) {
            if (change.Reason != ZData::ZBundleDataChangedEventArgs::RowsAligned)
                continue;
            EXPECT_LE(change.FirstIndex, change.LastIndex);
            EXPECT_LE(change.LastIndex, announcedLimit);
            lastAnnounced = std::max(lastAnnounced, change.LastIndex);
        }
        // Only growth must be announced: going from 3 to 5 aligned rows needs a change reaching
        // index 4, while a step that shortens or keeps the length needs none.
        if (aligned > alignedBefore) {
            EXPECT_GE(lastAnnounced, aligned - 1);
        }
        // Cleared so that the next check judges only the changes of its own step.
        owner.changes.clear();
    }

    // The mask drops the top bit, so the result is never negative and the remainders taken from it
    // can serve as counts and indices.
    int random() { return static_cast<int>(generator() & 0x7fffffff); }

    std::vector<ModelInput> model;
    std::mt19937 generator;
};

TEST_P(AlignmentModelTest, RandomAppendsAndRemovalsKeepTheAlignedRowsOfThePlainModel)
{
    const ModelCase& c = GetParam();
    // Seeded before the first draw, as the starting row counts already come from the generator.
    generator.seed(c.seed);
    bundle->ZDataBundle::SetCommonLengthMode(c.commonLength);
    for (int k = 0; k < c.inputs; ++k) {
        AddModelInput(1 + random() % 12);
        // A failed ASSERT in a helper leaves only that helper, so the test has to stop itself
        // here.
        if (HasFatalFailure())
            return;
    }
    bundle->ProcessPendingChanges();
    Check(QStringLiteral("start"), 0);
    for (int step = 0; step < 40; ++step) {
        // Taken before the operation, since Shortest reads the model that the operation is about
        // to change.
        const int alignedBefore = Shortest();
        ModelInput& input = model[static_cast<std::size_t>(random() % c.inputs)];
        const int rows = static_cast<int>(input.values.size());
        const int operation = random() % 4;
        QString name;
        // Two of four draws append. An input with a single row also gets an append, because both
        // removals keep at least one row.
        if (operation < 2 || rows < 2) {
            const int added = 1 + random() % 6;
            name = QStringLiteral("step %1: append %2").arg(step).arg(added);
            Append(input, added);
        } else if (operation == 2) {
            // Cuts through the end but never from row 0: with 5 rows, first is 1 to 4.
            const int first = 1 + random() % (rows - 1);
            name = QStringLiteral("step %1: cut %2..%3").arg(step).arg(first).arg(rows - 1);
            Delete(input, first, rows - 1);
        } else {
            const int first = random() % rows;
            // Removes up to three rows and spares the final one. With 5 rows, first 2 and a draw
            // of 2, last is 3 rather than 4; first 4 gives last 3, an empty range that is skipped.
            const int last = std::min(rows - 2, first + random() % 3);
            if (last < first)
                continue;
            name = QStringLiteral("step %1: delete %2..%3").arg(step).arg(first).arg(last);
            Delete(input, first, last);
        }
        if (HasFatalFailure())
            return;
        bundle->ProcessPendingChanges();
        Check(name, alignedBefore);
        if (HasFatalFailure())
            return;
    }
}

// Gives 18 cases, three seeds for each pairing of input count and common length, with seeds
// running from 11 to 28.
std::vector<ModelCase> ModelCases()
{
    std::vector<ModelCase> cases;
    unsigned seed = 11;
    for (int inputs = 2; inputs <= 4; ++inputs) {
        for (int commonLength = 0; commonLength <= 1; ++commonLength) {
            for (int run = 0; run < 3; ++run)
                cases.push_back({inputs, commonLength, seed++});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ByIndex, AlignmentModelTest, ::testing::ValuesIn(ModelCases()),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                             // The seed differs in every case, which keeps the names unique as
                             // GoogleTest requires; the first is Inputs2Common0Seed11.
                             return "Inputs" + std::to_string(info.param.inputs) + "Common" +
                                    std::to_string(info.param.commonLength) + "Seed" +
                                    std::to_string(info.param.seed);
                         });

}  // namespace
