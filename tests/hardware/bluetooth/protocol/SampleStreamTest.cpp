/*
 * Checks that sample packets come out as one unbroken byte stream, first on a SampleStream fed by
 * hand and then through the driver with a sensor that loses, copies and reorders packets. A header
 * holds the sequence number in its low five bits and 0x80 for a retransmission. Packets behind a
 * gap wait until the missing ones arrive, and acknowledgements tell the sensor which those are.
 * Reading takes bytes out of the stream, so each read shows just what became available since the
 * last.
 */
#include <gtest/gtest.h>

#include <QtCore/QtEndian>

#include <random>
#include <thread>
#include <vector>

#include "hardware/bluetooth/protocol/SampleStream.h"
#include "hardware/bluetooth/protocol/SensorLinkFixture.h"
#include "support/LogCapture.h"

namespace BleProtocolTest {
namespace {

// Decoded form of the five acknowledgement bytes. Bit n of missing stands for sequence n, so after
// packets 0, 1 and 3 it is 1 << 2 with lastReceived 3.
struct Acknowledgement {
    quint32 missing;
    int lastReceived;
    bool operator==(const Acknowledgement& other) const
    {
        return missing == other.missing && lastReceived == other.lastReceived;
    }
};

class RecordingAcknowledger final : public ISampleAcknowledger {
public:
    void SendAcknowledgement(int channel, const quint8* bytes, int length) override
    {
        EXPECT_EQ(channel, 2);
        // The fatal check leaves the method on a wrong length, so the reads below can't run past a
        // short packet.
        ASSERT_EQ(length, 5);
        sent.push_back({qFromLittleEndian<quint32>(bytes), bytes[4]});
    }
    std::vector<Acknowledgement> sent;
};

class SampleStreamCases : public ::testing::Test {
protected:
    // Packet sequence with its two sample bytes: sequence, 10 × sequence.
    void Packet(int header)
    {
        // The mask drops the retry bit, so 0x82 carries the same samples as 2. The second byte
        // wraps at 256: sequence 30 gives 300 - 256 = 44 and 31 gives 54.
        const int sequence = header & 31;
        const quint8 bytes[3] = {quint8(header), quint8(sequence), quint8(10 * sequence)};
        stream.ProcessPacket(bytes, 3, acknowledger);
    }
    std::vector<quint8> Samples()
    {
        std::vector<quint8> bytes(1000);
        bytes.resize(size_t(stream.ReadSamples(bytes.data(), int(bytes.size()), 2)));
        return bytes;
    }

    SampleStream stream{2};
    RecordingAcknowledger acknowledger;
    TestSupport::LogCapture log;
};

// Without a gap the stream stays quiet until the eighth packet, then reports nothing missing and 7
// as the last received.
TEST_F(SampleStreamCases, EightPacketsInOrderGetOneAcknowledgement)
{
    for (int sequence = 0; sequence < 8; ++sequence) {
        Packet(sequence);
        EXPECT_EQ(acknowledger.sent.size(), sequence == 7 ? 1u : 0u);
    }
    EXPECT_EQ(acknowledger.sent, (std::vector<Acknowledgement>{{0, 7}}));
    EXPECT_EQ(Samples(), Bytes({0, 0, 1, 10, 2, 20, 3, 30, 4, 40, 5, 50, 6, 60, 7, 70}));
}

// A gap is acknowledged at once and not at the eighth packet. Its filling is acknowledged at once
// too, with an empty mask and 3 still the last received.
TEST_F(SampleStreamCases, AGapIsReportedAndFilledByTheRetransmission)
{
    Packet(0);
    Packet(1);
    Packet(3);
    EXPECT_EQ(acknowledger.sent, (std::vector<Acknowledgement>{{1u << 2, 3}}));
    EXPECT_EQ(Samples(), Bytes({0, 0, 1, 10})) << "packet 3 waits for 2";
    Packet(0x82);
    EXPECT_EQ(acknowledger.sent.back(), (Acknowledgement{0, 3}));
    EXPECT_EQ(Samples(), Bytes({2, 20, 3, 30}));
}

TEST_F(SampleStreamCases, DuplicatesAndStrayRetriesChangeNothing)
{
    Packet(0);
    Packet(1);
    Packet(1);
    EXPECT_TRUE(log.Contains(QStringLiteral("Ignoring duplicate packet 01")));
    Packet(0x81);
    EXPECT_TRUE(log.Contains(QStringLiteral("Ignoring unexpected retry packet 01")));
    EXPECT_TRUE(acknowledger.sent.empty());
    EXPECT_EQ(Samples(), Bytes({0, 0, 1, 10}));

    // A late copy while a gap is open leaves the window where it is.
    Packet(4);
    // Packet 4 has left 2 and 3 missing. Taken as new, this 0 would lie 28 steps ahead of 4 and
    // mark 5 to 31 as missing, and the packet 5 below would no longer fit.
    Packet(0);
    Packet(0x82);
    Packet(0x83);
    Packet(5);
    EXPECT_EQ(Samples(), Bytes({2, 20, 3, 30, 4, 40, 5, 50}));
}

TEST_F(SampleStreamCases, AHeaderAloneOnlyAcknowledges)
{
    Packet(0);
    Packet(2);
    // Sequence 5 with the retry bit and no samples. It repeats the current acknowledgement but
    // doesn't count as packet 5: the last received stays 2 and the mask still names 1.
    const quint8 header = 0x85;
    stream.ProcessPacket(&header, 1, acknowledger);
    EXPECT_EQ(acknowledger.sent, (std::vector<Acknowledgement>{{1u << 1, 2}, {1u << 1, 2}}));
    Packet(0x81);
    EXPECT_EQ(Samples(), Bytes({0, 0, 1, 10, 2, 20}));
}

TEST_F(SampleStreamCases, TheGapWrapsAroundTheSequence)
{
    for (int sequence = 0; sequence < 30; ++sequence)
        Packet(sequence);
    Samples();
    // After 29 the stream expects 30, so a 1 leaves 30, 31 and 0 open across the wrap. They are
    // then filled out of order, and the samples must still come out as 30, 31, 0, 1.
    Packet(1);
    EXPECT_EQ(acknowledger.sent.back(), (Acknowledgement{(1u << 30) | (1u << 31) | 1u, 1}));
    Packet(0x9F);
    Packet(0x9E);
    Packet(0x80);
    EXPECT_EQ(Samples(), Bytes({30, 44, 31, 54, 0, 0, 1, 10}));
}

// Ten sample bytes hold three whole samples of 3 bytes; the tenth stays pending until more arrive
// or a smaller sample size is asked for. A sample size of 0 answers 0 and takes nothing.
TEST_F(SampleStreamCases, SamplesComeOutWhole)
{
    const quint8 packet[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    stream.ProcessPacket(packet, 11, acknowledger);
    quint8 buffer[100] = {};
    EXPECT_EQ(stream.ReadSamples(buffer, 100, 3), 9);
    EXPECT_EQ(buffer[8], 9);
    EXPECT_EQ(stream.GetPendingBytes(), 1);
    EXPECT_EQ(stream.ReadSamples(buffer, 100, 3), 0);
    EXPECT_EQ(stream.ReadSamples(buffer, 100, 0), 0);
    EXPECT_EQ(stream.ReadSamples(nullptr, 100, 1), 1) << "a null buffer discards";

    stream.SetTriggered(true);
    Packet(1);
    EXPECT_EQ(stream.ReadSamples(buffer, 100, 1), 0) << "held back until the burst ends";
    stream.EndBurst();
    EXPECT_EQ(stream.ReadSamples(buffer, 100, 1), 2);

    // Reset drops the trigger flag, the pending bytes and the expected sequence. Without the last,
    // header 0 would be an old number after 0 and 1 and its ten bytes would be ignored.
    stream.Reset();
    EXPECT_FALSE(stream.IsTriggered());
    EXPECT_EQ(stream.GetPendingBytes(), 0);
    stream.ProcessPacket(packet, 11, acknowledger);
    EXPECT_EQ(stream.GetPendingBytes(), 10) << "numbering restarts at 0";
}

// The driver against the simulated sensor: a long run with loss, copies and
// reordering delivers every sample once and in order.
class QuarvoBLEDriverStream : public SensorLinkTest {};

TEST_F(QuarvoBLEDriverStream, ALongLossyRunDeliversEverySampleInOrder)
{
    AttachDriver();
    // One header byte goes in front of the samples, so these are the full loads of 20-byte and
    // 140-byte packets. Both random sources have fixed seeds, which makes a failure repeatable.
    for (int bytesPerPacket : {19, 139}) {
        SCOPED_TRACE(bytesPerPacket);
        ASSERT_TRUE(driver.StartSampling(nullptr, 0));
        sensor.WaitUntilIdle();
        std::vector<quint8> samples(40000);
        std::mt19937 random(7);
        for (quint8& byte : samples)
            byte = quint8(random());
        Sim::StreamFaults faults;
        faults.lossRate = 0.05;
        faults.duplicateRate = 0.02;
        faults.reorderRate = 0.02;
        faults.seed = unsigned(bytesPerPacket);
        sensor.StreamSamples(1, samples, bytesPerPacket, faults);
        std::vector<quint8> received;
        std::vector<quint8> buffer(4096);
        while (true) {
            // Reading after the sensor is idle makes a count of 0 mean that nothing more will
            // come, retransmissions included, and so ends the loop.
            const bool idle = sensor.WaitUntilIdle();
            ASSERT_TRUE(idle);
            const int count = driver.ReadSamples(1, buffer.data(), int(buffer.size()), 1);
            received.insert(received.end(), buffer.begin(), buffer.begin() + count);
            if (count == 0)
                break;
        }
        EXPECT_EQ(received.size(), samples.size());
        const auto mismatch = std::mismatch(received.begin(), received.end(), samples.begin(), samples.end());
        // The position of the first difference is compared instead of the vectors, so a failure
        // names the byte where the stream went wrong.
        EXPECT_EQ(mismatch.first - received.begin(), std::ptrdiff_t(samples.size()));
        // Guards the test itself: without a retransmission the run would not have exercised the
        // recovery.
        EXPECT_GT(sensor.Retransmissions(1), 0);
    }
}

TEST_F(QuarvoBLEDriverStream, CommandsRunWhileAChannelStreams)
{
    AttachDriver();
    driver.SetEventHandler(&events);
    driver.StartSampling(nullptr, 0);
    sensor.WaitUntilIdle();
    std::vector<quint8> samples(20000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = quint8(i * 7);
    Sim::StreamFaults faults;
    faults.lossRate = 0.05;
    sensor.StreamSamples(2, samples, 19, faults);
    // Written by the command thread alone and read after join, so it needs no lock.
    int answered = 0;
    std::thread commands([&] {
        for (int i = 0; i < 40; ++i) {
            answered += driver.GetFirmwareGeneration() == 3;
            sensor.SendEvent(0, Bytes({0x88, i & 1}));
        }
    });
    std::vector<quint8> received;
    std::vector<quint8> buffer(512);
    while (received.size() < samples.size()) {
        int count = driver.ReadSamples(2, buffer.data(), int(buffer.size()), 1);
        if (count == 0) {
            // Idle, the sensor has delivered all it will.
            sensor.WaitUntilIdle();
            // Samples may have arrived between the empty read and the idle state, so one more read
            // decides. Leaving the loop on a second 0 turns lost samples into a failed comparison
            // instead of an endless loop.
            count = driver.ReadSamples(2, buffer.data(), int(buffer.size()), 1);
            if (count == 0)
                break;
        }
        received.insert(received.end(), buffer.begin(), buffer.begin() + count);
    }
    commands.join();
    sensor.WaitUntilIdle();
    EXPECT_EQ(answered, 40);
    EXPECT_TRUE(received == samples);
    EXPECT_EQ(events.Events().size(), 40);
}

// Channel 3 gets its two bytes in two packets of one byte each, and they still read as one 2-byte
// sample. Channels outside 0 to 3 answer 0.
TEST_F(QuarvoBLEDriverStream, ChannelsKeepTheirOwnStreams)
{
    AttachDriver();
    driver.StartSampling(nullptr, 0);
    sensor.WaitUntilIdle();
    sensor.StreamSamples(0, Bytes({1, 2, 3, 4}), 2);
    sensor.StreamSamples(3, Bytes({9, 8}), 1);
    sensor.WaitUntilIdle();
    quint8 buffer[8] = {};
    EXPECT_EQ(driver.ReadSamples(0, buffer, 8, 2), 4);
    EXPECT_EQ(driver.ReadSamples(3, buffer, 8, 2), 2);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(driver.ReadSamples(4, buffer, 8, 2), 0);
    EXPECT_EQ(driver.ReadSamples(-1, buffer, 8, 2), 0);
    EXPECT_FALSE(sensor.Acknowledgements(0).empty()) << "the sensor asked for an acknowledgement at the end";
}

}  // namespace
}  // namespace BleProtocolTest
