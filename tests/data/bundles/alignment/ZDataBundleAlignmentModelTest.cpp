#include "data/bundles/base/BundleTestSupport.h"

#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/independent/ZTimeMeasurement.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QVector>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace BundleTests;

// Random appends and removals on the inputs' data sets, checked after each
// step against a plain model of every input's times and values.
class ModelBundleTest : public BundleTest {
protected:
    struct ModelInput {
        InputTests::FakeMeasurement* column = nullptr;
        // Time steps are multiples of this spacing.
        double spacing = 1.0;
        std::vector<double> values;
        std::vector<double> times;
    };

    ZDataSet& DataSetOf(const ModelInput& input) const { return *input.column->DataSet(input.column->currentDataSet); }

    // Appends rows of random values, each a spacing later than the one
    // before, or with random gaps one or two spacings later.
    void Append(ModelInput& input, int rows, bool randomGaps)
    {
        QVector<ZDataValue> times;
        QVector<ZDataValue> values;
        double time = input.times.empty() ? -input.spacing : input.times.back();
        for (int r = 0; r < rows; ++r) {
            time += input.spacing * (randomGaps ? 1 + random() % 2 : 1);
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
        ASSERT_EQ(DataSetOf(input).DeleteBlock(block, static_cast<unsigned>(first), static_cast<unsigned>(last), true),
                  ZDataResultCode::NoError);
        input.values.erase(input.values.begin() + first, input.values.begin() + last + 1);
        input.times.erase(input.times.begin() + first, input.times.begin() + last + 1);
    }

    struct Operation {
        QString name;
        // The rows appended or removed.
        int first = -1;
        int last = -1;
    };

    // Appends to, cuts or deletes rows of a random input, which keeps at
    // least keptRows; false when the operation drawn would change nothing.
    bool ApplyRandomOperation(int step, int keptRows, bool randomGaps, Operation& done)
    {
        ModelInput& input = model[static_cast<std::size_t>(random()) % model.size()];
        const int rows = static_cast<int>(input.values.size());
        const int operation = random() % 4;
        if (operation < 2 || rows < 2 * keptRows) {
            const int added = 1 + random() % 6;
            done = {QStringLiteral("step %1: append %2").arg(step).arg(added), rows, rows + added - 1};
            Append(input, added, randomGaps);
            return true;
        }
        int first = 0;
        int last = rows - 1;
        if (operation == 2) {
            first = keptRows + random() % (rows - keptRows);
            done.name = QStringLiteral("step %1: cut %2..%3").arg(step).arg(first).arg(last);
        } else {
            first = random() % rows;
            last = std::min(rows - keptRows - 1, first + random() % 3);
            if (last < first)
                return false;
            done.name = QStringLiteral("step %1: delete %2..%3").arg(step).arg(first).arg(last);
        }
        done.first = first;
        done.last = last;
        Delete(input, first, last);
        return true;
    }

    // The aligned rows announced since the last check: none past limit, and
    // the rows newly aligned among them.
    void CheckAnnounced(int limit, int aligned, int alignedBefore)
    {
        int lastAnnounced = -1;
        for (const auto& change : owner.changes) {
            if (change.Reason != ZData::ZBundleDataChangedEventArgs::RowsAligned)
                continue;
            EXPECT_LE(change.FirstIndex, change.LastIndex);
            EXPECT_LE(change.LastIndex, limit);
            lastAnnounced = std::max(lastAnnounced, change.LastIndex);
        }
        if (aligned > alignedBefore) {
            EXPECT_GE(lastAnnounced, aligned - 1);
        }
        owner.changes.clear();
    }

    int random() { return static_cast<int>(generator() & 0x7fffffff); }

    std::vector<ModelInput> model;
    std::mt19937 generator;
};

// Aligned by row index up to the shortest input.
struct ModelCase {
    int inputs;
    int commonLength;
    unsigned seed;
};

class AlignmentModelTest : public ModelBundleTest, public ::testing::WithParamInterface<ModelCase> {
protected:
    void AddModelInput(int rows)
    {
        ModelInput input;
        input.column = AddColumn(rows);
        // The counting data set: time r, value 10 r.
        for (int r = 0; r < rows; ++r) {
            input.times.push_back(r);
            input.values.push_back(10.0 * r);
        }
        ASSERT_EQ(AddInputFor(*input.column), static_cast<int>(model.size()));
        model.push_back(input);
    }

    int Shortest() const
    {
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
        CheckAnnounced(GetParam().commonLength != 0 ? aligned - 1 : Longest() - 1, aligned, alignedBefore);
    }
};

TEST_P(AlignmentModelTest, RandomAppendsAndRemovalsKeepTheAlignedRowsOfThePlainModel)
{
    const ModelCase& c = GetParam();
    generator.seed(c.seed);
    bundle->ZDataBundle::SetCommonLengthMode(c.commonLength);
    for (int k = 0; k < c.inputs; ++k) {
        AddModelInput(1 + random() % 12);
        if (HasFatalFailure())
            return;
    }
    bundle->ProcessPendingChanges();
    Check(QStringLiteral("start"), 0);
    for (int step = 0; step < 40; ++step) {
        const int alignedBefore = Shortest();
        Operation operation;
        if (!ApplyRandomOperation(step, 1, false, operation))
            continue;
        if (HasFatalFailure())
            return;
        bundle->ProcessPendingChanges();
        Check(operation.name, alignedBefore);
        if (HasFatalFailure())
            return;
    }
}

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
                             return "Inputs" + std::to_string(info.param.inputs) + "Common" +
                                    std::to_string(info.param.commonLength) + "Seed" +
                                    std::to_string(info.param.seed);
                         });

// The other modes against the same kind of plain model: without alignment
// every input reads its own rows and each change is passed on as it comes;
// aligned by the time input (mode 3) the master input's rows are the
// aligned rows, every other input giving at each master time its own value
// there, its value interpolated between its samples (marked), or, past its
// last sample, nothing yet. Aligned by the bundle's own time (mode 2) the
// master is that column's live ticks, and a time between an input's samples
// gives an empty cell.
struct ValueModelCase {
    int mode;
    int inputs;
    int commonLength;
    unsigned seed;
};

class ValueAlignmentModelTest : public ModelBundleTest, public ::testing::WithParamInterface<ValueModelCase> {
protected:
    // A model cell: complete or not; a value or, interpolated, a computed one.
    struct Cell {
        bool complete = false;
        bool interpolated = false;
        bool empty = false;
        double value = 0.0;
    };

    bool ByOwnTime() const { return GetParam().mode == ZDataBundle::ByOwnIndependent; }

    // A live collection as the bundle's own time column sees it: the column
    // ticks at its own period into its live data set, here up to the latest
    // time any input holds. Those ticks are the master's times.
    void CollectOwnTimes()
    {
        if (!ByOwnTime())
            return;
        ZDataInput* own = bundle->GetOwnIndependentInput();
        ASSERT_NE(own, nullptr);
        auto* column = dynamic_cast<ZDataMeasurement*>(own->GetDataSource());
        ASSERT_NE(column, nullptr);
        ZDataSet* live = column->GetDataSetByID(ZDataBundle::OwnIndependentDataSet);
        ASSERT_NE(live, nullptr);
        double latest = 0.0;
        for (const ModelInput& input : model)
            latest = std::max(latest, input.times.back());
        QVector<ZDataValue> times;
        while (ownTimes.empty() || ownTimes.back() < latest - 1e-9) {
            const double time = static_cast<double>(ownTimes.size()) * ZTimeMeasurement::FollowerPeriod;
            ownTimes.push_back(time);
            times.append(ZDataValue(time));
        }
        if (!times.isEmpty()) {
            // The collection writes into a data set the user cannot edit.
            ASSERT_EQ(live->AppendPoints(times, times, true), ZDataResultCode::NoError);
        }
    }

    void AddModelInput(int rows)
    {
        ModelInput input;
        // Spacings 1, 0.5, 2 and 1.5: some times meet the others', some fall
        // between them.
        static const double spacings[] = {1.0, 0.5, 2.0, 1.5};
        input.spacing = spacings[model.size() % 4];
        input.column = AddColumn(1);  // time 0, value 0
        input.times.push_back(0.0);
        input.values.push_back(0.0);
        model.push_back(input);
        ASSERT_EQ(AddInputFor(*model.back().column), static_cast<int>(model.size()) - 1);
        Append(model.back(), rows - 1, true);
    }

    // The input's cell at master time v; between its samples an empty cell
    // when emptyWhenMissing, else the interpolated value.
    static Cell CellAt(const ModelInput& input, double v, bool emptyWhenMissing)
    {
        Cell cell;
        const std::vector<double>& t = input.times;
        const auto upper = std::lower_bound(t.begin(), t.end(), v - 1e-9);
        const auto j = static_cast<std::size_t>(upper - t.begin());
        if (upper != t.end() && std::abs(*upper - v) < 1e-9) {
            cell.complete = true;
            cell.value = input.values[j];
            return cell;
        }
        if (v > t.back() + 1e-8)
            return cell;
        cell.complete = true;
        if (emptyWhenMissing) {
            cell.empty = true;
            return cell;
        }
        // Before the first sample the line through the first two.
        const std::size_t high = j == 0 ? 1 : j;
        const double x0 = t[high - 1];
        const double x1 = t[high];
        const double y0 = input.values[high - 1];
        const double y1 = input.values[high];
        cell.interpolated = true;
        cell.value = y0 + (y1 - y0) * (v - x0) / (x1 - x0);
        return cell;
    }

    int MasterIndex() const
    {
        for (int k = 0; k < static_cast<int>(model.size()); ++k) {
            if (bundle->GetMasterInput() == bundle->GetInput(k))
                return k;
        }
        return -1;
    }

    // The reproduction of a failure: every input's times and values.
    std::string Describe() const
    {
        std::string text = ByOwnTime() ? "master: the own time, " + std::to_string(ownTimes.size()) +
                                             " ticks of " + std::to_string(ZTimeMeasurement::FollowerPeriod) + "\n"
                                       : "master " + std::to_string(MasterIndex()) + "\n";
        for (std::size_t k = 0; k < model.size(); ++k) {
            text += "input " + std::to_string(k) + ":";
            for (std::size_t r = 0; r < model[k].times.size(); ++r)
                text += " " + std::to_string(model[k].times[r]) + "=" + std::to_string(model[k].values[r]);
            text += "\n";
        }
        return text;
    }

    void CheckAligned(const QString& step)
    {
        SCOPED_TRACE(step.toStdString());
        SCOPED_TRACE(Describe());
        const bool own = ByOwnTime();
        const int master = MasterIndex();
        if (own) {
            ASSERT_EQ(bundle->GetMasterInput(), bundle->GetOwnIndependentInput());
        } else {
            ASSERT_NE(master, -1);
        }
        const std::vector<double>& masterTimes = own ? ownTimes : model[static_cast<std::size_t>(master)].times;
        const int masterRows = static_cast<int>(masterTimes.size());
        // Rows complete in every input; each input's own complete rows.
        int aligned = masterRows;
        std::vector<int> written(model.size(), masterRows);
        for (std::size_t k = 0; k < model.size(); ++k) {
            for (int e = 0; e < masterRows; ++e) {
                if (!CellAt(model[k], masterTimes[static_cast<std::size_t>(e)], own).complete) {
                    written[k] = e;
                    break;
                }
            }
            aligned = std::min(aligned, written[k]);
        }
        EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), aligned - 1);
        EXPECT_TRUE(bundle->ZDataBundle::IsAlignmentIdle());
        const bool common = GetParam().commonLength != 0;
        for (std::size_t k = 0; k < model.size(); ++k) {
            const int rows = common ? aligned : written[k];
            for (int e = 0; e < rows; ++e) {
                const Cell cell = CellAt(model[k], masterTimes[static_cast<std::size_t>(e)], own);
                ZDataValue value;
                const int code = bundle->GetInputValue(static_cast<int>(k), e, value);
                if (cell.empty) {
                    ASSERT_TRUE(code != 0 || !value.IsValid())
                        << "input " << k << " row " << e << " holds " << value.ToDouble();
                    continue;
                }
                ASSERT_EQ(code, 0) << "input " << k << " row " << e;
                ASSERT_NEAR(value.ToDouble(), cell.value, 1e-9) << "input " << k << " row " << e;
                ASSERT_EQ((value.GetFlags() & ZDataValue::Interpolated) != 0, cell.interpolated)
                    << "input " << k << " row " << e;
            }
        }
        // Announced: no row past the master's.
        CheckAnnounced(masterRows - 1, aligned, alignedBefore);
        alignedBefore = aligned;
    }

    // Without alignment: every input's own rows, nothing queued, and the
    // change passed on with the rows it names.
    void CheckPassedOn(const QString& step, int first, int last)
    {
        SCOPED_TRACE(step.toStdString());
        EXPECT_TRUE(bundle->GetChangeQueue().IsEmpty());
        for (std::size_t k = 0; k < model.size(); ++k) {
            for (std::size_t r = 0; r < model[k].values.size(); ++r) {
                ZDataValue value;
                ASSERT_EQ(bundle->GetInputValue(static_cast<int>(k), static_cast<int>(r), value), 0)
                    << "input " << k << " row " << r;
                ASSERT_DOUBLE_EQ(value.ToDouble(), model[k].values[r]) << "input " << k << " row " << r;
            }
        }
        if (first >= 0) {
            ASSERT_EQ(owner.changes.size(), 1);
            EXPECT_EQ(owner.changes[0].Reason, 3);
            EXPECT_EQ(owner.changes[0].FirstIndex, first);
            EXPECT_EQ(owner.changes[0].LastIndex, last);
        }
        owner.changes.clear();
    }

    void Check(const QString& step, int first, int last)
    {
        if (GetParam().mode == ZDataBundle::NoAlignment)
            CheckPassedOn(step, first, last);
        else
            CheckAligned(step);
    }

    int alignedBefore = 0;
    std::vector<double> ownTimes;
};

TEST_P(ValueAlignmentModelTest, RandomAppendsAndRemovalsKeepTheRowsOfThePlainModel)
{
    const ValueModelCase& c = GetParam();
    generator.seed(c.seed);
    bundle->ZDataBundle::SetAlignmentMode(c.mode);
    bundle->ZDataBundle::SetCommonLengthMode(c.commonLength);
    for (int k = 0; k < c.inputs; ++k) {
        AddModelInput(2 + random() % 12);
        if (HasFatalFailure())
            return;
    }
    if (c.mode != ZDataBundle::NoAlignment) {
        ASSERT_EQ(bundle->GetEffectiveAlignmentMode(), c.mode);
    }
    CollectOwnTimes();
    if (HasFatalFailure())
        return;
    bundle->ProcessPendingChanges();
    Check(QStringLiteral("start"), -1, -1);
    for (int step = 0; step < 40; ++step) {
        Operation operation;
        // Every input keeps two rows, the least an interpolation needs.
        if (!ApplyRandomOperation(step, 2, true, operation))
            continue;
        CollectOwnTimes();
        if (HasFatalFailure())
            return;
        bundle->ProcessPendingChanges();
        Check(operation.name, operation.first, operation.last);
        if (HasFatalFailure())
            return;
    }
}

std::vector<ValueModelCase> ValueModelCases()
{
    std::vector<ValueModelCase> cases;
    unsigned seed = 101;
    for (int mode : {ZDataBundle::NoAlignment, ZDataBundle::ByTimeInput, ZDataBundle::ByOwnIndependent}) {
        for (int inputs = 2; inputs <= 4; ++inputs) {
            for (int commonLength = 0; commonLength <= 1; ++commonLength) {
                for (int run = 0; run < 3; ++run)
                    cases.push_back({mode, inputs, commonLength, seed++});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(OtherModes, ValueAlignmentModelTest, ::testing::ValuesIn(ValueModelCases()),
                         [](const ::testing::TestParamInfo<ValueModelCase>& info) {
                             return "Mode" + std::to_string(info.param.mode) + "Inputs" +
                                    std::to_string(info.param.inputs) + "Common" +
                                    std::to_string(info.param.commonLength) + "Seed" +
                                    std::to_string(info.param.seed);
                         });

}  // namespace
