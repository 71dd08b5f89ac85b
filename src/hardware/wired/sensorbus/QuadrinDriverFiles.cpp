// The handheld logger's file system (request 0x90, its value the file
// operation).
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/sensorbus/QuadrinRequestCodes.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

#include <cstring>

#include "hardware/wired/sensorbus/QuadrinTunnel.h"

namespace {

// The open record starts with 28 bytes of header: the two attributes at 0 and 4, the create word
// at 16, the rest zero. The name follows.
constexpr int kNameOffset = 28;
constexpr int kMinInfoBytes = 30;

// Writes the name in UTF-16 with its terminator at `offset`; the record
// must hold it.
void PutUtf16Name(std::vector<std::uint8_t>& record, int offset, const QString& name)
{
    // QString::size() counts UTF-16 units, so a character outside the basic plane takes two units
    // here and two of the length limit.
    for (int i = 0; i < name.size(); ++i)
        qToLittleEndian<quint16>(name.at(i).unicode(), record.data() + offset + 2 * i);
    // A three-unit name at offset 28 fills bytes 28 to 33 and its terminator 34 and 35, so the
    // record needs at least 36 bytes.
    qToLittleEndian<quint16>(0, record.data() + offset + 2 * name.size());
}

// The record holds 256 UTF-16 units with the terminator: a longer name is
// refused, as cutting it would reach another file than the one asked for.
bool FitsFileRecord(const QString& name, const char* operation)
{
    if (name.size() <= QuadrinDriver::kMaxFileNameCharacters)
        return true;
    qDebug().noquote() << QStringLiteral("QuadrinDriver::%1: a name of %2 characters is refused")
                              .arg(QLatin1String(operation))
                              .arg(name.size());
    return false;
}

}  // namespace

// Sends the record only up to the name's terminator, not its full size: five units at offset 28
// make 28 + 12 = 40 bytes.
bool QuadrinDriver::SendNameRequest(std::uint16_t value, std::uint16_t index, const QString& name,
                                    std::vector<std::uint8_t>& record, int nameOffset)
{
    PutUtf16Name(record, nameOffset, name);
    return VendorOut(QuadrinRequest::kFile, value, index, record.data(), nameOffset + (int(name.size()) + 1) * 2);
}

// Opening takes two requests: one sends the name, the next fetches the handle. A result of 0 means
// no file was opened, whether the name was refused or a request failed.
int QuadrinDriver::OpenFile(const QString& name, std::uint32_t attributeA, std::uint32_t attributeB,
                            std::uint32_t create)
{
    if (!FitsFileRecord(name, "OpenFile"))
        return 0;
    std::vector<std::uint8_t> record(kFileRecordBytes, 0);
    qToLittleEndian<quint32>(attributeA, record.data());
    qToLittleEndian<quint32>(attributeB, record.data() + 4);
    qToLittleEndian<quint32>(create, record.data() + 16);
    // Both requests carry this number as their index, which ties the handle to its open. It is
    // taken after the length check, so a refused name uses none up.
    const std::uint16_t openNumber = QuadrinSequenceCounter::FileOpen().Take();
    if (!SendNameRequest(QuadrinFileOperation::kOpen, openNumber, name, record, kNameOffset))
        return 0;
    std::uint8_t handle[2] = {};
    if (!VendorIn(QuadrinRequest::kFile, QuadrinFileOperation::kOpenedHandle, openNumber, handle, 2))
        return 0;
    return qFromLittleEndian<quint16>(handle);
}

bool QuadrinDriver::CloseFile(int handle)
{
    return VendorOut(QuadrinRequest::kFile, QuadrinFileOperation::kClose, std::uint16_t(handle));
}

// The delete record has no header: the name starts at byte 0, and the buffer has room for the
// longest accepted name with its terminator.
bool QuadrinDriver::DeleteFile(const QString& name)
{
    if (!FitsFileRecord(name, "DeleteFile"))
        return false;
    std::vector<std::uint8_t> record(std::size_t(2 * (kMaxFileNameCharacters + 1)), 0);
    return SendNameRequest(QuadrinFileOperation::kDelete, 0, name, record, 0);
}

// `record` must have room for kFileRecordBytes, as that much is asked for. When both flags are
// set, alternative2 wins.
bool QuadrinDriver::ReadFileInfo(int handle, std::uint8_t* record, bool alternative1, bool alternative2)
{
    if (!record)
        return false;
    const std::uint16_t value = alternative2   ? QuadrinFileOperation::kInfoAlternative2
                                : alternative1 ? QuadrinFileOperation::kInfoAlternative1
                                               : QuadrinFileOperation::kInfo;
    int got = 0;
    return VendorIn(QuadrinRequest::kFile, value, std::uint16_t(handle), record, kFileRecordBytes, &got) &&
           got >= kMinInfoBytes;
}

// Returns 0 for a failed request, for a short answer and for a zero sent by the device; a caller
// can't tell them apart.
int QuadrinDriver::GetNextEntry(int handle)
{
    std::uint8_t next[2] = {};
    int got = 0;
    if (!VendorIn(QuadrinRequest::kFile, QuadrinFileOperation::kNextEntry, std::uint16_t(handle), next, 2, &got) ||
        got < 2)
        return 0;
    return qFromLittleEndian<quint16>(next);
}

bool QuadrinDriver::ReadFile(int handle, void* buffer, int length, int* actual)
{
    return VendorIn(QuadrinRequest::kFile, QuadrinFileOperation::kRead, std::uint16_t(handle), buffer, length, actual);
}

bool QuadrinDriver::WriteFile(int handle, const void* data, int length)
{
    return VendorOut(QuadrinRequest::kFile, QuadrinFileOperation::kWrite, std::uint16_t(handle), data, length);
}
