#include "core/firmware/FirmwareImage.h"

#include "core/firmware/FirmwareRecordReader.h"
#include "core/firmware/FirmwareVersionParts.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

#include <algorithm>
#include <cstring>

namespace {

constexpr char kVersionHeader[] = "Version-";
constexpr int kVersionHeaderMark = 8;
// "Version-", two digits of major and two of minor.
constexpr int kVersionHeaderDigitsEnd = 12;
// The header line with its CR LF, as raw images carry it.
constexpr int kRawVersionHeaderBytes = 14;
// Far above every device's memory; a larger window or raw file is refused
// before anything is allocated for it.
constexpr quint32 kLargestImage = 64u << 20;

constexpr quint32 kBankFileWindow = 0x10000;
constexpr int kCommonPartBytes = 0xC000;
constexpr int kBankBytes = 0x4000;
constexpr quint8 kCommonBanks = 0x07;
constexpr quint8 kWholeWindowBanks = 0x0F;

// The banks a single file's image reaches, at least the whole 64 KB
// window: a bank left out would stay erased under a programmer that skips
// the banks outside the mask.
quint8 SingleFileBanks(int length)
{
    const int banks = std::min(8, (length + kBankBytes - 1) / kBankBytes);
    return static_cast<quint8>(kWholeWindowBanks | ((1u << banks) - 1u));
}

bool IsCyacdPath(const QString& path)
{
    return path.endsWith(QLatin1String("cyacd"), Qt::CaseInsensitive);
}

// Past the version header line: its 12 characters and LF or CR LF.
int SkipVersionHeader(const QByteArray& content)
{
    int position = kVersionHeaderDigitsEnd + 1;
    if (content.size() > kVersionHeaderDigitsEnd && content[kVersionHeaderDigitsEnd] == '\r')
        ++position;
    return std::min(position, static_cast<int>(content.size()));
}

// Past the first line, the header line of a .cyacd file.
int SkipFirstLine(const QByteArray& content, int from)
{
    const int lineEnd = content.indexOf('\n', from);
    return lineEnd < 0 ? content.size() : lineEnd + 1;
}

// Opens the file for reading; error 1 when it cannot be opened.
bool OpenImageFile(QFile& file, int& error)
{
    if (file.open(QIODevice::ReadOnly))
        return true;
    error = FirmwareImageNotOpened;
    return false;
}

bool WindowTooLarge(quint32 size, const char* caller)
{
    if (size <= kLargestImage)
        return false;
    qDebug().noquote() << QStringLiteral("FirmwareImage::%1: refused a window of %2 bytes")
                              .arg(QLatin1String(caller))
                              .arg(size);
    return true;
}

}  // namespace

quint32 FirmwareImage::ReadVersion(const QString& path, bool* hasHeader)
{
    if (hasHeader)
        *hasHeader = false;
    QFile file(path);
    if (!OpenImageFile(file, error))
        return 0;
    const QByteArray head = file.read(kVersionHeaderDigitsEnd);
    const bool header = head.size() == kVersionHeaderDigitsEnd && head.startsWith(kVersionHeader);
    if (hasHeader)
        *hasHeader = header;
    const quint32 listed = ReadVersionsFile(path);
    if (listed != 0 || !header)
        return listed;
    const QString digits = QString::fromLatin1(head.mid(kVersionHeaderMark));
    return PackFirmwareVersion(ParseVersionPart(QStringView(digits).left(2), "FirmwareImage::ReadVersion"),
                               ParseVersionPart(QStringView(digits).mid(2), "FirmwareImage::ReadVersion"));
}

bool FirmwareImage::ReadFile(const QString& path, QByteArray& image, quint32 windowBase, quint32 size)
{
    bool hasHeader = false;
    version = ReadVersion(path, &hasHeader);
    QFile file(path);
    if (!OpenImageFile(file, error))
        return false;
    if (WindowTooLarge(size, "ReadFile")) {
        error = FirmwareImageBadRecord;
        return false;
    }
    const QByteArray content = file.readAll();
    int start = hasHeader ? SkipVersionHeader(content) : 0;
    if (IsCyacdPath(path))
        start = SkipFirstLine(content, start);
    startAddress = 0;
    extendedAddress = 0;
    if (start >= content.size()) {
        image.clear();
        return true;
    }
    FirmwareRecordReader reader(image, windowBase, size, IsCyacdPath(path));
    const bool read = reader.Read(content.constData() + start, content.constData() + content.size());
    startAddress = reader.StartAddress();
    extendedAddress = reader.ExtendedAddress();
    if (!read) {
        error = FirmwareImageBadRecord;
        return false;
    }
    if (reader.EndMark() >= 0)
        image.resize(static_cast<int>(reader.EndMark()));
    return true;
}

bool FirmwareImage::Load(const QString& path, quint32 windowBase, quint32 size, quint8 fill)
{
    bankMask = 0;
    error = FirmwareImageNoError;
    base = windowBase;
    if (WindowTooLarge(size, "Load")) {
        error = FirmwareImageBadRecord;
        return false;
    }
    bytes.fill(static_cast<char>(fill), static_cast<int>(size) + 256);
    ReadFile(path, bytes, windowBase, size);
    if (error == FirmwareImageNoError)
        bankMask = SingleFileBanks(bytes.size());
    qDebug().noquote() << QStringLiteral("Loading firmware file: %1").arg(path);
    if (error != FirmwareImageNotOpened)
        return error == FirmwareImageNoError;

    // No such file: a set of bank files named like it, .h03 to .h06.
    bool bankThreeTaken = false;
    bool anyBankTaken = false;
    for (int bank = 3; bank <= 6; ++bank) {
        const QString bankPath = path.left(std::max(0, static_cast<int>(path.size()) - 4))
                                 + QStringLiteral(".h0") + QString::number(bank);
        QByteArray bankImage(kBankFileWindow + 256, '\0');
        error = FirmwareImageNoError;
        if (!ReadFile(bankPath, bankImage, 0, kBankFileWindow)) {
            if (error != FirmwareImageNotOpened)
                return false;
            continue;
        }
        // A bank file that ends early reads as zeros beyond its last record.
        bankImage.resize(std::min(bankImage.size(), static_cast<int>(kBankFileWindow)));
        bankImage.append(QByteArray(static_cast<int>(kBankFileWindow) - bankImage.size(), '\0'));
        const int position = kCommonPartBytes + (bank - 3) * kBankBytes;
        if (bytes.size() < position + kBankBytes)
            bytes.append(QByteArray(position + kBankBytes - bytes.size(), static_cast<char>(fill)));
        if (!anyBankTaken) {
            std::memcpy(bytes.data(), bankImage.constData(), kCommonPartBytes);
        } else if (std::memcmp(bytes.constData(), bankImage.constData(), kCommonPartBytes) != 0) {
            qDebug().noquote() << QStringLiteral("FirmwareImage::Load: %1 differs from the other banks below 0xC000")
                                      .arg(bankPath);
            error = FirmwareImageBanksDiffer;
            return false;
        }
        std::memcpy(bytes.data() + position, bankImage.constData() + kCommonPartBytes, kBankBytes);
        bankMask = static_cast<quint8>(bankMask | 1u << bank);
        bytes.resize(position + kBankBytes);
        anyBankTaken = true;
        bankThreeTaken = bankThreeTaken || bank == 3;
    }
    if (!bankThreeTaken) {
        error = FirmwareImageNotOpened;
        return false;
    }
    bankMask = static_cast<quint8>(bankMask | kCommonBanks);
    error = FirmwareImageNoError;
    return true;
}

bool FirmwareImage::LoadRaw(const QString& path)
{
    bankMask = 0;
    error = FirmwareImageNoError;
    base = 0;
    bool hasHeader = false;
    version = ReadVersion(path, &hasHeader);
    QFile file(path);
    if (!OpenImageFile(file, error))
        return false;
    qint64 size = file.size();
    if (hasHeader && size > kRawVersionHeaderBytes) {
        file.seek(kRawVersionHeaderBytes);
        size -= kRawVersionHeaderBytes;
    }
    if (size > kLargestImage) {
        qDebug().noquote() << QStringLiteral("FirmwareImage::LoadRaw: refused %1 of %2 bytes").arg(path).arg(size);
        error = FirmwareImageShortRead;
        return false;
    }
    bytes = file.read(size);
    if (bytes.size() < size) {
        error = FirmwareImageShortRead;
        return false;
    }
    return true;
}
