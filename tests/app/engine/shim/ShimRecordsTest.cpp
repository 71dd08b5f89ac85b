/*
 * Checks two engine-side records against fake devices. The first half binds a signal generator
 * record to an output found on an interface, then follows its values through refresh, reset and
 * unbind. The second half sorts pointers to sensor records and compares the resulting sensor ids
 * with a fixed order. The fakes hold plain fields that a test sets before the record reads them,
 * so the order of setup and binding matters.
 */
#include "app/engine/shim/QLSSigGenOutput.h"
#include "app/engine/shim/SensorRecordOrder.h"

#include "app/engine/shim/QLSRecords.h"
#include "app/engine/shim/ShimFakes.h"

namespace {

using ShimTestSupport::FakeShimInterface;
using ShimTestSupport::FakeShimOutput;
using ShimTestSupport::FakeShimSensor;

TEST(ShimSigGenOutput, BindingTakesTheFirstOutputOfTheKindAndReportsASecondGenerator)
{
    QLSSigGenOutput record;
    QList<Drosk::IOutput*> ignored;
    const auto report = [&](Drosk::IOutput& output) { ignored.append(&output); };
    // The number given to an interface is its type and the one given to AddOutput is the kind
    // searched for. The output of kind 9 comes first here to show that the search goes by kind,
    // not by position.
    FakeShimInterface first(22);
    first.AddOutput(9);
    FakeShimOutput& generator = first.AddOutput(6);
    first.AddOutput(6);
    FakeShimInterface without(22);
    without.AddOutput(9);

    EXPECT_FALSE(record.BindOutputOfKind(without, 6, report));
    EXPECT_FALSE(record.IsBound());
    EXPECT_TRUE(record.BindOutputOfKind(first, 6, report));
    EXPECT_EQ(record.output, &generator);
    EXPECT_TRUE(record.IsOnInterface(first));
    EXPECT_FALSE(record.IsOnInterface(without));
    // Binding again to the interface already held reports nothing, although that interface has a
    // second output of kind 6.
    EXPECT_TRUE(record.BindOutputOfKind(first, 6, report));
    EXPECT_TRUE(ignored.isEmpty());

    FakeShimInterface second(1051);
    FakeShimOutput& secondGenerator = second.AddOutput(9);
    // True means that the record is bound, not that it took this output: the first generator stays
    // and the new one goes to the callback.
    EXPECT_TRUE(record.BindOutputOfKind(second, 9, report));
    EXPECT_EQ(record.output, &generator);
    EXPECT_EQ(ignored, (QList<Drosk::IOutput*>{&secondGenerator}));
}

TEST(ShimSigGenOutput, RefreshKeepsWhatTheOutputLacksAndResetKeepsTheBinding)
{
    QLSSigGenOutput record;
    // A refresh without a bound output must be harmless and leave the defaults.
    record.RefreshFromOutput();
    EXPECT_EQ(record.secondParameter, 1000.0);

    FakeShimInterface interface(22);
    FakeShimOutput& output = interface.AddOutput(6);
    output.hasWave = false;
    output.hasFrequency = false;
    output.amplitude = 4.0;
    output.mode = 1;
    // Binding also refreshes the record: the amplitude 4.0 and mode 1 arrive without a separate
    // call, while the missing wave and frequency leave 1 and 1000.0 in place.
    ASSERT_TRUE(record.BindOutputOfKind(interface, 6, {}));
    EXPECT_EQ(record.firstParameter, 1);
    EXPECT_EQ(record.secondParameter, 1000.0);
    EXPECT_EQ(record.thirdParameter, 4.0);
    EXPECT_EQ(record.outputState, 1);
    EXPECT_FALSE(record.connected);

    // A refresh always goes back to the default maximum frequency.
    record.maximumFrequency = 50.0;
    record.RefreshFromOutput();
    EXPECT_EQ(record.maximumFrequency, 20000.0);

    record.recordVoltage = true;
    record.Reset();
    EXPECT_TRUE(record.IsBound());
    EXPECT_EQ(record.outputState, 0);
    EXPECT_EQ(record.thirdParameter, 1.0);
    EXPECT_FALSE(record.recordVoltage);
    record.Unbind();
    EXPECT_FALSE(record.IsBound());
}

TEST(ShimSensorOrder, OnBoardLastLooseBeforeThemInterfaceTypeThenDisplayOrder)
{
    FakeShimInterface onBoard(23);
    FakeShimInterface ordered(22);
    ordered.displayOrder = true;
    FakeShimInterface unordered(5);
    FakeShimInterface sameType(5);

    FakeShimSensor a(1, &onBoard);
    FakeShimSensor b(2);
    FakeShimSensor c(3, &ordered);
    c.order = 2;
    FakeShimSensor d(4, &unordered);
    // Orders 9 and 1 on an interface without a display order must be ignored, so ids 4 and 6 keep
    // their arrival order.
    d.order = 9;
    FakeShimSensor e(5, &ordered);
    e.order = 1;
    FakeShimSensor f(6, &unordered);
    f.order = 1;
    FakeShimSensor g(7, &sameType);
    FakeShimSensor h(8);

    std::vector<QLSSensor> records;
    for (FakeShimSensor* sensor : {&a, &b, &c, &d, &e, &f, &g, &h}) {
        records.emplace_back();
        records.back().sensor = sensor;
    }
    // Pointers are taken only once the vector is full, because a growing vector may move its
    // elements and leave earlier pointers dangling.
    QList<QLSSensor*> list;
    for (QLSSensor& record : records)
        list.append(&record);
    SortSensorRecords(list);

    QList<int> ids;
    for (const QLSSensor* record : list)
        ids.append(record->sensor->GetId());
    // Type 5 first (one interface's sensors together, in arrival order when
    // it has no display order), then type 22 by display order, the loose
    // sensors in arrival order, the computer's own sensors last.
    EXPECT_EQ(ids, (QList<int>{4, 6, 7, 5, 3, 2, 8, 1}));
}

}  // namespace
