/*
 * Reads short literal byte arrays through ByteStreamReader and checks the value, the position and
 * the failure flag after each kind of read. Numbers and raw copies that lack bytes must leave the
 * position at 0, while text reads that run out give back what they had taken. The reader gets a
 * bare pointer and a length, so each array has to outlive the reader made over it.
 */
#include "hardware/manager/datasheets/ByteStreamReader.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <functional>

namespace {

// Points into the array's own storage without a copy, so it holds only while the array lives
// unchanged.
const std::uint8_t* ReaderBytes(const QByteArray& bytes)
{
    return reinterpret_cast<const std::uint8_t*>(bytes.constData());
}

struct ReadCase {
    const char* name;
    QByteArray bytes;
    // Each result is widened to double, which holds all 32-bit integers and floats exactly, so one
    // table can compare them without a tolerance.
    std::function<double(ByteStreamReader&)> read;
    double expected;
};

TEST(ByteStreamReader, ReadsLittleEndianValuesAndRefusesShortOnesWithoutMoving)
{
    // The lengths are explicit because several values contain zero bytes. For the negative half,
    // 0xFFFF8000 is -32768, and -32768 / 65536 = -0.5.
    const ReadCase cases[] = {
        {"I8 negative", QByteArray("\xFE", 1), [](ByteStreamReader& r) { return r.ReadI8(); }, -2},
        {"U16", QByteArray("\x34\x12", 2), [](ByteStreamReader& r) { return r.ReadU16(); }, 0x1234},
        {"U32", QByteArray("\x78\x56\x34\x12", 4), [](ByteStreamReader& r) { return r.ReadU32(); }, 0x12345678},
        {"Fixed one", QByteArray("\x00\x00\x01\x00", 4), [](ByteStreamReader& r) { return r.ReadFixed(); }, 1.0},
        {"Fixed negative half", QByteArray("\x00\x80\xFF\xFF", 4), [](ByteStreamReader& r) { return r.ReadFixed(); },
         -0.5},
        {"Float", QByteArray("\x00\x00\xC0\x3F", 4), [](ByteStreamReader& r) { return r.ReadFloat(); }, 1.5},
        {"Double", QByteArray("\x00\x00\x00\x00\x00\x00\x04\xC0", 8), [](ByteStreamReader& r) { return r.ReadDouble(); },
         -2.5},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ByteStreamReader whole(ReaderBytes(c.bytes), std::size_t(c.bytes.size()));
        EXPECT_EQ(c.read(whole), c.expected);
        EXPECT_FALSE(whole.HasFailed());
        EXPECT_EQ(whole.Remaining(), 0u);

        ByteStreamReader cut(ReaderBytes(c.bytes), std::size_t(c.bytes.size() - 1));
        EXPECT_EQ(c.read(cut), 0.0);
        EXPECT_TRUE(cut.HasFailed());
        EXPECT_EQ(cut.Position(), 0u);
    }
}

TEST(ByteStreamReader, ReadBytesOfZeroDoesNothingAndShortCopiesFail)
{
    const QByteArray bytes("abc");
    ByteStreamReader reader(ReaderBytes(bytes), 3);
    // The filler shows that neither the empty copy nor the refused one touches the buffer.
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_TRUE(reader.ReadBytes(out, 0));
    EXPECT_EQ(out[0], 'x');
    EXPECT_FALSE(reader.ReadBytes(out, 4));
    EXPECT_TRUE(reader.HasFailed());
    EXPECT_EQ(reader.Position(), 0u);
    EXPECT_EQ(out[0], 'x');
}

TEST(ByteStreamReader, Text8StopsAtItsTerminatorAndDecodesBadUtf8AsReplacement)
{
    // The literal is split because C is a hex digit and would otherwise join the \xB0 escape.
    const QByteArray bytes("Temp \xB0" "C\0next\0", 13);
    ByteStreamReader reader(ReaderBytes(bytes), std::size_t(bytes.size()));
    EXPECT_EQ(reader.ReadText8(), QStringLiteral("Temp \uFFFDC"));
    EXPECT_EQ(reader.ReadText8(), QStringLiteral("next"));
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(reader.ReadText8(), QString());
    EXPECT_TRUE(reader.HasFailed());
}

TEST(ByteStreamReader, Text8WithoutTerminatorFailsWithWhatItTook)
{
    // The last character needs one more byte after it to be taken.
    const QByteArray bytes("abc");
    ByteStreamReader reader(ReaderBytes(bytes), 3);
    EXPECT_EQ(reader.ReadText8(), QStringLiteral("ab"));
    EXPECT_TRUE(reader.HasFailed());
}

TEST(ByteStreamReader, LongTextsStopAt1023CharactersAndSkipOneMore)
{
    // No terminator exists, yet this is no failure: 1023 characters are taken and one is skipped,
    // which puts the position at 1024, or 2048 for the two-byte units below.
    QByteArray eight(1100, 'a');
    ByteStreamReader reader8(ReaderBytes(eight), std::size_t(eight.size()));
    EXPECT_EQ(reader8.ReadText8().size(), 1023);
    EXPECT_EQ(reader8.Position(), 1024u);
    EXPECT_FALSE(reader8.HasFailed());

    QByteArray sixteen;
    for (int i = 0; i < 1100; ++i)
        sixteen.append("b\0", 2);
    ByteStreamReader reader16(ReaderBytes(sixteen), std::size_t(sixteen.size()));
    EXPECT_EQ(reader16.ReadText16().size(), 1023);
    EXPECT_EQ(reader16.Position(), 2048u);
    EXPECT_FALSE(reader16.HasFailed());
}

TEST(ByteStreamReader, Text16ReadsUnitsToTheirTerminatorAndFailsWhenCut)
{
    const QByteArray bytes("\xA9\x03" "x\0\0\0", 6);
    ByteStreamReader reader(ReaderBytes(bytes), 6);
    EXPECT_EQ(reader.ReadText16(), QStringLiteral("\u03A9x"));
    EXPECT_FALSE(reader.HasFailed());

    // The terminator loses its second byte. Both characters are kept, unlike in the 8-bit case
    // above, but the read still fails.
    ByteStreamReader cut(ReaderBytes(bytes), 5);
    EXPECT_EQ(cut.ReadText16(), QStringLiteral("\u03A9x"));
    EXPECT_TRUE(cut.HasFailed());
}

}  // namespace
