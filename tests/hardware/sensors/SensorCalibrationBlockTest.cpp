// The user calibration block in a smart sensor's memory, checked against
// the block's layout byte by byte.
#include "hardware/sensors/SensorRig.h"

#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/SensorCalibrationBlock.h"

#include <gtest/gtest.h>

#include <QtCore/QtEndian>

#include <cstring>

namespace {

using HardwareTestSupport::SensorRig;

// The block is an 8-byte header, four records of 112 bytes and four doubles. Slot 1 starts at 8 +
// 112 = 120, slot 3 at 344, and the records end at 456, where the doubles begin.
constexpr int RecordOffset(int slot)
{
    return 8 + 112 * slot;
}

quint16 Word(const QByteArray& block, int offset)
{
    // The block stores words low byte first, so the conversion gives the same result on any host.
    // It also accepts an offset that is not aligned.
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(block.constData()) + offset);
}

double Double(const QByteArray& block, int offset)
{
    double value;
    // Copied, not read through a cast pointer, because the bytes of a QByteArray are not double
    // objects and may not be aligned for one.
    std::memcpy(&value, block.constData() + offset, sizeof value);
    return value;
}

void PutWord(QByteArray& block, int offset, quint16 value)
{
    // The non-const data() detaches first, so another QByteArray sharing these bytes is not
    // changed by the write.
    qToLittleEndian(value, reinterpret_cast<uchar*>(block.data()) + offset);
}

void PutDouble(QByteArray& block, int offset, double value)
{
    std::memcpy(block.data() + offset, &value, sizeof value);
}

// Coefficients run 0.5, 1.5, 2.5 and so on, so each position has its own value and a shifted
// record would show. The 123 milliseconds in the time would reveal rounding to whole seconds.
PolynomialCalEntry Entry(const QString& name, int coefficientCount)
{
    PolynomialCalEntry entry;
    entry.name = name;
    entry.independentUnit = 0x1234;
    entry.dependentUnit = 0x0500;
    entry.dateTime = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    for (int k = 0; k < coefficientCount; ++k)
        entry.coefficients.append(0.5 + k);
    return entry;
}

TEST(SensorCalibrationBlock, EncodesTheSlotsAsTheLayoutSays)
{
    PolynomialCalibrationSet set(2);
    // Three limits are tried at once: a name of exactly sixteen characters, nine coefficients
    // where a record has room for eight, and id 4, which lies past the last slot and has no
    // record.
    set.Set(1, Entry(QStringLiteral("ABCDEFGHIJKLMNOP"), 2));
    set.Set(2, Entry(QStringLiteral("too many"), 9));
    set.Set(4, Entry(QStringLiteral("program"), 1));
    const double twoPoint[4] = {1.0, 2.0, 3.0, 4.0};
    const QByteArray block = SensorCalibrationBlock::Encode(set, twoPoint);

    // 8 + 4 * 112 + 32 = 488, the same however many slots are filled.
    ASSERT_EQ(block.size(), 488);
    // These two bytes are the signature word 0x74C5, low byte first.
    EXPECT_EQ(quint8(block[0]), 0xC5);
    EXPECT_EQ(quint8(block[1]), 0x74);
    EXPECT_EQ(Word(block, 2), 488);
    // The word at offset 4 of a record is its coefficient count, and a count of 0 marks the slot
    // as empty.
    EXPECT_EQ(Word(block, RecordOffset(0) + 4), 0) << "slot 0 is empty";
    const int record = RecordOffset(1);
    EXPECT_EQ(Word(block, record), 0x1234);
    EXPECT_EQ(Word(block, record + 2), 0x0500);
    EXPECT_EQ(Word(block, record + 4), 2);
    EXPECT_EQ(Double(block, record + 8), 0.5);
    EXPECT_EQ(Double(block, record + 16), 1.5);
    // Coefficient places past the count are written as zero.
    EXPECT_EQ(Double(block, record + 24), 0.0);
    qint64 milliseconds;
    // The eight coefficient places fill bytes 8 to 71 of the record, so the time follows at 72 and
    // the name at 80.
    std::memcpy(&milliseconds, block.constData() + record + 72, sizeof milliseconds);
    EXPECT_EQ(milliseconds, 1700000000123);
    EXPECT_EQ(Word(block, record + 80), 'A');
    // The last of sixteen two-byte units sits at 80 + 2 * 15 = 110 and ends the 112-byte record.
    EXPECT_EQ(Word(block, record + 110), 'P') << "sixteen units fill the field, no terminator";
    EXPECT_EQ(Word(block, RecordOffset(2) + 4), 0) << "nine coefficients are not written";
    EXPECT_EQ(Double(block, 456), 1.0);
    EXPECT_EQ(Double(block, 480), 4.0);
}

TEST(SensorCalibrationBlock, DecodesUsedRecordsAndLeavesTheOthers)
{
    QByteArray block(488, '\0');
    PutWord(block, 0, 0x74C5);
    PutWord(block, 2, 0);  // the size is not looked at
    const int used = RecordOffset(0);
    PutWord(block, used, 7);
    PutWord(block, used + 2, 9);
    PutWord(block, used + 4, 1);
    PutDouble(block, used + 8, -2.25);
    PutDouble(block, used + 16, 99.0);  // beyond the count
    const QString name = QStringLiteral("0123456789abcdef");
    for (int i = 0; i < 16; ++i)
        PutWord(block, used + 80 + 2 * i, name.at(i).unicode());
    // A count of 9 is above the eight a record can hold. The decoder passes over the record, and
    // the entry already in slot 3 stays.
    PutWord(block, RecordOffset(3) + 4, 9);
    // 464 is 456 + 8, the second of the four doubles.
    PutDouble(block, 464, 6.5);

    PolynomialCalibrationSet set(2);
    set.Set(3, Entry(QStringLiteral("kept"), 1));
    double twoPoint[4] = {};
    ASSERT_TRUE(SensorCalibrationBlock::Decode(reinterpret_cast<const quint8*>(block.constData()), block.size(), set,
                                               twoPoint));
    const PolynomialCalEntry* read = set.Find(0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->name, name);
    EXPECT_EQ(read->independentUnit, 7);
    EXPECT_EQ(read->dependentUnit, 9);
    EXPECT_EQ(read->coefficients, (QList<double>{-2.25}));
    // The time bytes were left at zero, which reads as the epoch and not as an invalid date.
    EXPECT_EQ(read->dateTime.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(set.Find(1), nullptr);
    EXPECT_EQ(set.Find(3)->name, QStringLiteral("kept")) << "a count of 9 is not read";
    EXPECT_EQ(twoPoint[1], 6.5);

    // One bit off the signature is enough to refuse the block: Decode returns false and the set
    // stays empty, although the records are the same as before.
    PutWord(block, 0, 0x74C4);
    PolynomialCalibrationSet untouched(2);
    EXPECT_FALSE(SensorCalibrationBlock::Decode(reinterpret_cast<const quint8*>(block.constData()), block.size(),
                                                untouched, twoPoint));
    EXPECT_TRUE(untouched.GetEntries().isEmpty());
}

class MeasurementCalibrationBlock : public ::testing::Test {
protected:
    // The id is a parameter so that a derived fixture can run the same setup on another sensor.
    // The test framework itself constructs the fixture without arguments.
    explicit MeasurementCalibrationBlock(int sensorId = 500) : rig(sensorId) {}
    void SetUp() override
    {
        measurement = &rig.Add(
            QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\" UserCalType=\"Polynomial:2\""));
        rig.Attach();
    }
    // Refers to the macro's own set, so an entry put in here is what the next write encodes.
    PolynomialCalibrationSet& Set() { return *measurement->GetMacro()->GetPolynomialCalibration(); }

    SensorRig rig;
    // Owned by the sensor inside rig; this is only a way to reach it.
    QuarvoMeasurement* measurement = nullptr;
};

TEST_F(MeasurementCalibrationBlock, AWriteReadsTheSensorFirstSoSlotsNeverSeenAreKept)
{
    PolynomialCalibrationSet stored(2);
    stored.Set(3, Entry(QStringLiteral("on the sensor"), 3));
    // Slot 3 exists only in the sensor's memory, and the measurement has not read it yet.
    rig.interface.calibrationMemory = SensorCalibrationBlock::Encode(stored, nullptr);

    Set().Set(1, Entry(QStringLiteral("new"), 2));
    // A write replaces the whole block. It therefore reads first and merges: slot 3 comes from the
    // sensor and slot 1 from the program. Without the read, slot 3 would be written back as empty.
    ASSERT_TRUE(measurement->WriteCalibrationBlock());
    EXPECT_EQ(rig.interface.calibrationReads, 1);
    PolynomialCalibrationSet written(2);
    SensorCalibrationBlock::Decode(reinterpret_cast<const quint8*>(rig.interface.calibrationMemory.constData()),
                                   rig.interface.calibrationMemory.size(), written, nullptr);
    EXPECT_EQ(written.GetEntries().keys(), (QList<int>{1, 3}));

    measurement->WriteCalibrationBlock();
    EXPECT_EQ(rig.interface.calibrationReads, 1) << "read once";
}

TEST_F(MeasurementCalibrationBlock, AFailedReadRefusesTheWriteAndABlockWithoutSignatureAppliesNothing)
{
    // When the read fails, the program cannot know which slots the sensor holds, so the write is
    // refused before anything is sent.
    rig.interface.calibrationReadFails = true;
    EXPECT_FALSE(measurement->ReadCalibrationBlock());
    EXPECT_FALSE(measurement->WriteCalibrationBlock());
    EXPECT_EQ(rig.interface.calibrationWrites, 0);

    rig.interface.calibrationReadFails = false;
    // The result says whether the transfer worked, not whether a calibration was found. Blank
    // memory therefore reads as true, where Decode alone returns false for a wrong signature.
    EXPECT_TRUE(measurement->ReadCalibrationBlock()) << "all zeros: no signature";
    EXPECT_TRUE(Set().GetEntries().isEmpty());
    EXPECT_TRUE(measurement->WriteCalibrationBlock()) << "nothing stored to lose";
    EXPECT_EQ(Word(rig.interface.calibrationMemory, 0), 0x74C5);
}

class TwoPointSensorCalibrationBlock : public MeasurementCalibrationBlock {
protected:
    TwoPointSensorCalibrationBlock() : MeasurementCalibrationBlock(263) {}
};

TEST_F(TwoPointSensorCalibrationBlock, Sensor263KeepsItsTwoPointsAtTheEnd)
{
    QuarvoMeasurement& twoPoint = rig.Add(QStringLiteral("ID=\"4\" Type=\"UserCal\" Inputs=\"1\" Params=\"1,2,3,4\""));
    // The memory has no signature yet, so this read leaves the parameters 1, 2, 3, 4 alone and the
    // write then stores them.
    ASSERT_TRUE(measurement->ReadCalibrationBlock());
    ASSERT_TRUE(measurement->WriteCalibrationBlock());
    EXPECT_EQ(Double(rig.interface.calibrationMemory, 456), 1.0);
    EXPECT_EQ(Double(rig.interface.calibrationMemory, 480), 4.0);

    QByteArray block = SensorCalibrationBlock::Encode(Set(), nullptr);
    // Puts 10, 11, 12 and 13 at offsets 456, 464, 472 and 480. The explicit read below fetches the
    // memory again, although the block has been read before.
    for (int i = 0; i < 4; ++i)
        PutDouble(block, 456 + 8 * i, 10.0 + i);
    rig.interface.calibrationMemory = block;
    ASSERT_TRUE(measurement->ReadCalibrationBlock());
    EXPECT_EQ(twoPoint.GetMacro()->GetParam(0), 10.0);
    EXPECT_EQ(twoPoint.GetMacro()->GetParam(3), 13.0);
    // Parameter 2 belongs at 456 + 8 * 2 = 472. The block has already been read, so the write
    // keeps 7.5 and does not fetch the old 12 over it.
    twoPoint.GetMacro()->SetParam(2, 7.5);
    ASSERT_TRUE(measurement->WriteCalibrationBlock());
    EXPECT_EQ(Double(rig.interface.calibrationMemory, 472), 7.5);
}

}  // namespace
