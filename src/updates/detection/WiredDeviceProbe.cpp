#include "updates/detection/WiredDeviceProbe.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

#include <cstring>

#include "core/threads/TickCount.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "updates/QuarvoFirmwareDevice.h"
#include "updates/detection/QuadrinDeviceQueries.h"
#include "updates/detection/UniqueIdPlaces.h"
#include "updates/detection/UsbIdentities.h"
#include "updates/detection/WiredComponentDetection.h"
#include "updates/table/FirmwareTable.h"

namespace {

constexpr quint32 kErasedFlashWord = 0xFFFFFFFF;
constexpr int kIdBlockNumber = 0x41;
constexpr int kIdBlockValue = 1;
constexpr int kIdBlockBytes = 16;

// The mode character and major version the device reports, where it is
// asked for them at all.
UniqueIdDeviceFacts ReportedFacts(const UsbDriver& usb, QuadrinDeviceQueries& queries)
{
    UniqueIdDeviceFacts facts;
    if (usb.GetVendorId() != kQuarvoVendorId || usb.GetProductId() == kNeverAskedProductId)
        return facts;
    IWiredDeviceQueries::DeviceInfo info;
    if (queries.GetDeviceInfo(0, info)) {
        facts.major = info.major;
        facts.mode = info.text.isEmpty() ? '\0' : info.text[0].toLatin1();
    }
    return facts;
}

bool ReadIdWord(QuadrinDriver& link, const UniqueIdPlace& place, quint32& word)
{
    quint8 bytes[4] = {};
    int got = 0;
    bool read = false;
    switch (place.kind) {
    case UniqueIdPlace::Memory:
        read = link.ReadMemoryAt(bytes, place.address, 4, &got);
        break;
    case UniqueIdPlace::Flash:
        read = link.ReadFlash(bytes, place.address, 4, &got);
        break;
    case UniqueIdPlace::ExternalMemory:
        read = link.ReadExtMemory(bytes, place.address, 4, &got);
        break;
    default:
        return false;
    }
    if (!read || got != 4)
        return false;
    word = qFromLittleEndian<quint32>(bytes);
    return true;
}

// The flash word takes an ID only while erased; a word of 0 refuses one,
// and any other value already is the device's ID.
bool WriteFlashId(QuadrinDriver& link, const UniqueIdPlace& place, QuarvoFirmwareDevice& device)
{
    quint32 word = 0;
    if (!ReadIdWord(link, place, word) || word == 0)
        return false;
    if (word != kErasedFlashWord) {
        device.SetUniqueId(word);
        return true;
    }
    quint8 bytes[4];
    qToLittleEndian<quint32>(device.GetUniqueId(), bytes);
    return link.ProgramFlash(bytes, place.address, 4);
}

bool WriteIdWord(QuadrinDriver& link, const UniqueIdPlace& place, QuarvoFirmwareDevice& device)
{
    quint8 block[kIdBlockBytes] = {};
    qToLittleEndian<quint32>(device.GetUniqueId(), block);
    switch (place.kind) {
    case UniqueIdPlace::Memory:
        return link.WriteMemoryAt(block, place.address, 4);
    case UniqueIdPlace::Flash:
        return WriteFlashId(link, place, device);
    case UniqueIdPlace::ExternalMemory:
        return link.WriteExtMemory(block, place.address, 4);
    case UniqueIdPlace::IdBlock:
        return link.WriteParameterBlock(kIdBlockNumber, kIdBlockValue, kIdBlockBytes, block);
    case UniqueIdPlace::NothingToWrite:
        return true;
    case UniqueIdPlace::None:
        break;
    }
    return false;
}

}  // namespace

WiredDeviceProbe::WiredDeviceProbe(FirmwarePause& pause) : m_pause(pause) {}

quint32 WiredDeviceProbe::ReadDeviceUniqueId(UsbDriver* usb)
{
    if (!usb)
        return 0;
    QuadrinDriver link(usb);
    QuadrinDeviceQueries queries(link, m_pause);
    UniqueIdDeviceFacts facts = ReportedFacts(*usb, queries);
    facts.generation = link.GetHardwareGeneration();
    quint32 id = 0;
    return ReadIdWord(link, UniqueIdReadPlace(usb->GetProductId(), facts), id) ? id : 0;
}

bool WiredDeviceProbe::DetectBootMode(QuarvoFirmwareDevice& device)
{
    UsbDriver* usb = device.GetUsbDriver();
    if (!usb)
        return false;
    QuadrinDriver link(usb);
    QuadrinDeviceQueries queries(link, m_pause);
    return DetectWiredBootMode(device, queries);
}

bool WiredDeviceProbe::ReadFirmwareInfo(QuarvoFirmwareDevice& device)
{
    UsbDriver* usb = device.GetUsbDriver();
    if (!usb) {
        qDebug().noquote() << QStringLiteral("WiredDeviceProbe::ReadFirmwareInfo: a BLE device is not read over a wired link");
        return false;
    }
    QuadrinDriver link(usb);
    QuadrinDeviceQueries queries(link, m_pause);
    return ReadWiredComponents(device, queries, FirmwareTable::Instance());
}

bool WiredDeviceProbe::WriteUniqueId(QuarvoFirmwareDevice& device)
{
    UsbDriver* usb = device.GetUsbDriver();
    if (!usb)
        return false;
    device.SetUniqueId(MakeUniqueId(quint32(GetTickCountMs())));
    QuadrinDriver link(usb);
    QuadrinDeviceQueries queries(link, m_pause);
    UniqueIdDeviceFacts facts = ReportedFacts(*usb, queries);
    const QVector<FirmwareComponent> components = device.Components();
    facts.generation = components.isEmpty() ? 0 : components.first().generation;
    return WriteIdWord(link, UniqueIdWritePlace(usb->GetProductId(), facts), device);
}
