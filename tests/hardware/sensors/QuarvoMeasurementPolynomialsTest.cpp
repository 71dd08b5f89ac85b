// The named polynomial calibrations a measurement offers the calibration
// pages, and the sensor slots among them.
#include "hardware/sensors/SensorRig.h"

#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/SensorCalibrationBlock.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using HardwareTestSupport::SensorRig;

// The fixture is its own event host: it subscribes itself to the hardware's change event and
// stores what arrives in changes, so a test compares the whole sequence at once. A test that
// prepares records first clears changes, which keeps the setup's own events out of the comparison.
class MeasurementPolynomials : public ::testing::Test, public ZEventHandlerHost {
protected:
    using ChangeDelegate = ZTwoArgDelegate<MeasurementPolynomials, MeasurementPolynomials, Drosk::IDrosk&,
                                           Drosk::PolynomialCalibrationChangedEventArgs&>;
    void SetUp() override
    {
        // The number after the colon is the id of the independent measurement, here 2. This rig
        // holds just the one measurement, with id 1.
        measurement = &rig.Add(QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\" UserCalType=\"Polynomial:2\""));
        rig.Attach();
        rig.hardware.PolynomialCalibrationChanged.AddHandler(ChangeDelegate(this, &MeasurementPolynomials::OnChanged));
    }
    void TearDown() override
    {
        // Removal is given a newly built delegate, so it relies on matching by object and method.
        // It has to happen while this object still exists.
        rig.hardware.PolynomialCalibrationChanged.RemoveHandler(ChangeDelegate(this, &MeasurementPolynomials::OnChanged));
    }
    // An id of -1 asks for a new id, and the answer is the id used. The name comes from the
    // requested id, so Add(5) stores "c5". The coefficient count lets a test tell a replacing
    // record from the one before it.
    int Add(int id, int coefficientCount = 1)
    {
        QList<double> coefficients;
        for (int k = 0; k < coefficientCount; ++k)
            coefficients.append(1.0);
        return measurement->AddPolynomialCalibration(QStringLiteral("c%1").arg(id), coefficients, 0, 0, QDateTime(),
                                                     false, id);
    }

    SensorRig rig;
    QuarvoMeasurement* measurement = nullptr;
    // kind, first, second
    std::vector<std::array<int, 3>> changes;

private:
    void OnChanged(Drosk::IDrosk&, Drosk::PolynomialCalibrationChangedEventArgs& args)
    {
        EXPECT_EQ(args.calibration, measurement);
        changes.push_back({args.kind, args.first, args.second});
    }
};

TEST_F(MeasurementPolynomials, NewCalibrationsCountFromTenAndAGivenIdReplacesItsRecord)
{
    // Programs' own records are numbered from ten upwards, and lower ids belong to the sensor
    // slots. The second Add(2) stores three coefficients in place of one, which the size check
    // below relies on.
    EXPECT_EQ(Add(-1), 10);
    EXPECT_EQ(Add(-1), 11);
    EXPECT_EQ(Add(2), 2);
    EXPECT_EQ(Add(2, 3), 2);
    QList<double> coefficients;
    ASSERT_TRUE(measurement->GetPolynomialCalibrationCoefficients(2, coefficients));
    EXPECT_EQ(coefficients.size(), 3);
    QVector<int> ids;
    EXPECT_EQ(measurement->GetProgramCalibrationIds(ids), 2);
    EXPECT_EQ(ids, (QVector<int>{10, 11}));
    // The answer is 4 although just slot 2 has been given a record, so empty slots are counted
    // too.
    EXPECT_EQ(measurement->GetSlotCalibrationIds(ids), 4);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0], (std::array<int, 3>{0, 10, 0}));
}

TEST_F(MeasurementPolynomials, ActivatingRenamingAndDeletingRaiseTheirKinds)
{
    Add(12);
    changes.clear();
    measurement->SetActivePolynomialCalibration(12);
    EXPECT_TRUE(measurement->RenamePolynomialCalibration(12, QStringLiteral("bench")));
    EXPECT_FALSE(measurement->RenamePolynomialCalibration(13, QStringLiteral("none")));
    // Id 3 is a slot and is refused, while 12 lies in the program range and is accepted even the
    // second time.
    EXPECT_FALSE(measurement->DeletePolynomialCalibration(3));
    EXPECT_TRUE(measurement->DeletePolynomialCalibration(12));
    EXPECT_TRUE(measurement->DeletePolynomialCalibration(12)) << "also when nothing is stored";
    // The first number is the kind: 3 for activating, 2 for renaming, 1 for deleting. The two
    // refused calls leave no entry, and the repeated delete does.
    const std::vector<std::array<int, 3>> expected{{3, 12, 0}, {2, 12, 12}, {1, 12, 12}, {1, 12, 12}};
    EXPECT_EQ(changes, expected);
}

TEST_F(MeasurementPolynomials, EmptySlotsAreNamedByLabelTextE)
{
    QString name = QStringLiteral("unchanged");
    // The text is set through a hardware object other than the rig's and still reaches the rig's
    // measurement, so it is shared between them. It is set back to empty below for the sake of
    // later tests.
    QuarvoHardware hardware;
    hardware.SetLabelTextE(QString());
    ASSERT_TRUE(measurement->GetPolynomialCalibrationName(2, name));
    EXPECT_TRUE(name.isEmpty()) << "empty until the host sets it";
    hardware.SetLabelTextE(QStringLiteral("Slot %1"));
    ASSERT_TRUE(measurement->GetPolynomialCalibrationName(2, name));
    hardware.SetLabelTextE(QString());
    EXPECT_EQ(name, QStringLiteral("Slot 2"));
    // Id 5 has no placeholder name, so the lookup fails until a record is stored under it.
    EXPECT_FALSE(measurement->GetPolynomialCalibrationName(5, name));
    Add(5);
    ASSERT_TRUE(measurement->GetPolynomialCalibrationName(5, name));
    EXPECT_EQ(name, QStringLiteral("c5"));
}

TEST_F(MeasurementPolynomials, CopyingToASlotWritesTheBlockAndKeepsTheOtherSlots)
{
    PolynomialCalibrationSet stored(2);
    // Slots 0 and 2 start out filled and slot 1 empty. Copying 12 to slot 1 and emptying slot 2
    // must therefore leave the keys 0 and 1.
    stored.Set(0, PolynomialCalEntry{QStringLiteral("sensor's own"), {}, 0, 0, {1.0}});
    stored.Set(2, PolynomialCalEntry{QStringLiteral("to empty"), {}, 0, 0, {1.0}});
    rig.interface.calibrationMemory = SensorCalibrationBlock::Encode(stored, nullptr);
    Add(12);
    changes.clear();

    ASSERT_TRUE(measurement->CopyCalibrationToSensorSlot(12, 1));
    // A source of -1 empties the slot, and the event carries that -1 as its source.
    ASSERT_TRUE(measurement->CopyCalibrationToSensorSlot(-1, 2));
    PolynomialCalibrationSet written(2);
    SensorCalibrationBlock::Decode(reinterpret_cast<const quint8*>(rig.interface.calibrationMemory.constData()),
                                   rig.interface.calibrationMemory.size(), written, nullptr);
    EXPECT_EQ(written.GetEntries().keys(), (QList<int>{0, 1}));
    EXPECT_EQ(written.Find(1)->name, QStringLiteral("c12"));
    EXPECT_EQ(changes, (std::vector<std::array<int, 3>>{{5, 12, 1}, {5, -1, 2}}));

    // These cover slot ids as source, a negative source other than -1, an id with no record and a
    // negative slot.
    const std::pair<int, int> refused[] = {{4, 4}, {3, 1}, {-2, 1}, {13, 1}, {12, -1}};
    for (const auto& [source, slot] : refused)
        EXPECT_FALSE(measurement->CopyCalibrationToSensorSlot(source, slot)) << source << " to " << slot;
}

TEST(MeasurementPolynomialsWithout, AMeasurementWithoutPolynomialAnswersNothing)
{
    SensorRig rig;
    QuarvoMeasurement& plain = rig.Add(QStringLiteral("ID=\"1\""));
    QVector<int> ids;
    // The failed add answers 0, which cannot be mistaken for a new id because those start at ten.
    EXPECT_EQ(plain.AddPolynomialCalibration(QStringLiteral("x"), {1.0}, 0, 0, QDateTime(), false, -1), 0);
    EXPECT_EQ(plain.GetSlotCalibrationIds(ids), 0);
    EXPECT_FALSE(plain.DeletePolynomialCalibration(12));
    EXPECT_FALSE(plain.EnableRawValues());
    EXPECT_FALSE(plain.CopyCalibrationToSensorSlot(-1, 2));
}

}  // namespace
