/*
 * Checks what QuadrinDriver puts on the wire and how it decodes what comes back. The fixture's
 * simulated device logs the requests it receives and hands out prepared answers, so a test primes
 * m_device, calls m_driver, then compares the logged direction, request, value, index and data.
 * Prepared answers are keyed by request, value and index, so a decoding test also depends on the
 * driver sending the right numbers. A table covers operations that send a single request; the
 * later tests cover reply decoding, file records, JTAG shifts split into chunks and the framing of
 * a DFU block.
 */
#include <gtest/gtest.h>

#include <QtCore/QtEndian>

#include <functional>

#include "hardware/wired/sensorbus/QuadrinTunnel.h"
#include "hardware/wired/sensorbus/SensorBusFixture.h"

namespace {

using SensorBusTestSupport::SensorBusFixture;

class QuadrinDriverRequestsTest : public SensorBusFixture {};

// Runs the rows against one shared driver. A row passes when its call returns true and leaves
// exactly one request in the log, so an operation that needs two transfers, such as OpenFile,
// cannot be a row here.
TEST_F(QuadrinDriverRequestsTest, EachOperationSendsItsRequest)
{
    // One operation with the request it must produce. The direction is part of the expectation
    // because it does not follow from the name: SetLoggerMode, EraseAllFlash and SendStatusCode
    // are IN requests that ask for no bytes.
    struct Case {
        const char* name;
        // Returns bool so that calls with another kind of result fit too: the ReadTransferDone row
        // drops the answer and returns true, and the GetHardwareGeneration row compares with 0,
        // since 1 is what a failed request gives.
        std::function<bool(QuadrinDriver&)> call;
        bool in;
        std::uint8_t request;
        std::uint16_t value;
        std::uint16_t index;
        // OUT: the data; IN: as many bytes as the length asked.
        QByteArray data;
    };
    // Targets for the IN rows, captured by reference, so they must outlive the table. The largest
    // read asks 20 bytes, well within the 64. The rows share them because the contents are not
    // checked here, only the length asked.
    std::uint8_t buffer[64] = {};
    int number = 0;
    std::uint32_t word = 0;
    std::int32_t status = 0;
    // Multi-byte data is little-endian: the interval 10000 is 0x2710 and goes out as 10 27. Memory
    // addresses are split, so 0x20040010 gives value 0x0010 and index 0x2004. Flash addresses
    // share the index with a command byte: erasing 0x00123456 gives value 0x3456 and index 0x0612,
    // command 6 above address bits 16 to 23. Some arguments are cut to their low byte, as 0x10B to
    // 0x0B and 0x1FF to 0xFF. Data holding zero bytes needs the explicit QByteArray length, or it
    // would end at the first zero.
    const Case cases[] = {
        {"ConfigureChannelSampling", [](QuadrinDriver& d) { return d.ConfigureChannelSampling(2, 10000, 6, true, false, true, 9); }, false, 0x81, 0, 2, QByteArray("\x10\x27\x06\x00\x01\x00\x01\x09", 8)},
        {"SensorCommandIn", [&](QuadrinDriver& d) { return d.SensorCommandIn(1, 0x10B, buffer, 12); }, true, 0xC6, 0x0B, 1, QByteArray(12, 0)},
        {"ReadSensorData", [&](QuadrinDriver& d) { return d.ReadSensorData(1, buffer, 5); }, true, 0xC6, 0, 1, QByteArray(5, 0)},
        {"ReadSensorStatus", [&](QuadrinDriver& d) { return d.ReadSensorStatus(2, 2, word); }, true, 0xC6, 0x40, 2, QByteArray(2, 0)},
        {"SendSensorCommand", [](QuadrinDriver& d) { return d.SendSensorCommand(3, 0x1234); }, false, 0xC6, 0x1234, 3, {}},
        {"SensorCommandOut", [](QuadrinDriver& d) { return d.SensorCommandOut(3, 0x10A, "\x01\x02", 2); }, false, 0xC6, 0x0A, 3, QByteArray("\x01\x02", 2)},
        {"SensorCommandWord", [](QuadrinDriver& d) { return d.SensorCommandWord(1, 9, 0x102); }, false, 0xC6, 0x0902, 1, {}},
        {"SensorCommandWordEx", [](QuadrinDriver& d) { return d.SensorCommandWordEx(1, 9, 3, 1); }, false, 0xC6, 0x0301, 0x0901, {}},
        {"ReadSensorMemory", [&](QuadrinDriver& d) { return d.ReadSensorMemory(2, 197, buffer, 8); }, true, 0xC3, 197, 2, QByteArray(8, 0)},
        {"WriteSensorMemory", [](QuadrinDriver& d) { return d.WriteSensorMemory(2, 1, "\x05", 1); }, false, 0xC3, 1, 2, QByteArray("\x05", 1)},
        {"CloseFile", [](QuadrinDriver& d) { return d.CloseFile(77); }, false, 0x90, 2, 77, {}},
        {"ReadFile", [&](QuadrinDriver& d) { return d.ReadFile(77, buffer, 10); }, true, 0x90, 4, 77, QByteArray(10, 0)},
        {"WriteFile", [](QuadrinDriver& d) { return d.WriteFile(77, "ab", 2); }, false, 0x90, 5, 77, "ab"},
        {"ReadLoggedFileCounts", [&](QuadrinDriver& d) { return d.ReadLoggedFileCounts(reinterpret_cast<std::uint16_t*>(buffer), 2); }, true, 0x85, 0, 0, QByteArray(4, 0)},
        {"GetLoggedFileSize", [&](QuadrinDriver& d) { return d.GetLoggedFileSize(3, word); }, true, 0x86, 3, 0, QByteArray(4, 0)},
        {"SetLoggedFilePosition", [](QuadrinDriver& d) { return d.SetLoggedFilePosition(3, 0x01020304); }, false, 0x87, 3, 0, QByteArray("\x04\x03\x02\x01", 4)},
        {"ReadLoggedFile", [&](QuadrinDriver& d) { return d.ReadLoggedFile(3, buffer, 16); }, true, 0x88, 3, 0, QByteArray(16, 0)},
        {"SetLoggerMode", [](QuadrinDriver& d) { return d.SetLoggerMode(true); }, true, 0x8A, 1, 0, {}},
        {"SendLoggerCommand", [](QuadrinDriver& d) { return d.SendLoggerCommand(6, 0x105, "z", 1); }, false, 0xFB, 6, 0x1A05, "z"},
        {"SetDeviceMode", [](QuadrinDriver& d) { return d.SetDeviceMode(2); }, false, 0xFB, 2, 0x2100, {}},
        {"WriteMemory", [](QuadrinDriver& d) { return d.WriteMemory(2, 0x20040010, "hi"); }, false, 0xA0, 0x0010, 0x2004, "hi"},
        {"WriteMemoryAt", [](QuadrinDriver& d) { return d.WriteMemoryAt("hi", 0x00017F00, 2); }, false, 0xA0, 0x7F00, 0x0001, "hi"},
        {"ReadMemory", [&](QuadrinDriver& d) { return d.ReadMemory(4, 0x00030002, buffer); }, true, 0xA0, 0x0002, 0x0003, QByteArray(4, 0)},
        {"ReadMemoryAt", [&](QuadrinDriver& d) { return d.ReadMemoryAt(buffer, 0x00030002, 3); }, true, 0xA0, 0x0002, 0x0003, QByteArray(3, 0)},
        {"SetControllerReset", [](QuadrinDriver& d) { return d.SetControllerReset(true); }, false, 0xA0, 0x7F92, 0, QByteArray("\x01", 1)},
        {"SetMemorySelect", [](QuadrinDriver& d) { return d.SetMemorySelect(2); }, false, 0xA3, 2, 0, {}},
        {"EraseFlash", [](QuadrinDriver& d) { return d.EraseFlash(0x00123456); }, false, 0xFB, 0x3456, 0x0612, {}},
        {"EraseAllFlash", [](QuadrinDriver& d) { return d.EraseAllFlash(); }, true, 0xFB, 0, 0x0B00, {}},
        {"ProgramFlash", [](QuadrinDriver& d) { return d.ProgramFlash("ab", 0x00123456, 2); }, false, 0xFB, 0x3456, 0x0512, "ab"},
        {"ReadFlash", [&](QuadrinDriver& d) { return d.ReadFlash(buffer, 0x00123456, 2); }, true, 0xFB, 0x3456, 0x0412, QByteArray(2, 0)},
        {"WriteExtMemory", [](QuadrinDriver& d) { return d.WriteExtMemory("ab", 0x00123456, 2); }, false, 0xFB, 0x3456, 0x0312, "ab"},
        {"ReadExtMemory", [&](QuadrinDriver& d) { return d.ReadExtMemory(buffer, 0x00123456, 2); }, true, 0xFB, 0x3456, 0x0312, QByteArray(2, 0)},
        {"ReadCodeMemory", [&](QuadrinDriver& d) { return d.ReadCodeMemory(buffer, 0x00123456, 2); }, true, 0xFB, 0x3456, 0x0C12, QByteArray(2, 0)},
        {"SetTransferWindow", [](QuadrinDriver& d) { return d.SetTransferWindow(0x10000000, 0x20040000, 5); }, false, 0xFB, 0, 0x1100, QByteArray("\x00\x00\x00\x10\x00\x00\x04\x20\x05\x00\x00\x00", 12)},
        {"SetLogicTransferWindow", [](QuadrinDriver& d) { return d.SetLogicTransferWindow(0, 0x20040000, 5); }, false, 0xFB, 0, 0x1700, QByteArray("\x00\x00\x00\x00\x00\x00\x04\x20\x05\x00\x00\x00", 12)},
        {"SetPowerManagerTransferWindow", [](QuadrinDriver& d) { return d.SetPowerManagerTransferWindow(0x8000, 0x20040000, 5); }, false, 0xFB, 0, 0x1B00, QByteArray("\x00\x80\x00\x00\x00\x00\x04\x20\x05\x00\x00\x00", 12)},
        {"ReadStatusWord", [&](QuadrinDriver& d) { return d.ReadStatusWord(status); }, true, 0xFB, 0, 0x1900, QByteArray(4, 0)},
        {"SetProgrammingControl", [](QuadrinDriver& d) { return d.SetProgrammingControl(0x20000000); }, false, 0xFB, 0, 0x1800, QByteArray("\x00\x00\x00\x20", 4)},
        {"WriteParameterBlock", [](QuadrinDriver& d) { return d.WriteParameterBlock(3, 7, 2, "pq"); }, false, 0xFB, 7, 0x2403, "pq"},
        {"ShowText", [](QuadrinDriver& d) { return d.ShowText(16, "50%"); }, false, 0xFB, 16, 0x0100, "50%"},
        {"SendStatusCode", [](QuadrinDriver& d) { return d.SendStatusCode(0x1FF); }, true, 0xFB, 0xFF, 0x0A00, {}},
        {"SendEmptyRequest", [](QuadrinDriver& d) { return d.SendEmptyRequest(); }, false, 0, 0, 0, {}},
        {"WritePassThrough", [](QuadrinDriver& d) { return d.WritePassThrough("AT", 2); }, false, 0xFB, 0, 0x1400, "AT"},
        {"ReadPassThrough", [&](QuadrinDriver& d) { return d.ReadPassThrough(buffer, 20, &number); }, true, 0xFB, 0, 0x1400, QByteArray(20, 0)},
        {"ResetBleModule", [](QuadrinDriver& d) { return d.ResetBleModule(); }, false, 0xFB, 0, 0x1200, {}},
        {"SetPassThroughParity", [](QuadrinDriver& d) { return d.SetPassThroughParity(2); }, false, 0xFB, 2, 0x2700, {}},
        {"SetBleBootPin", [](QuadrinDriver& d) { return d.SetBleBootPin(1); }, false, 0xFB, 1, 0x2800, {}},
        {"SetJtagControl", [](QuadrinDriver& d) { return d.SetJtagControl(true, true); }, true, 0xF4, 0x101, 0, QByteArray(1, 0)},
        {"ReadTransferDone", [](QuadrinDriver& d) { d.ReadTransferDone(); return true; }, true, 0xA1, 0, 0, QByteArray(1, 0)},
        {"GetHardwareGeneration", [](QuadrinDriver& d) { return d.GetHardwareGeneration() == 0; }, true, 0xA2, 0, 0, QByteArray(1, 0)},
    };
    for (const Case& c : cases) {
        // Without this the log would still hold the requests of earlier rows, and both the count
        // and sent[0] would be wrong.
        m_device.ClearRequests();
        EXPECT_TRUE(c.call(*m_driver)) << c.name;
        const auto sent = m_device.Requests();
        // Fatal, unlike the other checks, because sent[0] must exist for the lines below. A row
        // with the wrong count therefore ends the whole test, and later rows do not run.
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].in, c.in) << c.name;
        EXPECT_EQ(sent[0].request, c.request) << c.name;
        EXPECT_EQ(sent[0].value, c.value) << c.name;
        EXPECT_EQ(sent[0].index, c.index) << c.name;
        // An IN request carries no payload, so the row's zero bytes serve only for their count; an
        // OUT request is compared byte for byte.
        if (c.in)
            EXPECT_EQ(sent[0].length, c.data.size()) << c.name;
        else
            EXPECT_EQ(sent[0].data, c.data) << c.name;
    }
}

// Feeds complete and shortened answers to the decoding calls. An answer that is too short must
// give false, and a failed request must not leave old values in the outputs.
TEST_F(QuadrinDriverRequestsTest, AnswersAreDecodedOnlyWhenTheyCameWhole)
{
    int version = -1;
    // This word comes high byte first, unlike the little-endian fields elsewhere: 01 07 decodes to
    // 0x0107, not 0x0701.
    m_device.SetInAnswer(0xFB, 3, 0x2200, QByteArray("\x01\x07", 2));
    ASSERT_TRUE(m_driver->ReadVersionWord(3, version));
    EXPECT_EQ(version, 0x0107);
    m_device.SetInAnswer(0xFB, 3, 0x2200, QByteArray("\x01", 1));
    EXPECT_FALSE(m_driver->ReadVersionWord(3, version));

    // Three pairs of bytes, where the second byte of a pair lands at bit 16 and the first stays at
    // the bottom: 05 02 gives (2 << 16) + 5 = 131077, and 07 00 gives just 7.
    m_device.SetInAnswer(0xFB, 0, 0x1E00, QByteArray("\x05\x02\x07\x00\x01\x03", 6));
    int first = 0, second = 0, third = 0;
    ASSERT_TRUE(m_driver->ReadComponentVersions(first, second, third));
    EXPECT_EQ(first, (2 << 16) + 5);
    EXPECT_EQ(second, 7);
    EXPECT_EQ(third, (3 << 16) + 1);

    int level = 0;
    bool flag1 = false, flag2 = false;
    // The level is the first two bytes, little-endian: 2C 01 is 0x012C, or 300. The 2 in byte 8
    // turns the second flag on and leaves the first off.
    m_device.SetInAnswer(0xFB, 0, 0x2500, QByteArray("\x2C\x01\0\0\0\0\0\0\x02\x00", 10));
    ASSERT_TRUE(m_driver->ReadBatteryStatus(level, flag1, flag2));
    EXPECT_EQ(level, 300);
    EXPECT_FALSE(flag1);
    EXPECT_TRUE(flag2);
    // One byte short of the ten that were accepted above, so the call must fail even though the
    // level's bytes are there.
    m_device.SetInAnswer(0xFB, 0, 0x2500, QByteArray(9, '\0'));
    EXPECT_FALSE(m_driver->ReadBatteryStatus(level, flag1, flag2));

    int major = 0, minor = 0;
    char text[4] = {};
    // The literal is split after \xFF because B is a hex digit and would otherwise be read as part
    // of the escape. The second byte is signed, so 0xFF becomes -1. Of the four letters only three
    // are copied, the limit passed in the call.
    m_device.SetInAnswer(0xF2, 1, 0, QByteArray("\x01\xFF" "BOOT", 6));
    ASSERT_TRUE(m_driver->GetDeviceInfo(major, minor, text, 3, 1));
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, -1);
    EXPECT_EQ(QByteArray(text, 3), QByteArray("BOO"));

    // Full length is not enough for this request. The two answers differ only in their first byte,
    // and 0 there means false while 1 lets the data through, whose leading bytes 09 00 become the
    // word 9.
    m_device.SetInAnswer(0xFB, 0, 0x1C00, QByteArray("\x00\x00\x09\x00\0\0", 6));
    int word = 0;
    EXPECT_FALSE(m_driver->ReadPowerManagerData(&word, text, 4));
    m_device.SetInAnswer(0xFB, 0, 0x1C00, QByteArray("\x01\x00\x09\x00\0\0", 6));
    EXPECT_TRUE(m_driver->ReadPowerManagerData(&word, text, 4));
    EXPECT_EQ(word, 9);

    m_device.SetInAnswer(0xA1, 0, 0, QByteArray("\x01", 1));
    EXPECT_TRUE(m_driver->ReadTransferDone());
    // A failed request yields generation 1, not 0, so a caller cannot tell failure from a device
    // that really reports 1.
    m_device.FailRequest(0xA2);
    EXPECT_EQ(m_driver->GetHardwareGeneration(), 1);
    m_device.FailRequest(0xFB);
    EXPECT_FALSE(m_driver->ReadComponentVersions(first, second, third));
    // The three variables still held the versions decoded earlier, so a sum of 0 shows that the
    // failing call cleared them.
    EXPECT_EQ(first + second + third, 0);
}

// Opening takes two requests: an OUT with value 1 that carries the record, then an IN with value
// 14 that fetches the handle. The same open number in both indexes ties them together.
TEST_F(QuadrinDriverRequestsTest, OpenFileSendsTheRecordAndReadsTheHandleUnderOneOpenNumber)
{
    const QString name = QStringLiteral("\\\\__ram\\experiments\\a.qmbl");
    // The open number is process-wide: take one to know the next.
    const std::uint16_t expectedNumber = QuadrinSequenceCounter::FileOpen().Take() % 0xFFFF + 1;
    // The expected number follows the one just taken, with 65535 wrapping to 1: 5 % 65535 + 1 is
    // 6, and 65535 % 65535 + 1 is 1. The handle is stored under that index, so 0x1234 comes back
    // only if the driver used it. Nothing may take another open number between these two steps.
    m_device.SetInAnswer(0x90, 14, expectedNumber, QByteArray("\x34\x12", 2));
    EXPECT_EQ(m_driver->OpenFile(name, 100, 100, 1), 0x1234);
    const auto sent = RequestsOf(0x90);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].value, 1);
    EXPECT_EQ(sent[0].index, expectedNumber);
    // A fixed part of 28 bytes, then the name in UTF-16 with its terminating zero. The name here
    // has 26 characters, so the record is 28 + 27 * 2 = 82 bytes.
    EXPECT_EQ(sent[0].data.size(), 28 + (name.size() + 1) * 2);
    const auto* record = reinterpret_cast<const std::uint8_t*>(sent[0].data.constData());
    EXPECT_EQ(qFromLittleEndian<quint32>(record), 100u);
    EXPECT_EQ(qFromLittleEndian<quint32>(record + 4), 100u);
    EXPECT_EQ(qFromLittleEndian<quint32>(record + 16), 1u);
    // No length is passed, so fromUtf16 reads up to a zero unit; the comparison holds only if the
    // driver sent the terminator.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(record + 28)), name);
    EXPECT_EQ(sent[1].value, 14);
    EXPECT_EQ(sent[1].index, expectedNumber);

    m_device.ClearRequests();
    // 256 characters are refused before anything is sent, and 0 is the handle that means failure.
    // At 255 characters the name and its terminator fill 256 units, which are the 512 bytes
    // expected from DeleteFile below.
    EXPECT_EQ(m_driver->OpenFile(QString(256, 'n'), 0, 0, 0), 0);
    EXPECT_FALSE(m_driver->DeleteFile(QString(256, 'n')));
    EXPECT_TRUE(m_device.Requests().empty());
    EXPECT_TRUE(m_driver->DeleteFile(QString(255, 'n')));
    EXPECT_EQ(RequestsOf(0x90).at(0).data.size(), 512);
    m_device.FailRequest(0x90);
    EXPECT_EQ(m_driver->OpenFile(name, 0, 0, 0), 0);
}

// The two flags select the request value: neither gives 9, both give 19, and the first alone gives
// 18. An answer of 29 bytes is refused, while 30 and 540 are accepted.
TEST_F(QuadrinDriverRequestsTest, FileInfoNeedsThirtyBytesAndTheNextEntryTwo)
{
    std::uint8_t record[QuadrinDriver::kFileRecordBytes];
    m_device.SetInAnswer(0x90, 9, 5, QByteArray(29, 'r'));
    EXPECT_FALSE(m_driver->ReadFileInfo(5, record, false, false));
    m_device.SetInAnswer(0x90, 19, 5, QByteArray(30, 'r'));
    EXPECT_TRUE(m_driver->ReadFileInfo(5, record, true, true));
    m_device.SetInAnswer(0x90, 18, 5, QByteArray(540, 'r'));
    EXPECT_TRUE(m_driver->ReadFileInfo(5, record, true, false));
    EXPECT_FALSE(m_driver->ReadFileInfo(5, nullptr, false, false));
    m_device.SetInAnswer(0x90, 10, 5, QByteArray("\x09\x00", 2));
    EXPECT_EQ(m_driver->GetNextEntry(5), 9);
    // Half an entry number counts as none, so the result is 0 and not the 9 that did arrive.
    m_device.SetInAnswer(0x90, 10, 5, QByteArray("\x09", 1));
    EXPECT_EQ(m_driver->GetNextEntry(5), 0);
}

// 200 bits do not fit one transfer, so they go out as 128 and then 72. A chunk is an OUT 0xF5 with
// the bits to shift and an IN 0xF6 that fetches the captured ones, both with the bit count as
// value.
TEST_F(QuadrinDriverRequestsTest, JtagBitsGoOutInChunksOf128AndTheCapturedBitsComeBackInPlace)
{
    // 200 bits fill 25 bytes. The two inputs run through different values and the output starts as
    // 0xEE, so a swapped, shifted or unwritten byte shows up.
    std::uint8_t tms[25], tdi[25], captured[25];
    for (int i = 0; i < 25; ++i) {
        tms[i] = std::uint8_t(i);
        tdi[i] = std::uint8_t(0xA0 + i);
        captured[i] = 0xEE;
    }
    // The chunks answer with different bytes, FF for the first 16 and 00 for the remaining 9, so
    // the captured array shows where each was stored.
    m_device.SetInAnswer(0xF6, 128, 0, QByteArray(16, '\xFF'));
    m_device.SetInAnswer(0xF6, 72, 0, QByteArray(9, '\x00'));
    ASSERT_TRUE(m_driver->ShiftJtagBits(200, tms, tdi, captured));
    const auto shifts = RequestsOf(0xF5);
    ASSERT_EQ(shifts.size(), 2u);
    EXPECT_EQ(shifts[0].value, 128);
    EXPECT_EQ(shifts[1].value, 72);
    // The payload keeps its full size for a short chunk: 16 bytes of tms, then 16 of tdi. The 72
    // bits use 9 bytes of each half, so tdi still starts at offset 16 and the gap is filled with
    // zeros.
    EXPECT_EQ(shifts[1].data.size(), 32);
    EXPECT_EQ(shifts[1].data.left(9), QByteArray(reinterpret_cast<char*>(tms + 16), 9));
    EXPECT_EQ(shifts[1].data.mid(16, 9), QByteArray(reinterpret_cast<char*>(tdi + 16), 9));
    EXPECT_EQ(shifts[1].data.mid(9, 7), QByteArray(7, '\0'));
    const auto captures = RequestsOf(0xF6);
    ASSERT_EQ(captures.size(), 2u);
    // The capture is not padded: it asks only for the 9 bytes that 72 bits need.
    EXPECT_EQ(captures[1].length, 9);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(captured[i], 0xFF) << i;
    for (int i = 16; i < 25; ++i)
        EXPECT_EQ(captured[i], 0x00) << i;
    // A shift of no bits and a missing input are both refused.
    EXPECT_FALSE(m_driver->ShiftJtagBits(0, tms, tdi, captured));
    EXPECT_FALSE(m_driver->ShiftJtagBits(8, tms, nullptr, captured));
}

TEST_F(QuadrinDriverRequestsTest, ADfuBlockIsFramedByItsMarkers)
{
    // The block goes to its own endpoint instead of becoming a vendor request. Eight bytes precede
    // the data and eight follow, so 3 bytes of data make 19. The last four are the first two
    // arguments as little-endian words, 01 00 and 60 00.
    ASSERT_TRUE(m_driver->WriteDfuBlock(0x01, 0x60, 3, "abc"));
    EXPECT_EQ(m_device.BlockEndpointBytes(),
              QByteArray("\xFE\xCA\xCA\xDE\0\0\0\0" "abc" "\xFF\xE0\xAC\x0F\x01\x00\x60\x00", 19));
}

}  // namespace
