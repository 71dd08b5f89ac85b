#include "updates/programmer/ImageStamps.h"

#include <QtCore/QtEndian>

namespace {

constexpr int kStampBootLoaderSumOffset = 0x40;
constexpr int kStampBootLoaderPage = 256;
constexpr int kStampBleMagicOffset = 0x400;
constexpr quint32 kStampBleMagic = 0xF00DFACE;
constexpr int kStampBleBlock = 1024;
constexpr int kStampRk40MagicOffset = 0xF00;
constexpr quint32 kStampRk40Magic = 0xBAADF00D;
constexpr int kStampRk40Block = 2048;

bool StampHoldsWords(int length, int offset, int words)
{
    return length >= offset + 4 * words;
}

}  // namespace

quint32 ImageByteSum(const QByteArray& image)
{
    quint32 sum = 0;
    const auto* bytes = reinterpret_cast<const quint8*>(image.constData());
    for (int i = 0; i < image.size(); ++i)
        sum += bytes[i];
    return sum;
}

quint32 ImageWordSum(const QByteArray& image)
{
    quint32 sum = 0;
    const auto* bytes = reinterpret_cast<const quint8*>(image.constData());
    const int whole = image.size() & ~3;
    for (int i = 0; i < whole; i += 4)
        sum += qFromLittleEndian<quint32>(bytes + i);
    quint32 tail = 0;
    for (int i = whole; i < image.size(); ++i)
        tail |= quint32(bytes[i]) << (8 * (i - whole));
    return sum + tail;
}

quint32 ImageWord(const QByteArray& image, int offset)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const quint8*>(image.constData()) + offset);
}

void PutImageWord(QByteArray& image, int offset, quint32 word)
{
    qToLittleEndian<quint32>(word, reinterpret_cast<quint8*>(image.data()) + offset);
}

int RoundedUpLength(int length, int multiple)
{
    return (length + multiple - 1) / multiple * multiple;
}

void PadImage(QByteArray& image, int multiple, char fill)
{
    const int rest = image.size() % multiple;
    if (rest != 0)
        image.append(multiple - rest, fill);
}

bool StampBootLoaderImage(QByteArray& image)
{
    if (!StampHoldsWords(image.size(), kStampBootLoaderSumOffset, 2))
        return false;
    PutImageWord(image, kStampBootLoaderSumOffset + 4, quint32(image.size()));
    PutImageWord(image, kStampBootLoaderSumOffset, 0);
    PutImageWord(image, kStampBootLoaderSumOffset, ~ImageByteSum(image));
    PadImage(image, kStampBootLoaderPage, char(0xFF));
    return true;
}

bool StampUsbBridgeImage(QByteArray& image, int sumOffset)
{
    if (!StampHoldsWords(RoundedUpLength(image.size(), kStampBootLoaderPage), sumOffset, 2))
        return false;
    PadImage(image, kStampBootLoaderPage, char(0xFF));
    PutImageWord(image, sumOffset + 4, quint32(image.size()));
    PutImageWord(image, sumOffset, 0);
    PutImageWord(image, sumOffset, ~ImageWordSum(image));
    return true;
}

bool StampBleBridgeImage(QByteArray& image)
{
    if (!StampHoldsWords(RoundedUpLength(image.size(), 4), kStampBleMagicOffset, 3))
        return false;
    PadImage(image, 4, char(0xFF));
    PutImageWord(image, kStampBleMagicOffset, kStampBleMagic);
    PutImageWord(image, kStampBleMagicOffset + 4, quint32(image.size()));
    PutImageWord(image, kStampBleMagicOffset + 8, 0);
    PutImageWord(image, kStampBleMagicOffset + 8, 0u - ImageWordSum(image));
    PadImage(image, kStampBleBlock, char(0xFF));
    return true;
}

bool StampRk40Image(QByteArray& image)
{
    if (!StampHoldsWords(RoundedUpLength(image.size(), kStampRk40Block), kStampRk40MagicOffset, 3))
        return false;
    PadImage(image, kStampRk40Block, char(0xFF));
    PutImageWord(image, kStampRk40MagicOffset, kStampRk40Magic);
    PutImageWord(image, kStampRk40MagicOffset + 4, quint32(image.size()));
    PutImageWord(image, kStampRk40MagicOffset + 8, 0);
    PutImageWord(image, kStampRk40MagicOffset + 8, ~ImageWordSum(image));
    return true;
}
