// What the repository does for a whole sensor or interface: an interface
// switching subtype recolours its sensors' empty columns while they share
// the subtype's colour, and the sensor brackets batch the time columns.
#include "data/repository/SensorColumnsFixture.h"

#include "core/support/ColorValue.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/sensor/ZSensorMeasurementHardwareColumns.h"
#include "hardware/api/FakeDrosk.h"

#include <cfloat>

namespace TestSupport {
namespace {

// In the switch cases Red goes with subtype 1 and Blue with subtype 2; Green belongs to neither
// and is left alone.
constexpr ColorValue Red = 0xFFFF0000;
constexpr ColorValue Blue = 0xFF0000FF;
constexpr ColorValue Green = 0xFF00FF00;

class InterfaceSensorsTest : public SensorColumnsTest {
protected:
    void SetUp() override
    {
        SensorColumnsTest::SetUp();
        // Recolouring applies to this interface type; the table below also tries type 10, which
        // keeps its colours.
        interface.type = 1029;
        repository->BindHardware(&drosk, &hardwareColumns);
    }
    void TearDown() override
    {
        // Unbinds first, while the fake device and the column factory of this fixture still exist.
        repository->UnbindHardware();
        SensorColumnsTest::TearDown();
    }
    void SwitchSubtype(int from, int to)
    {
        // Only the event tells of the switch; the fake interface itself is not changed.
        Drosk::InterfaceSubtypeChangedEventArgs args(&interface, from, to);
        drosk.InterfaceSubtypeChanged.Raise(drosk, args);
    }
    void Paint(ColorValue first, ColorValue second)
    {
        // Holds two colours, so the loop below may run over two columns at most.
        const ColorValue colours[] = {first, second};
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Set on each call, so painting also undoes an earlier SetUsePreferredColor(false).
            columns[i]->SetUsePreferredColor(true);
            columns[i]->SetPreferredColor(colours[i]);
        }
    }
    QList<ColorValue> Colours() const
    {
        QList<ColorValue> colours;
        for (const ZSensorMeasurement* column : columns)
            colours.append(column->GetPreferredColor());
        return colours;
    }
    int MasterTimeDataSets() const
    {
        const auto* master = dynamic_cast<const ZDataMeasurement*>(
            repository->FindDataSource(repository->GetMasterTimeToken().GetEUID()));
        // -1 stands for no master time column. A column made later has a count of at least 0, so a
        // plain "greater than before" check also covers its creation.
        return master != nullptr ? master->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter) : -1;
    }

    FakeDrosk drosk;
    ZSensorMeasurementHardwareColumns hardwareColumns;
    // Measurements of columns that arrive during the test.
    FakeHardwareMeasurement late{&sensor};
    // Each bracket needs a measurement of its own, because the column from the first row stays in
    // the repository.
    FakeHardwareMeasurement later{&sensor};
};

TEST_F(InterfaceSensorsTest, ASubtypeSwitchRecoloursOnlyEmptyColumnsSharingTheOldSubtypesColour)
{
    const struct {
        const char* what;
        int interfaceType;
        int from;
        int to;
        ColorValue first;
        ColorValue second;
        // Expected for the first column, and for the second as well when both start with the same
        // colour.
        ColorValue expected;
    } cases[] = {
        {"red to blue", 1029, 1, 2, Red, Red, Blue},
        {"blue to red", 1029, 2, 1, Blue, Blue, Red},
        {"colours differ", 1029, 1, 2, Red, Blue, Red},
        {"not the subtype's colour", 1029, 1, 2, Green, Green, Green},
        {"blue on a switch to subtype 2", 1029, 1, 2, Blue, Blue, Blue},
        {"from no subtype", 1029, 0, 2, Red, Red, Red},
        {"another interface kind", 10, 1, 2, Red, Red, Red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        interface.type = c.interfaceType;
        // Repaints for each row, since the row before may have changed the colours.
        Paint(c.first, c.second);
        SwitchSubtype(c.from, c.to);
        EXPECT_EQ(Colours().first(), c.expected);
        // In the row with differing colours nothing is recoloured: Red and Blue stay Red and Blue,
        // even though the first column alone has the old subtype's colour.
        EXPECT_EQ(Colours().last(), c.first == c.second ? c.expected : c.second);
    }
}

TEST_F(InterfaceSensorsTest, AColumnHoldingDataOrWithoutAPreferredColourKeepsEveryColumnsColour)
{
    Paint(Red, Red);
    // One column is enough to stop the whole change: the other still meets the conditions, yet it
    // stays Red too.
    columns[1]->SetUsePreferredColor(false);
    SwitchSubtype(1, 2);
    EXPECT_EQ(Colours(), (QList<ColorValue>{Red, Red}));

    // Also turns the preferred colour back on, so the second refusal can come only from the
    // recorded data.
    Paint(Red, Red);
    repository->StartRecording(1, 1, QString(), 1, 0.0, false, DBL_MAX);
    const double block[] = {0.0, 1.0, 0.1, 2.0};
    force.Deliver(block, 2);
    repository->StopRecording();
    // Makes sure the data arrived; with empty columns the switch would rightly recolour them and
    // the last check would mislead.
    ASSERT_TRUE(columns[0]->HasData());
    SwitchSubtype(1, 2);
    EXPECT_EQ(Colours(), (QList<ColorValue>{Red, Red}));
}

// A sensor column that arrives with a run inside a bracket is followed by
// the master time column only once the bracket closes.
TEST_F(InterfaceSensorsTest, TheSensorBracketsHoldBackTheTimeColumnsUntilTheyClose)
{
    const struct {
        const char* what;
        // These refer to events of the fixture's device, so a row raises exactly the pair it
        // names.
        ZEvent<Drosk::IDrosk&, Drosk::SensorEventArgs&>& opening;
        ZEvent<Drosk::IDrosk&, Drosk::SensorEventArgs&>& closing;
        FakeHardwareMeasurement& measurement;
        int runNumber;
    } brackets[] = {
        {"measurements adding", drosk.SensorMeasurementsAdding, drosk.SensorMeasurementsAdded, late, 7},
        {"sensors changing", drosk.SensorNoticeA, drosk.SensorNoticeB, later, 8},
    };
    for (const auto& bracket : brackets) {
        SCOPED_TRACE(bracket.what);
        // Taken anew for each row, because the first bracket has already raised the count.
        const int before = MasterTimeDataSets();
        Drosk::SensorEventArgs args(&sensor);
        bracket.opening.Raise(drosk, args);
        auto* column = new ZSensorMeasurement(bracket.measurement.uuid);
        bracket.measurement.live = false;
        ASSERT_TRUE(column->AttachHardwareMeasurement(&bracket.measurement));
        // The run is started and stopped on the column itself, not through the repository, so the
        // column already holds it when it is added. Run numbers 7 and 8 keep the two rows from
        // sharing a run.
        column->SetRecordingState(QUuid::createUuid(), ZDataMeasurement::RunGroupType, bracket.runNumber, 1, 0.0,
                                  false, 0.0, true);
        column->StopRecordingAt(DBL_MAX);
        repository->AddDataSource(column);
        // Still inside the bracket: the column is registered, but the master time column has not
        // followed.
        EXPECT_EQ(MasterTimeDataSets(), before);
        bracket.closing.Raise(drosk, args);
        // Closing the bracket does the postponed work at once, within Raise, so no event
        // processing is needed before the check.
        EXPECT_GT(MasterTimeDataSets(), before);
    }
}

}  // namespace
}  // namespace TestSupport
